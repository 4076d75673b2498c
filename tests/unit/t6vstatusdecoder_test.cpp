// The 136-byte status packet of the T6V and T6VCA receivers as one table:
// every field holds a value of its own, so that a wrong offset, width or
// word order changes the text. Each packet lives in a buffer of its exact
// length, so that a read past it is a sanitizer error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "t6v/T6VStatusDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& p, int at, int value) { putU16be(&p[static_cast<size_t>(at)], static_cast<uint16_t>(value)); }

// A packet of a locked T6V: byte 67 and the marker come from the case.
Bytes packet(uint8_t state, bool marked)
{
    Bytes p(T6V_STATUS_LENGTH, 0xEE);  // bytes not read
    p[4] = 17;
    p[5] = 34;
    put16(p, 8, 258);
    p[32] = 128;
    p[33] = 0x2B;
    const uint8_t mac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    std::copy(mac, mac + 6, p.begin() + 34);
    const uint8_t addresses[12] = {255, 255, 254, 0, 10, 0, 0, 1, 10, 0, 0, 99};
    std::copy(addresses, addresses + 12, p.begin() + 44);
    put16(p, 56, 8081);
    p[58] = 3;
    p[59] = 0x35;
    put16(p, 60, 27500);
    put16(p, 62, 12345);
    p[64] = 0x95;  // LNB power, band, long line, DVB-S2
    p[66] = 21;
    p[67] = state;
    put16(p, 68, -3);
    put16(p, 70, -50);
    put16(p, 72, 87);
    put16(p, 74, 12345);
    p[80] = marked ? 0x55 : 0x54;
    p[81] = 0x55;
    const int words[] = {515, 772, 1029, 1286, 1543, 1800, 2057, 2314};
    for (int k = 0; k < 8; ++k)
        put16(p, 82 + 2 * k, words[k]);
    p[98] = 0x04;
    p[99] = 5;
    const uint8_t counters[3][8] = {{0, 1, 0, 2, 0, 3, 0, 4}, {0, 5, 0, 0, 0, 0, 0, 6}, {0, 7, 0, 8, 0, 0, 0, 0}};
    const int counterAt[3] = {100, 116, 124};  // 108-115 are not read
    for (int k = 0; k < 3; ++k)
        std::copy(counters[k], counters[k] + 8, p.begin() + counterAt[k]);
    put16(p, 132, 7500);
    put16(p, 134, -10750);
    return p;
}

std::string decode(ReceiverParameter p, const Bytes& packet, bool signedCarrierWord = false)
{
    return decodeT6VStatus(p, packet.data(), static_cast<int>(packet.size()), signedCarrierWord);
}

}  // namespace

// Every value of one packet (marked, locked, pilot and frame length on).
TEST(T6VStatusDecoder, EveryField)
{
    const Bytes p = packet(0x0D, true);
    const struct {
        ReceiverParameter parameter;
        const char* text;
    } cases[] = {
        {DSP_VERSION, "2"},
        {DSP_REVISION, "11"},
        {UNCORRECTABLES, "258"},
        {SUBNET_MASK, "255.255.254.0"},
        {DEFAULT_GATEWAY_IP, "10.0.0.1"},
        {UNICAST_STATUS_IP, "10.0.0.99"},
        {UNICAST_STATUS_PORT, "8081"},
        {SYMBOL_RATE, "27500"},
        {LBAND_FREQUENCY, "1234.5"},
        {CARRIER_FREQUENCY, "1234.5 MHz (-3 kHz)"},
        {LNB_POWER, "1"},
        {POLARITY, "0"},
        {BAND, "1"},
        {HI_VOLTAGE_SWITCH, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "1"},
        {POLARITY_SWITCHING_VOLTAGE, "0"},
        {BAND_SWITCHING_TONE_FREQUENCY, "0"},
        {DVB_SIGNAL_TYPE, "1"},
        {DVB_SIGNAL_TYPE_CONTROL, "2"},
        {VITERBI_RATE, "3"},
        {MODCOD, "0"},
        {SIGNAL_LOCK, "1"},
        {DATA_LOCK, "1"},
        {SPECTRAL_INVERSION_FLAG, "0"},
        {LNB_FAULT, "1"},
        {PILOT_SYMBOL_FLAG, "1"},
        {FRAME_LENGTH, "1"},
        {FREQUENCY_OFFSET, "-3"},
        {SIGNAL_STRENGTH_AS_DBM, "-50"},
        {SIGNAL_STRENGTH_AS_PERCENTAGE, "50.000000"},
        {CARRIER_TO_NOISE, "8.700000"},
        {VBER, "1.23e-03"},
        {PER, "1.23e-02"},
        {ETHERNET_TRANSMIT, "515"},
        {ETHERNET_PACKET_DROPPED, "772"},
        {ETHERNET_RECEIVE, "1029"},
        {ETHERNET_RECEIVE_ERROR, "1286"},
        {DVB_SCRAMBLED, "1543"},
        {DVB_ACCEPTED, "1800"},
        {DVB_CLEAR, "2057"},
        {DATA_SYNC_LOSS, "2314"},
        {IGMP_ENABLE, "1"},
        {CAM_STATUS, "5"},
        {TOTAL_DVB_PACKETS_ACCEPTED, "1125912791875585"},
        {TOTAL_ETHERNET_PACKETS_OUT, "1688849860263941"},
        {TOTAL_UNCORRECTABLE_TS_PACKETS, "524295"},
        {BROADCAST_STATUS_PORT, "7500"},
        {LO_FREQUENCY, "10750"},
        {CARRIER_OVER_LO, "0"},
        // Nothing to store: the core keeps what it has.
        {RECEIVER_IP, ""},
        {RECEIVER_MAC, ""},
        {PID_COUNT, ""},
        {PROGRAM_NAME, ""},
        {AUDIO_PID, ""},
        {FPGA_VERSION, ""},
        {MODULATION, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.parameter, p), c.text) << parameterName(c.parameter);
    EXPECT_FALSE(decode(STATUS_TIMESTAMP, p).empty());
}

