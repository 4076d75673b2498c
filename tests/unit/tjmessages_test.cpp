// The TJ messages byte by byte, each signature checked with the reference
// implementation: the PID table message (forwarding modes, stream
// destination, free entries, values refused) and its read-back, the IP remap
// enable word sent and read back, the 40-byte RF message and the network
// message of a T8N.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/FamilyMessages.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"
#include "tj/T8N.h"
#include "tj/TJ8RfMessage.h"
#include "tj/TJPidMessage.h"
#include "tj/TJRemapEnable.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Values = std::map<ReceiverParameter, std::string>;

// Used both in the status packet, which gives the T8N its MAC, and in the signing key block;
// referenceSignatureValid checks with the same MAC and password.
const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
const char kPassword[] = "tjpass";

// A status packet holding only the MAC at 4 to 9 and the bytes at 32 and 33; the remap test passes
// 0x29 for DSP 2.9.
Bytes statusPacket(uint8_t dsp = 0x2A)
{
    Bytes b(130, 0);
    for (size_t i = 0; i < 6; ++i)
        b[4 + i] = kMac[i];
    b[32] = 144;
    b[33] = dsp;
    return b;
}

// A T8N holding `values` as pending values and `pids` as pending PID entries.
std::unique_ptr<T8N> receiver(const Values& values, const std::vector<std::string>& pids = {},
                              uint8_t dsp = 0x2A)
{
    // Each value is set as a pending parameter, and pids fill PID entries from 0 upward.
    std::unique_ptr<T8N> rx(new T8N(statusPacket(dsp).data()));
    for (const auto& v : values)
        rx->setParameter(v.first, v.second);
    for (size_t i = 0; i < pids.size(); ++i)
        rx->setIndexedParameter(PID, static_cast<int>(i), pids[i]);
    return rx;
}

// Sixteen entries of 8191, which the PID message sends as 0x1FFF.
std::vector<std::string> freePids() { return std::vector<std::string>(16, "8191"); }

// Signs m with a key block holding kMac and kPassword; the 0x1234 given to sign appears as 34 12,
// at offset 42 of the PID message, 18 of the RF message and 24 of the network message.
Bytes signedBytes(SignedMessage& m)
{
    pstruct block = {};
    std::memcpy(block.mac, kMac.data(), 6);
    setKeyBlockPassword(&block, kPassword);
    m.sign(&block, 0x1234);
    return Bytes(m.data(), m.data() + m.size());
}

// Reads two bytes as a big-endian word, the order the messages use for their fields.
uint16_t word(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

std::map<std::string, std::string> textsOf(const ValueTexts& texts)
{
    std::map<std::string, std::string> out;
    for (const ValueText& t : texts)
        out[parameterName(t.parameter) + (t.index >= 0 ? "." + std::to_string(t.index) : "")] = t.text;
    return out;
}

}  // namespace

