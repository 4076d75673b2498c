// The configuration of a TPlus receiver: the PID table's words and read-back
// rules (pure), and against a scripted peer on a loopback address the
// messages of the other groups byte for byte (the fixed keys and the password
// deciphered here with the transfer key, independently of the code under
// test), the CipherSaber key file, the order of the reads, and what a
// configuration load leaves of the fixed keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "SignatureReference.h"
#include "TPlusPeerReceiver.h"
#include "XmlTestModels.h"
#include "core/FamilyMessages.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "tplus/D6ODURO.h"
#include "tplus/D4OZADE.h"
#include "tplus/R6UVE.h"
#include "tplus/T4CA.h"
#include "tplus/T4IPREMAP.h"
#include "tplus/T6.h"
#include "tplus/T6CA.h"
#include "tplus/TPlusPidMessage.h"
#include "tplus/Z6ARUVAVE2.h"
#include "tplus/Z6UDOVORADUZ.h"

namespace {

using namespace tplustest;

const char kPassword[] = "pw";
// The built-in transfer key and addend, as the receivers hold them.
const uint8_t kTransferKey[16] = {0xc4, 0xa1, 0xf0, 0x9e, 0x5b, 0x7d, 0x23, 0x68,
                                  0xe1, 0x93, 0x4f, 0x6a, 0x0b, 0xd8, 0x52, 0x7c};
const uint32_t kTransferAddend = 0x6b8f2d41u;

std::string hex(const Bytes& b, size_t from, size_t to) { return hexOf(b.data() + from, to - from); }

// The messages of one length the peer received, in order.
std::vector<Bytes> ofLength(LoopbackPeer& peer, size_t length)
{
    std::vector<Bytes> out;
    for (const Bytes& m : messages(peer))
        if (m.size() == length)
            out.push_back(m);
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// ---- The PID table (pure) ----

namespace {

struct PidCase {
    const char* name;
    bool withKinds;  // R6UVE (raw flags, masks, forward-all), else T6
    std::function<void(Receiver&)> edit;
    bool built;
    const char* entry0;       // bytes 2-5: word and mask of entry 0
    const char* destination;  // bytes 130-135: destination slot 0
};

void PrintTo(const PidCase& c, std::ostream* os) { *os << c.name; }

void set(Receiver& r, ReceiverParameter p, int i, const char* text) { ASSERT_TRUE(r.setIndexedParameter(p, i, text)); }

const PidCase kPidCases[] = {
    {"free entry", true, [](Receiver& r) { set(r, RAW_FORWARD_FLAG, 0, "1"); }, true, "1fff0000", "000000000000"},
    {"MPE", true, [](Receiver& r) { set(r, PID, 0, "100"); }, true, "20640000", "000000000000"},
    {"raw",
     true,
     [](Receiver& r) { set(r, PID, 0, "100"), set(r, RAW_FORWARD_FLAG, 0, "1"), set(r, DESTINATION_MASK, 0, "32768"); },
     true, "00648000", "000000000000"},
    {"model without the raw flag", false, [](Receiver& r) { set(r, PID, 0, "100"), set(r, RAW_FORWARD_FLAG, 0, "1"); },
     true, "20640000", "000000000000"},
    {"forward-all with nulls",
     true,
     [](Receiver& r) { r.setParameter(FORWARD_ALL_FLAG, "1"), r.setParameter(FORWARD_NULLS_FLAG, "1"); },
     true, "7fff0000", "000000000000"},
    {"forward-all without nulls", true, [](Receiver& r) { r.setParameter(FORWARD_ALL_FLAG, "1"); }, true, "9fff0000",
     "000000000000"},
    {"forward-all of a raw PID",
     true,
     [](Receiver& r) { r.setParameter(FORWARD_ALL_FLAG, "1"), set(r, PID, 0, "100"), set(r, RAW_FORWARD_FLAG, 0, "1"); },
     true, "80640000", "000000000000"},
    {"stream destination",
     true,
     [](Receiver& r) {
         r.setParameter(FORWARD_ALL_FLAG, "1"), r.setParameter(STREAM_DESTINATION_IP, "10.0.0.5"),
             r.setParameter(STREAM_DESTINATION_PORT, "1234");
     },
     true, "9fff8000", "0a00000504d2"},
    {"destination", true, [](Receiver& r) { set(r, PID_DESTINATION_IP, 0, "239.1.2.3"), set(r, PID_DESTINATION_PORT, 0, "5000"); },
     true, "1fff0000", "ef0102031388"},
    {"PID 8192", true, [](Receiver& r) { set(r, PID, 0, "8192"); }, false, "", ""},
    {"PID 40000", false, [](Receiver& r) { set(r, PID, 31, "40000"); }, false, "", ""},
    {"PID abc", true, [](Receiver& r) { set(r, PID, 7, "abc"); }, false, "", ""},
    {"PID -1", true, [](Receiver& r) { set(r, PID, 7, "-1"); }, false, "", ""},
    {"empty PID", true, [](Receiver& r) { set(r, PID, 7, ""); }, false, "", ""},
    {"forward-all of PID 8192",
     true,
     [](Receiver& r) { r.setParameter(FORWARD_ALL_FLAG, "1"), set(r, PID, 0, "8192"); },
     false, "", ""},
    {"destination not an address", true, [](Receiver& r) { set(r, PID_DESTINATION_IP, 3, "10.0.0.256"); }, false, "",
     ""},
    {"stream destination not an address",
     true,
     [](Receiver& r) { r.setParameter(FORWARD_ALL_FLAG, "1"), r.setParameter(STREAM_DESTINATION_IP, "10.0.0"); },
     false, "", ""},
};

class TPlusPidWords : public ::testing::TestWithParam<PidCase> {};

}  // namespace

// Every entry at its free value, forward-all off, then the case's values.
TEST_P(TPlusPidWords, WordMaskAndDestination)
{
    const PidCase& c = GetParam();
    R6UVE r6(statusPacket(true, 113).data(), 113);
    T6 t6(statusPacket(true, 112).data(), 112);
    Receiver& r = c.withKinds ? static_cast<Receiver&>(r6) : t6;
    for (int i = 0; i < 32; ++i) {
        set(r, PID, i, "8191");
        set(r, RAW_FORWARD_FLAG, i, "0");
        set(r, DESTINATION_MASK, i, "0");
    }
    for (int j = 0; j < 16; ++j) {
        set(r, PID_DESTINATION_IP, j, "0.0.0.0");
        set(r, PID_DESTINATION_PORT, j, "0");
    }
    r.setParameter(FORWARD_ALL_FLAG, "0");
    r.setParameter(FORWARD_NULLS_FLAG, "0");
    c.edit(r);
    ValueReader values(r);
    TPlusPidTable table;
    bool stream = false;
    ASSERT_EQ(tplusPidTableFrom(values, table, stream), c.built);
    if (!c.built)
        return;
    const SignedMessage m = tplusPidMessage(table);
    const Bytes bytes(m.data(), m.data() + m.size());
    ASSERT_EQ(bytes.size(), 248u);
    EXPECT_EQ(hex(bytes, 0, 2), "0002");
    EXPECT_EQ(hex(bytes, 2, 6), c.entry0);
    EXPECT_EQ(hex(bytes, 130, 136), c.destination);
    EXPECT_EQ(hex(bytes, 6, 10), "1fff0000");  // entry 1 free
    EXPECT_EQ(stream, std::string(c.name) == "stream destination");
}

INSTANTIATE_TEST_SUITE_P(Cases, TPlusPidWords, ::testing::ValuesIn(kPidCases));

// The read-back: the low 13 bits are the PID, bit 0x2000 tells MPE from raw,
// the forward-all state comes from the word of entry 0, and in forward-all
// mode slot 0 is the stream destination.
TEST(TPlusPidReadBack, WordsFlagsAndForwardAll)
{
    const struct {
        const char* name;
        uint16_t word0;
        std::vector<std::pair<ReceiverParameter, std::string>> singles;  // expected; absent: ""
        const char* pid0;
        const char* raw0;
    } cases[] = {
        {"MPE", 0x2064, {{FORWARD_ALL_FLAG, "0"}, {FORWARD_NULLS_FLAG, "0"}}, "100", "0"},
        {"raw", 0x0064, {{FORWARD_ALL_FLAG, "0"}}, "100", "1"},
        {"free", 0x1FFF, {{FORWARD_ALL_FLAG, "0"}}, "8191", "1"},
        {"all with nulls",
         0x7FFF,
         {{FORWARD_ALL_FLAG, "1"}, {FORWARD_NULLS_FLAG, "1"}, {STREAM_DESTINATION_IP, "10.0.0.5"},
          {STREAM_DESTINATION_PORT, "1234"}},
         "8191", "0"},
        {"all", 0x9FFF, {{FORWARD_ALL_FLAG, "1"}, {FORWARD_NULLS_FLAG, "0"}, {STREAM_DESTINATION_PORT, "1234"}}, "8191",
         "1"},
    };
    R6UVE r(statusPacket(true, 113).data(), 113);
    T6 flat(statusPacket(true, 112).data(), 112);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply(248, 0);
        reply[2] = static_cast<uint8_t>(c.word0 >> 8);
        reply[3] = static_cast<uint8_t>(c.word0);
        reply[4] = 0x80;  // mask 0
        const uint8_t slot0[6] = {10, 0, 0, 5, 0x04, 0xD2};
        std::memcpy(reply.data() + 130, slot0, 6);
        reply[224] = 0xFF;  // port of slot 15: 65535
        reply[225] = 0xFF;
        TPlusPidTable table;
        ASSERT_TRUE(decodeTPlusPidReply(reply.data(), 248, table));
        EXPECT_FALSE(decodeTPlusPidReply(reply.data(), 247, table));
        const ValueTexts texts = tplusPidValueTexts(table, r);
        auto find = [&texts](ReceiverParameter p, int index) {
            for (const ValueText& t : texts)
                if (t.parameter == p && t.index == index)
                    return t.text;
            return std::string();
        };
        EXPECT_EQ(find(PID, 0), c.pid0);
        EXPECT_EQ(find(RAW_FORWARD_FLAG, 0), c.raw0);
        EXPECT_EQ(find(DESTINATION_MASK, 0), "32768");
        EXPECT_EQ(find(PID_DESTINATION_IP, 0), "10.0.0.5");
        EXPECT_EQ(find(PID_DESTINATION_PORT, 15), "65535");
        for (const auto& single : c.singles)
            EXPECT_EQ(find(single.first, -1), single.second) << parameterName(single.first);
        if (c.word0 == 0x2064) {
            EXPECT_EQ(find(STREAM_DESTINATION_IP, -1), "");
        }
        // A model without kinds, masks and forward-all reads only PIDs and
        // destinations.
        const ValueTexts plain = tplusPidValueTexts(table, flat);
        EXPECT_EQ(plain.size(), 32u + 2u * 16u);
    }
}

// ---- Against a peer ----

namespace {

template <class Model>
Receiver* make(LoopbackPeer& peer, bool t6, uint8_t code)
{
    return new PeerReceiver<Model>(peer, t6, code);
}

// The peer of the reads: the status packet to a poll; each read answered
// with its request whose first payload byte is 0x20 (the CA read with its
// 66 bytes), but none of length `silent`.
LoopbackPeer::Script readAnswers(const Bytes& status, size_t silent)
{
    return [status, silent](int, const Bytes& request) {
        if (request == kPoll)
            return std::vector<Bytes>{status};
        if (request.size() == silent)
            return std::vector<Bytes>{};
        Bytes answer = request;
        answer[2] = 0x20;
        if (request.size() == 56)
            answer.resize(66, 0x00);
        return std::vector<Bytes>{answer};
    };
}

}  // namespace

// PIDs that are not 0-8191 fail the group: the table is read (nothing was
// ever read or written) but nothing is written.
TEST(TPlusConfig, PidsThatAreNoPidsAreNotSent)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 114)));
    PeerReceiver<T6CA> r(peer, true, 114);
    ASSERT_TRUE(connect(r));
    for (const char* bad : {"8192", "40000", "abc"}) {
        ASSERT_TRUE(r.setIndexedParameter(PID, 5, bad));
        EXPECT_FALSE(r.apply(ALL_PARAMETERS)) << bad;
    }
    for (const Bytes& m : messages(peer))
        EXPECT_EQ(hex(m, 0, 2), "0001");  // reads only
    EXPECT_EQ(ofLength(peer, 248).size(), 1u);  // read once, then held
    ASSERT_TRUE(r.setIndexedParameter(PID, 5, "100"));
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> pid = ofLength(peer, 248);
    ASSERT_EQ(pid.size(), 2u);
    EXPECT_EQ(hex(pid[1], 0, 2), "0002");
    EXPECT_EQ(hex(pid[1], 22, 24), "2064");           // entry 5
    EXPECT_EQ(hex(pid[1], 2, 4), "2000");             // entry 0 as read: PID 0, MPE
    EXPECT_FALSE(r.modified(PID));
    EXPECT_EQ(r.getIndexedParameter(PID, 5, CURRENT_PARAMETERS)->asString(), "100");
}

