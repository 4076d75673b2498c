// The T4J status packet decoded into value texts: one table over every field,
// the signal strength percentage at every breakpoint of its curve with each
// gain correction, the bit error rate and the C/N rule, and the big-endian
// 64-bit counters (values chosen so that another byte order changes the
// text). A pure function of the packet: no sockets.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "t4j/T4JStatusDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Bytes written at an offset.
using Edit = std::pair<int, Bytes>;

// Starts from a zeroed buffer of T4J_STATUS_LENGTH bytes with byte 32 set to 85, then copies each
// edit in order, so an offset that two edits share keeps the later one. The offsets are not
// checked, so every edit must fit inside the packet.
Bytes packet(const std::vector<Edit>& edits)
{
    // Zero is the value of every byte no edit touches; the "LO 0" case, with no edits, relies on
    // bytes 178-179 reading 0.
    Bytes p(T4J_STATUS_LENGTH, 0);
    // Every packet carries 85 here, and no case in the table writes byte 32, so every decoded text
    // is taken with this value in place.
    p[32] = 85;
    for (const Edit& e : edits)
        for (size_t i = 0; i < e.second.size(); ++i)
            p[static_cast<size_t>(e.first) + i] = e.second[i];
    return p;
}

// One row of the table: a label for the failure message, the bytes to write, the parameter to
// decode and the exact text expected.
struct Case {
    const char* what;
    std::vector<Edit> edits;
    ReceiverParameter parameter;
    // The comparison is exact, so the number format is part of the rule: C/N gives "50.0" in one
    // case and "6.500000" in another.
    const char* text;
};

// The signal strength of an AGC level, data lock (bit 1 of byte 69) and gain
// code (byte 75).
Case strength(int agc, bool lock, int gain, const char* text)
{
    // Without lock, byte 69 is 0x01, so only the signal lock bit is set; with lock it is 0x03,
    // which adds the data lock bit. The uint8_t casts keep only the low byte, and every caller
    // passes 0-255.
    return {"signal strength", {{68, {uint8_t(agc)}}, {69, {uint8_t(lock ? 0x03 : 0x01)}}, {75, {uint8_t(gain)}}},
            SIGNAL_STRENGTH_AS_PERCENTAGE, text};
}

}  // namespace