TEST(TJPidMessage, ModesDestinationAndEntries)
{
    // Entry 1 set to 0 checks that PID 0 is sent as it is rather than as free; entries 2 to 14
    // stay 8191.
    std::vector<std::string> pids = freePids();
    pids[0] = "100";
    pids[1] = "0";
    pids[15] = "8190";
    // Mode word: 1 sends listed PIDs, 2 the whole stream with nulls, 3 without; a nonzero
    // FORWARD_ALL_FLAG such as 7 counts as set, and a destination given as 0 leaves bytes 4 to 9
    // zero.
    const struct {
        const char* what;
        Values values;
        uint16_t mode;
        std::array<uint8_t, 4> destination;
        uint16_t port;
    } cases[] = {
        {"listed PIDs", {{FORWARD_ALL_FLAG, "0"}, {FORWARD_NULLS_FLAG, "1"}}, 1, {0, 0, 0, 0}, 0},
        {"whole stream with nulls", {{FORWARD_ALL_FLAG, "1"}, {FORWARD_NULLS_FLAG, "1"}}, 2, {0, 0, 0, 0}, 0},
        {"whole stream without nulls", {{FORWARD_ALL_FLAG, "7"}, {FORWARD_NULLS_FLAG, "0"}}, 3, {0, 0, 0, 0}, 0},
        {"stream destination",
         {{FORWARD_ALL_FLAG, "1"}, {STREAM_DESTINATION_IP, "239.1.2.3"}, {STREAM_DESTINATION_PORT, "5000"}},
         3, {239, 1, 2, 3}, 5000},
        {"cleared destination", {{STREAM_DESTINATION_IP, "0"}, {STREAM_DESTINATION_PORT, "0"}}, 1, {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto rx = receiver(c.values, pids);
        ValueReader values(*rx);
        TJPidTable table;
        ASSERT_TRUE(tjPidTableFrom(values, table));
        SignedMessage m = tjPidMessage(table);
        const Bytes b = signedBytes(m);
        ASSERT_EQ(b.size(), 64u);
        // Bytes 0 and 1 hold 0x0002 in this message; the reply decoded in ReadBack carries 0x0001
        // there.
        EXPECT_EQ(b[0], 0x00);
        EXPECT_EQ(b[1], 0x02);
        EXPECT_EQ(word(b, 2), c.mode);
        EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 8), Bytes(c.destination.begin(), c.destination.end()));
        EXPECT_EQ(word(b, 8), c.port);
        // PID entries run from offset 10, two bytes each, so entry 15 sits at 40.
        EXPECT_EQ(word(b, 10), 100);
        EXPECT_EQ(word(b, 12), 0);
        for (size_t i = 2; i < 15; ++i)
            EXPECT_EQ(word(b, 10 + 2 * i), 0x1FFF) << i;
        EXPECT_EQ(word(b, 40), 8190);
        // Bytes 42-43 hold the value passed to sign, low byte first.
        EXPECT_EQ(b[42], 0x34);
        EXPECT_EQ(b[43], 0x12);
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, b));
    }
}

