// The table messages the TPlus and TJ families share, byte by byte, and their
// read-back replies: PIDs and addresses that must not be sent are refused,
// the fixed keys are deciphered here independently of the code under test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "TestReceiver.h"
#include "core/ByteOrder.h"
#include "core/Settings.h"
#include "core/TableMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Flags of a single readable, writable configuration value; kTable adds PARAM_INDEXED for the
// per-entry tables the messages are built from.
const uint16_t kWord = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_CONFIG;
const uint16_t kTable = kWord | PARAM_INDEXED;

// A receiver with the tables of the messages, current entries unset.
class Tables : public TestReceiver {
public:
    // Registers every parameter the table builders read; IP_REMAP_ENABLE and MCAST_SOURCE_REMAP
    // are single words, the rest are indexed, and the sign and action tables are enumerated.
    Tables()
        : TestReceiver({{CA_PROGRAM_NUMBER, kTable},
                        {PROGRAM_NUMBER, kTable},
                        {PMT_PID, kTable},
                        {FIXED_KEY_PID, kTable},
                        {FIXED_KEY_SIGN, kTable | PARAM_ENUMERATED},
                        {FIXED_KEY, kTable},
                        {ORIGINAL_IP, kTable},
                        {NEW_IP, kTable},
                        {IP_REMAP_MASK, kTable},
                        {IP_REMAP_TTL, kTable},
                        {IP_REMAP_ACTION, kTable | PARAM_ENUMERATED},
                        {IP_REMAP_ENABLE, kWord | PARAM_ENUMERATED},
                        {MCAST_SOURCE_REMAP, kWord | PARAM_ENUMERATED}})
    {
        // The 16-entry tables start with "0" in every entry, while the 64-entry fixed-key tables
        // get no texts and start unset, which fixedKeyTableFrom refuses.
        for (ReceiverParameter p : {CA_PROGRAM_NUMBER, PROGRAM_NUMBER, PMT_PID, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK,
                                    IP_REMAP_TTL, IP_REMAP_ACTION})
            addTable(p, 16, std::vector<std::string>(16, "0"));
        for (ReceiverParameter p : {FIXED_KEY_PID, FIXED_KEY_SIGN, FIXED_KEY})
            addTable(p, 64);
    }
    const TableStore& tables() const { return m_tables; }
};

Bytes bytesOf(const SignedMessage& m) { return Bytes(m.data(), m.data() + m.size()); }

}  // namespace

TEST(TableMessages, FramesAndPids)
{
    const struct {
        uint8_t command;
        int length;
    } frames[] = {{TABLE_WRITE, 56}, {TABLE_READ, 88}, {0x00, 90}, {TABLE_READ, 24}, {TABLE_WRITE, 664}};
    // Each listed command and length, from 24 to 664 bytes, yields a frame of exactly that length
    // starting 0x00 then the command.
    for (const auto& f : frames) {
        const Bytes b = bytesOf(tableMessage(f.command, f.length));
        ASSERT_EQ(b.size(), size_t(f.length));
        EXPECT_EQ(b[0], 0x00);
        EXPECT_EQ(b[1], f.command);
    }
    // pidField takes only plain decimal text from 0 to 8191: a value past 8191, letters, empty
    // text, a sign, a decimal point, a leading space, a leading zero or an unset value is refused.
    const struct {
        const char* text;  // nullptr: unset
        bool accepted;
        uint16_t pid;
    } pids[] = {{"0", true, 0},        {"100", true, 100},   {"8191", true, 8191}, {"8192", false, 0},
                {"40000", false, 0},   {"abc", false, 0},    {"", false, 0},       {"-1", false, 0},
                {"100.0", false, 0},   {" 100", false, 0},   {"08191", false, 0},  {nullptr, false, 0}};
    for (const auto& c : pids) {
        ParameterValue v;
        if (c.text != nullptr)
            v.setM_value(c.text);
        // Preset to 7 so an accepted value is seen to overwrite it; after a refusal pid is not
        // checked.
        uint16_t pid = 7;
        EXPECT_EQ(pidField(&v, pid), c.accepted) << (c.text ? c.text : "unset");
        if (c.accepted) {
            EXPECT_EQ(pid, c.pid);
        }
    }
}