// The fixed keys: sent only when all 64 pending entries of the three tables
// were set by the caller; the 640 bytes after the command word enciphered
// block by block (deciphered here with the transfer key and addend), the
// signature over the enciphered bytes. A read sets current values only.
TEST(TPlusConfig, FixedKeyMessage)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 117)));
    PeerReceiver<D6ODURO> r(peer, true, 117);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.login(kPassword));
    ASSERT_TRUE(r.readFixedKeys());  // current values only
    EXPECT_EQ(r.getIndexedParameter(FIXED_KEY_PID, 0, CURRENT_PARAMETERS)->asString(), "0");
    EXPECT_EQ(r.pendingEntry(FIXED_KEY_PID, 0)->isSet(), false);
    ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY_PID, 0, "256"));
    EXPECT_FALSE(r.apply(ALL_PARAMETERS));  // 63 entries were never set
    EXPECT_TRUE(ofLength(peer, 664).size() == 1u);  // the read alone

    for (int i = 0; i < 64; ++i) {
        char key[17];
        std::snprintf(key, sizeof key, "%02x%02x0123456789ab", i, 255 - i);
        ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY_PID, i, std::to_string(256 + i)));
        ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY_SIGN, i, i % 2 == 0 ? "1" : "0"));
        ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY, i, key));
    }
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> sent = ofLength(peer, 664);
    ASSERT_EQ(sent.size(), 2u);
    const Bytes& m = sent[1];
    EXPECT_EQ(hex(m, 0, 2), "0002");
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, m));
    Bytes plain(m.begin() + 2, m.begin() + 642);
    for (size_t b = 0; b < 80; ++b) {
        uint8_t key[16];
        for (size_t w = 0; w < 4; ++w) {
            const uint32_t word = ((uint32_t(kTransferKey[4 * w]) << 24) | (uint32_t(kTransferKey[4 * w + 1]) << 16) |
                                   (uint32_t(kTransferKey[4 * w + 2]) << 8) | kTransferKey[4 * w + 3]) +
                                  static_cast<uint32_t>(b) * kTransferAddend;
            for (size_t k = 0; k < 4; ++k)
                key[4 * w + k] = static_cast<uint8_t>(word >> (24 - 8 * k));
        }
        referenceTeaDecrypt(key, plain.data() + 8 * b);
    }
    EXPECT_EQ(hex(plain, 0, 10), "210000ff0123456789ab");  // PID 256, odd, its key
    EXPECT_EQ(hex(plain, 10, 20), "010101fe0123456789ab");  // PID 257, even
    EXPECT_EQ(hex(plain, 630, 640), "013f3fc00123456789ab");  // PID 319, even
    EXPECT_FALSE(r.modified(FIXED_KEY));
    EXPECT_EQ(r.getIndexedParameter(FIXED_KEY, 1, CURRENT_PARAMETERS)->asString(), "01fe0123456789ab");
}