// An all-free list sends sixteen 0x1FFF words; a PID above 8191, negative or not a number, or a
// destination with an octet over 255 or a host name, makes tjPidTableFrom return false.
TEST(TJPidMessage, AnAllFreeListAndValuesThatAreNotSent)
{
    {
        auto rx = receiver({{FORWARD_ALL_FLAG, "0"}}, freePids());
        ValueReader values(*rx);
        TJPidTable table;
        ASSERT_TRUE(tjPidTableFrom(values, table));
        SignedMessage m = tjPidMessage(table);
        const Bytes b = signedBytes(m);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(word(b, 10 + 2 * i), 0x1FFF);
    }
    const struct {
        const char* what;
        Values values;
        std::string pid;
    } refused[] = {
        {"PID 8192", {}, "8192"},
        {"PID 40000", {}, "40000"},
        {"PID abc", {}, "abc"},
        {"PID -1", {}, "-1"},
        {"destination 300.1.1.1", {{STREAM_DESTINATION_IP, "300.1.1.1"}}, "100"},
        {"destination host", {{STREAM_DESTINATION_IP, "receiver"}}, "100"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> pids = freePids();
        // The value under test goes in entry 3 among free entries, so only it or the destination
        // can cause the refusal.
        pids[3] = c.pid;
        auto rx = receiver(c.values, pids);
        ValueReader values(*rx);
        TJPidTable table;
        EXPECT_FALSE(tjPidTableFrom(values, table)) << c.what;
    }
}

TEST(TJPidMessage, ReadBack)
{
    auto rx = receiver({});
    const struct {
        uint16_t mode;
        const char* all;
        const char* nulls;
    } modes[] = {{0, "0", "0"}, {1, "0", "0"}, {2, "1", "1"}, {3, "1", "0"}, {4, "1", "0"}};
    for (const auto& m : modes) {
        Bytes reply(64, 0);
        reply[1] = 0x01;
        reply[2] = static_cast<uint8_t>(m.mode >> 8);
        reply[3] = static_cast<uint8_t>(m.mode);
        reply[4] = 239;
        reply[5] = 1;
        reply[6] = 2;
        reply[7] = 3;
        reply[8] = 0xFF;
        // Port 0xFFFE reads as 65534, so the port is taken unsigned.
        reply[9] = 0xFE;
        reply[10] = 0x3F;  // 0x3FFF: 8191 with a bit above the PID
        reply[11] = 0xFF;
        // Entry 1 is 0x0064 = 100; the later entries stay zero and read as 0.
        reply[12] = 0x00;
        reply[13] = 0x64;
        TJPidTable table;
        ASSERT_TRUE(decodeTJPidReply(reply.data(), 64, table));
        const auto texts = textsOf(tjPidValueTexts(table, *rx));
        EXPECT_EQ(texts.at("FORWARD_ALL_FLAG"), m.all) << m.mode;
        EXPECT_EQ(texts.at("FORWARD_NULLS_FLAG"), m.nulls) << m.mode;
        EXPECT_EQ(texts.at("PID.0"), "8191");
        EXPECT_EQ(texts.at("PID.1"), "100");
        EXPECT_EQ(texts.at("PID.15"), "0");
        EXPECT_EQ(texts.at("STREAM_DESTINATION_IP"), "239.1.2.3");
        EXPECT_EQ(texts.at("STREAM_DESTINATION_PORT"), "65534");
        // The reply must be exactly 64 bytes: 63 and 65 are refused.
        EXPECT_FALSE(decodeTJPidReply(reply.data(), 63, table));
        EXPECT_FALSE(decodeTJPidReply(reply.data(), 65, table));
    }
}

TEST(TJRemapEnable, WordSentAndReadBack)
{
    // Enable word: 1 for remap alone, 2 for remap with multicast source remap, 0 when remap is off
    // even with multicast on; at DSP 0x29 the multicast part is dropped, giving 1.
    const struct {
        const char* what;
        Values values;
        uint8_t dsp;
        uint16_t word;
    } sent[] = {
        {"remap and multicast source remap", {{IP_REMAP_ENABLE, "1"}, {MCAST_SOURCE_REMAP, "1"}}, 0x2A, 2},
        {"multicast source remap alone", {{IP_REMAP_ENABLE, "0"}, {MCAST_SOURCE_REMAP, "1"}}, 0x2A, 0},
        {"remap alone", {{IP_REMAP_ENABLE, "1"}, {MCAST_SOURCE_REMAP, "0"}}, 0x2A, 1},
        {"DSP 2.9: no multicast source remap", {{IP_REMAP_ENABLE, "1"}, {MCAST_SOURCE_REMAP, "1"}}, 0x29, 1},
    };
    for (const auto& c : sent) {
        auto rx = receiver(c.values, {}, c.dsp);
        ValueReader values(*rx);
        IpRemapTable table;
        ASSERT_TRUE(ipRemapTableFrom(values, true, table)) << c.what;
        EXPECT_EQ(table.enable, c.word) << c.what;
    }

    // Read back, 0, 1 and 2 map to the two flags; 3 and 0xFFFF give no IP_REMAP_ENABLE text, and
    // multicast source remap reads 1 only for word 2 among those tested.
    const struct {
        uint16_t word;
        const char* enable;  // nullptr: no text (left as it is)
        const char* multicast;
    } read[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "1", "1"}, {3, nullptr, "0"}, {0xFFFF, nullptr, "0"}};
    for (const auto& c : read) {
        ValueTexts out;
        addTJRemapEnableTexts(out, c.word);
        const auto texts = textsOf(out);
        if (c.enable == nullptr)
            EXPECT_EQ(texts.count("IP_REMAP_ENABLE"), 0u) << c.word;
        else
            EXPECT_EQ(texts.at("IP_REMAP_ENABLE"), c.enable) << c.word;
        EXPECT_EQ(texts.at("MCAST_SOURCE_REMAP"), c.multicast) << c.word;
    }
}