// The marker decides the bits of byte 67 and the scale of the C/N word; the
// lock decides both signal strengths, not the C/N.
TEST(T6VStatusDecoder, MarkedAndUnmarkedPackets)
{
    const struct {
        const char* what;
        uint8_t state;
        bool marked;
        const char* lock;
        const char* inversion;
        const char* fault;
        const char* dbm;
        const char* percent;
        const char* cn;
    } cases[] = {
        {"marked, bit 0", 0x01, true, "1", "0", "0", "-50", "50.000000", "8.700000"},
        {"unmarked, bit 0 alone", 0x01, false, "0", "0", "0", "-100", "0.0", "0.870000"},
        {"unmarked, bits 0 and 1", 0x03, false, "1", "0", "0", "-50", "50.000000", "0.870000"},
        {"marked, bit 1: inversion", 0x02, true, "0", "1", "0", "-100", "0.0", "8.700000"},
        {"unmarked, bit 4: inversion", 0x13, false, "1", "1", "0", "-50", "50.000000", "0.870000"},
        {"unmarked, bit 5: fault", 0x23, false, "1", "0", "1", "-50", "50.000000", "0.870000"},
        {"marked, bits 4 and 5 not read", 0x31, true, "1", "0", "0", "-50", "50.000000", "8.700000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes p = packet(c.state, c.marked);
        EXPECT_EQ(decode(SIGNAL_LOCK, p), c.lock);
        EXPECT_EQ(decode(DATA_LOCK, p), c.lock);
        EXPECT_EQ(decode(SPECTRAL_INVERSION_FLAG, p), c.inversion);
        EXPECT_EQ(decode(LNB_FAULT, p), c.fault);
        EXPECT_EQ(decode(SIGNAL_STRENGTH_AS_DBM, p), c.dbm);
        EXPECT_EQ(decode(SIGNAL_STRENGTH_AS_PERCENTAGE, p), c.percent);
        EXPECT_EQ(decode(CARRIER_TO_NOISE, p), c.cn);
    }
}

// The edge values of the words: the L-band tenth kept, the offset's sign,
// the L-band word of CARRIER_FREQUENCY signed on a T6VCA, the LO's sign, the
// control byte's bit 7, the FEC maps, the error rates at 0 and the counters
// at their top word.
TEST(T6VStatusDecoder, EdgeValues)
{
    const struct {
        const char* what;
        int offset;
        int width;
        unsigned value;
        ReceiverParameter parameter;
        bool signedCarrierWord;
        const char* text;
    } cases[] = {
        {"whole MHz", 62, 2, 12000, LBAND_FREQUENCY, false, "1200"},
        {"whole MHz carrier", 62, 2, 12000, CARRIER_FREQUENCY, false, "1200 MHz (-3 kHz)"},
        {"word 40000 unsigned", 62, 2, 40000, CARRIER_FREQUENCY, false, "4000 MHz (-3 kHz)"},
        {"word 40000 signed", 62, 2, 40000, CARRIER_FREQUENCY, true, "-2553.6 MHz (-3 kHz)"},
        {"word 40000 as L-band", 62, 2, 40000, LBAND_FREQUENCY, true, "4000"},
        {"offset 0", 68, 2, 0, CARRIER_FREQUENCY, false, "1234.5 MHz (0 kHz)"},
        {"offset +5", 68, 2, 5, CARRIER_FREQUENCY, false, "1234.5 MHz (+5 kHz)"},
        {"LO 0", 134, 2, 0, CARRIER_OVER_LO, false, "1"},
        {"LO 0 magnitude", 134, 2, 0, LO_FREQUENCY, false, "0"},
        {"LO above", 134, 2, 9750, CARRIER_OVER_LO, false, "1"},
        {"LO -32768", 134, 2, 0x8000, LO_FREQUENCY, false, "32768"},
        {"DVB-S", 64, 1, 0x01, DVB_SIGNAL_TYPE, false, "0"},
        {"DVB-S control", 64, 1, 0x01, DVB_SIGNAL_TYPE_CONTROL, false, "1"},
        {"FEC 13 rate", 66, 1, 13, VITERBI_RATE, false, "1"},
        {"FEC 13 MODCOD", 66, 1, 13, MODCOD, false, "13"},
        {"FEC 30 MODCOD", 66, 1, 30, MODCOD, false, "29"},
        {"FEC 0", 66, 1, 0, VITERBI_RATE, false, "0"},
        {"error 0", 74, 2, 0, VBER, false, "0.00e+00"},
        {"error 0 PER", 74, 2, 0, PER, false, "0.00e+00"},
        {"level 4", 70, 2, 4, SIGNAL_STRENGTH_AS_DBM, false, "4"},
        {"level 5", 70, 2, 5, SIGNAL_STRENGTH_AS_DBM, false, "100"},
        {"level -24", 70, 2, 0xFFE8, SIGNAL_STRENGTH_AS_PERCENTAGE, false, "101.000000"},
        {"C/N negative", 72, 2, 0xFB2E, CARRIER_TO_NOISE, false, "-123.400000"},
        {"IGMP off", 98, 1, 0xFB, IGMP_ENABLE, false, "0"},
        {"CAM 255", 99, 1, 255, CAM_STATUS, false, "255"},
        {"port 65535", 132, 2, 65535, BROADCAST_STATUS_PORT, false, "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes p = packet(0x01, true);
        if (c.width == 2)
            put16(p, c.offset, static_cast<int>(c.value));
        else
            p[static_cast<size_t>(c.offset)] = static_cast<uint8_t>(c.value);
        EXPECT_EQ(decode(c.parameter, p, c.signedCarrierWord), c.text);
    }

    // A counter of one in its top word: 2^48.
    Bytes p = packet(0x01, true);
    const uint8_t top[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    std::copy(top, top + 8, p.begin() + 100);
    EXPECT_EQ(decode(TOTAL_DVB_PACKETS_ACCEPTED, p), "281474976710656");
}

// Only a packet of exactly 136 bytes is decoded; the identity texts.
TEST(T6VStatusDecoder, LengthAndIdentity)
{
    const Bytes p = packet(0x01, true);
    for (int length : {0, 135, 137}) {
        Bytes other(static_cast<size_t>(length), 0);
        std::copy(p.begin(), p.begin() + std::min(length, 136), other.begin());
        EXPECT_EQ(decodeT6VStatus(SYMBOL_RATE, other.data(), length, false), "") << length;
    }
    EXPECT_EQ(decodeT6VStatus(SYMBOL_RATE, nullptr, 136, false), "");

    const struct {
        ReceiverParameter parameter;
        const char* text;
    } identity[] = {
        {DSP_VERSION, "2"},     {DSP_REVISION, "11"},   {CAM_VERSION, "3"},    {CAM_REVISION, "3"},
        {FPGA_VERSION, "17"},   {FPGA_REVISION, "34"},  {RECEIVER_MAC, "0a-1b-2c-3d-4e-5f"},
        {SYMBOL_RATE, ""},      {DEVICE_TYPE, ""},
    };
    for (const auto& c : identity)
        EXPECT_EQ(t6vIdentityText(c.parameter, p.data()), c.text) << parameterName(c.parameter);
}