// IP remap rules: the action words 1 Normal, 2 Forward, 3 Discard, 0 for
// anything else; an address that is not one fails the group.
TEST(TPlusConfig, IpRemapActionWords)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 112)));
    PeerReceiver<T6> r(peer, true, 112);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.readIPRemapRules());
    const char* actions[] = {"1", "2", "3", "0", "7", "No Action", "Discard"};
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(r.setIndexedParameter(IP_REMAP_ACTION, i, actions[i]));
    ASSERT_TRUE(r.setIndexedParameter(IP_REMAP_TTL, 1, "300"));
    ASSERT_TRUE(r.setIndexedParameter(NEW_IP, 1, "239.1.1.1"));
    ASSERT_TRUE(r.setParameter(IP_REMAP_ENABLE, "5"));
    ASSERT_TRUE(r.setIndexedParameter(ORIGINAL_IP, 2, "1.2.3"));
    EXPECT_FALSE(r.apply(ALL_PARAMETERS));
    ASSERT_TRUE(r.setIndexedParameter(ORIGINAL_IP, 2, "0"));
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> sent = ofLength(peer, 282);
    ASSERT_EQ(sent.size(), 2u);  // the read and one write
    const Bytes& m = sent[1];
    EXPECT_EQ(hex(m, 0, 4), "00020001");
    const char* words[] = {"0001", "0002", "0003", "0000", "0000", "0000", "0000"};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(hex(m, 4 + 16 * i, 6 + 16 * i), words[i]) << i;
    EXPECT_EQ(hex(m, 20, 36), "0002012c00000000ef01010100000000");
}