TEST(TableMessages, CaProgramsAndTheirStates)
{
    Tables r;
    // Entries are big-endian words after the two header bytes: 257 at entry 0 is 01 01 at offset
    // 2, and entry 15 lies at 2 + 2 x 15 = 32.
    r.setIndexedParameter(CA_PROGRAM_NUMBER, 0, "257");
    r.setIndexedParameter(CA_PROGRAM_NUMBER, 15, "65535");
    ValueReader v(r);
    const Bytes b = bytesOf(caProgramMessage(caProgramTableFrom(v)));
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(hexOf(b.data(), 4), "00020101");
    EXPECT_EQ(hexOf(b.data() + 32, 2), "ffff");

    // A reply holds program words from offset 2 and status words from 34 = 2 + 2 x 16, 66 bytes in
    // all; only that exact length is decoded.
    Bytes reply(66, 0);
    putU16be(&reply[2], 0xFFFF);
    putU16be(&reply[34], 3);
    CaProgramTable t;
    EXPECT_FALSE(decodeCaProgramReply(reply.data(), 56, t));  // the write length is no reply
    EXPECT_FALSE(decodeCaProgramReply(reply.data(), 67, t));
    ASSERT_TRUE(decodeCaProgramReply(reply.data(), 66, t));
    // Texts come in pairs per entry, program number then CA_PROGRAM_STATUS, so 16 entries give 32.
    const ValueTexts texts = caProgramValueTexts(t);
    ASSERT_EQ(texts.size(), 32u);
    EXPECT_EQ(texts[0].text, "65535");  // unsigned, never negative
    EXPECT_EQ(texts[1].parameter, CA_PROGRAM_STATUS);
    EXPECT_EQ(texts[1].text, "3");
}

TEST(TableMessages, MiniPatSendsAllPairsAndRefusesAPmtPidThatIsNoPid)
{
    Tables r;
    // Pair i has its program at 2 + 4i and its PMT PID at 4 + 4i, so the six bytes from 8 are pair
    // 1's zero PID, then 7 and 0x0100 = 256.
    r.setIndexedParameter(PMT_PID, 2, "256");
    r.setIndexedParameter(PROGRAM_NUMBER, 2, "7");
    ValueReader v(r);
    MiniPat pat;
    ASSERT_TRUE(miniPatFrom(v, pat));
    const Bytes b = bytesOf(miniPatMessage(pat));
    ASSERT_EQ(b.size(), 88u);
    EXPECT_EQ(hexOf(b.data() + 8, 6), "000000070100");
    // Each bad text goes into entry 3 and stays there for the next pass; any one such PMT PID
    // makes miniPatFrom refuse the whole table.
    for (const char* bad : {"8192", "x", "-5"}) {
        r.setIndexedParameter(PMT_PID, 3, bad);
        ValueReader again(r);
        EXPECT_FALSE(miniPatFrom(again, pat)) << bad;
    }
    // The built message serves as its own reply; offset 66 = 2 + 16 x 4 is just past the last
    // pair.
    Bytes reply = b;
    putU16be(&reply[66], 0xFFFF);  // random and signature are not read
    ASSERT_TRUE(decodeMiniPatReply(reply.data(), 88, pat));
    EXPECT_EQ(pat.programs[2], 7);
    EXPECT_EQ(pat.pmtPids[2], 256);
    EXPECT_FALSE(decodeMiniPatReply(reply.data(), 87, pat));
}