TEST(T4JStatusDecoder, EveryFieldAsItsText)
{
    // Worked values: 0x6B6C is 27500; 0x3039 is 12345 tenths, giving "1234.5"; 0x2EE0 is 12000
    // tenths, giving "1200" with no ".0". 0x2075 is 8309. 0x141E is 5150, while 0xEBE2 is -5150 as
    // a signed 16-bit value, so it gives the magnitude 5150 and CARRIER_OVER_LO 0. The bytes
    // 0,1,0,2,0,3,0,4 make 0x0001000200030004 = 2^48 + 2*2^32 + 3*2^16 + 4 = 281483566841860. For
    // the BER, mantissa 0x01E240 = 123456 over 10^9 is "1.23e-04".
    const std::vector<Case> cases = {
        {"DSP version", {{33, {0x52}}}, DSP_VERSION, "5"},
        {"DSP revision", {{33, {0x52}}}, DSP_REVISION, "2"},
        {"subnet mask", {{44, {255, 255, 254, 0}}}, SUBNET_MASK, "255.255.254.0"},
        {"gateway", {{48, {10, 0, 0, 1}}}, DEFAULT_GATEWAY_IP, "10.0.0.1"},
        {"unicast status address", {{52, {192, 168, 3, 4}}}, UNICAST_STATUS_IP, "192.168.3.4"},
        {"unicast status port", {{56, {0x20, 0x75}}}, UNICAST_STATUS_PORT, "8309"},
        {"symbol rate", {{62, {0x6B, 0x6C}}}, SYMBOL_RATE, "27500"},
        // The tenth is kept.
        {"L-band 12345 tenths", {{64, {0x30, 0x39}}}, LBAND_FREQUENCY, "1234.5"},
        {"L-band 12000 tenths", {{64, {0x2E, 0xE0}}}, LBAND_FREQUENCY, "1200"},
        {"LNB power", {{66, {0x01}}}, LNB_POWER, "1"},
        {"polarity", {{66, {0x02}}}, POLARITY, "1"},
        {"band", {{66, {0x04}}}, BAND, "1"},
        {"high voltage", {{66, {0x08}}}, HI_VOLTAGE_SWITCH, "1"},
        {"long line", {{66, {0x10}}}, LONG_LINE_COMPENSATION_SWITCH, "1"},
        {"LNB bits apart", {{66, {0xEE}}}, LNB_POWER, "0"},
        {"code rate 0", {{67, {0}}}, VITERBI_RATE, "1"},
        {"code rate 2", {{67, {2}}}, VITERBI_RATE, "3"},
        {"code rate 3", {{67, {3}}}, VITERBI_RATE, "0"},
        {"code rate 6", {{67, {6}}}, VITERBI_RATE, "7"},
        {"code rate 200", {{67, {200}}}, VITERBI_RATE, "0"},
        {"AGC", {{68, {201}}}, AGCA, "201"},
        {"signal lock", {{69, {0x01}}}, SIGNAL_LOCK, "1"},
        {"data lock", {{69, {0x02}}}, DATA_LOCK, "1"},
        {"no data lock", {{69, {0xFD}}}, DATA_LOCK, "0"},
        {"LNB fault", {{69, {0x04}}}, LNB_FAULT, "1"},
        {"uncorrectables", {{74, {250}}}, UNCORRECTABLES, "250"},
        {"gain", {{75, {8}}}, DEMODULATOR_GAIN, "8"},
        {"gain as AGCN", {{75, {4}}}, AGCN, "4"},
        {"frames sent, unsigned", {{86, {0xFF, 0xFF}}}, ETHERNET_TRANSMIT, "65535"},
        {"frames dropped", {{88, {0x01, 0x02}}}, ETHERNET_PACKET_DROPPED, "258"},
        {"frames received", {{90, {0x03, 0x04}}}, ETHERNET_RECEIVE, "772"},
        {"receive errors", {{92, {0x00, 0x05}}}, ETHERNET_RECEIVE_ERROR, "5"},
        {"transmit errors", {{94, {0x00, 0x06}}}, ETHERNET_TRANSMIT_ERROR, "6"},
        {"DVB accepted", {{96, {0x80, 0x00}}}, DVB_ACCEPTED, "32768"},
        {"lock losses", {{98, {0x00, 0x07}}}, FRONT_END_LOCK_LOSS, "7"},
        {"sync losses", {{100, {0x00, 0x08}}}, DATA_SYNC_LOSS, "8"},
        {"IGMP", {{103, {0x04}}}, IGMP_ENABLE, "1"},
        {"IGMP bit alone", {{103, {0xFB}}}, IGMP_ENABLE, "0"},
        // Big-endian 64-bit counters: read with the least significant word
        // or half first, these would give other numbers.
        {"counter 2^32", {{144, {0, 0, 0, 1, 0, 0, 0, 0}}}, TOTAL_DVB_PACKETS_ACCEPTED, "4294967296"},
        {"counter in error", {{152, {0, 1, 0, 2, 0, 3, 0, 4}}}, TOTAL_DVB_PACKETS_RX_IN_ERROR, "281483566841860"},
        {"counter Ethernet out", {{160, {0, 0, 0, 0, 0, 0, 1, 0}}}, TOTAL_ETHERNET_PACKETS_OUT, "256"},
        {"counter uncorrectable, all ones", {{168, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
         TOTAL_UNCORRECTABLE_TS_PACKETS, "18446744073709551615"},
        {"broadcast status port", {{176, {0x19, 0x74}}}, BROADCAST_STATUS_PORT, "6516"},
        {"LO below the carrier", {{178, {0x14, 0x1E}}}, LO_FREQUENCY, "5150"},
        {"carrier over the LO", {{178, {0x14, 0x1E}}}, CARRIER_OVER_LO, "1"},
        {"LO -5150: magnitude", {{178, {0xEB, 0xE2}}}, LO_FREQUENCY, "5150"},
        {"LO -5150: carrier below", {{178, {0xEB, 0xE2}}}, CARRIER_OVER_LO, "0"},
        {"LO 0", {}, CARRIER_OVER_LO, "1"},
        {"LO -32768", {{178, {0x80, 0x00}}}, LO_FREQUENCY, "32768"},
        // Bit error rate: mantissa (bytes 70-72) over 10^exponent (byte 73).
        {"BER mantissa 0", {{73, {5}}}, VBER, "0.00e+00"},
        {"BER 123456e-9", {{70, {0x01, 0xE2, 0x40}}, {73, {9}}}, VBER, "1.23e-04"},
        {"BER largest exponent", {{70, {0xFF, 0xFF, 0xFF}}, {73, {255}}}, VBER, "0.00e+00"},
        {"C/N, rate 2, mantissa 0", {{67, {2}}}, CARRIER_TO_NOISE, "50.0"},
        {"C/N, rate 2, BER 1e-9", {{67, {2}}, {72, {1}}, {73, {9}}}, CARRIER_TO_NOISE, "50.0"},
        {"C/N, rate 2, BER 2e-2", {{67, {2}}, {72, {2}}, {73, {2}}}, CARRIER_TO_NOISE, "0.0"},
        {"C/N, rate 2, BER 1e-4", {{67, {2}}, {72, {1}}, {73, {4}}}, CARRIER_TO_NOISE, "6.500000"},
        {"C/N, rate 2, BER 1e-2", {{67, {2}}, {72, {1}}, {73, {2}}}, CARRIER_TO_NOISE, "5.250000"},
        {"C/N, rate 1 whatever the BER", {{67, {1}}, {72, {2}}, {73, {2}}}, CARRIER_TO_NOISE, "100.0"},
        {"C/N, rate 3", {{67, {3}}}, CARRIER_TO_NOISE, "100.0"},
        // Signal strength: AGC below 65 is 100 whatever the rest.
        strength(0, false, 0, "100.000000"),
        strength(64, true, 8, "100.000000"),
        // On the curve, breakpoints taking the segment of the higher levels.
        strength(65, false, 0, "100.000000"),
        strength(65, false, 4, "88.000000"),
        strength(80, false, 0, "95.000000"),
        strength(100, false, 0, "79.000000"),
        strength(100, true, 1, "100.000000"),
        strength(100, false, 4, "71.000000"),
        strength(100, false, 8, "55.000000"),
        strength(105, false, 0, "75.000000"),
        strength(105, false, 2, "98.000000"),
        strength(120, false, 0, "60.000000"),
        strength(120, false, 1, "97.000000"),
        strength(140, false, 0, "40.000000"),
        strength(140, true, 8, "28.000000"),
        strength(220, false, 0, "35.000000"),
        strength(220, true, 0, "35.000000"),
        strength(220, false, 1, "67.000000"),
        strength(220, false, 8, "24.000000"),
        strength(221, false, 0, "33.000000"),
        strength(221, true, 1, "65.000000"),
        strength(221, false, 8, "23.000000"),
        strength(249, false, 0, "5.000000"),
        strength(249, true, 0, "10.000000"),
        strength(249, false, 1, "58.000000"),
        strength(249, true, 1, "58.000000"),
        strength(249, false, 2, "35.000000"),
        strength(249, false, 4, "29.000000"),
        strength(249, false, 8, "3.000000"),
        strength(249, true, 8, "10.000000"),
        strength(249, false, 3, "5.000000"),
        // At and above 250: 3 with lock, 0 without, plus the gain's offset.
        strength(250, false, 0, "0.000000"),
        strength(250, true, 0, "10.000000"),
        strength(250, false, 1, "55.000000"),
        strength(250, true, 1, "58.000000"),
        strength(250, false, 2, "32.000000"),
        strength(255, true, 4, "29.000000"),
        strength(255, false, 8, "0.000000"),
        strength(255, true, 8, "10.000000"),
        // Lock is the data lock bit, not the signal lock bit.
        {"signal lock alone is no lock", {{68, {250}}, {69, {0x01}}}, SIGNAL_STRENGTH_AS_PERCENTAGE, "0.000000"},
        // Parameters the packet does not give.
        {"PID count", {}, PID_COUNT, ""},
        {"MAC is an identity value", {}, RECEIVER_MAC, ""},
        {"no dBm", {}, SIGNAL_STRENGTH_AS_DBM, ""},
        {"no carrier frequency", {}, CARRIER_FREQUENCY, ""},
    };
    // Each case builds its own packet, so no row sees the edits of another.
    for (const Case& c : cases) {
        const Bytes p = packet(c.edits);
        // EXPECT rather than ASSERT lets every row run. The label and the parameterName output
        // show which row failed.
        EXPECT_EQ(decodeT4JStatus(c.parameter, p.data()), c.text) << c.what << " (" << parameterName(c.parameter) << ")";
    }
}

TEST(T4JStatusDecoder, IdentityFieldsAndTheTimeOfTheDecoding)
{
    // Byte 33 = 0x52 holds the DSP version 5 in its high nibble and the revision 2 in its low
    // nibble. Bytes 34-39 hold the MAC, and bytes 60-61 = 0x012C give the RF firmware version 300.
    const Bytes p = packet({{33, {0x52}}, {34, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}}, {60, {0x01, 0x2C}}});
    // The MAC is written as six lowercase two-digit hex bytes joined by hyphens.
    EXPECT_EQ(decodeT4JIdentity(RECEIVER_MAC, p.data()), "0a-1b-2c-3d-4e-5f");
    EXPECT_EQ(decodeT4JIdentity(DSP_VERSION, p.data()), "5");
    EXPECT_EQ(decodeT4JIdentity(DSP_REVISION, p.data()), "2");
    EXPECT_EQ(decodeT4JIdentity(RF_FIRMWARE_VERSION, p.data()), "300");
    // The identity decoder gives empty text for these. That includes SUBNET_MASK, which
    // decodeT4JStatus does give from bytes 44-47.
    for (ReceiverParameter none : {DSP_MINOR_REVISION, FPGA_VERSION, DEVICE_TYPE, SUBNET_MASK})
        EXPECT_EQ(decodeT4JIdentity(none, p.data()), "") << parameterName(none);
    // The timestamp is the moment of decoding, not a packet value, so only its shape is checked: a
    // four-digit year, slashes, an hour of one or two digits and three digits of milliseconds.
    EXPECT_TRUE(std::regex_match(decodeT4JStatus(STATUS_TIMESTAMP, p.data()),
                                 std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}")));
}
