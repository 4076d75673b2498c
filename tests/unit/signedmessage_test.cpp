/*
 * Checks the byte layout of a signed frame: an optional two-byte command word, then the payload,
 * then an optional two-byte random stored low byte first, then a 20-byte signature over everything
 * before it. Each signature is compared with an independently computed reference keyed by the same
 * MAC bytes and password. Flipping any field or using another password must make verification
 * fail. Caller-built buffers signed in place through signMessage and signMessageWithoutRandom must
 * come out byte-identical to, or as valid as, SignedMessage frames. keyBlock builds the key block
 * every signing and check uses.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/Password.h"
#include "core/SignedMessage.h"

namespace {

// Copied into the key block and also passed to the reference signature, so both sides key from
// identical bytes.
const std::array<uint8_t, 6> kMac = {0x00, 0x1c, 0xa2, 0x33, 0x4d, 0xe5};
const char* const kPassword = "Kavix#01";

// Cleared before filling, so fields not set here keep clearKeyBlock's state. Each call returns a
// fresh block by value.
pstruct keyBlock()
{
    pstruct block;
    clearKeyBlock(&block);
    std::memcpy(block.mac, kMac.data(), kMac.size());
    setKeyBlockPassword(&block, kPassword);
    return block;
}

// A copy, so tests can corrupt bytes without touching the message.
std::vector<uint8_t> bytesOf(const SignedMessage& m)
{
    return std::vector<uint8_t>(m.data(), m.data() + m.size());
}

} // namespace

// Layouts of the frames the families send: with and without command word,
// the longest one, and the one message without `random`.
TEST(SignedMessage, FrameLayoutMatchesIndependentSignature)
{
    // Expected lengths are command word plus payload plus random plus 20. For example,
    // 2+16+2+20=40, 0+4+2+20=26 and, without random, 0+16+20=36.
    const struct {
        const char* name;
        bool commandWord;
        size_t payload;
        SignedMessage::RandomField random;
        size_t length;
    } cases[] = {
        {"command word, no payload", true, 0, SignedMessage::WITH_RANDOM, 24},
        {"command word and payload", true, 16, SignedMessage::WITH_RANDOM, 40},
        {"no command word", false, 4, SignedMessage::WITH_RANDOM, 26},
        {"longest signed message", true, 1026, SignedMessage::WITH_RANDOM, 1050},
        {"largest frame", false, MAX_SIGNED_LENGTH - 2, SignedMessage::WITH_RANDOM, MAX_SIGNED_MESSAGE_LENGTH},
        {"without random", false, 16, SignedMessage::WITHOUT_RANDOM, 36},
    };
    // Two different bytes, so the stored byte order is visible.
    const uint16_t random = 0xB7C1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedMessage m = c.commandWord ? SignedMessage(0x80, 0x0B, c.payload, c.random)
                                        : SignedMessage(c.payload, c.random);
        ASSERT_EQ(m.size(), c.length);
        ASSERT_EQ(m.payloadLength(), c.payload);
        // Filled after construction and before signing with 0x11+i, so each position is distinct.
        // In the 1026-byte case the values wrap around within uint8_t.
        for (size_t i = 0; i < c.payload; ++i)
            m.payload()[i] = static_cast<uint8_t>(0x11 + i);
        pstruct block = keyBlock();
        m.sign(&block, random);

        const std::vector<uint8_t> frame = bytesOf(m);
        const size_t n = frame.size();
        size_t at = 0;
        if (c.commandWord) {
            EXPECT_EQ(frame[0], 0x80);
            EXPECT_EQ(frame[1], 0x0B);
            at = 2;
        }
        EXPECT_EQ(m.payloadOffset(), at);
        for (size_t i = 0; i < c.payload; ++i)
            ASSERT_EQ(frame[at + i], static_cast<uint8_t>(0x11 + i)) << "payload byte " << i;
        at += c.payload;
        if (c.random == SignedMessage::WITH_RANDOM) {
            // 22 bytes from the end: two random bytes followed by the 20-byte signature.
            EXPECT_EQ(at, n - 22);
            EXPECT_EQ(frame[n - 22], 0xC1); // low byte first
            EXPECT_EQ(frame[n - 21], 0xB7);
        } else {
            EXPECT_EQ(at, n - 20);
        }
        EXPECT_EQ(m.signatureOffset(), n - 20);
        // The reference signs the first n-20 bytes, so the random is covered whenever it is
        // present.
        const Digest expected = referenceSignature(kMac, kPassword, frame.data(), n - 20);
        EXPECT_EQ(hexOf(frame.data() + n - 20, 20), hexOf(expected.data(), 20));
        EXPECT_TRUE(m.verify(&block));
    }
}

// The fresh `random` is covered by the signature; a change to any field is
// caught, and so is a different password.
TEST(SignedMessage, SignatureCoversEveryField)
{
    // No random argument, so the frame is 2+6+2+20=30 bytes, as asserted below.
    SignedMessage m(0x80, 0x0A, 6);
    std::memcpy(m.payload(), "\x01\x02\x03\x04\x05\x06", 6);
    pstruct block = keyBlock();
    m.sign(&block);
    const std::vector<uint8_t> frame = bytesOf(m);
    ASSERT_EQ(frame.size(), 30u);
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, frame));
    EXPECT_FALSE(referenceSignatureValid(kMac, "Kavix#02", frame));

    // Bytes 0 and 1 are the command word, 2 and 7 are the first and last payload bytes, 8 and 9
    // are the random, and 10 and 29 are the first and last signature bytes.
    const size_t fieldBytes[] = {0, 1, 2, 7, 8, 9, 10, 29};   // command word, payload, random, signature
    for (size_t i : fieldBytes) {
        std::vector<uint8_t> bad = frame;
        // Flips a single bit, the smallest possible change.
        bad[i] ^= 0x40;
        EXPECT_FALSE(referenceSignatureValid(kMac, kPassword, bad)) << "byte " << i;
        // The library check must reject the same corrupted frame that the reference rejects.
        EXPECT_FALSE(messageauthentication(&block, bad.data(), static_cast<unsigned>(bad.size()))) << "byte " << i;
    }
}

// Callers that lay out their own buffer complete it in place the same way.
TEST(SignedMessage, InPlaceSigningOfACallerBuffer)
{
    // 26 bytes = 4 caller payload bytes + 2 random + 20 signature. signMessage fills everything
    // from byte 4 on.
    uint8_t reset[26] = {0x00, 0x00, 0x4e, 0x21};
    pstruct block = keyBlock();
    signMessage(&block, reset, sizeof(reset), 0x0102);
    // 0x0102 is stored low byte first: 0x02 at byte 4 and 0x01 at byte 5.
    EXPECT_EQ(reset[4], 0x02);
    EXPECT_EQ(reset[5], 0x01);
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, std::vector<uint8_t>(reset, reset + sizeof(reset))));

    // No command word and a 4-byte payload give the same 26-byte layout, so the hex strings must
    // match byte for byte.
    SignedMessage same(4);
    std::memcpy(same.payload(), reset, 4);
    same.sign(&block, 0x0102);
    EXPECT_EQ(hexOf(same.data(), same.size()), hexOf(reset, sizeof(reset)));

    // 36 = 16 payload bytes + 20 signature bytes. Only the first six payload bytes are set.
    uint8_t noRandom[36] = {0};
    std::memcpy(noRandom, kMac.data(), 6);
    signMessageWithoutRandom(&block, noRandom, sizeof(noRandom));
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, std::vector<uint8_t>(noRandom, noRandom + 36)));
    // Payload bytes 6 to 15 are still zero, so signing without random wrote nothing before the
    // signature.
    EXPECT_EQ(hexOf(noRandom + 6, 10), std::string(20, '0'));
}