TEST(TableMessages, CamWatchdog)
{
    // 40000 is 0x9C40, sent big-endian after 00 02; the message decodes as its own 26-byte reply.
    const Bytes b = bytesOf(camWatchdogMessage(40000));
    ASSERT_EQ(b.size(), 26u);
    EXPECT_EQ(hexOf(b.data(), 4), "00029c40");
    uint16_t interval = 0;
    EXPECT_TRUE(decodeCamWatchdogReply(b.data(), 26, interval));
    EXPECT_EQ(interval, 40000);
    EXPECT_FALSE(decodeCamWatchdogReply(b.data(), 25, interval));
}

TEST(TableMessages, FixedKeysAreSentOnlyWhenEveryPendingEntryIsSetAndAreEnciphered)
{
    Tables r;
    FixedKeyTable t;
    EXPECT_FALSE(fixedKeyTableFrom(r.tables(), t));  // nothing set
    for (int i = 0; i < 64; ++i) {
        r.setIndexedParameter(FIXED_KEY_PID, i, "8191");
        r.setIndexedParameter(FIXED_KEY_SIGN, i, "0");
        r.setIndexedParameter(FIXED_KEY, i, "0000000000000000");
    }
    r.setIndexedParameter(FIXED_KEY_PID, 0, "256");
    r.setIndexedParameter(FIXED_KEY_SIGN, 0, "1");
    r.setIndexedParameter(FIXED_KEY, 0, "0123456789ABCDEF");
    r.setIndexedParameter(FIXED_KEY, 1, "12zz");  // what cannot be read is 0
    // Each word packs the sign into bit 13 above the PID: sign 1 on PID 256 gives 0x2000 | 0x0100
    // = 0x2100, sign 0 on 8191 gives 0x1FFF.
    ASSERT_TRUE(fixedKeyTableFrom(r.tables(), t));
    EXPECT_EQ(t.words[0], 0x2100);
    EXPECT_EQ(t.words[1], 8191);
    EXPECT_EQ(hexOf(t.keys[1], 8), "1200000000000000");

    // Deciphered with the transfer key, whose words grow by the addend after
    // every block: the entries as built.
    const Bytes b = bytesOf(fixedKeyMessage(t));
    // Two header bytes, then 64 entries of a 2-byte word and an 8-byte key, 640 bytes or 80
    // eight-byte blocks, are enciphered; bytes past 642 are not checked.
    ASSERT_EQ(b.size(), 664u);
    EXPECT_EQ(hexOf(b.data(), 2), "0002");
    Bytes plain(b.begin() + 2, b.begin() + 642);
    uint8_t key[16];
    std::memcpy(key, fixed_key_transfer_key(), 16);
    // Each block is deciphered with the key as it stands, then each of the key's four big-endian
    // 32-bit words gains the addend before the next block.
    for (size_t block = 0; block < 80; ++block) {
        referenceTeaDecrypt(key, plain.data() + 8 * block);
        for (int w = 0; w < 4; ++w)
            putU32be(key + 4 * w, getU32be(key + 4 * w) + fixed_key_transfer_addend());
    }
    EXPECT_EQ(hexOf(plain.data(), 20), "21000123456789abcdef" "1fff1200000000000000");
    // Entry 63 starts at 63 x 10 = 630: PID 8191, sign 0 and the all-zero key set in the loop.
    EXPECT_EQ(hexOf(plain.data() + 630, 10), "1fff0000000000000000");

    // One entry never set: nothing to send; a PID that is none: nothing.
    Tables partial;
    for (int i = 0; i < 63; ++i) {
        partial.setIndexedParameter(FIXED_KEY_PID, i, "1");
        partial.setIndexedParameter(FIXED_KEY_SIGN, i, "0");
        partial.setIndexedParameter(FIXED_KEY, i, "00");
    }
    EXPECT_FALSE(fixedKeyTableFrom(partial.tables(), t));
    // 9000 is above 8191, so one bad PID refuses the whole table even with all 64 entries set.
    r.setIndexedParameter(FIXED_KEY_PID, 5, "9000");
    EXPECT_FALSE(fixedKeyTableFrom(r.tables(), t));
}

