// The T8 configuration messages byte by byte: RF and LNB, network, video
// programs (program table and flat PID table), remap rules (IP and MIP
// form), each built from a model's values, and their read-back replies
// decoded into value texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "T8TestModels.h"
#include "ValueTextLookup.h"
#include "core/ByteOrder.h"
#include "t8/T8NetworkMessage.h"
#include "t8/T8RemapMessage.h"
#include "t8/T8RfMessage.h"
#include "t8/T8VideoProgramMessage.h"

namespace {

// Copies the signed frame's bytes into a vector, so tests can index single bytes and count back
// from the end.
std::vector<uint8_t> bytesOf(const SignedMessage& m) { return std::vector<uint8_t>(m.data(), m.data() + m.size()); }

std::string hexRange(const std::vector<uint8_t>& b, size_t from, size_t count)
{
    // Gives the hex text of count bytes starting at from, to compare a frame slice with a literal.
    // from + count must stay within b.
    return hexOf(b.data() + from, count);
}

// Single value texts of a read-back by parameter.
std::map<ReceiverParameter, std::string> singles(const ValueTexts& texts)
{
    std::map<ReceiverParameter, std::string> out;
    // Entries with a negative index are single values. List entries carry an index of 0 or more
    // and are left out, so a test can compare all single values as one map.
    for (const ValueText& t : texts) {
        if (t.index < 0)
            out[t.parameter] = t.text;
    }
    return out;
}

// Signs a built frame with a known key and random and checks both.
void expectSigned(SignedMessage& m)
{
    // The key block is built from the password "pw", the same password the reference check below
    // is given.
    pstruct block = t8TestKeyBlock("pw");
    m.sign(&block, 0xA55A);
    const std::vector<uint8_t> frame = bytesOf(m);
    const size_t n = frame.size();
    // The random 0xA55A is stored low byte first, 22 bytes from the end. In the 42-byte RF frame
    // that puts 5A at byte 20 and A5 at byte 21, right after the payload.
    EXPECT_EQ(frame[n - 22], 0x5A);
    EXPECT_EQ(frame[n - 21], 0xA5);
    // The whole frame, payload and trailer, must verify against the reference signature for the
    // test MAC and password.
    EXPECT_TRUE(referenceSignatureValid(kT8TestMac, "pw", frame)) << hexOf(frame.data(), n);
}

void setAll(Receiver& r, const std::vector<std::pair<ReceiverParameter, const char*>>& values)
{
    // A failed ASSERT here returns only from this helper, so the calling test goes on. The
    // streamed parameter names the value the model refused.
    for (const auto& v : values)
        ASSERT_TRUE(r.setParameter(v.first, v.second)) << v.first;
}

// ---- RF ----

const std::vector<std::pair<ReceiverParameter, const char*>> kRfValues = {
    {SYMBOL_RATE, "27500"},
    {LBAND_FREQUENCY, "1234.56"},
    {LNB_POWER, "1"},
    {POLARITY, "0"},
    {BAND, "1"},
    {HI_VOLTAGE_SWITCH, "0"},
    {LONG_LINE_COMPENSATION_SWITCH, "1"},
    {POLARITY_SWITCHING_VOLTAGE, "0"},
    {BAND_SWITCHING_TONE_FREQUENCY, "1"},
    {AUTO_SYMBOL_RATE, "1"},
    {LO_FREQUENCY, "10600"},
    {CARRIER_OVER_LO, "0"},
};

}  // namespace

// A DVB-S2 model sends every field: L-band 1234.56 as 12346, LO 10600 with
// CARRIER_OVER_LO clear as -10600, the largest gold code, the automatic
// signal type as code 3.
TEST(T8RfMessage, DvbS2ModelFrame)
{
    std::unique_ptr<Receiver> r = makeT8Model(kCodeT8VS2);
    ASSERT_NE(r, nullptr);
    // kRfValues holds only the fields every RF model has. The DVB-S2 model also gets its own
    // fields below.
    setAll(*r, kRfValues);
    setAll(*r, {{DVB_SIGNAL_TYPE_CONTROL, "0"},
                {ISI_ENABLE, "1"},
                {GOLD_CODE, "262143"},
                {INPUT_STREAM_IDENTIFIER, "300"},
                {INPUT_STREAM_IDENTIFIER_MASK, "255"},
                {TARGET_MODCOD, "12"}});
    // complete() turns out true only when every value the settings need was set on the model, as
    // the incomplete case further down shows.
    ValueReader values(*r);
    const RfSettings s = rfSettingsFrom(values);
    EXPECT_TRUE(values.complete());
    SignedMessage m = t8RfRequest(s);
    const std::vector<uint8_t> f = bytesOf(m);
    // The frame is 42 bytes: the 20-byte payload traced below, then a 22-byte trailer that begins
    // with the random.
    ASSERT_EQ(f.size(), 42u);
    // Fields are big-endian. 27500 is 0x6B6C. 1234.56 x 10 = 12345.6 rounds to 12346 = 0x303A. The
    // flags in kRfValues order from bit 0 are 1,0,1,0,1,0,1, giving 0x55. Byte 7 is 1 (auto) +
    // 3<<1 (signal type) + 8 (ISI) = 0x0F. -10600 in 16 bits is 65536 - 10600 = 54936 = 0xD698.
    EXPECT_EQ(hexRange(f, 0, 20),
              "8000"        // command word
              "6b6c"        // 27500
              "303a"        // 1234.56 MHz x 10, rounded
              "55"          // power, band, long line, tone
              "0f"          // auto symbol rate, signal type code 3, ISI
              "d698"        // -10600
              "0003ffff"    // gold code 2^18 - 1
              "012c00ff"    // ISI 300, mask 255
              "000c");      // target MODCOD
    expectSigned(m);
}

