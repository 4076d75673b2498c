/*
 * Checks SHA1, key-block setup, key derivation, signing and verifying messages, the 8-byte-block
 * encrypt/decrypt pair and constantTimeEqual. These are checked against fixed vectors and against
 * the reference functions from SignatureReference.h. Key blocks (pstruct) are always prepared by
 * keyBlockFor: cleared first, then given the MAC, then the password. derivekey and
 * digitalsignature write into the block's derivedKey and digest fields. Only the first 8 password
 * characters take part.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/Password.h"

namespace {

// The fixed seed makes every run produce the same bytes. Each byte is the low 8 bits of one
// generator draw.
std::vector<uint8_t> pseudoRandomBytes(size_t length, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(length);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

// SHA1 returns 0 on success. EXPECT is used, not ASSERT, because a gtest ASSERT may only appear in
// a function returning void.
std::string sha1Hex(const std::string& text)
{
    uint8_t out[20];
    EXPECT_EQ(SHA1(out, reinterpret_cast<const uint8_t*>(text.data()), static_cast<unsigned>(text.size())), 0);
    return hexOf(out, sizeof(out));
}

// The one MAC that every key block in these tests is built from.
const std::array<uint8_t, 6> kMac = {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0xf4};

pstruct keyBlockFor(const std::array<uint8_t, 6>& mac, const char* password)
{
    pstruct block;
    // The fill makes any field that clearKeyBlock misses show up as a wrong digest in the
    // derivation and signature comparisons.
    std::memset(&block, 0xEE, sizeof(block)); // stale content from an earlier use
    clearKeyBlock(&block);
    std::memcpy(block.mac, mac.data(), mac.size());
    setKeyBlockPassword(&block, password);
    return block;
}

} // namespace

// FIPS 180-1, appendix A and B and C.
TEST(Sha1, PublishedVectors)
{
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Every length the system can hash, which crosses every padding boundary
// (55/56/63/64 bytes into a block) many times.
TEST(Sha1, MatchesOpenSslForEveryLengthUpTo1560)
{
    const std::vector<uint8_t> data = pseudoRandomBytes(1560, 0x5eed);
    // The loop starts at 1 because SHA1 refuses a length of 0, as the empty-input test shows.
    for (unsigned len = 1; len <= data.size(); ++len) {
        uint8_t out[20];
        ASSERT_EQ(SHA1(out, data.data(), len), 0) << "length " << len;
        const Digest expected = referenceSha1(data.data(), len);
        ASSERT_EQ(hexOf(out, 20), hexOf(expected.data(), 20)) << "length " << len;
    }
}

TEST(Sha1, EmptyInputIsRefusedAndOutputUntouched)
{
    uint8_t out[20];
    // The 0xA5 sentinel reveals any write into out. data is non-empty, so only the zero length
    // marks the input as empty.
    std::memset(out, 0xA5, sizeof(out));
    const uint8_t data[1] = {0x61};
    EXPECT_EQ(SHA1(out, data, 0), 1);
    for (uint8_t b : out)
        EXPECT_EQ(b, 0xA5);
}

// Passwords of 0, 1, 8 and 9 characters; the ninth character must not count.
TEST(KeyDerivation, DerivekeyMatchesIndependentComputation)
{
    const char* passwords[] = {"", "x", "Secret12", "Secret123"};
    for (const char* password : passwords) {
        SCOPED_TRACE(std::string("password \"") + password + "\"");
        pstruct block = keyBlockFor(kMac, password);
        derivekey(&block);
        // Receives the last round's digest, which derivekey is expected to leave in block.digest
        // next to the derived key.
        Digest lastRound{};
        // The reference is given at most 8 characters, so "Secret123" must derive the same key as
        // "Secret12".
        const Digest key = referenceDerivedKey(kMac, std::string(password).substr(0, 8), &lastRound);
        EXPECT_EQ(hexOf(block.derivedKey, 20), hexOf(key.data(), 20));
        EXPECT_EQ(hexOf(block.digest, 20), hexOf(lastRound.data(), 20));
    }
}

TEST(KeyDerivation, SignatureMatchesIndependentComputation)
{
    const char* passwords[] = {"", "x", "Secret12", "Secret123"};
    const std::vector<uint8_t> message = pseudoRandomBytes(MAX_SIGNED_LENGTH, 7);
    // The lengths include 0, which signing accepts even though SHA1 refuses it, and
    // MAX_SIGNED_LENGTH itself.
    const unsigned lengths[] = {0, 4, 22, 44, 45, 228, 1050, static_cast<unsigned>(MAX_SIGNED_LENGTH)};
    for (const char* password : passwords) {
        for (unsigned len : lengths) {
            SCOPED_TRACE(std::string("password \"") + password + "\", length " + std::to_string(len));
            pstruct block = keyBlockFor(kMac, password);
            const std::vector<uint8_t> before = message;
            digitalsignature(&block, message.data(), len);
            const Digest expected = referenceSignature(kMac, password, message.data(), len);
            EXPECT_EQ(hexOf(block.digest, 20), hexOf(expected.data(), 20));
            // Signing must only read the message, never change it in place.
            EXPECT_EQ(message, before);
            // The digest is output only: a second run over the same block agrees.
            uint8_t first[20];
            std::memcpy(first, block.digest, 20);
            digitalsignature(&block, message.data(), len);
            EXPECT_EQ(hexOf(block.digest, 20), hexOf(first, 20));
        }
    }
}

// Changing the 8th character changes the signature. Anything after the 8th character does not.
TEST(KeyDerivation, PasswordsDifferingAfterEighthCharacterSignAlike)
{
    const uint8_t message[6] = {0x80, 0x0B, 0x12, 0x34, 0x56, 0x78};
    pstruct eight = keyBlockFor(kMac, "abcdefgh");
    pstruct longer = keyBlockFor(kMac, "abcdefghZZZZ");
    pstruct other = keyBlockFor(kMac, "abcdefgX");
    digitalsignature(&eight, message, sizeof(message));
    digitalsignature(&longer, message, sizeof(message));
    digitalsignature(&other, message, sizeof(message));
    EXPECT_EQ(hexOf(eight.digest, 20), hexOf(longer.digest, 20));
    EXPECT_NE(hexOf(eight.digest, 20), hexOf(other.digest, 20));
}

TEST(KeyBlock, FillsMacFromTextAndPasswordZeroPadded)
{
    struct Case {
        const char* text;
        bool complete;
        std::array<uint8_t, 6> mac;
    } cases[] = {
        {"00-0a-1b-2c-3d-f4", true, {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0xf4}},
        {"0:A:1B:2c:3D:F4", true, {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0xf4}},
        {"00-0a-1b", false, {0x00, 0x0a, 0x1b, 0x00, 0x00, 0x00}},
        {"", false, {0, 0, 0, 0, 0, 0}},
        {"zz-11-22-33-44-55", false, {0, 0, 0, 0, 0, 0}},
    };
    // setKeyBlockMac returns true only when all six groups parse. Groups may have one digit and
    // either case. With "00-0a-1b", the first three bytes are filled and the rest stay zero. A bad
    // first group leaves all six bytes zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pstruct block;
        // The zeros expected in unparsed positions come from this clearing, not from
        // setKeyBlockMac.
        clearKeyBlock(&block);
        EXPECT_EQ(setKeyBlockMac(&block, c.text), c.complete);
        EXPECT_EQ(hexOf(block.mac, 6), hexOf(c.mac.data(), 6));
    }

    pstruct block;
    // Because of this fill, the zeros checked below must come from setKeyBlockPassword padding all
    // 8 bytes itself.
    std::memset(&block, 0xEE, sizeof(block));
    setKeyBlockPassword(&block, "abc");
    // "abc" becomes 61 62 63 followed by five zero bytes.
    EXPECT_EQ(hexOf(block.password, 8), "6162630000000000");
    setKeyBlockPassword(&block, "123456789");
    EXPECT_EQ(hexOf(block.password, 8), "3132333435363738");
    // A null password gives eight zero bytes.
    setKeyBlockPassword(&block, nullptr);
    EXPECT_EQ(hexOf(block.password, 8), "0000000000000000");
}

TEST(MessageAuthentication, AcceptsOnlyTheExactSignedMessage)
{
    pstruct block = keyBlockFor(kMac, "pw");
    // The 44-byte frame holds 24 signed bytes followed by their 20-byte signature, since 24 + 20 =
    // 44. Flipping a single bit anywhere must make verification fail.
    std::vector<uint8_t> frame = pseudoRandomBytes(44, 3);
    const Digest sig = referenceSignature(kMac, "pw", frame.data(), 24);
    std::copy(sig.begin(), sig.end(), frame.begin() + 24);
    EXPECT_TRUE(messageauthentication(&block, frame.data(), 44));
    for (size_t i = 0; i < frame.size(); ++i) {
        std::vector<uint8_t> bad = frame;
        bad[i] ^= 0x01;
        EXPECT_FALSE(messageauthentication(&block, bad.data(), 44)) << "flipped byte " << i;
    }
    pstruct wrongPassword = keyBlockFor(kMac, "pW");
    EXPECT_FALSE(messageauthentication(&wrongPassword, frame.data(), 44));
    // A length of 19 is shorter than one 20-byte signature, so it must be refused.
    EXPECT_FALSE(messageauthentication(&block, frame.data(), 19));
}

// Bouncy Castle TEATest vectors (key, plaintext, ciphertext); the first is
// the widely published all-zero vector 41ea3a0a 94baa940.
TEST(Tea, PublishedVectorsAndRoundTrip)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"00000000000000000000000000000000", "0000000000000000", "41ea3a0a94baa940"},
        {"00000000000000000000000000000000", "0102030405060708", "6a2f9cf3fccf3c55"},
        {"0123456712345678234567893456789a", "0000000000000000", "34e943b0900f5dcb"},
        {"0123456712345678234567893456789a", "0102030405060708", "773dc179878a81c0"},
    };
    // Turns each pair of hex digits into one byte.
    auto bytes = [](const char* hex, uint8_t* out, size_t n) {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.plain);
        uint8_t key[16], block[8];
        bytes(c.key, key, 16);
        bytes(c.plain, block, 8);
        // Both calls work in place on the 8-byte block, using the 16-byte key.
        encrypt(key, block);
        EXPECT_EQ(hexOf(block, 8), c.cipher);
        decrypt(key, block);
        EXPECT_EQ(hexOf(block, 8), c.plain);
    }

    std::mt19937 gen(11);
    // For 200 random keys and blocks, the ciphertext must differ from the plaintext, and
    // decrypting must restore it exactly.
    for (int i = 0; i < 200; ++i) {
        uint8_t key[16], block[8], original[8];
        for (auto& b : key)
            b = static_cast<uint8_t>(gen());
        for (auto& b : block)
            b = static_cast<uint8_t>(gen());
        std::memcpy(original, block, 8);
        encrypt(key, block);
        EXPECT_NE(hexOf(block, 8), hexOf(original, 8));
        decrypt(key, block);
        ASSERT_EQ(hexOf(block, 8), hexOf(original, 8)) << "round " << i;
    }
}

TEST(ConstantTimeEqual, DetectsADifferenceAnywhere)
{
    const std::vector<uint8_t> a = pseudoRandomBytes(20, 5);
    EXPECT_TRUE(constantTimeEqual(a.data(), a.data(), 20));
    for (size_t i = 0; i < a.size(); ++i) {
        std::vector<uint8_t> b = a;
        // Flipping the top bit at each position in turn checks that no byte is left out of the
        // comparison.
        b[i] ^= 0x80;
        EXPECT_FALSE(constantTimeEqual(a.data(), b.data(), 20)) << "byte " << i;
    }
}

#ifndef NDEBUG
// The limit is expected to end the process only in builds where NDEBUG is unset.
TEST(KeyDerivationDeathTest, SigningMoreThanTheLimitIsRefused)
{
    // The array is static, so its MAX_SIGNED_LENGTH + 1 bytes are zeroed and kept off the stack.
    static uint8_t message[MAX_SIGNED_LENGTH + 1];
    pstruct block = keyBlockFor(kMac, "pw");
    digitalsignature(&block, message, static_cast<unsigned>(MAX_SIGNED_LENGTH)); // the limit itself is fine
    // The empty pattern accepts any output from the dying process.
    EXPECT_DEATH(digitalsignature(&block, message, static_cast<unsigned>(MAX_SIGNED_LENGTH + 1)), "");
}
#endif
