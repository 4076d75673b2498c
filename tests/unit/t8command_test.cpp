/*
 * Tests the request frames the T8 command layer builds and the checks it applies to replies. Short
 * requests are signed with a key block that blockFor fills with a MAC and a password, and the
 * signature is checked by referenceSignatureValid, a separate computation. Payload requests are
 * checked only for their length and command word. The password-change frame is deciphered with
 * kKey so its contents can be inspected. The reply checks read from a 1600-byte buffer whose first
 * two bytes each case rewrites.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/Password.h"
#include "core/SignedMessage.h"
#include "t8/T8Command.h"

namespace {

// The same six bytes appear twice: kMac is the binary form used in blocks and signatures, and
// kMacText is the lower-case hyphenated text that t8ChangePasswordRequest and t8ProbeReplyMatches
// take.
const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
const char* const kMacText = "02-48-17-ab-0c-01";
// Key given to t8ChangePasswordRequest and to decrypt, which is applied separately to the two
// 8-byte blocks at offsets 2 and 10.
const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                          0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// The block is cleared before the MAC and password are set, so the fields not set here come from
// clearKeyBlock rather than from the uninitialised local.
pstruct blockFor(const std::string& password)
{
    pstruct block;
    clearKeyBlock(&block);
    std::memcpy(block.mac, kMac.data(), kMac.size());
    setKeyBlockPassword(&block, password.c_str());
    return block;
}

// Copies the frame so that it outlives the temporary SignedMessage returned by the request
// builders.
std::vector<uint8_t> bytesOf(const SignedMessage& m) { return std::vector<uint8_t>(m.data(), m.data() + m.size()); }

}  // namespace

// Every request without payload: command word, `random` low byte first at
// n-22 and a signature at n-20 that an independent computation accepts.
TEST(T8Command, ShortRequestsAreSignedFramesOfTheirCommandWord)
{
    // Each short command with the two command-word bytes it must produce.
    const struct {
        T8Command command;
        uint8_t group;
        uint8_t number;
    } cases[] = {
        {T8_STATUS_POLL, 0x80, 0x02},  {T8_FACTORY_RESET, 0x80, 0x04}, {T8_VPROGRAM_READ, 0x80, 0x07},
        {T8_REMAP_READ, 0x80, 0x0A},   {T8_RESET, 0x80, 0x0B},         {T8_RF_READ, 0x80, 0x0D},
        {T8_NETWORK_READ, 0x80, 0x0E},
    };
    // The two bytes of random differ, so the low-byte-first order is visible: 0x5AC3 gives
    // frame[2] = 0xC3 and frame[3] = 0x5A.
    const uint16_t random = 0x5AC3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        pstruct block = blockFor("secret");
        const std::vector<uint8_t> frame = bytesOf(t8ShortRequest(c.command, &block, random));
        // With n = 24, random sits at 2-3 (n-22) and the 20-byte signature at 4-23 (n-20).
        ASSERT_EQ(frame.size(), 24u);
        EXPECT_EQ(frame[0], c.group);
        EXPECT_EQ(frame[1], c.number);
        EXPECT_EQ(frame[2], 0xC3);
        EXPECT_EQ(frame[3], 0x5A);
        EXPECT_TRUE(referenceSignatureValid(kMac, "secret", frame)) << hexOf(frame.data(), frame.size());
        // Changing only the case of one letter must break the signature, which shows that the
        // password takes part in it.
        EXPECT_FALSE(referenceSignatureValid(kMac, "Secret", frame));
    }
}

// The payload requests get the table's length with the command word in
// place; both forms of the remap rules exist.
TEST(T8Command, PayloadRequestsHaveTheTableLengths)
{
    const struct {
        T8Command command;
        int length;
        uint8_t group;
        uint8_t number;
    } cases[] = {
        {T8_RF_CONFIG, 0, 0x80, 0},          {T8_NETWORK_CONFIG, 0, 0x80, 1}, {T8_CHANGE_PASSWORD, 0, 0x80, 3},
        {T8_STREAM_INFO, 0, 0x80, 5},        {T8_VPROGRAM_CONFIG, 0, 0x80, 6}, {T8_PROGRAM_NAMES, 0, 0x80, 8},
        {T8_REMAP_RULES, 282, 0x80, 9},      {T8_REMAP_RULES, 442, 0x80, 9},  {T8_CAM_READ_MMI, 0, 0x00, 5},
        {T8_CAM_SEND_MMI, 0, 0x00, 6},       {T8_CAM_PRODUCT_INFO, 0, 0x00, 7},
    };
    // Sizes line up with cases by index. Length 0 leaves each request at its table length; the
    // remap rules take the 282 or 442 passed in, and the three CAM requests in group 0x00 are all
    // 1050 bytes long.
    const int expected[] = {42, 40, 40, 28, 512, 28, 282, 442, 1050, 1050, 1050};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        const SignedMessage m = t8Request(cases[i].command, cases[i].length);
        EXPECT_EQ(static_cast<int>(m.size()), expected[i]);
        // The payload starts directly after the two command-word bytes.
        EXPECT_EQ(m.payloadOffset(), 2u);
        EXPECT_EQ(m.data()[0], cases[i].group);
        EXPECT_EQ(m.data()[1], cases[i].number);
    }
}

// The password change: deciphering bytes 2-17 gives the MAC, two zero bytes
// and the first 8 characters of the new password; random and signature are
// in clear, and the signature covers the deciphered bytes 0-19 under the MAC
// and the new password (the old one plays no part).
TEST(T8Command, ChangePasswordFrame)
{
    // signedWith is what the frame must carry: the new password cut to 8 characters, so
    // "Kavix#0123456" signs as "Kavix#01".
    const struct {
        const char* name;
        const char* newPassword;
        const char* signedWith;
    } cases[] = {
        {"short", "abc", "abc"},
        {"exactly eight", "Kavix#01", "Kavix#01"},
        {"longer than eight", "Kavix#0123456", "Kavix#01"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pstruct working = blockFor("old-pass");  // a copy of the family block
        // The MAC is overwritten with 0xEE, so the check further down shows that the call writes
        // the MAC parsed from kMacText into the working block.
        std::memset(working.mac, 0xEE, sizeof working.mac);
        const std::vector<uint8_t> frame =
            bytesOf(t8ChangePasswordRequest(kMacText, c.newPassword, kKey, 0x1234, &working));
        // 40 bytes: the command word, 16 enciphered bytes at 2-17, and random 0x1234 in clear at
        // 18-19 with the low byte first.
        ASSERT_EQ(frame.size(), 40u);
        EXPECT_EQ(frame[0], 0x80);
        EXPECT_EQ(frame[1], 0x03);
        EXPECT_EQ(frame[18], 0x34);
        EXPECT_EQ(frame[19], 0x12);

        // A copy is deciphered in place, one 8-byte block at a time, so the frame itself stays as
        // sent.
        std::vector<uint8_t> plain = frame;
        decrypt(kKey, plain.data() + 2);
        decrypt(kKey, plain.data() + 10);
        EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 2, plain.begin() + 8),
                  std::vector<uint8_t>(kMac.begin(), kMac.end()));
        EXPECT_EQ(plain[8], 0);
        EXPECT_EQ(plain[9], 0);
        // Zero-padded to 8 bytes: "abc" becomes a, b, c and five zero bytes, and the empty
        // password becomes eight zero bytes.
        uint8_t padded[8] = {};
        std::memcpy(padded, c.signedWith, std::strlen(c.signedWith));
        EXPECT_EQ(std::memcmp(plain.data() + 10, padded, 8), 0);
        EXPECT_NE(std::memcmp(frame.data() + 2, plain.data() + 2, 16), 0) << "blocks must be enciphered";

        // The signature is checked on the deciphered bytes, because it covers the plain form of
        // bytes 0-19.
        EXPECT_TRUE(referenceSignatureValid(kMac, c.signedWith, plain));
        EXPECT_FALSE(referenceSignatureValid(kMac, "old-pass", plain));
        // After the call the working block holds the MAC and the padded new password.
        EXPECT_EQ(std::memcmp(working.mac, kMac.data(), 6), 0);
        EXPECT_EQ(std::memcmp(working.password, padded, 8), 0);
    }
}

TEST(T8Command, ReplyTests)
{
    pstruct block = blockFor("x");
    const SignedMessage rf = t8Request(T8_RF_CONFIG);
    const SignedMessage vread = t8ShortRequest(T8_VPROGRAM_READ, &block, 1);
    const SignedMessage info = t8Request(T8_STREAM_INFO);
    // 1600 bytes, so every length tried below, up to 1501, stays inside the buffer.
    std::vector<uint8_t> d(1600, 0);
    auto word = [&d](uint8_t a, uint8_t b) {
        d[0] = a;
        d[1] = b;
        return d.data();
    };
    // Echo: two bytes repeating the word are enough; one byte never is.
    EXPECT_TRUE(t8RepliesTo(rf.data(), word(0x80, 0x00), 2));
    EXPECT_FALSE(t8RepliesTo(rf.data(), word(0x80, 0x00), 1));
    // The second byte 0x01 differs from the request's 0x00, so the reply is refused even at the
    // full 42 bytes.
    EXPECT_FALSE(t8RepliesTo(rf.data(), word(0x80, 0x01), 42));

    // For vread, replyLength 490 demands that exact length. For info, replyLength 0 leaves a
    // range, which these rows show to be 2 to 1500.
    const struct {
        const uint8_t* request;
        int replyLength;
        uint8_t b0, b1;
        int length;
        bool match;
    } cases[] = {
        {vread.data(), 490, 0x80, 0x07, 490, true},  {vread.data(), 490, 0x80, 0x07, 489, false},
        {vread.data(), 490, 0x80, 0x07, 491, false}, {vread.data(), 490, 0x80, 0x06, 490, false},
        {info.data(), 0, 0x80, 0x05, 300, true},     {info.data(), 0, 0x80, 0x05, 2, true},
        {info.data(), 0, 0x80, 0x05, 1500, true},    {info.data(), 0, 0x80, 0x05, 1501, false},
        {info.data(), 0, 0x80, 0x05, 1, false},      {info.data(), 0, 0x80, 0x05, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(t8ReplyMatches(c.request, word(c.b0, c.b1), c.length, c.replyLength), c.match);
    }

    // A status reply must carry the word 0x80 0x02 and be exactly 94 bytes long.
    EXPECT_TRUE(t8StatusReplyAccepted(word(0x80, 0x02), 94));
    EXPECT_FALSE(t8StatusReplyAccepted(word(0x80, 0x02), 93));
    EXPECT_FALSE(t8StatusReplyAccepted(word(0x80, 0x02), 95));
    EXPECT_FALSE(t8StatusReplyAccepted(word(0x80, 0x00), 94));
}

TEST(T8Command, ProbeReplyOfTheReceiverOnly)
{
    // Builds a 40-byte probe reply: word 0x80 0x0C, the device code big-endian at 2-3, and kMac at
    // 20-25 with its last byte replaceable.
    auto reply = [](uint16_t code, uint8_t lastMacByte) {
        std::vector<uint8_t> r(40, 0);
        r[0] = 0x80;
        r[1] = 0x0C;
        r[2] = static_cast<uint8_t>(code >> 8);
        r[3] = static_cast<uint8_t>(code);
        std::memcpy(r.data() + 20, kMac.data(), 6);
        r[25] = lastMacByte;
        return r;
    };
    // "code low byte only" differs from the own code 0x0011 in the high byte alone, so both bytes
    // are compared. The upper-case row shows that the MAC text is compared case-sensitively.
    const struct {
        const char* name;
        std::vector<uint8_t> datagram;
        int length;
        std::string mac;
        int code;
        bool match;
    } cases[] = {
        {"own reply", reply(0x0011, 0x01), 40, kMacText, 0x0011, true},
        {"code above 255", reply(0x0912, 0x01), 40, kMacText, 0x0912, true},
        {"other device code", reply(0x0012, 0x01), 40, kMacText, 0x0011, false},
        {"code low byte only", reply(0x0111, 0x01), 40, kMacText, 0x0011, false},
        {"other MAC", reply(0x0011, 0x02), 40, kMacText, 0x0011, false},
        {"stored MAC in upper case", reply(0x0011, 0x01), 40, "02-48-17-AB-0C-01", 0x0011, false},
        {"39 bytes", reply(0x0011, 0x01), 39, kMacText, 0x0011, false},
        {"41 bytes", reply(0x0011, 0x01), 41, kMacText, 0x0011, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d = c.datagram;
        // Padding to 64 bytes means the 41-byte case claims a byte that exists, so any rejection
        // comes from the length check rather than a read past the buffer.
        d.resize(64, 0);
        EXPECT_EQ(t8ProbeReplyMatches(d.data(), c.length, c.mac, c.code), c.match);
    }
    std::vector<uint8_t> wrongWord = reply(0x0011, 0x01);
    // Only the command word differs from a matching reply: 0x80 0x02 instead of 0x80 0x0C.
    wrongWord[1] = 0x02;
    EXPECT_FALSE(t8ProbeReplyMatches(wrongWord.data(), 40, kMacText, 0x0011));
}