// Flags are taken as 0/1, so a value of 2 sets its own bit only; a model
// without the DVB-S2 parameters sends DVB-S and zeros; a set CARRIER_OVER_LO
// sends the LO frequency as it is.
TEST(T8RfMessage, FlagsModelsAndLoSign)
{
    // Each case names a model, the values set over kRfValues, and the hex expected at a byte
    // offset of the frame.
    struct Case {
        const char* name;
        uint16_t code;
        std::vector<std::pair<ReceiverParameter, const char*>> values;
        int offset;
        std::string bytes;
    };
    // Power 2 leaves byte 6 at 0x55 because only bit 0 is set. Polarity 3 with power 0 gives 0x55
    // - 1 + 2 = 0x56. Byte 7 is auto (1) plus the signal type code shifted left by one: code 1
    // gives 03, code 2 gives 05, and an unknown control value gives code 0, so 01. With
    // CARRIER_OVER_LO set, 10600 goes out as 0x2968. -32768 negated is 32768, which is 0x8000 in
    // 16 bits.
    const Case cases[] = {
        {"power 2 sets bit 0 alone", kCodeT8V, {{LNB_POWER, "2"}, {POLARITY, "0"}}, 6, "55"},
        {"polarity 3 sets bit 1 alone", kCodeT8V, {{LNB_POWER, "0"}, {POLARITY, "3"}}, 6, "56"},
        {"DVB-S model: code 1, auto", kCodeT8V, {}, 7, "03"},
        {"DVB-S model: no gold code or ISI", kCodeT8V, {}, 10, "00000000000000000000"},
        {"auto symbol rate 2 is on", kCodeT8V, {{AUTO_SYMBOL_RATE, "2"}}, 7, "03"},
        {"DVBS", kCodeT8VS2, {{DVB_SIGNAL_TYPE_CONTROL, "1"}}, 7, "03"},
        {"DVBS2", kCodeT8VS2, {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 7, "05"},
        {"unknown signal type", kCodeT8VS2, {{DVB_SIGNAL_TYPE_CONTROL, "5"}}, 7, "01"},
        {"carrier over LO", kCodeT8V, {{CARRIER_OVER_LO, "1"}}, 8, "2968"},
        {"LO -32768 negated in 16 bits", kCodeT8V, {{LO_FREQUENCY, "-32768"}}, 8, "8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Receiver> r = makeT8Model(c.code);
        setAll(*r, kRfValues);
        setAll(*r, c.values);
        // The DVB-S2 model gets ISI off so that bit 3 of byte 7 stays clear. The signal type cases
        // then show only the type code and the auto bit. Its other DVB-S2 fields are zeroed as
        // well.
        if (c.code == kCodeT8VS2)
            setAll(*r, {{ISI_ENABLE, "0"}, {GOLD_CODE, "0"}, {INPUT_STREAM_IDENTIFIER, "0"},
                        {INPUT_STREAM_IDENTIFIER_MASK, "0"}, {TARGET_MODCOD, "0"}});
        ValueReader values(*r);
        const std::vector<uint8_t> f = bytesOf(t8RfRequest(rfSettingsFrom(values)));
        EXPECT_TRUE(values.complete());
        // The slice length is half the expected hex text, so a case can check one byte or the ten
        // zero bytes from offset 10.
        EXPECT_EQ(hexRange(f, static_cast<size_t>(c.offset), c.bytes.size() / 2), c.bytes);
    }
}

// A value set in neither value set makes the settings incomplete: the
// message must not be built from it.
TEST(T8RfMessage, UnreadValueMakesTheSettingsIncomplete)
{
    std::unique_ptr<Receiver> r = makeT8Model(kCodeT8V);
    setAll(*r, kRfValues);
    // With every RF value set, reading them all leaves the reader complete.
    ValueReader complete(*r);
    rfSettingsFrom(complete);
    EXPECT_TRUE(complete.complete());

    std::unique_ptr<Receiver> fresh = makeT8Model(kCodeT8V);
    // Only the symbol rate is set on this fresh model, so the other RF values stay unread and the
    // reader reports it.
    ASSERT_TRUE(fresh->setParameter(SYMBOL_RATE, "1000"));
    ValueReader partial(*fresh);
    rfSettingsFrom(partial);
    EXPECT_FALSE(partial.complete());
}

// The read-back reply: exact length and command word; L-band in tenths as
// "%4.1f", the LO sign as CARRIER_OVER_LO, the gold code from 18 bits, the
// stream identifiers from their low bytes, the DVB-S2 values only for a
// model that declares them.
TEST(T8RfMessage, ReadBackTexts)
{
    // The reply word is 0x800D, not the request's 0x8000. Bytes 10-13 are all ones, but only 18
    // bits count, giving 262143. The stream identifier 0x012C and mask 0x00FF are read from their
    // low bytes: 0x2C = 44 and 255.
    std::vector<uint8_t> reply = {0x80, 0x0D, 0x6B, 0x6C, 0x30, 0x3A, 0x55, 0x0F, 0xD6, 0x98,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x2C, 0x00, 0xFF, 0x00, 0x0C};
    std::unique_ptr<Receiver> s2 = makeT8Model(kCodeT8VS2);
    RfSettings s;
    ASSERT_TRUE(t8DecodeRfReply(reply.data(), static_cast<int>(reply.size()), s));
    // The texts are made for the DVB-S2 model so that its own parameters are included.
    std::map<ReceiverParameter, std::string> t = singles(t8RfValueTexts(s, *s2));
    const std::map<ReceiverParameter, std::string> expected = {
        {SYMBOL_RATE, "27500"},
        {LBAND_FREQUENCY, "1234.6"},
        {LNB_POWER, "1"},
        {POLARITY, "0"},
        {BAND, "1"},
        {HI_VOLTAGE_SWITCH, "0"},
        {LONG_LINE_COMPENSATION_SWITCH, "1"},
        {POLARITY_SWITCHING_VOLTAGE, "0"},
        {BAND_SWITCHING_TONE_FREQUENCY, "1"},
        {AUTO_SYMBOL_RATE, "1"},
        {DVB_SIGNAL_TYPE_CONTROL, "0"},
        {ISI_ENABLE, "1"},
        {CARRIER_OVER_LO, "0"},
        {LO_FREQUENCY, "10600"},
        {GOLD_CODE, "262143"},
        {INPUT_STREAM_IDENTIFIER, "44"},
        {INPUT_STREAM_IDENTIFIER_MASK, "255"},
        {TARGET_MODCOD, "12"},
    };
    EXPECT_EQ(t, expected);

    // The same settings read for the DVB-S model give no DVB-S2 texts at all.
    std::unique_ptr<Receiver> v = makeT8Model(kCodeT8V);
    t = singles(t8RfValueTexts(s, *v));
    EXPECT_EQ(t.count(GOLD_CODE), 0u);
    EXPECT_EQ(t.count(DVB_SIGNAL_TYPE_CONTROL), 0u);
    EXPECT_EQ(t.count(ISI_ENABLE), 0u);

    // Signal type codes 1 and 2 read as themselves, 3 as automatic (0); an
    // LO of 0 is a carrier above the LO.
    const struct {
        // The tuning byte holds the signal type code in bits 1-2. 0x00, 0x02, 0x04 and 0x06 are
        // codes 0 to 3, and code 3 reads back as 0.
        uint8_t tuning;
        const char* text;
    } codes[] = {{0x00, "0"}, {0x02, "1"}, {0x04, "2"}, {0x06, "0"}};
    for (const auto& c : codes) {
        reply[7] = c.tuning;
        // A zero LO is not negative, so CARRIER_OVER_LO reads 1 and LO_FREQUENCY reads 0.
        reply[8] = reply[9] = 0;
        ASSERT_TRUE(t8DecodeRfReply(reply.data(), 20, s));
        t = singles(t8RfValueTexts(s, *s2));
        EXPECT_EQ(t[DVB_SIGNAL_TYPE_CONTROL], c.text);
        EXPECT_EQ(t[CARRIER_OVER_LO], "1");
        EXPECT_EQ(t[LO_FREQUENCY], "0");
    }

    // Every length below 20 is refused. So are 21 bytes and a reply word of 0x800E.
    for (int n = 0; n < 20; ++n)
        EXPECT_FALSE(t8DecodeRfReply(reply.data(), n, s)) << n;
    reply.push_back(0);
    EXPECT_FALSE(t8DecodeRfReply(reply.data(), 21, s));
    reply.pop_back();
    reply[1] = 0x0E;
    EXPECT_FALSE(t8DecodeRfReply(reply.data(), 20, s));
}

// ---- Network ----

TEST(T8NetworkMessage, FrameAndRefusals)
{
    // result is what t8NetworkSettingsFrom returns. The bytes are compared only when it is
    // T8_NETWORK_OK.
    struct Case {
        const char* name;
        uint16_t code;
        std::vector<std::pair<ReceiverParameter, const char*>> values;
        T8NetworkRefusal result;
        std::string bytes;  // bytes 0-17 when sent
    };
    const std::vector<std::pair<ReceiverParameter, const char*>> base = {
        {RECEIVER_IP, "127.0.0.10"}, {SUBNET_MASK, "255.255.0.0"}, {DEFAULT_GATEWAY_IP, "127.0.0.254"},
        {COMMAND_PORT, "50000"},     {IGMP_ENABLE, "1"},
    };
    // The last word holds the flags: IGMP gives 4 and DHCP gives 2, so both together give 0x0006.
    // IGMP as 2 still counts as on, and the model without DHCP sends 0 with IGMP off. Three
    // numbers, 256, commas or an empty text make a bad address. Ports 0, 65536 and -1 are refused.
    // On the DHCP model an unset DHCP_ENABLE gives T8_NETWORK_UNSET.
    const Case cases[] = {
        {"IGMP and DHCP", kCodeT8V, {{DHCP_ENABLE, "1"}}, T8_NETWORK_OK,
         "8001" "7f00000a" "ffff0000" "7f0000fe" "c350" "0006"},
        {"IGMP 2 is on, DHCP off", kCodeT8V, {{IGMP_ENABLE, "2"}, {DHCP_ENABLE, "0"}}, T8_NETWORK_OK,
         "8001" "7f00000a" "ffff0000" "7f0000fe" "c350" "0004"},
        {"model without DHCP", kCodeT8M, {{IGMP_ENABLE, "0"}}, T8_NETWORK_OK,
         "8001" "7f00000a" "ffff0000" "7f0000fe" "c350" "0000"},
        {"three numbers", kCodeT8V, {{DHCP_ENABLE, "0"}, {RECEIVER_IP, "127.0.0"}}, T8_NETWORK_BAD_ADDRESS, ""},
        {"number above 255", kCodeT8V, {{DHCP_ENABLE, "0"}, {SUBNET_MASK, "256.0.0.0"}}, T8_NETWORK_BAD_ADDRESS, ""},
        {"commas", kCodeT8V, {{DHCP_ENABLE, "0"}, {DEFAULT_GATEWAY_IP, "10,1,2,3"}}, T8_NETWORK_BAD_ADDRESS, ""},
        {"empty address", kCodeT8V, {{DHCP_ENABLE, "0"}, {RECEIVER_IP, ""}}, T8_NETWORK_BAD_ADDRESS, ""},
        {"port 0", kCodeT8V, {{DHCP_ENABLE, "0"}, {COMMAND_PORT, "0"}}, T8_NETWORK_BAD_PORT, ""},
        {"port 65536", kCodeT8V, {{DHCP_ENABLE, "0"}, {COMMAND_PORT, "65536"}}, T8_NETWORK_BAD_PORT, ""},
        {"port -1", kCodeT8V, {{DHCP_ENABLE, "0"}, {COMMAND_PORT, "-1"}}, T8_NETWORK_BAD_PORT, ""},
        {"DHCP never read", kCodeT8V, {}, T8_NETWORK_UNSET, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Receiver> r = makeT8Model(c.code);
        setAll(*r, base);
        setAll(*r, c.values);
        T8NetworkSettings s;
        ASSERT_EQ(t8NetworkSettingsFrom(*r, s), c.result);
        // A refused setting builds no frame, so the case ends here.
        if (c.result != T8_NETWORK_OK)
            continue;
        SignedMessage m = t8NetworkRequest(s);
        const std::vector<uint8_t> f = bytesOf(m);
        // The frame is 40 bytes: the 18-byte payload, then 22 trailer bytes.
        ASSERT_EQ(f.size(), 40u);
        EXPECT_EQ(hexRange(f, 0, 18), c.bytes);
        expectSigned(m);
    }
}

TEST(T8NetworkMessage, ReadBackTexts)
{
    std::vector<uint8_t> reply = {0x80, 0x0E, 192, 168, 1, 20, 255, 255, 255, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x06};
    T8NetworkSettings s;
    ASSERT_TRUE(t8DecodeNetworkReply(reply.data(), 18, s));
    std::unique_ptr<Receiver> v = makeT8Model(kCodeT8V);
    const std::map<ReceiverParameter, std::string> expected = {
        {RECEIVER_IP, "192.168.1.20"}, {SUBNET_MASK, "255.255.255.0"}, {DEFAULT_GATEWAY_IP, "0.0.0.0"},
        {COMMAND_PORT, "65535"},       {IGMP_ENABLE, "1"},             {DHCP_ENABLE, "1"},
    };
    EXPECT_EQ(singles(t8NetworkValueTexts(s, *v)), expected);
    // The model without DHCP gets no DHCP_ENABLE text from the same settings.
    std::unique_ptr<Receiver> m = makeT8Model(kCodeT8M);
    EXPECT_EQ(singles(t8NetworkValueTexts(s, *m)).count(DHCP_ENABLE), 0u);

    // Lengths below 18 are refused, and so is 0x800D, the RF reply word.
    for (int n = 0; n < 18; ++n)
        EXPECT_FALSE(t8DecodeNetworkReply(reply.data(), n, s)) << n;
    reply[1] = 0x0D;
    EXPECT_FALSE(t8DecodeNetworkReply(reply.data(), 18, s));
}

// ---- Video programs ----

namespace {

// A model whose every pending list entry holds its free value, so that the
// table is complete.
std::unique_ptr<Receiver> clearedModel(uint16_t code)
{
    std::unique_ptr<Receiver> r = makeT8Model(code);
    r->clearIndexedParameters();
    return r;
}

void setEntries(Receiver& r, int i, const std::vector<std::pair<ReceiverParameter, const char*>>& values)
{
    for (const auto& v : values)
        ASSERT_TRUE(r.setIndexedParameter(v.first, i, v.second)) << v.first;
}

}  // namespace

// A program-table model with whole-stream forwarding: entry 0 carries every
// field, CAT and TDT give flags 0x00A0, unknown types travel as 0, an
// address number above 255 as its low 8 bits.
TEST(T8VideoProgramMessage, ProgramTableFrame)
{
    // Cleared entries hold their free values, so only the entries set below differ from them.
    std::unique_ptr<Receiver> r = clearedModel(kCodeT8V);
    setEntries(*r, 0, {{VPROGRAM_NUMBER, "100"}, {VPROGRAM_TYPE, "130"}, {VPROGRAM_CAT_FLAG, "1"},
                       {VPROGRAM_TDT_FLAG, "1"}, {VPROGRAM_DESTINATION_IP, "239.1.2.3"},
                       {VPROGRAM_DESTINATION_PORT, "5000"}, {VPROGRAM_DESTINATION_TTL, "16"}});
    // PIDs 256 to 263 fill all eight PID slots of entry 0 and are sent as 0100 to 0107.
    for (int j = 0; j < 8; ++j)
        ASSERT_TRUE(r->setDblIndexedParameter(VPROGRAM_PID, 0, j, std::to_string(256 + j)));
    // In entry 1, type 5 is not a known type and travels as 0, and all-audio as 2 counts as on.
    // The address 300.1.1.-1 goes out as the low 8 bits of each number: 0x2C, 1, 1, 0xFF.
    setEntries(*r, 1, {{VPROGRAM_NUMBER, "65535"}, {VPROGRAM_TYPE, "5"}, {VPROGRAM_ALL_AUDIO_FLAG, "2"},
                       {VPROGRAM_NIT_FLAG, "1"}, {VPROGRAM_DESTINATION_IP, "300.1.1.-1"}});
    // In entry 2, type 200 is also sent as 0. The three comma-separated numbers give 0a010200,
    // with the missing fourth byte as 0.
    setEntries(*r, 2, {{VPROGRAM_TYPE, "200"}, {VPROGRAM_DESTINATION_IP, "10,1,2"}});
    setAll(*r, {{FORWARD_ALL_FLAG, "1"}, {FORWARD_NULLS_FLAG, "0"}, {STREAM_DESTINATION_IP, "10.0.0.1"},
                {STREAM_DESTINATION_PORT, "1234"}});

    ValueReader values(*r);
    SignedMessage m = t8VideoProgramRequest(t8VideoProgramTableFrom(values));
    EXPECT_TRUE(values.complete());
    const std::vector<uint8_t> f = bytesOf(m);
    // The frame is 512 bytes: a 10-byte header, 16 entries of 30 bytes (490 in all), then 22
    // trailer bytes.
    ASSERT_EQ(f.size(), 512u);
    EXPECT_EQ(hexRange(f, 0, 10), "8006" "0003" "0a000001" "04d2");
    // An entry is type, flags, program number, address, port, TTL, then eight PIDs. Entry 0 gives
    // type 130 = 0x82, CAT and TDT as flags 0x00A0, number 100 = 0x64, port 5000 = 0x1388 and TTL
    // 16.
    EXPECT_EQ(hexRange(f, 10, 30),
              "0082" "00a0" "0064" "ef010203" "1388" "0010" "0100010101020103010401050106" "0107");
    // Entry 1 sends NIT and all-audio as flags 0x0041 and number 65535. Its untouched port and TTL
    // come out as 0 and 4.
    EXPECT_EQ(hexRange(f, 40, 30),
              "0000" "0041" "ffff" "2c0101ff" "0000" "0004" "00000000000000000000000000000000");
    EXPECT_EQ(hexRange(f, 70, 10), "0000" "0000" "0000" "0a010200");
    expectSigned(m);

    // Nulls with the stream: mode 2.
    ASSERT_TRUE(r->setParameter(FORWARD_NULLS_FLAG, "1"));
    ValueReader again(*r);
    // Only the mode word at bytes 2-3 changes: forwarding nulls with the stream makes it 2.
    EXPECT_EQ(hexRange(bytesOf(t8VideoProgramRequest(t8VideoProgramTableFrom(again))), 2, 2), "0002");
}

// A model without whole-stream forwarding sends mode 1 and no stream
// destination; the flat PID table models send each PID as an MPE program
// (8191: a free entry).
TEST(T8VideoProgramMessage, WithoutForwardingAndFlatPidTable)
{
    std::unique_ptr<Receiver> t8 = clearedModel(kCodeT8);
    ValueReader t8Values(*t8);
    // The plain T8 model has no whole-stream forwarding, so the mode is 1 and the stream address
    // and port are zero.
    EXPECT_EQ(hexRange(bytesOf(t8VideoProgramRequest(t8VideoProgramTableFrom(t8Values))), 2, 8),
              "0001" "00000000" "0000");
    EXPECT_TRUE(t8Values.complete());

    std::unique_ptr<Receiver> d = clearedModel(kCodeT8D);
    setEntries(*d, 1, {{PID, "256"}});
    ValueReader values(*d);
    const std::vector<uint8_t> f = bytesOf(t8VideoProgramRequest(t8VideoProgramTableFrom(values)));
    EXPECT_TRUE(values.complete());
    EXPECT_EQ(hexRange(f, 2, 8), "0001" "00000000" "0000");
    // On the flat PID table model a free entry goes out as type 0 with number 0x1FFF (8191).
    EXPECT_EQ(hexRange(f, 10, 30), "0000" "0000" "1fff" "00000000" "0000" "0000" "00000000000000000000000000000000");
    // Entry 1's PID 256 becomes an MPE program: type 0x0080 (128) with 256 as its number.
    EXPECT_EQ(hexRange(f, 40, 30), "0080" "0000" "0100" "00000000" "0000" "0000" "00000000000000000000000000000000");
}

// Entries neither read nor written make the table incomplete.
TEST(T8VideoProgramMessage, UnreadEntriesMakeTheTableIncomplete)
{
    // An uncleared model keeps entries that were never set or read. Setting one field of entry 0
    // still leaves the reader incomplete for both table kinds.
    for (uint16_t code : {kCodeT8V, kCodeT8D}) {
        std::unique_ptr<Receiver> r = makeT8Model(code);
        setEntries(*r, 0, {{code == kCodeT8D ? PID : VPROGRAM_NUMBER, "100"}});
        ValueReader values(*r);
        t8VideoProgramTableFrom(values);
        EXPECT_FALSE(values.complete()) << code;
    }
}

// The read reply: forwarding modes, TTL 0 as 4, unknown types as 0, the
// flat PID table's MPE entries as their PID and every other as 8191.
TEST(T8VideoProgramMessage, ReadBackTexts)
{
    std::vector<uint8_t> reply(490, 0);
    reply[0] = 0x80;
    reply[1] = 0x07;
    putU16be(&reply[2], 3);
    const uint8_t stream[] = {10, 0, 0, 1, 0x04, 0xD2};
    std::copy(stream, stream + 6, reply.begin() + 4);
    // Entry 0 has TTL 0, which reads back as 4, and its last PID slot is 0xFFFF, which reads back
    // as 65535.
    const uint8_t entry0[30] = {0x00, 0x82, 0x00, 0xA0, 0x00, 0x64, 239, 1, 2, 3, 0x13, 0x88, 0x00, 0x00,
                                0x01, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03, 0x01, 0x04, 0x01, 0x05,
                                0x01, 0x06, 0xFF, 0xFF};
    std::copy(entry0, entry0 + 30, reply.begin() + 10);
    putU16be(&reply[40], 200);  // entry 1: type 200
    putU16be(&reply[44], 7);
    // Type 128 marks an MPE program. On the flat PID model its number 1000 becomes the PID.
    putU16be(&reply[70], 128);  // entry 2: MPE program 1000
    putU16be(&reply[74], 1000);

    T8VideoProgramTable t;
    ASSERT_TRUE(t8DecodeVideoProgramReply(reply.data(), 490, t));
    std::unique_ptr<Receiver> v = makeT8Model(kCodeT8V);
    const ValueTexts texts = t8VideoProgramValueTexts(t, *v);
    const std::map<ReceiverParameter, std::string> expected = {
        {FORWARD_ALL_FLAG, "1"},
        {FORWARD_NULLS_FLAG, "0"},
        {STREAM_DESTINATION_IP, "10.0.0.1"},
        {STREAM_DESTINATION_PORT, "1234"},
    };
    EXPECT_EQ(singles(texts), expected);
    EXPECT_EQ(entryText(texts, VPROGRAM_NUMBER, 0), "100");
    EXPECT_EQ(entryText(texts, VPROGRAM_TYPE, 0), "130");
    EXPECT_EQ(entryText(texts, VPROGRAM_CAT_FLAG, 0), "1");
    EXPECT_EQ(entryText(texts, VPROGRAM_NIT_FLAG, 0), "0");
    EXPECT_EQ(entryText(texts, VPROGRAM_TDT_FLAG, 0), "1");
    EXPECT_EQ(entryText(texts, VPROGRAM_ALL_AUDIO_FLAG, 0), "0");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_IP, 0), "239.1.2.3");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_PORT, 0), "5000");
    EXPECT_EQ(entryText(texts, VPROGRAM_DESTINATION_TTL, 0), "4");
    EXPECT_EQ(entryText(texts, VPROGRAM_PID, 0, 7), "65535");
    // Type 200 is unknown and reads back as 0, while its number still reads as 7.
    EXPECT_EQ(entryText(texts, VPROGRAM_TYPE, 1), "0");
    EXPECT_EQ(entryText(texts, VPROGRAM_NUMBER, 1), "7");
    EXPECT_EQ(entryText(texts, PID, 0), "<none>");

    // Setting mode on the decoded table directly: 1 is no forwarding, 2 is forwarding with nulls,
    // 3 is forwarding without them, and 0 or 9 read as no forwarding.
    const struct {
        uint16_t mode;
        const char* all;
        const char* nulls;
    } modes[] = {{1, "0", "0"}, {2, "1", "1"}, {3, "1", "0"}, {0, "0", "0"}, {9, "0", "0"}};
    for (const auto& c : modes) {
        t.mode = c.mode;
        std::map<ReceiverParameter, std::string> s = singles(t8VideoProgramValueTexts(t, *v));
        EXPECT_EQ(s[FORWARD_ALL_FLAG], c.all) << c.mode;
        EXPECT_EQ(s[FORWARD_NULLS_FLAG], c.nulls) << c.mode;
    }

    std::unique_ptr<Receiver> d = makeT8Model(kCodeT8D);
    // For the flat PID model the same table yields no single values. Entries 0 and 1, of types 130
    // and 200, read as 8191, entry 2 reads as its PID 1000, and no program numbers appear.
    const ValueTexts flat = t8VideoProgramValueTexts(t, *d);
    EXPECT_TRUE(singles(flat).empty());
    EXPECT_EQ(entryText(flat, PID, 0), "8191");
    EXPECT_EQ(entryText(flat, PID, 1), "8191");
    EXPECT_EQ(entryText(flat, PID, 2), "1000");
    EXPECT_EQ(entryText(flat, VPROGRAM_NUMBER, 2), "<none>");

    // Only exactly 490 bytes is accepted; one byte short or one byte long is refused.
    for (int n : {0, 1, 2, 489, 491})
        EXPECT_FALSE(t8DecodeVideoProgramReply(reply.data(), n, t)) << n;
}