// The CipherSaber server: the address and the port (40000 is 9C 40); what was
// sent becomes current.
TEST(TPlusConfig, CsServerMessage)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 122)));
    PeerReceiver<Z6UDOVORADUZ> r(peer, true, 122);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.setParameter(CS_SERVER_IP, "10.1.2.3"));
    ASSERT_TRUE(r.setParameter(CS_SERVER_PORT, "40000"));
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    ASSERT_TRUE(r.setParameter(CS_SERVER_PORT, "70000"));
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> sent = ofLength(peer, 30);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hex(sent[0], 0, 8), "00020a0102039c40");
    EXPECT_EQ(hex(sent[1], 0, 8), "00020a0102031170");
    EXPECT_EQ(r.getParameter(CS_SERVER_PORT, CURRENT_PARAMETERS)->asString(), "4464");
    EXPECT_EQ(r.getParameter(CS_SERVER_IP, CURRENT_PARAMETERS)->asString(), "10.1.2.3");
}

// The password change: MAC and new password TEA-enciphered (deciphered here),
// signed with the new password. The key block keeps the new password, also
// when the receiver did not answer.
TEST(TPlusConfig, PasswordMessage)
{
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        LoopbackPeer peer([answered](int, const Bytes& request) {
            return answered || request == kPoll ? std::vector<Bytes>{request == kPoll ? statusPacket(true, 114) : request}
                                                : std::vector<Bytes>{};
        });
        PeerReceiver<T6CA> r(peer, true, 114);
        ASSERT_TRUE(connect(r));
        if (answered) {
            ASSERT_TRUE(r.login(kPassword));
        }
        EXPECT_EQ(r.changePassword("newpass12", password_transfer_key()), answered);
        const std::vector<Bytes> sent = ofLength(peer, 38);
        ASSERT_EQ(sent.size(), answered ? 1u : 4u);
        Bytes plain = sent[0];
        referenceTeaDecrypt(kTransferKey, plain.data());
        referenceTeaDecrypt(kTransferKey, plain.data() + 8);
        EXPECT_EQ(hex(plain, 0, 8), hexOf(kMac.data(), 6) + "0000");
        EXPECT_EQ(std::string(plain.begin() + 8, plain.begin() + 16), "newpass1");
        EXPECT_TRUE(referenceSignatureValid(kMac, "newpass1", plain));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sharedFamilyKeyBlock()->password), 8), "newpass1");
    }
}

