// The messages the families after T8 share, byte by byte: the 30-byte RF
// message, the two network layouts, the command-code message and the
// password change (deciphered here with an independent TEA), each signature
// checked with the reference implementation; the port table; the signed
// login against a loopback peer.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "SignatureReference.h"
#include "TestReceiver.h"
#include "core/ConfigPortTable.h"
#include "core/FamilyMessages.h"
#include "core/RfSettings.h"
#include "core/SignedLogin.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The MAC put into every key block and passed to the reference signature check; kMacText below
// must spell the same six bytes, because passwordChangeMessage and SignedLogin::run take the text
// while the reference check takes the bytes.
const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0x0A, 0x0B, 0x0C};
const char kMacText[] = "02-48-17-0a-0b-0c";

// Every test parameter is declared with this word, so each value set through setParameter can also
// be read back by ValueReader.
const uint16_t kWord = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_CONFIG;

// A receiver holding the given pending values.
class Values : public TestReceiver {
public:
    // All parameters are declared before any value is set, so each setParameter call names an
    // existing parameter; those listed only in declared exist without a pending value, and a
    // parameter may appear in both lists.
    Values(const std::map<ReceiverParameter, std::string>& values, std::vector<ReceiverParameter> declared = {})
    {
        std::vector<Word> words;
        for (const auto& v : values)
            words.push_back({v.first, kWord});
        for (ReceiverParameter p : declared)
            words.push_back({p, kWord});
        declare(words);
        for (const auto& v : values)
            setParameter(v.first, v.second);
    }
};

// Copies the size() bytes behind data() into a vector, so a message can be compared, printed as
// hex and deciphered in place.
Bytes bytesOf(const SignedMessage& m) { return Bytes(m.data(), m.data() + m.size()); }

// A zeroed key block with kMac and the given password; the password test further down shows the
// block keeps only the first eight characters.
pstruct keyBlock(const std::string& password)
{
    pstruct block = {};
    std::memcpy(block.mac, kMac.data(), 6);
    setKeyBlockPassword(&block, password.c_str());
    return block;
}

}  // namespace