// ---- Remap rules ----

// The IP form: the enable word with multicast source remapping, actions by
// their value texts, all 16 rules.
TEST(T8RemapMessage, IpFormFrame)
{
    struct Case {
        const char* enable;
        const char* mcast;
        const char* word;
    };
    // The word is 0 when remapping is off, whatever the multicast value. It is 1 when on and 2
    // when on with multicast source remap. Any nonzero value counts as on, so 5 gives 1 and 2 with
    // 3 gives 2.
    const Case cases[] = {{"1", "1", "0002"}, {"0", "1", "0000"}, {"1", "0", "0001"}, {"5", "0", "0001"},
                          {"2", "3", "0002"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enable) + "/" + c.mcast);
        std::unique_ptr<Receiver> r = clearedModel(kCodeT8V);
        setAll(*r, {{IP_REMAP_ENABLE, c.enable}, {MCAST_SOURCE_REMAP, c.mcast}});
        setEntries(*r, 0, {{IP_REMAP_ACTION, "2"}, {IP_REMAP_TTL, "64"}, {ORIGINAL_IP, "224.1.1.1"},
                           {NEW_IP, "239.2.2.2"}, {IP_REMAP_MASK, "255.255.255.255"}});
        // Action 7 is not a known action, so rule 1 goes out as sixteen zero bytes.
        setEntries(*r, 1, {{IP_REMAP_ACTION, "7"}});
        setEntries(*r, 15, {{IP_REMAP_ACTION, "3"}, {NEW_IP, "10.0.0.9"}});
        ValueReader values(*r);
        SignedMessage m = t8RemapRequest(t8RemapTableFrom(values, false));
        EXPECT_TRUE(values.complete());
        const std::vector<uint8_t> f = bytesOf(m);
        // The frame is 282 bytes: 4 header bytes, 16 rules of 16 bytes, then 22 trailer bytes.
        ASSERT_EQ(f.size(), 282u);
        EXPECT_EQ(hexRange(f, 0, 4), std::string("8009") + c.word);
        EXPECT_EQ(hexRange(f, 4, 16), "0002" "0040" "e0010101" "ef020202" "ffffffff");
        EXPECT_EQ(hexRange(f, 20, 16), "0000" "0000" "00000000" "00000000" "00000000");  // 7: no rule
        // Rule 2 is cleared and keeps action 0.
        EXPECT_EQ(hexRange(f, 36, 2), "0000");                                            // "No Action"
        EXPECT_EQ(hexRange(f, 4 + 16 * 15, 16), "0003" "0000" "00000000" "0a000009" "00000000");
        expectSigned(m);
    }
}

