// The T6 (424-byte) and T4-plus (426-byte) status packets decoded into
// parameter texts: tables over the decoding rules, on packets whose fields
// all differ, so that a wrong offset or byte order changes the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ReceiverParameter.h"
#include "tplus/T4PlusStatusDecoder.h"
#include "tplus/T6StatusDecoder.h"
#include "tplus/TPlusModelTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v big-endian, high byte first, and keeps only the low 16 bits. For example, 50000
// (0xC350) gives bytes C3 50, and -9750 gives its two's-complement pattern D9 EA. There is no
// bounds check, so at + 1 must be inside p.
void put16(Bytes& p, size_t at, int v)
{
    p[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    p[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

// Four 16-bit words, the least significant first.
void putWords(Bytes& p, size_t at, uint64_t v)
{
    // Word w holds bits 16w to 16w+15 and lands at byte at + 2w, each word big-endian. For
    // example, 0x0004000300020001 becomes bytes 00 01 00 02 00 03 00 04.
    for (size_t w = 0; w < 4; ++w)
        put16(p, at + 2 * w, static_cast<int>((v >> (16 * w)) & 0xFFFF));
}

// Fields every TPlus packet carries at the T6 offset; `shift` moves those
// from byte 82 on (2 in the T4-plus packet).
Bytes sharedFields(size_t length, size_t shift)
{
    // Zero-filled, so any field not set below reads as zero. Each value that is set is distinct,
    // so a decoder reading the wrong field shows a different text.
    Bytes p(length, 0);
    // 0x5A reads as DSP version 5 and revision 10 in the tables. The T4-plus rows overwrite this
    // byte with 0x47 or 0x48 to choose how the DVB packet counter is read.
    p[33] = 0x5A;
    // Written unchanged at bytes 34 to 39; the identity test expects it back as dash-separated
    // lowercase hex.
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
    for (size_t i = 0; i < 6; ++i)
        p[34 + i] = mac[i];
    // Three IPv4 addresses of four bytes each at 44, 48 and 52: mask, gateway and unicast status
    // address in the tables.
    const uint8_t addresses[12] = {255, 255, 240, 0, 10, 1, 2, 254, 239, 1, 2, 3};
    for (size_t i = 0; i < 12; ++i)
        p[44 + i] = addresses[i];
    // 50000 is above the signed 16-bit maximum, so the expected "50000" holds only if the port is
    // read unsigned.
    put16(p, 56, 50000);
    put16(p, 60, 27500);
    // Read in tenths, so 12345 gives "1234.5". The "L-band whole" row uses 12000 to check that a
    // zero tenth prints as "1200".
    put16(p, 62, 12345);
    // 0x41 sets bits 0 and 6 only. The rows for bits 1 to 5 replace the whole byte, so each of
    // those bits is tested alone.
    p[64] = 0x41;  // LNB power, 44 kHz tone
    for (size_t k = 0; k < 8; ++k)
        put16(p, 82 + shift + 2 * k, 0x0101 * static_cast<int>(k + 1));  // 257, 514, ... 2056
    // Byte 98 gives the IGMP flag "1" and byte 99 the CAM state "5".
    p[98 + shift] = 0x04;
    p[99 + shift] = 5;
    // Expected as 1125912791875585 when the four words are read low first: 4·2^48 + 3·2^32 +
    // 2·2^16 + 1.
    putWords(p, 100 + shift, 0x0004000300020001ull);
    // Only word 2 is 1, so the Ethernet-out total is 2^32 = 4294967296. This shows the count uses
    // more than 32 bits.
    putWords(p, 116 + shift, 0x0000000100000000ull);
    // 70000 needs two words: word 0 is 0x1170 (4464) and word 1 is 1, giving 65536 + 4464.
    putWords(p, 124 + shift, 70000);
    // 49152 again needs an unsigned read to come back as "49152".
    put16(p, 132 + shift, 49152);
    // The negative LO is reported by magnitude, 9750, with carrier-over-LO "0". The T6 rows store
    // +9750 to get "1".
    put16(p, 134 + shift, -9750);
    // CA program entries are 2 bytes apart from 392+shift: entry 0 is 2 and entry 15 (+30) is 4.
    // Indexes 16 and -1 fall outside and decode as "0".
    put16(p, 392 + shift, 2);
    put16(p, 392 + shift + 30, 4);
    return p;
}

// One table row: an optional edit to the base packet, the parameter and index to decode, and the
// exact text expected.
struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;  // null: the base packet
    ReceiverParameter p;
    // Passed straight to the decoder; only the CA program rows use a value other than 0.
    int index;
    // An empty string means the decoder gives no value for that parameter in this packet type.
    const char* expected;
};

// gtest uses this to label a failing parameterised case with its row name and parameter name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " " << parameterName(c.p); }

// The shared fields read the same in both packets.
const std::vector<Case> kShared = {
    {"DSP version", nullptr, DSP_VERSION, 0, "5"},
    {"DSP revision", nullptr, DSP_REVISION, 0, "10"},
    {"mask", nullptr, SUBNET_MASK, 0, "255.255.240.0"},
    {"gateway", nullptr, DEFAULT_GATEWAY_IP, 0, "10.1.2.254"},
    {"unicast address", nullptr, UNICAST_STATUS_IP, 0, "239.1.2.3"},
    {"unicast port unsigned", nullptr, UNICAST_STATUS_PORT, 0, "50000"},
    {"symbol rate", nullptr, SYMBOL_RATE, 0, "27500"},
    {"L-band with its tenth", nullptr, LBAND_FREQUENCY, 0, "1234.5"},
    {"L-band whole", [](Bytes& p) { put16(p, 62, 12000); }, LBAND_FREQUENCY, 0, "1200"},
    {"LNB power", nullptr, LNB_POWER, 0, "1"},
    {"tone frequency", nullptr, BAND_SWITCHING_TONE_FREQUENCY, 0, "1"},
    {"polarity", nullptr, POLARITY, 0, "0"},
    {"polarity set", [](Bytes& p) { p[64] = 0x02; }, POLARITY, 0, "1"},
    {"band", [](Bytes& p) { p[64] = 0x04; }, BAND, 0, "1"},
    {"high voltage", [](Bytes& p) { p[64] = 0x08; }, HI_VOLTAGE_SWITCH, 0, "1"},
    {"long line", [](Bytes& p) { p[64] = 0x10; }, LONG_LINE_COMPENSATION_SWITCH, 0, "1"},
    {"switching voltage", [](Bytes& p) { p[64] = 0x20; }, POLARITY_SWITCHING_VOLTAGE, 0, "1"},
    {"Ethernet sent", nullptr, ETHERNET_TRANSMIT, 0, "257"},
    {"Ethernet dropped", nullptr, ETHERNET_PACKET_DROPPED, 0, "514"},
    {"Ethernet received", nullptr, ETHERNET_RECEIVE, 0, "771"},
    {"Ethernet errors", nullptr, ETHERNET_RECEIVE_ERROR, 0, "1028"},
    {"scrambled", nullptr, DVB_SCRAMBLED, 0, "1285"},
    {"accepted", nullptr, DVB_ACCEPTED, 0, "1542"},
    {"clear", nullptr, DVB_CLEAR, 0, "1799"},
    {"sync loss", nullptr, DATA_SYNC_LOSS, 0, "2056"},
    {"IGMP", nullptr, IGMP_ENABLE, 0, "1"},
    {"CAM state", nullptr, CAM_STATUS, 0, "5"},
    {"Ethernet packets out", nullptr, TOTAL_ETHERNET_PACKETS_OUT, 0, "4294967296"},
    {"uncorrectable packets", nullptr, TOTAL_UNCORRECTABLE_TS_PACKETS, 0, "70000"},
    {"status port unsigned", nullptr, BROADCAST_STATUS_PORT, 0, "49152"},
    {"LO below", nullptr, LO_FREQUENCY, 0, "9750"},
    {"carrier below the LO", nullptr, CARRIER_OVER_LO, 0, "0"},
    {"CA program 0", nullptr, CA_PROGRAM_STATUS, 0, "2"},
    {"CA program 15", nullptr, CA_PROGRAM_STATUS, 15, "4"},
    {"CA program 16", nullptr, CA_PROGRAM_STATUS, 16, "0"},
    {"CA program -1", nullptr, CA_PROGRAM_STATUS, -1, "0"},
    {"no address in the status", nullptr, RECEIVER_IP, 0, ""},
    {"no PID count", nullptr, PID_COUNT, 0, ""},
};

// The T6 rows use offsets without shift, because the T6 packet is the 424-byte layout with shift
// 0.
std::vector<Case> withT6Cases()
{
    // Copied so the shared rows run against both decoders.
    std::vector<Case> cases = kShared;
    const std::vector<Case> own = {
        {"DVB packets, words low first", nullptr, TOTAL_DVB_PACKETS_ACCEPTED, 0, "1125912791875585"},
        {"LO above", [](Bytes& p) { put16(p, 134, 9750); }, CARRIER_OVER_LO, 0, "1"},
        {"LO above, magnitude", [](Bytes& p) { put16(p, 134, 9750); }, LO_FREQUENCY, 0, "9750"},
        {"uncorrectables", [](Bytes& p) { put16(p, 8, 258); }, UNCORRECTABLES, 0, "258"},
        {"RSA", [](Bytes& p) { put16(p, 12, 0x0003); }, RSA_FLAG, 0, "1"},
        {"CS", [](Bytes& p) { put16(p, 14, 0x0002); }, CS_FLAG, 0, "0"},
        {"DVB-S", nullptr, DVB_SIGNAL_TYPE, 0, "0"},
        {"DVB-S2", [](Bytes& p) { p[64] = 0x81; }, DVB_SIGNAL_TYPE, 0, "1"},
        {"control DVB-S2", [](Bytes& p) { p[64] = 0x81; }, DVB_SIGNAL_TYPE_CONTROL, 0, "2"},
        {"control never automatic", [](Bytes& p) { p[64] = 0x00; }, DVB_SIGNAL_TYPE_CONTROL, 0, "1"},
        {"rate 13", [](Bytes& p) { p[66] = 13; }, VITERBI_RATE, 0, "1"},
        {"rate 26", [](Bytes& p) { p[66] = 26; }, VITERBI_RATE, 0, "7"},
        {"rate 31", [](Bytes& p) { p[66] = 31; }, VITERBI_RATE, 0, "0"},
        {"MODCOD 13", [](Bytes& p) { p[66] = 13; }, MODCOD, 0, "13"},
        {"MODCOD 31", [](Bytes& p) { p[66] = 31; }, MODCOD, 0, "30"},
        {"MODCOD 30", [](Bytes& p) { p[66] = 30; }, MODCOD, 0, "29"},
        {"MODCOD 18", [](Bytes& p) { p[66] = 18; }, MODCOD, 0, "0"},
        {"no marker, bit 0 alone", [](Bytes& p) { p[67] = 0x01; }, SIGNAL_LOCK, 0, "0"},
        {"no marker, bits 0 and 1", [](Bytes& p) { p[67] = 0x03; }, DATA_LOCK, 0, "1"},
        {"marker, bit 0", [](Bytes& p) { p[67] = 0x01, p[80] = p[81] = 0x55; }, SIGNAL_LOCK, 0, "1"},
        {"marker, fault bit 2", [](Bytes& p) { p[67] = 0x04, p[80] = p[81] = 0x55; }, LNB_FAULT, 0, "1"},
        {"marker, pilots bit 2", [](Bytes& p) { p[67] = 0x04, p[80] = p[81] = 0x55; }, PILOT_SYMBOL_FLAG, 0, "1"},
        {"marker, inversion bit 1", [](Bytes& p) { p[67] = 0x02, p[80] = p[81] = 0x55; }, SPECTRAL_INVERSION_FLAG, 0,
         "1"},
        {"no marker, fault bit 5", [](Bytes& p) { p[67] = 0x20; }, LNB_FAULT, 0, "1"},
        {"no marker, bit 2 no fault", [](Bytes& p) { p[67] = 0x04; }, LNB_FAULT, 0, "0"},
        {"no marker, inversion bit 4", [](Bytes& p) { p[67] = 0x10; }, SPECTRAL_INVERSION_FLAG, 0, "1"},
        {"frame length bit 3", [](Bytes& p) { p[67] = 0x08; }, FRAME_LENGTH, 0, "1"},
        {"unlocked dBm", [](Bytes& p) { put16(p, 70, -20); }, SIGNAL_STRENGTH_AS_DBM, 0, "-100"},
        {"unlocked percent", [](Bytes& p) { put16(p, 70, -20); }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, "0.0"},
        {"level -20", [](Bytes& p) { p[67] = 3, put16(p, 70, -20); }, SIGNAL_STRENGTH_AS_DBM, 0, "-20"},
        {"level -20 %", [](Bytes& p) { p[67] = 3, put16(p, 70, -20); }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0,
         "101.000000"},
        {"level -25 %", [](Bytes& p) { p[67] = 3, put16(p, 70, -25); }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0,
         "100.000000"},
        {"level -50 %", [](Bytes& p) { p[67] = 3, put16(p, 70, -50); }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0,
         "50.000000"},
        {"level -75 %", [](Bytes& p) { p[67] = 3, put16(p, 70, -75); }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0,
         "0.000000"},
        {"level 7 dBm", [](Bytes& p) { p[67] = 3, put16(p, 70, 7); }, SIGNAL_STRENGTH_AS_DBM, 0, "100"},
        {"C/N hundredths", [](Bytes& p) { put16(p, 72, -1234); }, CARRIER_TO_NOISE, 0, "-12.340000"},
        {"C/N tenths", [](Bytes& p) { put16(p, 72, 87), p[80] = p[81] = 0x55; }, CARRIER_TO_NOISE, 0, "8.700000"},
        {"VBER", [](Bytes& p) { put16(p, 74, 12345); }, VBER, 0, "1.23e-03"},
        {"VBER 0", nullptr, VBER, 0, "0.00e+00"},
        {"PER", [](Bytes& p) { put16(p, 74, 12345); }, PER, 0, "1.23e-02"},
        {"offset", [](Bytes& p) { put16(p, 68, -20); }, FREQUENCY_OFFSET, 0, "-20"},
        {"carrier above", [](Bytes& p) { put16(p, 62, 12000), put16(p, 68, 150); }, CARRIER_FREQUENCY, 0,
         "1200 MHz (+150 kHz)"},
        {"carrier at", [](Bytes& p) { put16(p, 62, 12000); }, CARRIER_FREQUENCY, 0, "1200 MHz (0 kHz)"},
        {"carrier below", [](Bytes& p) { put16(p, 68, -20); }, CARRIER_FREQUENCY, 0, "1234 MHz (-20 kHz)"},
        {"no T4-plus value", nullptr, AGCA, 0, ""},
    };
    // Own rows go after the shared ones, so the shared rows keep the same positions in both
    // suites.
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// The edits in these rows use absolute offsets. For example, 102 is the counter at 100 plus the
// shift of 2.
std::vector<Case> withT4PlusCases()
{
    std::vector<Case> cases = kShared;
    const std::vector<Case> own = {
        {"DVB packets, DSP 0x48: words", [](Bytes& p) { p[33] = 0x48; }, TOTAL_DVB_PACKETS_ACCEPTED, 0,
         "1125912791875585"},
        {"one word, DSP 0x48",
         [](Bytes& p) {
             // With DSP byte 0x48 the counter is four words, low first. Bytes 00 00 00 01 put 1 in
             // word 1, giving 65536.
             p[33] = 0x48;
             const uint8_t b[8] = {0, 0, 0, 1, 0, 0, 0, 0};
             for (size_t i = 0; i < 8; ++i) p[102 + i] = b[i];
         },
         TOTAL_DVB_PACKETS_ACCEPTED, 0, "65536"},
        {"one word, DSP 0x47: halves",
         [](Bytes& p) {
             // With 0x47 the counter is two big-endian 32-bit halves, low half first, so the same
             // bytes give 1. The base bytes give 0x00030004·2^32 + 0x00010002 = 844442110066690.
             p[33] = 0x47;
             const uint8_t b[8] = {0, 0, 0, 1, 0, 0, 0, 0};
             for (size_t i = 0; i < 8; ++i) p[102 + i] = b[i];
         },
         TOTAL_DVB_PACKETS_ACCEPTED, 0, "1"},
        {"halves, DSP 0x47", [](Bytes& p) { p[33] = 0x47; }, TOTAL_DVB_PACKETS_ACCEPTED, 0, "844442110066690"},
        {"LNB fault", [](Bytes& p) { p[64] = 0x80; }, LNB_FAULT, 0, "1"},
        {"fault is no LNB bit", [](Bytes& p) { p[64] = 0x80; }, LNB_POWER, 0, "0"},
        {"rate 0", [](Bytes& p) { p[65] = 0; }, VITERBI_RATE, 0, "1"},
        {"rate 3", [](Bytes& p) { p[65] = 3; }, VITERBI_RATE, 0, "0"},
        {"rate 5", [](Bytes& p) { p[65] = 5; }, VITERBI_RATE, 0, "0"},
        {"rate 6", [](Bytes& p) { p[65] = 6; }, VITERBI_RATE, 0, "7"},
        {"signal lock", [](Bytes& p) { p[66] = 0x01; }, SIGNAL_LOCK, 0, "1"},
        {"data lock", [](Bytes& p) { p[66] = 0x10; }, DATA_LOCK, 0, "1"},
        {"data lock alone", [](Bytes& p) { p[66] = 0x10; }, SIGNAL_LOCK, 0, "0"},
        {"VBER", [](Bytes& p) { p[68] = 0, p[69] = 0, p[70] = 123, p[71] = 7; }, VBER, 0, "1.23e-05"},
        {"VBER 24 bits", [](Bytes& p) { p[68] = 1, p[69] = 2, p[70] = 3, p[71] = 9; }, VBER, 0, "6.61e-05"},
        {"C/N 123e-7", [](Bytes& p) { p[65] = 2, p[70] = 123, p[71] = 7; }, CARRIER_TO_NOISE, 0, "7.068810"},
        {"C/N 5e-3", [](Bytes& p) { p[65] = 2, p[70] = 5, p[71] = 3; }, CARRIER_TO_NOISE, 0, "5.438144"},
        {"C/N 2e-2", [](Bytes& p) { p[65] = 2, p[70] = 2, p[71] = 2; }, CARRIER_TO_NOISE, 0, "0.0"},
        {"C/N 1e-2", [](Bytes& p) { p[65] = 2, p[70] = 1, p[71] = 2; }, CARRIER_TO_NOISE, 0, "5.250000"},
        {"C/N 1e-8", [](Bytes& p) { p[65] = 2, p[70] = 1, p[71] = 8; }, CARRIER_TO_NOISE, 0, "50.0"},
        {"C/N no errors", [](Bytes& p) { p[65] = 2; }, CARRIER_TO_NOISE, 0, "50.0"},
        {"C/N other rate", [](Bytes& p) { p[65] = 1, p[70] = 5, p[71] = 3; }, CARRIER_TO_NOISE, 0, "100.0"},
        {"uncorrectables", [](Bytes& p) { p[72] = 200; }, UNCORRECTABLES, 0, "200"},
        {"gain", [](Bytes& p) { p[73] = 201; }, DEMODULATOR_GAIN, 0, "201"},
        {"AGCN", [](Bytes& p) { p[73] = 201; }, AGCN, 0, "201"},
        {"AGCA", [](Bytes& p) { p[67] = 202; }, AGCA, 0, "202"},
        {"NEST", [](Bytes& p) { p[74] = 203; }, NEST, 0, "203"},
        {"clock offset", [](Bytes& p) { p[75] = 204; }, CLOCK_OFFSET, 0, "204"},
        {"ADC mid", [](Bytes& p) { p[78] = 205; }, ADC_MID, 0, "205"},
        {"ADC clip", [](Bytes& p) { p[79] = 206; }, ADC_CLIP, 0, "206"},
        {"digital gain", [](Bytes& p) { p[80] = 0xB7; }, DIGITAL_GAIN, 0, "183"},
        {"GNYQA", [](Bytes& p) { p[80] = 0xB7; }, GNYQA, 0, "3"},
        {"GFARA", [](Bytes& p) { p[80] = 0xB7; }, GFARA, 0, "7"},
        {"AA clamp", [](Bytes& p) { p[81] = 208; }, AA_CLAMP, 0, "208"},
        {"error +", [](Bytes& p) { put16(p, 76, 1000); }, FREQUENCY_ERROR, 0, "1464"},
        {"error -", [](Bytes& p) { put16(p, 76, -1000); }, FREQUENCY_ERROR, 0, "-1464"},
        {"carrier +", [](Bytes& p) { put16(p, 62, 12000), put16(p, 76, 1000); }, CARRIER_FREQUENCY, 0,
         "1200 MHz (+1464 Hz)"},
        {"carrier -", [](Bytes& p) { put16(p, 62, 12000), put16(p, 76, -1000); }, CARRIER_FREQUENCY, 0,
         "1200 MHz (-1464 Hz)"},
        {"carrier 0", [](Bytes& p) { put16(p, 62, 12000); }, CARRIER_FREQUENCY, 0, "1200 MHz (0 Hz)"},
        {"A 100", [](Bytes& p) { p[67] = 100; }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, "90.000000"},
        {"A 101", [](Bytes& p) { p[67] = 101; }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, "89.500000"},
        {"A 0", [](Bytes& p) { p[67] = 0; }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, "140.000000"},
        {"A 255 locked", [](Bytes& p) { p[67] = 255, p[66] = 0x01; }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0, "12.500000"},
        {"A 255 unlocked", [](Bytes& p) { p[67] = 255, p[66] = 0x10; }, SIGNAL_STRENGTH_AS_PERCENTAGE, 0,
         "0.000000"},
        {"no MODCOD", nullptr, MODCOD, 0, ""},
        {"no dBm", nullptr, SIGNAL_STRENGTH_AS_DBM, 0, ""},
        {"no PER", nullptr, PER, 0, ""},
        {"no mode control", nullptr, DVB_SIGNAL_TYPE_CONTROL, 0, ""},
        {"no RSA", nullptr, RSA_FLAG, 0, ""},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// Empty fixtures: each one only carries the Case parameter for its suite.
class T6StatusDecoder : public ::testing::TestWithParam<Case> {};
class T4PlusStatusDecoder : public ::testing::TestWithParam<Case> {};

// Builds a fresh packet for every case, so no edit carries over to another row.
Bytes packetFor(const Case& c, bool t6)
{
    // The T4-plus packet is two bytes longer, and its fields from byte 82 on sit two bytes later.
    Bytes p = t6 ? sharedFields(424, 0) : sharedFields(426, 2);
    // Sets the T4-plus DSP byte to 0x5A before the edit runs, so rows that write 0x47 or 0x48
    // still override it.
    if (!t6)
        p[33] = 0x5A;
    // A null edit leaves the base packet as built.
    if (c.edit)
        c.edit(p);
    return p;
}

}  // namespace

TEST_P(T6StatusDecoder, Decodes)
{
    const Case& c = GetParam();
    const Bytes p = packetFor(c, true);
    // Only a pointer is passed, with no length, so the buffer must cover every offset the decoder
    // reads.
    EXPECT_EQ(decodeT6Status(c.p, p.data(), c.index), c.expected);
}

TEST_P(T4PlusStatusDecoder, Decodes)
{
    const Case& c = GetParam();
    const Bytes p = packetFor(c, false);
    // The model argument 12 takes the path other than D4OZADE; the percentage test below compares
    // the two.
    EXPECT_EQ(decodeT4PlusStatus(c.p, p.data(), c.index, 12), c.expected);
}

// ValuesIn makes one test per row, each reported with PrintTo's label.
INSTANTIATE_TEST_SUITE_P(Rules, T6StatusDecoder, ::testing::ValuesIn(withT6Cases()));
INSTANTIATE_TEST_SUITE_P(Rules, T4PlusStatusDecoder, ::testing::ValuesIn(withT4PlusCases()));

// D4OZADE scales and caps its percentage; the other T4-plus models do not.
TEST(T4PlusStatusDecoderPercentage, D4ozadeScales)
{
    // The lock byte 0x11 sets bits 0 and 4. For other models the expectations fit 140 − agc/2 (100
    // → 90, 0 → 140), and an AGC of 255 reads 0 for lock bytes 0x10 and 0x00. D4OZADE never goes
    // above 100 in these rows.
    const struct {
        uint8_t agc;
        uint8_t locks;
        const char* others;
        const char* d4ozade;
    } cases[] = {
        {100, 0x11, "90.000000", "100.000000"}, {0, 0x11, "140.000000", "100.000000"},
        {200, 0x11, "40.000000", "50.000000"},  {230, 0x11, "25.000000", "25.000000"},
        {255, 0x10, "0.000000", "12.000000"},   {255, 0x00, "0.000000", "0.000000"},
    };
    for (const auto& c : cases) {
        // Labels each failure with the AGC value, because the loop has no per-row test name.
        SCOPED_TRACE(int(c.agc));
        // A fresh packet each time, so bytes 66 and 67 start from the base values.
        Bytes p = sharedFields(426, 2);
        p[67] = c.agc;
        p[66] = c.locks;
        EXPECT_EQ(decodeT4PlusStatus(SIGNAL_STRENGTH_AS_PERCENTAGE, p.data(), 0, 12), c.others);
        EXPECT_EQ(decodeT4PlusStatus(SIGNAL_STRENGTH_AS_PERCENTAGE, p.data(), 0, D4OZADE_DEVICE_TYPE), c.d4ozade);
    }
}

// The identity values of each packet.
TEST(TPlusStatusIdentity, VersionsAndMac)
{
    // Bytes 4 and 5 give the T6 FPGA version and revision, 7 and 8. The T4-plus packet leaves them
    // zero.
    Bytes t6 = sharedFields(424, 0);
    t6[4] = 7;
    t6[5] = 8;
    // 0x1234 reads as RF firmware 4660 in the T4-plus packet only. The expectations take 18 from
    // 0x12 and 3 from 0x34 for the CAM values in both packets, and for the T4-plus FPGA values.
    t6[58] = 0x12;
    t6[59] = 0x34;
    const struct {
        ReceiverParameter p;
        const char* t6;
        const char* t4plus;
    } cases[] = {
        {DSP_VERSION, "5", "5"},         {DSP_REVISION, "10", "10"},     {RECEIVER_MAC, "02-48-17-ab-0c-01", "02-48-17-ab-0c-01"},
        {FPGA_VERSION, "7", "18"},       {FPGA_REVISION, "8", "3"},      {CAM_VERSION, "18", "18"},
        {CAM_REVISION, "3", "3"},        {RF_FIRMWARE_VERSION, "", "4660"}, {DSP_MINOR_REVISION, "", ""},
        {SYMBOL_RATE, "", ""},
    };
    Bytes t4 = sharedFields(426, 2);
    t4[58] = 0x12;
    t4[59] = 0x34;
    // Each parameter goes through both identity decoders. An empty string means that packet type
    // has no such value, as for SYMBOL_RATE here.
    for (const auto& c : cases) {
        EXPECT_EQ(decodeT6Identity(c.p, t6.data()), c.t6) << parameterName(c.p);
        EXPECT_EQ(decodeT4PlusIdentity(c.p, t4.data()), c.t4plus) << parameterName(c.p);
    }
}
