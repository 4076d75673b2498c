#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/ByteOrder.h"
#include "core/Keycrypt.h"
#include "core/Password.h"
#include "core/Settings.h"

namespace {

// Runs each case under given transfer settings and restores the defaults.
class KeycryptTest : public ::testing::Test {
protected:
    void use(const char* key, const char* addend)
    {
        setenv(TRANSFER_KEY_VARIABLE, key, 1);
        setenv(TRANSFER_ADDEND_VARIABLE, addend, 1);
        std::string error;
        ASSERT_TRUE(loadSettings(error)) << error;
    }
    void TearDown() override { useDefaults(); }
    void useDefaults()
    {
        unsetenv(TRANSFER_KEY_VARIABLE);
        unsetenv(TRANSFER_ADDEND_VARIABLE);
        std::string error;
        ASSERT_TRUE(loadSettings(error)) << error;
    }
};

// The key of block b computed here from the settings: each big-endian word of
// the base key plus b times the addend, modulo 2^32.
void keyForBlock(uint32_t block, uint8_t key[16])
{
    std::memcpy(key, fixed_key_transfer_key(), 16);
    for (int w = 0; w < 4; ++w) {
        const uint32_t word = getU32be(key + 4 * w) + block * fixed_key_transfer_addend();
        putU32be(key + 4 * w, word);
    }
}

} // namespace

// A 64-entry table inside a larger buffer: exactly its 640 bytes are
// enciphered, as 80 blocks under keys that advance by the addend, the first
// under the unchanged base key; the bytes around it stay as they were.
// The key words are chosen so that big-endian and little-endian word
// arithmetic give different keys (carries across bytes, wrap-around).
TEST_F(KeycryptTest, EnciphersSixtyFourEntriesBlockByBlockWithAdvancingKey)
{
    const struct {
        const char* key;
        const char* addend;
    } settings[] = {
        {"000000ff0001ffff7fffffffffffff00", "00000101"},
        {"0123456789abcdef0123456789abcdef", "9e3779b9"},
        {nullptr, nullptr}, // the defaults
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key ? s.key : "defaults");
        if (s.key != nullptr)
            use(s.key, s.addend);
        else
            useDefaults();

        const size_t guard = 16;
        std::vector<uint8_t> buffer(guard + 640 + guard);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::vector<uint8_t> original = buffer;

        encryptCSAkeys(buffer.data() + guard, 64);

        for (size_t i = 0; i < guard; ++i) {
            EXPECT_EQ(buffer[i], original[i]) << "byte before the table " << i;
            EXPECT_EQ(buffer[guard + 640 + i], original[guard + 640 + i]) << "byte after the table " << i;
        }
        for (uint32_t b = 0; b < 80; ++b) {
            uint8_t key[16];
            keyForBlock(b, key);
            uint8_t expected[8];
            std::memcpy(expected, original.data() + guard + 8 * b, 8);
            encrypt(key, expected);
            ASSERT_EQ(hexOf(buffer.data() + guard + 8 * b, 8), hexOf(expected, 8)) << "block " << b;
        }

        // The key starts afresh at every call.
        std::vector<uint8_t> again = original;
        encryptCSAkeys(again.data() + guard, 64);
        EXPECT_EQ(again, buffer);
    }
}

TEST_F(KeycryptTest, FirstBlockUsesTheBaseKeyAndZeroEntriesChangeNothing)
{
    use("000102030405060708090a0b0c0d0e0f", "00000001");
    uint8_t table[40];
    for (size_t i = 0; i < sizeof(table); ++i)
        table[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t first[8];
    std::memcpy(first, table, 8);
    const uint8_t baseKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    encrypt(baseKey, first);

    uint8_t untouched[40];
    std::memcpy(untouched, table, sizeof(table));
    encryptCSAkeys(table, 0);
    EXPECT_EQ(hexOf(table, 40), hexOf(untouched, 40));

    encryptCSAkeys(table, 4);
    EXPECT_EQ(hexOf(table, 8), hexOf(first, 8));
}

#ifndef NDEBUG
TEST(KeycryptDeathTest, CountMustBeAMultipleOfFour)
{
    uint8_t table[640] = {0};
    EXPECT_DEATH(encryptCSAkeys(table, 63), "");
}
#endif