TEST(TJ8RfMessage, Vectors)
{
    // A complete set of RF values; each case overlays a few changes, and reader.complete()
    // confirms rfSettingsFrom found every one.
    const Values base = {
        {SYMBOL_RATE, "27500"},     {LBAND_FREQUENCY, "1250"},     {DVB_SIGNAL_TYPE_CONTROL, "1"},
        {AUTO_SYMBOL_RATE, "0"},    {ISI_ENABLE, "0"},            {LO_FREQUENCY, "10600"},
        {CARRIER_OVER_LO, "0"},     {GOLD_CODE, "0"},             {INPUT_STREAM_IDENTIFIER, "7"},
        {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {TARGET_MODCOD, "22"}, {LNB_POWER, "0"},
        {POLARITY, "0"},            {BAND, "0"},                  {HI_VOLTAGE_SWITCH, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "0"}, {POLARITY_SWITCHING_VOLTAGE, "0"},
        {BAND_SWITCHING_TONE_FREQUENCY, "0"},
    };
    // Symbol rate 27500 is 0x6B6C; L-band goes in tenths, 12344 = 0x3038 and 12345 = 0x3039; the
    // seven LNB switches fill bits 0 to 6, 0x7F. At 5, DVB-S is 0x02 and DVB-S2 0x04, while
    // automatic with auto rate and ISI gives 0x0F. The LO at 6 is 10600 = 0x2968 with the carrier
    // above and its negation 0xD698 below.
    const struct {
        const char* what;
        Values changes;
        size_t offset;
        Bytes bytes;
    } cases[] = {
        {"symbol rate 27500", {}, 0, {0x6B, 0x6C}},
        {"L-band 1234.4 in tenths", {{LBAND_FREQUENCY, "1234.4"}}, 2, {0x30, 0x38}},
        {"L-band 1234.5 in tenths", {{LBAND_FREQUENCY, "1234.5"}}, 2, {0x30, 0x39}},
        {"LNB power and polarity", {{LNB_POWER, "1"}, {POLARITY, "1"}}, 4, {0x03}},
        {"every LNB switch",
         {{LNB_POWER, "1"}, {POLARITY, "1"}, {BAND, "1"}, {HI_VOLTAGE_SWITCH, "1"},
          {LONG_LINE_COMPENSATION_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "1"},
          {BAND_SWITCHING_TONE_FREQUENCY, "1"}},
         4, {0x7F}},
        {"automatic signal type, rate and ISI",
         {{DVB_SIGNAL_TYPE_CONTROL, "0"}, {AUTO_SYMBOL_RATE, "1"}, {ISI_ENABLE, "1"}}, 5, {0x0F}},
        {"DVB-S2 alone", {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 5, {0x04}},
        {"DVB-S", {}, 5, {0x02}},
        {"LO below the carrier", {}, 6, {0xD6, 0x98}},
        {"LO above the carrier", {{CARRIER_OVER_LO, "1"}}, 6, {0x29, 0x68}},
        {"gold code 262141", {{GOLD_CODE, "262141"}}, 8, {0x00, 0x03, 0xFF, 0xFD}},
        {"ISI, mask and MODCOD", {}, 12, {0x00, 0x07, 0x00, 0xFF, 0x00, 0x16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Values values = base;
        for (const auto& change : c.changes)
            values[change.first] = change.second;
        auto rx = receiver(values);
        ValueReader reader(*rx);
        const RfSettings settings = rfSettingsFrom(reader);
        EXPECT_TRUE(reader.complete());
        SignedMessage m = tj8RfMessage(settings);
        const Bytes b = signedBytes(m);
        ASSERT_EQ(b.size(), 40u);
        // Only the slice at offset is compared: the gold code is a 32-bit word at 8, 262141 =
        // 0x0003FFFD, followed by ISI 7, mask 255 and MODCOD 22 = 0x16 as words at 12, 14 and 16.
        EXPECT_EQ(Bytes(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.offset + c.bytes.size())),
                  c.bytes);
        EXPECT_EQ(b[18], 0x34);
        EXPECT_EQ(b[19], 0x12);
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, b));
    }
}

TEST(TJ8NetworkMessage, T8NSettings)
{
    auto rx = receiver({{RECEIVER_IP, "127.0.0.30"},
                        {SUBNET_MASK, "255.255.255.0"},
                        {DEFAULT_GATEWAY_IP, "0"},
                        {UNICAST_STATUS_IP, "127.0.0.40"},
                        {UNICAST_STATUS_PORT, "7000"},
                        {BROADCAST_STATUS_PORT, "6516"},
                        {IGMP_ENABLE, "1"}});
    ValueReader values(*rx);
    NetworkFields fields;
    ASSERT_TRUE(networkFieldsFrom(values, fields));
    SignedMessage m = networkMessage(fields);
    const Bytes b = signedBytes(m);
    // Receiver IP, mask, gateway 0 and unicast status IP take four bytes each, then ports 7000 =
    // 0x1B58 and 6516 = 0x1974, the word 0x0004 with IGMP enabled, a zero word and the signed
    // value 34 12 at 24, in a 46-byte message.
    const Bytes expected = {127, 0, 0, 30, 255, 255, 255, 0, 0, 0, 0, 0, 127, 0, 0, 40,
                            0x1B, 0x58, 0x19, 0x74, 0x00, 0x04, 0x00, 0x00, 0x34, 0x12};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 26), expected);
    EXPECT_EQ(b.size(), 46u);
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, b));
}