TEST(TableMessages, FixedKeyRepliesAreTakenAsReceived)
{
    Bytes reply(664, 0);
    // 0xE064 results; only bit 13 (sign 1) and the bits below it (PID 0x64 = 100) are read, the
    // key is taken as plain bytes, and only the full 664 bytes decode.
    putU16be(&reply[2], 0x2064 | 0xC000);  // odd key on PID 100, high bits dropped
    const uint8_t k[8] = {0x00, 0x0a, 0xff, 0x10, 0x01, 0x02, 0x03, 0x04};
    std::memcpy(&reply[4], k, 8);
    FixedKeyTable t;
    EXPECT_FALSE(decodeFixedKeyReply(reply.data(), 663, t));
    ASSERT_TRUE(decodeFixedKeyReply(reply.data(), 664, t));
    const ValueTexts texts = fixedKeyValueTexts(t);
    // Three texts per entry, PID, sign and lower-case key hex, so 64 entries give 192; texts[3] is
    // entry 1's zero PID.
    ASSERT_EQ(texts.size(), 192u);
    EXPECT_EQ(texts[0].text, "100");
    EXPECT_EQ(texts[1].text, "1");
    EXPECT_EQ(texts[2].text, "000aff1001020304");
    EXPECT_EQ(texts[3].text, "0");
}

TEST(TableMessages, IpRemapRulesAndTheEnableWord)
{
    Tables r;
    // Rule 0 is fully set; rules 1 to 3 differ in their action text, and rule 3 also gets original
    // IP "0".
    r.setIndexedParameter(ORIGINAL_IP, 0, "239.1.2.3");
    r.setIndexedParameter(NEW_IP, 0, "10.0.0.9");
    r.setIndexedParameter(IP_REMAP_MASK, 0, "255.255.255.255");
    r.setIndexedParameter(IP_REMAP_TTL, 0, "16");
    r.setIndexedParameter(IP_REMAP_ACTION, 0, "1");
    r.setIndexedParameter(IP_REMAP_ACTION, 1, "4");          // no action of the vocabulary
    r.setIndexedParameter(IP_REMAP_ACTION, 2, "No Action");  // what clearing writes
    r.setIndexedParameter(IP_REMAP_ACTION, 3, "3");
    r.setIndexedParameter(ORIGINAL_IP, 3, "0");  // cleared: 0.0.0.0

    // Enable word: 0 when remap is off, 2 when on with multicast source remap on in a family that
    // has it, 1 when on otherwise; "5" counts as on.
    const struct {
        const char* enable;
        const char* multicast;
        bool familyHasMulticast;
        const char* word;
    } enables[] = {{"1", "1", true, "0002"}, {"0", "1", true, "0000"}, {"1", "0", true, "0001"},
                   {"1", "1", false, "0001"}, {"5", "0", false, "0001"}};
    for (const auto& e : enables) {
        SCOPED_TRACE(std::string(e.enable) + "/" + e.multicast);
        r.setParameter(IP_REMAP_ENABLE, e.enable);
        r.setParameter(MCAST_SOURCE_REMAP, e.multicast);
        ValueReader v(r);
        IpRemapTable t;
        ASSERT_TRUE(ipRemapTableFrom(v, e.familyHasMulticast, t));
        const Bytes b = bytesOf(ipRemapMessage(t));
        ASSERT_EQ(b.size(), 282u);
        EXPECT_EQ(hexOf(b.data(), 4), std::string("0002") + e.word);
        // Rule 0 from offset 4 in wire order: action 1, TTL 16, then original, new and mask as
        // four bytes each; rules lie 16 bytes apart.
        EXPECT_EQ(hexOf(b.data() + 4, 16), "00010010ef0102030a000009ffffffff");
        // Rules 1 and 2 at offsets 20 and 36 both send action 0, from "4" and from "No Action".
        EXPECT_EQ(hexOf(b.data() + 20, 2), "0000");
        EXPECT_EQ(hexOf(b.data() + 36, 2), "0000");
        EXPECT_EQ(hexOf(b.data() + 52, 8), "0003000000000000");
    }

    // Dashes, three parts and an octet above 255 each make the whole table refused; each bad text
    // overwrites entry 7.
    for (const char* bad : {"10-1-2-3", "239.1.2", "300.0.0.1"}) {
        r.setIndexedParameter(NEW_IP, 7, bad);
        ValueReader v(r);
        IpRemapTable t;
        EXPECT_FALSE(ipRemapTableFrom(v, false, t)) << bad;
    }

    Bytes reply(282, 0);
    putU16be(&reply[2], 2);
    putU16be(&reply[4], 7);  // any action word is kept as received
    putU16be(&reply[6], 0xFFFF);
    reply[8] = 224;
    IpRemapTable t;
    EXPECT_FALSE(decodeIpRemapReply(reply.data(), 281, t));
    ASSERT_TRUE(decodeIpRemapReply(reply.data(), 282, t));
    EXPECT_EQ(t.enable, 2);
    const ValueTexts texts = ipRemapRuleValueTexts(t);
    // Five texts per rule over 16 rules; in text order the original IP is first, the TTL fourth
    // and the action fifth, unlike the wire order.
    ASSERT_EQ(texts.size(), 80u);
    EXPECT_EQ(texts[0].text, "224.0.0.0");
    EXPECT_EQ(texts[3].text, "65535");
    EXPECT_EQ(texts[4].text, "7");
}