// Each case builds the 30-byte RF message from the given values, signs it with a key block holding
// kMac and "secret", and checks the first eight bytes and the whole signature.
TEST(FamilyMessages, TheRfMessageOfEachFamily)
{
    // dvbs2Bit and byte5 go straight to rf30FieldsFrom; the first two cases share their values and
    // differ only in these, so their expected heads differ only in bytes 4 and 5.
    const struct {
        const char* what;
        std::map<ReceiverParameter, std::string> values;
        bool dvbs2Bit;
        uint8_t byte5;
        const char* head;  // bytes 0-7
    } cases[] = {
        {"T6: LNB power and DVB-S2",
         {{SYMBOL_RATE, "27500"}, {LBAND_FREQUENCY, "1200"}, {LNB_POWER, "1"}, {DVB_SIGNAL_TYPE_CONTROL, "2"},
          {LO_FREQUENCY, "9750"}, {CARRIER_OVER_LO, "0"}},
         true, 0, "6b6c2ee08100d9ea"},
        {"T4-plus: the same values, no DVB-S2 bit, byte 5 = 8",
         {{SYMBOL_RATE, "27500"}, {LBAND_FREQUENCY, "1200"}, {LNB_POWER, "1"}, {DVB_SIGNAL_TYPE_CONTROL, "2"},
          {LO_FREQUENCY, "9750"}, {CARRIER_OVER_LO, "0"}},
         false, 8, "6b6c2ee00108d9ea"},
        {"L-band with a tenth, carrier over the LO",
         {{LBAND_FREQUENCY, "1234.5"}, {LO_FREQUENCY, "5150"}, {CARRIER_OVER_LO, "1"}}, false, 8, "000030390008141e"},
        {"every switch on, values other than 1 are one bit",
         {{LNB_POWER, "2"}, {POLARITY, "1"}, {BAND, "-1"}, {HI_VOLTAGE_SWITCH, "1"},
          {LONG_LINE_COMPENSATION_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "1"},
          {BAND_SWITCHING_TONE_FREQUENCY, "7"}, {LO_FREQUENCY, "0"}},
         true, 0, "000000007f000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // CARRIER_OVER_LO and LO_FREQUENCY are always declared, so the fourth case, which gives no
        // CARRIER_OVER_LO, still has that parameter.
        Values r(c.values, {CARRIER_OVER_LO, LO_FREQUENCY});
        ValueReader v(r);
        pstruct block = keyBlock("secret");
        SignedMessage m = rf30Message(rf30FieldsFrom(v, c.dvbs2Bit, c.byte5));
        m.sign(&block);
        const Bytes b = bytesOf(m);
        // Only the head is compared byte for byte; the reference check recomputes the signature
        // over all 30 bytes with kMac and "secret".
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(hexOf(b.data(), 8), c.head);
        EXPECT_TRUE(referenceSignatureValid(kMac, "secret", b));
    }
}

TEST(FamilyMessages, NetworkMessagesInBothLayouts)
{
    Values r({{RECEIVER_IP, "192.168.1.20"},
              {SUBNET_MASK, "255.255.255.0"},
              {DEFAULT_GATEWAY_IP, "192.168.1.1"},
              {UNICAST_STATUS_IP, "10.0.0.9"},
              {UNICAST_STATUS_PORT, "8309"},
              {BROADCAST_STATUS_PORT, "6516"},
              {IGMP_ENABLE, "1"}});
    ValueReader v(r);
    NetworkFields f;
    ASSERT_TRUE(networkFieldsFrom(v, f));
    pstruct block = keyBlock("pw");

    SignedMessage m46 = networkMessage(f);
    m46.sign(&block);
    const Bytes a = bytesOf(m46);
    ASSERT_EQ(a.size(), 46u);
    // Bytes 20-21 read 0004 here and 0000 in the next test, where IGMP_ENABLE is 0.
    EXPECT_EQ(hexOf(a.data(), 24), "c0a80114ffffff00c0a801010a000009207519740004" "0000");
    EXPECT_TRUE(referenceSignatureValid(kMac, "pw", a));

    // The 48-byte layout uses the same fields; after the gateway come port 2075 at 12-13, the
    // address at 14-17 and port 1974 at 18-19.
    SignedMessage m48 = t4jNetworkMessage(f);
    m48.sign(&block);
    const Bytes b = bytesOf(m48);
    ASSERT_EQ(b.size(), 48u);
    // The unicast status port comes before its address.
    EXPECT_EQ(hexOf(b.data(), 26), "c0a80114ffffff00c0a8010120750a00000919740004" "00000000");
    EXPECT_TRUE(referenceSignatureValid(kMac, "pw", b));
}

TEST(FamilyMessages, NetworkAddressesAreCheckedBeforeAnythingIsSent)
{
    const struct {
        const char* what;
        std::map<ReceiverParameter, std::string> values;
        bool accepted;
        const char* gatewayAndUnicast;
    } cases[] = {
        {"cleared gateway and unicast address", {{DEFAULT_GATEWAY_IP, "0"}, {UNICAST_STATUS_IP, "0"}}, true,
         "0000000000000000"},
        {"receiver address with a dash", {{RECEIVER_IP, "10-1-2-3"}}, false, ""},
        {"receiver address 0", {{RECEIVER_IP, "0"}}, false, ""},
        {"mask out of range", {{SUBNET_MASK, "255.255.256.0"}}, false, ""},
        {"gateway of three numbers", {{DEFAULT_GATEWAY_IP, "10.0.0"}}, false, ""},
        {"unicast address cut would be wrong", {{UNICAST_STATUS_IP, "300.1.1.1"}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every base value is valid; each case overrides one or two of them, and both status ports
        // stay unset.
        std::map<ReceiverParameter, std::string> values = {{RECEIVER_IP, "10.1.2.3"},
                                                           {SUBNET_MASK, "255.0.0.0"},
                                                           {DEFAULT_GATEWAY_IP, "10.0.0.1"},
                                                           {UNICAST_STATUS_IP, "10.0.0.2"},
                                                           {IGMP_ENABLE, "0"}};
        for (const auto& v : c.values)
            values[v.first] = v.second;
        Values r(values);
        ValueReader v(r);
        NetworkFields f;
        // A bad address makes networkFieldsFrom return false, so rejected cases never reach
        // networkMessage.
        EXPECT_EQ(networkFieldsFrom(v, f), c.accepted);
        if (c.accepted) {
            const Bytes b = bytesOf(networkMessage(f));
            // Bytes 8-15 hold the gateway and unicast addresses in the 46-byte layout; the cleared
            // text "0" gives four zero bytes for each.
            EXPECT_EQ(hexOf(b.data() + 8, 8), c.gatewayAndUnicast);
            EXPECT_EQ(hexOf(b.data() + 20, 2), "0000");
        }
    }
}

TEST(FamilyMessages, CommandCodeMessage)
{
    const uint8_t code[4] = {0x7A, 0x31, 0xC0, 0x5E};
    pstruct block = keyBlock("pw");
    // Signed with the random value 0x1234, which appears as 3412 right after the four code bytes,
    // so it is stored low byte first.
    SignedMessage m = commandCodeMessage(code);
    m.sign(&block, 0x1234);
    const Bytes b = bytesOf(m);
    ASSERT_EQ(b.size(), 26u);
    EXPECT_EQ(hexOf(b.data(), 6), "7a31c05e3412");
    EXPECT_TRUE(referenceSignatureValid(kMac, "pw", b));
}

TEST(FamilyMessages, PasswordChangeDecipheredAndSignedWithTheNewPassword)
{
    // The key is 0x10 to 0x1F; referenceTeaDecrypt deciphers with it independently of the code
    // under test.
    uint8_t key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = uint8_t(0x10 + i);
    for (SignedMessage::RandomField random : {SignedMessage::WITH_RANDOM, SignedMessage::WITHOUT_RANDOM}) {
        SCOPED_TRACE(random == SignedMessage::WITH_RANDOM ? "38 bytes" : "36 bytes");
        pstruct block = keyBlock("oldpass");
        // The key block passed in is updated to the new password as well; the checks after this
        // call read it.
        SignedMessage m = passwordChangeMessage(&block, kMacText, "newpassword", key, random);
        Bytes b = bytesOf(m);
        ASSERT_EQ(b.size(), random == SignedMessage::WITH_RANDOM ? 38u : 36u);
        // The key block keeps the new password (its first 8 characters).
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.password), 8), "newpassw");
        // Deciphered: MAC, two zero bytes, the new password; the signature is
        // over the plain bytes, keyed with the new password.
        referenceTeaDecrypt(key, b.data());
        // Each TEA block is 8 bytes, so two calls turn bytes 0-15 back into plain bytes; the
        // signature can then be checked on b as it stands.
        referenceTeaDecrypt(key, b.data() + 8);
        EXPECT_EQ(hexOf(b.data(), 16), "024817" "0a0b0c" "0000" "6e65777061737377");
        EXPECT_TRUE(referenceSignatureValid(kMac, "newpassw", b));
        // Failing under the old password shows the block was changed before signing.
        EXPECT_FALSE(referenceSignatureValid(kMac, "oldpass", b));
    }
    // A short password is zero padded.
    pstruct block = keyBlock("x");
    Bytes b = bytesOf(passwordChangeMessage(&block, kMacText, "abc", key, SignedMessage::WITH_RANDOM));
    // Only the second block is deciphered, since it holds the password; "abc" becomes 616263
    // followed by five zero bytes.
    referenceTeaDecrypt(key, b.data() + 8);
    EXPECT_EQ(hexOf(b.data() + 8, 8), "6162630000000000");
}