// The CipherSaber key file: 84 bytes or more whose bytes 64-83 are the SHA-1
// of the first 64. Any other file fails the group before anything is sent,
// and the modified flags stay; an empty path sends the settings alone.
TEST(TPlusConfig, CipherSaberKeyFile)
{
    TempFolder dir;
    Bytes good(84);
    for (size_t i = 0; i < 64; ++i)
        good[i] = static_cast<uint8_t>(0xA0 + i);
    const Digest digest = referenceSha1(good.data(), 64);
    std::memcpy(good.data() + 64, digest.data(), 20);
    Bytes longer = good;
    longer.resize(100, 0x77);
    Bytes changed = good;
    changed[10] ^= 0x01;
    writeFile(dir.file("good.key"), good);
    writeFile(dir.file("long.key"), longer);
    writeFile(dir.file("short.key"), Bytes(good.begin(), good.end() - 1));
    writeFile(dir.file("changed.key"), changed);
    ASSERT_EQ(mkdir(dir.file("folder.key").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.key").c_str(), 0600), 0);

    const struct {
        const char* file;  // "" an empty path
        bool sent;
    } cases[] = {
        {"good.key", true},   {"long.key", true},    {"", true},           {"short.key", false},
        {"changed.key", false}, {"folder.key", false}, {"fifo.key", false}, {"missing.key", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoopbackPeer peer(echoAndStatus(statusPacket(true, 121)));
        PeerReceiver<Z6ARUVAVE2> r(peer, true, 121);
        ASSERT_TRUE(connect(r));
        ASSERT_TRUE(r.login(kPassword));
        ASSERT_TRUE(r.setParameter(CIPHER_SABER_ITERATIONS, "20"));
        ASSERT_TRUE(r.setParameter(CIPHER_SABER_VERSION, "1"));
        ASSERT_TRUE(r.setParameter(CIPHER_SABER_KEY_FILE, std::string(c.file).empty() ? "" : dir.file(c.file)));
        EXPECT_EQ(r.apply(ALL_PARAMETERS), c.sent);
        const std::vector<Bytes> sent = ofLength(peer, 90);
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(r.modified(CIPHER_SABER_KEY_FILE));
            EXPECT_TRUE(r.modified(CIPHER_SABER_ITERATIONS));
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const bool key = !std::string(c.file).empty();
        EXPECT_EQ(hex(sent[0], 0, 2), key ? "0001" : "0002");
        EXPECT_EQ(hex(sent[0], 2, 66), key ? hexOf(good.data(), 64) : std::string(128, '0'));
        EXPECT_EQ(hex(sent[0], 66, 68), "0114");
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, sent[0]));
        EXPECT_EQ(r.getParameter(CIPHER_SABER_KEY_FILE, CURRENT_PARAMETERS)->getM_value(), "");
        EXPECT_EQ(r.getParameter(CIPHER_SABER_KEY_FILE, PENDING_PARAMETERS)->getM_value(), "");
        EXPECT_FALSE(r.modified(CIPHER_SABER_KEY_FILE));
    }
}

// Iterations are checked as whole numbers: 1 to 99, else 1; what was sent is
// current.
TEST(TPlusConfig, CipherSaberIterations)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 121)));
    PeerReceiver<Z6ARUVAVE2> r(peer, true, 121);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.setParameter(CIPHER_SABER_VERSION, "0"));
    const struct {
        const char* given;
        const char* sent;
    } cases[] = {{"0", "01"}, {"99", "63"}, {"100", "01"}, {"300", "01"}, {"256", "01"}, {"abc", "01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(r.setParameter(CIPHER_SABER_ITERATIONS, c.given));
        EXPECT_TRUE(r.apply(ALL_PARAMETERS));
        const std::vector<Bytes> sent = ofLength(peer, 90);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(hex(sent.back(), 0, 2), "0002");
        EXPECT_EQ(hex(sent.back(), 66, 68), std::string("00") + c.sent);
        EXPECT_EQ(r.getParameter(CIPHER_SABER_ITERATIONS, CURRENT_PARAMETERS)->asString(),
                  std::to_string(std::stoi(c.sent, nullptr, 16)));
    }
}