// The MIP form: no multicast source remapping (the model lacks it), rules
// with gateway, ports and source remap as 0/1.
TEST(T8RemapMessage, MipFormFrame)
{
    std::unique_ptr<Receiver> r = clearedModel(kCodeT8M);
    setAll(*r, {{IP_REMAP_ENABLE, "1"}});
    // The MIP model refuses MCAST_SOURCE_REMAP, so the enable word here is 1.
    EXPECT_FALSE(r->setParameter(MCAST_SOURCE_REMAP, "1"));
    setEntries(*r, 0, {{IP_REMAP_ACTION, "1"}, {IP_REMAP_TTL, "8"}, {ORIGINAL_IP, "224.1.1.1"},
                       {NEW_IP, "239.2.2.2"}, {IP_REMAP_MASK, "255.255.255.0"}, {IP_REMAP_GATEWAY, "10.0.0.254"},
                       {ORIGINAL_PORT, "5000"}, {NEW_PORT, "6000"}, {SOURCE_SOURCE_REMAP, "4"}});
    ValueReader values(*r);
    SignedMessage m = t8RemapRequest(t8RemapTableFrom(values, true));
    EXPECT_TRUE(values.complete());
    const std::vector<uint8_t> f = bytesOf(m);
    // The frame is 442 bytes: 4 header bytes, 16 rules of 26 bytes (420), then 22 trailer bytes.
    ASSERT_EQ(f.size(), 442u);
    EXPECT_EQ(hexRange(f, 0, 4), "8009" "0001");
    EXPECT_EQ(hexRange(f, 4, 26), "0001" "0008" "e0010101" "ef020202" "ffffff00" "0a0000fe" "1388" "1770" "0001");
    // Rule 1 is cleared and goes out as all zeros.
    EXPECT_EQ(hexRange(f, 30, 26), "0000" "0000" "00000000" "00000000" "00000000" "00000000" "0000" "0000" "0000");
    expectSigned(m);
}