TEST(ConfigPortTable, PortsByIndex)
{
    // One table is built by default and one with T4PLUS_IP_REMAP_PORT; they differ only at
    // CP_IP_REMAP, where the second gives 39318.
    const ConfigPortTable t6;
    const ConfigPortTable t4plus(ConfigPortTable::T4PLUS_IP_REMAP_PORT);
    const uint16_t expected[] = {6482, 6488, 6517, 6519, 6531, 6532, 8197, 8208, 8209, 8226,
                                 39316, 39317, 39318, 39319, 39321, 39314, 39315, 39065, 8193};
    ASSERT_EQ(t6.count(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(t6.port(i), expected[i]) << i;
        EXPECT_EQ(t4plus.port(i), i == CP_IP_REMAP ? 39318 : expected[i]) << i;
    }
    // Indices outside 0-18 give 0 instead of reading past the table.
    EXPECT_EQ(t6.port(19), 0);
    EXPECT_EQ(t6.port(-1), 0);
}

// Each try reads one datagram: a short answer ends its try at once (the
// right answer queued behind it is read by the next try, which sends the
// request again), and the login succeeds well within one try's wait.
TEST(SignedLogin, AShortAnswerEndsItsTryAndTheNextTryLogsIn)
{
    // index counts the requests: the first is answered with a 63-byte datagram followed by a
    // 64-byte one, every later one with a single 64-byte datagram.
    LoopbackPeer peer([](int index, const Bytes&) {
        if (index == 0)
            return std::vector<Bytes>{Bytes(63, 0x55), Bytes(64, 0x55)};
        return std::vector<Bytes>{Bytes(64, 0x55)};
    });
    pstruct block = keyBlock("stale");
    const LoginExchange exchange = {peer.port(), 64, 64};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SignedLogin::run(&block, kMacText, "password10", "127.0.0.23", exchange));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Finishing in under half of WAIT_MS shows the short answer ended the first try at once,
    // without waiting out its time.
    EXPECT_LT(ms, SignedLogin::WAIT_MS / 2);
    // The second request reaches the peer (a wait that dropped the short
    // answer would have taken the right one with a single request).
    for (int i = 0; i < 100 && peer.requests() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exactly two requests: the first try read the 63-byte answer and the second read the 64-byte
    // one queued behind it.
    EXPECT_EQ(peer.requests(), 2);
}

TEST(SignedLogin, FillsTheKeyBlockAndTakesAnAnswerOfTheLengthAsked)
{
    const struct {
        const char* what;
        int length;      // of each answer
        bool accepted;
        int requests;
    } cases[] = {
        {"an answer of the length", 64, true, 1},
        {"a longer one", 300, true, 1},
        {"one byte short, four times", 63, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each request gets one answer of c.length bytes.
        LoopbackPeer peer([&c](int, const Bytes&) { return std::vector<Bytes>{Bytes(size_t(c.length), 0x55)}; });
        pstruct block = keyBlock("stale");
        const LoginExchange exchange = {peer.port(), 64, 64};
        EXPECT_EQ(SignedLogin::run(&block, kMacText, "password10", "127.0.0.23", exchange), c.accepted);
        // Four requests when every answer is short: the run tries four times before returning
        // false.
        EXPECT_EQ(peer.requests(), c.requests);
        // The block takes the first eight characters of "password10" whether or not the login
        // succeeds.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.password), 8), "password");
        for (const Bytes& request : peer.received()) {
            ASSERT_EQ(request.size(), 64u);
            // The first 42 bytes are 0001 followed by 40 zero bytes (80 hex digits).
            EXPECT_EQ(hexOf(request.data(), 42), "0001" + std::string(80, '0'));
            // Each request is signed with the truncated new password, so the block is updated
            // before the first request goes out.
            EXPECT_TRUE(referenceSignatureValid(kMac, "password", request));
        }
    }
    // The smallest request: command word, random, signature.
    pstruct block = keyBlock("pw");
    EXPECT_EQ(SignedLogin::request(&block, 24).size(), 24u);
    EXPECT_EQ(SignedLogin::request(&block, 248).size(), 248u);
}