// readCurrentSettings reads every table the model has, in the family's
// order, each with its own request (told apart here by length; the
// CipherSaber read by its command word 00 00); pending entries equal the
// current ones after a read.
TEST(TPlusConfig, ReadOrderOfEachModelSet)
{
    struct Case {
        const char* name;
        bool t6;
        uint8_t code;
        std::function<Receiver*(LoopbackPeer&, bool, uint8_t)> make;
        std::vector<size_t> lengths;
    };
    const Case cases[] = {
        {"T6", true, 112, make<T6>, {248, 282}},
        {"T6CA", true, 114, make<T6CA>, {248, 56, 26, 282}},
        {"R6UVE", true, 113, make<R6UVE>, {248, 88, 282}},
        {"D6ODURO", true, 117, make<D6ODURO>, {248, 88, 664, 282}},
        {"Z6ARUVAVE2", true, 121, make<Z6ARUVAVE2>, {248, 88, 56, 26, 90}},
        {"Z6UDOVORADUZ", true, 122, make<Z6UDOVORADUZ>, {248, 88, 56, 26, 30}},
        {"T4CA", false, 103, make<T4CA>, {248, 56, 26}},
        {"T4IPREMAP", false, 108, make<T4IPREMAP>, {248, 282}},
        {"D4OZADE", false, 105, make<D4OZADE>, {248}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(readAnswers(statusPacket(c.t6, c.code), 0));
        std::unique_ptr<Receiver> r(c.make(peer, c.t6, c.code));
        ASSERT_TRUE(connect(*r));
        EXPECT_TRUE(r->readCurrentSettings());
        std::vector<size_t> lengths;
        for (const Bytes& m : messages(peer)) {
            lengths.push_back(m.size());
            EXPECT_EQ(hex(m, 0, 2), m.size() == 90 ? "0000" : "0001");
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(r->getIndexedParameter(PID, 0, PENDING_PARAMETERS)->getM_value(), "0");
        EXPECT_EQ(r->getIndexedParameter(PID, 3, PENDING_PARAMETERS)->getM_value(), "0");
        EXPECT_EQ(r->getIndexedParameter(PID_DESTINATION_IP, 3, PENDING_PARAMETERS)->getM_value(), "0.0.0.0");
    }
}

// A read that gets no answer fails readCurrentSettings, changes nothing of
// its table, and the reads after it still run.
TEST(TPlusConfig, EveryReadRunsAfterAFailedOne)
{
    LoopbackPeer peer(readAnswers(statusPacket(true, 121), 88));
    PeerReceiver<Z6ARUVAVE2> r(peer, true, 121);
    ASSERT_TRUE(connect(r));
    EXPECT_FALSE(r.readCurrentSettings());
    std::vector<size_t> lengths;
    for (const Bytes& m : messages(peer))
        lengths.push_back(m.size());
    EXPECT_EQ(lengths, (std::vector<size_t>{248, 88, 88, 88, 88, 56, 26, 90}));
    EXPECT_EQ(r.getIndexedParameter(PID, 0, CURRENT_PARAMETERS)->asString(), "0");  // word 0x2000: MPE PID 0
    EXPECT_FALSE(r.getIndexedParameter(PROGRAM_NUMBER, 0, CURRENT_PARAMETERS)->isSet());
    EXPECT_EQ(r.getIndexedParameter(CA_PROGRAM_NUMBER, 0, CURRENT_PARAMETERS)->asString(), "8192");
    EXPECT_EQ(r.getParameter(CAM_WATCHDOG_INTERVAL, CURRENT_PARAMETERS)->asString(), "8192");
    EXPECT_EQ(r.getParameter(CIPHER_SABER_ITERATIONS, CURRENT_PARAMETERS)->asString(), "0");
}

// A configuration load leaves the fixed keys as they went in: not modified,
// their pending entries unset; a later change of one key alone sends nothing.
TEST(TPlusConfig, LoadLeavesTheFixedKeysAlone)
{
    TempFolder dir;
    // Tuned to 1200 MHz: a file can only carry a frequency the receivers tune.
    Bytes status = statusPacket(true, 117);
    status[62] = 0x2E;
    status[63] = 0xE0;
    LoopbackPeer peer(echoAndStatus(status));
    PeerReceiver<D6ODURO> r(peer, true, 117);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.readCurrentSettings());
    const std::string file = dir.file("d6.xml");
    ASSERT_EQ(r.saveConfigToXML(file), 0);
    ASSERT_EQ(r.loadConfigFromXML(file, false), 0);
    EXPECT_FALSE(r.modified(FIXED_KEY_PID));
    EXPECT_FALSE(r.modified(FIXED_KEY));
    EXPECT_FALSE(r.pendingEntry(FIXED_KEY, 0)->isSet());
    EXPECT_TRUE(r.modified(PID));
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    EXPECT_EQ(ofLength(peer, 664).size(), 1u);  // the read alone
    ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY, 0, "0011223344556677"));
    EXPECT_FALSE(r.apply(ALL_PARAMETERS));
    EXPECT_EQ(ofLength(peer, 664).size(), 1u);
}