TEST(TableMessages, ReplyTextsAreTheDecodedTablesOrNothing)
{
    Bytes ca(66, 0);
    // Entry 4 of each half: program 300 at 2 + 2 x 4 and status 4 at 34 + 2 x 4.
    putU16be(&ca[2 + 2 * 4], 300);
    putU16be(&ca[34 + 2 * 4], 4);
    ValueTexts texts;
    // caProgramReplyTexts must give the same parameter, index and text, in the same order, as
    // decoding then caProgramValueTexts.
    ASSERT_TRUE(caProgramReplyTexts(ca.data(), 66, texts));
    CaProgramTable t;
    ASSERT_TRUE(decodeCaProgramReply(ca.data(), 66, t));
    const ValueTexts direct = caProgramValueTexts(t);
    ASSERT_EQ(texts.size(), direct.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].parameter, direct[k].parameter);
        EXPECT_EQ(texts[k].index, direct[k].index);
        EXPECT_EQ(texts[k].text, direct[k].text);
    }
    EXPECT_FALSE(caProgramReplyTexts(ca.data(), 56, texts));

    Bytes pat(88, 0);
    putU16be(&pat[2 + 4 * 5], 9);
    putU16be(&pat[4 + 4 * 5], 8191);
    ASSERT_TRUE(miniPatReplyTexts(pat.data(), 88, texts));
    ASSERT_EQ(texts.size(), 32u);
    // Pair 5 gives texts 10 and 11, program number then PMT PID.
    EXPECT_EQ(texts[10].parameter, PROGRAM_NUMBER);
    EXPECT_EQ(texts[10].index, 5);
    EXPECT_EQ(texts[10].text, "9");
    EXPECT_EQ(texts[11].parameter, PMT_PID);
    EXPECT_EQ(texts[11].text, "8191");
    EXPECT_FALSE(miniPatReplyTexts(pat.data(), 87, texts));

    const Bytes watchdog = bytesOf(camWatchdogMessage(65535));
    // All three stale texts are replaced: the decoder leaves only its single text.
    texts.assign(3, ValueText{PID, 0, -1, "x"});  // a decoder's texts are its own
    ASSERT_TRUE(camWatchdogReplyTexts(watchdog.data(), 26, texts));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].parameter, CAM_WATCHDOG_INTERVAL);
    EXPECT_EQ(texts[0].text, "65535");
    EXPECT_FALSE(camWatchdogReplyTexts(watchdog.data(), 24, texts));
    EXPECT_FALSE(camWatchdogReplyTexts(nullptr, 26, texts));
}
