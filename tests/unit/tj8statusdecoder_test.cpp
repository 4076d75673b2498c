// The TJ8 status packet decoded, as one table over its rules: lock and the
// signal strength in dBm and as a percentage, the carrier frequency text,
// error rates, code rates, MODCOD bounds, signal type selection, gold code,
// the LAN and RF settings it reports and the 64-bit counters in their word
// order. The values are chosen so that a wrong offset or byte order changes
// the text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tj/TJ8StatusDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of value big-endian; a negative value lands in two's complement, so
// -10600 becomes 0xD698 and -1 becomes 0xFFFF.
void put16(Bytes& b, size_t at, int value)
{
    b[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    b[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

// Every field with a value of its own.
Bytes basePacket()
{
    Bytes b(130, 0);
    // IdentityTexts reads bytes 4 to 9 as the MAC 02-48-17-ab-0c-01, and bytes 0, 2 and 3 as CAM
    // version 7 and FPGA version 4 and revision 5.
    const uint8_t head[] = {7, 0x35, 4, 5, 0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
    for (size_t i = 0; i < sizeof head; ++i)
        b[i] = head[i];
    const uint8_t lan[] = {255, 255, 0, 0, 10, 0, 0, 1, 10, 0, 0, 9};
    for (size_t i = 0; i < sizeof lan; ++i)
        b[14 + i] = lan[i];
    // Ports sit at 26 and 28; the L-band word at 30 is in tenths, so 12345 reads as 1234.5 while
    // 12000 reads as 1200 with no fraction.
    put16(b, 26, 7000);
    put16(b, 28, 6516);
    put16(b, 30, 12345);
    b[32] = 144;
    b[33] = 0x2A;
    // The LO word is signed: its magnitude is the LO frequency and a negative value marks the
    // carrier below the LO, while 5150 and 0 both read as carrier above.
    put16(b, 34, -10600);
    put16(b, 36, 27500);
    b[38] = 0x05;  // LNB power, band
    // 0x0D sets bits 0, 2 and 3; bits 1-2 give code 2, read as control 2, while code 1 reads as 1
    // and codes 0 and 3 both read as 0, automatic.
    b[39] = 0x0D;  // auto symbol rate, signal type code 2, ISI
    b[41] = 0xFE;  // bits 16-17: 2
    // Gold code: the low two bits of byte 41 are bits 16-17 and bytes 42-43 the rest, so 2 * 65536
    // + 0x1234 = 135732, and all FF gives 262143.
    b[42] = 0x12;
    b[43] = 0x34;
    // ISI and its mask report only their low bytes, 0x34 = 52 and 0xFE = 254, rather than the
    // whole words 4660 and 510.
    put16(b, 44, 0x1234);
    put16(b, 46, 0x01FE);
    put16(b, 48, 30);
    put16(b, 52, -1);
    // The lock word at 54 drives both SIGNAL_LOCK and DATA_LOCK; at 0 the strength texts also
    // change, to -100 dBm and 0.0 percent.
    put16(b, 54, 1);
    // Frequency offset in kHz: 12 gives 12000 and the carrier text +12 kHz, while -3 gives -3000
    // and -3 kHz.
    put16(b, 56, 12);
    put16(b, 58, 27499);
    put16(b, 62, 1);
    // Code rate index 4 reads as 5, for 5/6; indexes 0 and 6 give 1 and 7, and 3, 5 and 7 give 0.
    put16(b, 64, 4);
    put16(b, 66, 13);
    put16(b, 70, 1);
    put16(b, 72, 2);
    // At -45 dBm the percentage is 60, with boundaries at -75 (0), -74 (2), -25 (100) and -24
    // (101); as dBm, 4 passes, 5 reads as 100 and -120 passes.
    put16(b, 78, -45);
    // C/N is in signed tenths: 95 gives 9.5 and -15 gives -1.5.
    put16(b, 80, 95);
    // VBER reads 82 and 84 as one 32-bit count over one million: 1234 shows as 1.23e-03 and 1 at
    // 82 alone as 6.55e-02; PER also shows 1.23e-03 here.
    put16(b, 84, 1234);
    // Nine unsigned counters from 86, two bytes apart, valued 101 to 109 so a shifted offset
    // changes the text; 0xFFFF reads as 65535.
    for (int i = 0; i < 9; ++i)
        put16(b, 86 + 2 * static_cast<size_t>(i), 101 + i);
    // Bit 2 is IGMP enable; 0xFB clears only that bit and reads as 0.
    b[104] = 0x04;
    b[105] = 3;
    // The 64-bit counters are four 16-bit words, least significant first: word 1 at 116 reads as
    // 65536 and word 3 at 128 as 2^48 = 281474976710656.
    put16(b, 106, 1);  // w0
    put16(b, 116, 1);  // w1
    put16(b, 128, 1);  // w3
    return b;
}

// A rule: change edits a fresh base packet, then the decoded text of p must equal text; an empty
// text marks a parameter the status packet does not carry.
struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    ReceiverParameter p;
    const char* text;
};

}  // namespace

TEST(TJ8StatusDecoder, Rules)
{
    const auto same = [](Bytes&) {};
    // Each helper returns a closure that captures its arguments by value, so the case table can
    // hold it in std::function.
    const auto lock = [](int v) { return [v](Bytes& b) { put16(b, 54, v); }; };
    const auto level = [](int v) { return [v](Bytes& b) { put16(b, 78, v); }; };
    const auto at = [](size_t off, int v) { return [off, v](Bytes& b) { put16(b, off, v); }; };
    const auto byte = [](size_t off, uint8_t v) { return [off, v](Bytes& b) { b[off] = v; }; };
    const Case cases[] = {
        {"DSP version", same, DSP_VERSION, "2"},
        {"DSP revision", same, DSP_REVISION, "10"},
        {"subnet mask", same, SUBNET_MASK, "255.255.0.0"},
        {"gateway", same, DEFAULT_GATEWAY_IP, "10.0.0.1"},
        {"unicast status address", same, UNICAST_STATUS_IP, "10.0.0.9"},
        {"unicast status port", same, UNICAST_STATUS_PORT, "7000"},
        {"broadcast status port", same, BROADCAST_STATUS_PORT, "6516"},
        {"L-band with its tenth", same, LBAND_FREQUENCY, "1234.5"},
        {"L-band whole", at(30, 12000), LBAND_FREQUENCY, "1200"},
        {"LO below the carrier", same, LO_FREQUENCY, "10600"},
        {"carrier below the LO", same, CARRIER_OVER_LO, "0"},
        {"LO above", at(34, 5150), LO_FREQUENCY, "5150"},
        {"carrier above the LO", at(34, 5150), CARRIER_OVER_LO, "1"},
        {"LO 0", at(34, 0), CARRIER_OVER_LO, "1"},
        {"symbol rate", same, SYMBOL_RATE, "27500"},
        {"LNB power", same, LNB_POWER, "1"},
        {"polarity", same, POLARITY, "0"},
        {"band", same, BAND, "1"},
        {"high voltage", byte(38, 0x08), HI_VOLTAGE_SWITCH, "1"},
        {"long line", byte(38, 0x10), LONG_LINE_COMPENSATION_SWITCH, "1"},
        {"switching voltage", byte(38, 0x20), POLARITY_SWITCHING_VOLTAGE, "1"},
        {"tone frequency", byte(38, 0x40), BAND_SWITCHING_TONE_FREQUENCY, "1"},
        {"bit 7 is no switch", byte(38, 0x80), LNB_POWER, "0"},
        {"auto symbol rate", same, AUTO_SYMBOL_RATE, "1"},
        {"ISI on", same, ISI_ENABLE, "1"},
        {"DVB-S2 selected", same, DVB_SIGNAL_TYPE_CONTROL, "2"},
        {"DVB-S selected", byte(39, 0x02), DVB_SIGNAL_TYPE_CONTROL, "1"},
        {"automatic (0)", byte(39, 0x00), DVB_SIGNAL_TYPE_CONTROL, "0"},
        {"automatic (3)", byte(39, 0x06), DVB_SIGNAL_TYPE_CONTROL, "0"},
        {"gold code", same, GOLD_CODE, "135732"},
        {"gold code FF FF FF", [](Bytes& b) { b[41] = b[42] = b[43] = 0xFF; }, GOLD_CODE, "262143"},
        {"ISI low byte", same, INPUT_STREAM_IDENTIFIER, "52"},
        {"ISI mask low byte", same, INPUT_STREAM_IDENTIFIER_MASK, "254"},
        {"target MODCOD as it is", same, TARGET_MODCOD, "30"},
        {"LNB fault", same, LNB_FAULT, "1"},
        {"no LNB fault", at(52, 0), LNB_FAULT, "0"},
        {"signal lock", same, SIGNAL_LOCK, "1"},
        {"data lock", same, DATA_LOCK, "1"},
        {"no lock", lock(0), SIGNAL_LOCK, "0"},
        {"no data lock", lock(0), DATA_LOCK, "0"},
        {"dBm", same, SIGNAL_STRENGTH_AS_DBM, "-45"},
        {"dBm without lock", lock(0), SIGNAL_STRENGTH_AS_DBM, "-100"},
        {"dBm 4", level(4), SIGNAL_STRENGTH_AS_DBM, "4"},
        {"dBm 5", level(5), SIGNAL_STRENGTH_AS_DBM, "100"},
        {"dBm -120", level(-120), SIGNAL_STRENGTH_AS_DBM, "-120"},
        {"percentage", same, SIGNAL_STRENGTH_AS_PERCENTAGE, "60.000000"},
        {"percentage without lock", lock(0), SIGNAL_STRENGTH_AS_PERCENTAGE, "0.0"},
        {"percentage -76", level(-76), SIGNAL_STRENGTH_AS_PERCENTAGE, "0.000000"},
        {"percentage -75", level(-75), SIGNAL_STRENGTH_AS_PERCENTAGE, "0.000000"},
        {"percentage -74", level(-74), SIGNAL_STRENGTH_AS_PERCENTAGE, "2.000000"},
        {"percentage -25", level(-25), SIGNAL_STRENGTH_AS_PERCENTAGE, "100.000000"},
        {"percentage -24", level(-24), SIGNAL_STRENGTH_AS_PERCENTAGE, "101.000000"},
        {"frequency offset", same, FREQUENCY_OFFSET, "12000"},
        {"carrier above", same, CARRIER_FREQUENCY, "1234 MHz (+12 kHz)"},
        {"carrier at", at(56, 0), CARRIER_FREQUENCY, "1234 MHz (0 kHz)"},
        {"carrier below", at(56, -3), CARRIER_FREQUENCY, "1234 MHz (-3 kHz)"},
        {"negative offset", at(56, -3), FREQUENCY_OFFSET, "-3000"},
        {"locked symbol rate", same, LOCKED_SYMBOL_RATE, "27499"},
        {"signal type", same, DVB_SIGNAL_TYPE, "1"},
        {"code rate 4: 5/6", same, VITERBI_RATE, "5"},
        {"code rate 0: 1/2", at(64, 0), VITERBI_RATE, "1"},
        {"code rate 6: 7/8", at(64, 6), VITERBI_RATE, "7"},
        {"code rate 3", at(64, 3), VITERBI_RATE, "0"},
        {"code rate 5", at(64, 5), VITERBI_RATE, "0"},
        {"code rate 7", at(64, 7), VITERBI_RATE, "0"},
        {"MODCOD", same, MODCOD, "13"},
        {"MODCOD 0", at(66, 0), MODCOD, "0"},
        {"MODCOD 28", at(66, 28), MODCOD, "28"},
        {"MODCOD 29", at(66, 29), MODCOD, "0"},
        {"MODCOD 30", at(66, 30), MODCOD, "0"},
        {"pilot", same, PILOT_SYMBOL_FLAG, "1"},
        {"frame length", same, FRAME_LENGTH, "1"},
        {"spectral inversion", same, SPECTRAL_INVERSION_FLAG, "0"},
        {"C/N", same, CARRIER_TO_NOISE, "9.500000"},
        {"C/N -15", at(80, -15), CARRIER_TO_NOISE, "-1.500000"},
        {"C/N 85", at(80, 85), CARRIER_TO_NOISE, "8.500000"},
        {"VBER", same, VBER, "1.23e-03"},
        {"PER", same, PER, "1.23e-03"},
        {"VBER high word", [](Bytes& b) { put16(b, 82, 1); put16(b, 84, 0); }, VBER, "6.55e-02"},
        {"VBER 0", at(84, 0), VBER, "0.00e+00"},
        {"Ethernet transmit", same, ETHERNET_TRANSMIT, "101"},
        {"Ethernet dropped", same, ETHERNET_PACKET_DROPPED, "102"},
        {"Ethernet receive", same, ETHERNET_RECEIVE, "103"},
        {"Ethernet errors", same, ETHERNET_RECEIVE_ERROR, "104"},
        {"DVB accepted", same, DVB_ACCEPTED, "105"},
        {"sync loss", same, DATA_SYNC_LOSS, "106"},
        {"uncorrectables", same, UNCORRECTABLES, "107"},
        {"clear", same, DVB_CLEAR, "108"},
        {"scrambled", same, DVB_SCRAMBLED, "109"},
        {"unsigned words", at(86, 0xFFFF), ETHERNET_TRANSMIT, "65535"},
        {"IGMP", same, IGMP_ENABLE, "1"},
        {"IGMP off", byte(104, 0xFB), IGMP_ENABLE, "0"},
        {"CAM status", same, CAM_STATUS, "3"},
        {"counter w0", same, TOTAL_DVB_PACKETS_ACCEPTED, "1"},
        {"counter w1", same, TOTAL_ETHERNET_PACKETS_OUT, "65536"},
        {"counter w3", same, TOTAL_UNCORRECTABLE_TS_PACKETS, "281474976710656"},
        {"no PID count", same, PID_COUNT, ""},
        {"no receiver address", same, RECEIVER_IP, ""},
        {"no CA status", same, CA_PROGRAM_STATUS, ""},
        {"no minor revision", same, DSP_MINOR_REVISION, ""},
        {"MAC only from the identity", same, RECEIVER_MAC, ""},
    };
    for (const Case& c : cases) {
        Bytes packet = basePacket();
        c.change(packet);
        EXPECT_EQ(decodeTJ8Status(c.p, packet.data()), c.text) << c.what;
    }
    // The status timestamp comes from the clock, so only that it is non-empty is checked.
    EXPECT_FALSE(decodeTJ8Status(STATUS_TIMESTAMP, basePacket().data()).empty());
}

// DSP_MINOR_REVISION, RF_FIRMWARE_VERSION and parameters outside the identity give empty text.
TEST(TJ8StatusDecoder, IdentityTexts)
{
    const Bytes packet = basePacket();
    const struct {
        ReceiverParameter p;
        const char* text;
    } cases[] = {
        {CAM_VERSION, "7"},  {CAM_REVISION, "3"}, {FPGA_VERSION, "4"},   {FPGA_REVISION, "5"},
        {DSP_VERSION, "2"},  {DSP_REVISION, "10"}, {RECEIVER_MAC, "02-48-17-ab-0c-01"},
        {DSP_MINOR_REVISION, ""}, {RF_FIRMWARE_VERSION, ""}, {SYMBOL_RATE, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tj8IdentityText(c.p, packet.data()), c.text) << parameterName(c.p);
    EXPECT_EQ(tj8IdentityText(CAM_VERSION, nullptr), "");
    EXPECT_EQ(decodeTJ8Status(SYMBOL_RATE, nullptr), "");
}