// In forward-all mode the stream destination goes in destination slot 0 with
// mask 0x8000, and that is what becomes current; a read keeps a pending edit
// of a modified table.
TEST(TPlusConfig, ForwardAllCommitAndPendingEdits)
{
    LoopbackPeer peer(readAnswers(statusPacket(true, 113), 0));
    PeerReceiver<R6UVE> r(peer, true, 113);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.readPIDTable());  // entry 0: PID 0, MPE; forward-all off
    EXPECT_EQ(r.getParameter(FORWARD_ALL_FLAG, CURRENT_PARAMETERS)->getM_value(), "0");
    ASSERT_TRUE(r.setParameter(FORWARD_ALL_FLAG, "1"));
    ASSERT_TRUE(r.setParameter(STREAM_DESTINATION_IP, "10.0.0.5"));
    ASSERT_TRUE(r.setParameter(STREAM_DESTINATION_PORT, "1234"));
    ASSERT_TRUE(r.setIndexedParameter(PID_DESTINATION_IP, 0, "239.9.9.9"));
    ASSERT_TRUE(r.readPIDTable());  // the group is modified: pending stays
    EXPECT_EQ(r.getIndexedParameter(PID_DESTINATION_IP, 0, PENDING_PARAMETERS)->asString(), "239.9.9.9");
    EXPECT_EQ(r.getParameter(FORWARD_ALL_FLAG, PENDING_PARAMETERS)->getM_value(), "1");
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> sent = ofLength(peer, 248);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(hex(sent[2], 0, 6), "000280008000");  // PID 0 without nulls, mask 0x8000
    EXPECT_EQ(hex(sent[2], 130, 136), "0a00000504d2");
    EXPECT_EQ(r.getIndexedParameter(PID_DESTINATION_IP, 0, CURRENT_PARAMETERS)->asString(), "10.0.0.5");
    EXPECT_EQ(r.getIndexedParameter(PID_DESTINATION_PORT, 0, CURRENT_PARAMETERS)->asString(), "1234");
    EXPECT_EQ(r.getIndexedParameter(DESTINATION_MASK, 0, CURRENT_PARAMETERS)->asString(), "32768");
    EXPECT_EQ(r.getParameter(FORWARD_ALL_FLAG, CURRENT_PARAMETERS)->getM_value(), "1");
}