TEST(T8RemapMessage, UnreadRulesMakeTheTableIncomplete)
{
    // The model is not cleared, so every rule field except the one set stays unread.
    std::unique_ptr<Receiver> r = makeT8Model(kCodeT8V);
    setEntries(*r, 0, {{NEW_IP, "10.0.0.1"}});
    ValueReader values(*r);
    t8RemapTableFrom(values, false);
    EXPECT_FALSE(values.complete());
}

// The read replies of both forms: the enable word (5 leaves IP_REMAP_ENABLE
// alone and clears MCAST_SOURCE_REMAP), rule fields as numbers whatever they
// hold.
TEST(T8RemapMessage, ReadBackTexts)
{
    std::vector<uint8_t> ip(260, 0);
    ip[0] = 0x80;
    ip[1] = 0x0A;
    const uint8_t rule[16] = {0x00, 0x07, 0x00, 0x00, 224, 1, 1, 1, 239, 2, 2, 2, 255, 255, 255, 0};
    std::copy(rule, rule + 16, ip.begin() + 4);
    std::unique_ptr<Receiver> v = makeT8Model(kCodeT8V);
    const struct {
        uint16_t word;
        const char* enable;  // nullptr: not written
        const char* mcast;
    } words[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "1", "1"}, {5, nullptr, "0"}};
    // Words 0, 1 and 2 read back as the request writes them. Word 5 writes no IP_REMAP_ENABLE text
    // and sets MCAST_SOURCE_REMAP to 0.
    for (const auto& w : words) {
        putU16be(&ip[2], w.word);
        T8RemapTable t;
        ASSERT_TRUE(t8DecodeRemapReply(ip.data(), 260, false, t));
        const ValueTexts texts = t8RemapValueTexts(t, *v);
        std::map<ReceiverParameter, std::string> s = singles(texts);
        EXPECT_EQ(s.count(IP_REMAP_ENABLE), w.enable ? 1u : 0u) << w.word;
        if (w.enable) {
            EXPECT_EQ(s[IP_REMAP_ENABLE], w.enable);
        }
        EXPECT_EQ(s[MCAST_SOURCE_REMAP], w.mcast);
        // On read-back, action 7 stays 7, though a request sends that rule as zeros.
        EXPECT_EQ(entryText(texts, IP_REMAP_ACTION, 0), "7");
        EXPECT_EQ(entryText(texts, IP_REMAP_TTL, 0), "0");
        EXPECT_EQ(entryText(texts, ORIGINAL_IP, 0), "224.1.1.1");
        EXPECT_EQ(entryText(texts, NEW_IP, 0), "239.2.2.2");
        EXPECT_EQ(entryText(texts, IP_REMAP_MASK, 0), "255.255.255.0");
        // The IP form carries no gateway.
        EXPECT_EQ(entryText(texts, IP_REMAP_GATEWAY, 0), "<none>");
        EXPECT_EQ(entryText(texts, ORIGINAL_IP, 15), "0.0.0.0");
    }

    // This is a 420-byte MIP-form reply with enable word 1 and a single rule placed at index 3,
    // offset 4 + 26 x 3 = 82.
    std::vector<uint8_t> mip(420, 0);
    mip[0] = 0x80;
    mip[1] = 0x0A;
    putU16be(&mip[2], 1);
    const uint8_t mrule[26] = {0x00, 0x01, 0x00, 0x08, 224, 1, 1, 1, 239, 2, 2, 2, 255, 255, 255, 0,
                               10,   0,    0,    254,  0x13, 0x88, 0x17, 0x70, 0x00, 0x01};
    std::copy(mrule, mrule + 26, mip.begin() + 4 + 26 * 3);
    std::unique_ptr<Receiver> m = makeT8Model(kCodeT8M);
    T8RemapTable t;
    ASSERT_TRUE(t8DecodeRemapReply(mip.data(), 420, true, t));
    const ValueTexts texts = t8RemapValueTexts(t, *m);
    const std::map<ReceiverParameter, std::string> expected = {{IP_REMAP_ENABLE, "1"}};
    // The MIP model has no MCAST_SOURCE_REMAP, so IP_REMAP_ENABLE is the only single value.
    EXPECT_EQ(singles(texts), expected);
    EXPECT_EQ(entryText(texts, IP_REMAP_GATEWAY, 3), "10.0.0.254");
    EXPECT_EQ(entryText(texts, ORIGINAL_PORT, 3), "5000");
    EXPECT_EQ(entryText(texts, NEW_PORT, 3), "6000");
    // The source remap word 0x0001 reads back as 1.
    EXPECT_EQ(entryText(texts, SOURCE_SOURCE_REMAP, 3), "1");
    EXPECT_EQ(entryText(texts, IP_REMAP_ACTION, 3), "1");

    // Each form has its own exact length.
    EXPECT_FALSE(t8DecodeRemapReply(mip.data(), 420, false, t));
    EXPECT_FALSE(t8DecodeRemapReply(ip.data(), 260, true, t));
    // 259 is one byte short of the IP form.
    EXPECT_FALSE(t8DecodeRemapReply(ip.data(), 259, false, t));
}
