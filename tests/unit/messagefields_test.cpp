// Field conversions of the configuration messages: address texts to bytes
// (strict and lenient), flag bits, tenths, value texts, and checked reads of
// received fields with the 64-bit counters in each of their forms.
#include <gtest/gtest.h>

#include <string>

#include "SignatureReference.h"
#include "core/MessageFields.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"
#include "core/PacketReader.h"

// Up to four numbers, separated by any single non-digit, each kept modulo 256: 300 gives 44 (0x2c)
// and -1 gives ff.
TEST(MessageFields, LenientAddressBytes)
{
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"10.1.2.3", "0a010203"},
        {"10,1,2,3", "0a010203"},        // any separator
        {"300.1.1.1", "2c010101"},       // low 8 bits
        {"-1.0.0.256", "ff000000"},
        {" 1. 2. 3. 4", "01020304"},     // white space before a number
        {"1..2.3", "01000000"},          // a second separator is no number
        {"10.1.2", "0a010200"},          // numbers not read give 0
        {"", "00000000"},
        {"abc", "00000000"},
        {"1.2.3.4.5", "01020304"},
        {"99999999999999999999999.1.2.3", "ff010203"},  // 10^23 - 1 modulo 256
    };
    for (const auto& c : cases) {
        // The 0xAA fill shows that all four bytes are written even when the text holds no number.
        uint8_t b[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        lenientAddressBytes(c.text, b);
        EXPECT_EQ(hexOf(b, 4), c.bytes) << c.text;
    }
}

TEST(MessageFields, StrictAddressAndTenths)
{
    // Strict form: exactly four decimal numbers from 0 to 255, separated by dots.
    EXPECT_TRUE(isAddressText("127.0.0.9"));
    EXPECT_TRUE(isAddressText("255.255.255.255"));
    for (const char* bad : {"127.0.0", "127.0.0.256", "10,1,2,3", "", "1.2.3.4.", "0x7f.0.0.1"})
        EXPECT_FALSE(isAddressText(bad)) << bad;

    const struct {
        const char* text;
        uint16_t tenths;
    } cases[] = {{"1234.56", 12346}, {"950", 9500}, {"0.04", 0}, {"0.05", 1}, {"6553.5", 65535},
                 {"6553.6", 0},     {"-1", 0xFFF7}, {"", 0}};
    for (const auto& c : cases) {
        ParameterValue v;
        // An empty text leaves the value unset, and an unset value gives 0.
        if (*c.text)
            v.setM_value(c.text);
        EXPECT_EQ(fieldTenths(&v), c.tenths) << c.text;
    }
}

TEST(MessageFields, MessageAddressesAreFourNumbersOrTheClearedZero)
{
    const struct {
        const char* text;  // nullptr: unset
        bool accepted;
        const char* bytes;
    } cases[] = {
        {"192.168.1.20", true, "c0a80114"},
        {"010.0.0.2", true, "0a000002"},  // decimal, never octal
        {"0", true, "00000000"},          // what clearing leaves
        {nullptr, true, "00000000"},
        {"0.0.0.0", true, "00000000"},
        {"", false, "00000000"},
        {"300.1.1.1", false, "00000000"},  // no octet cut to 8 bits
        {"10-1-2-3", false, "00000000"},
        {"10.1.2", false, "00000000"},
        {"1.2.3.4.5", false, "00000000"},
        {"0x7f.0.0.1", false, "00000000"},
    };
    for (const auto& c : cases) {
        ParameterValue v;
        if (c.text != nullptr)
            v.setM_value(c.text);
        uint8_t b[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        // When an address is rejected, the four bytes are zeroed, replacing the 0xAA fill.
        EXPECT_EQ(messageAddressBytes(&v, b), c.accepted) << (c.text ? c.text : "unset");
        EXPECT_EQ(hexOf(b, 4), c.bytes) << (c.text ? c.text : "unset");
    }
    uint8_t b[4];
    EXPECT_FALSE(addressBytes("0", b));  // only a message value reads "0" as the cleared address
    EXPECT_EQ(addressText(b), "0.0.0.0");
    ASSERT_TRUE(addressBytes("255.1.0.9", b));
    EXPECT_EQ(addressText(b), "255.1.0.9");
}

TEST(MessageFields, AFlagIsOneBitWhateverItsNumber)
{
    const struct {
        const char* text;
        unsigned bit;
        uint16_t word;
    } cases[] = {
        {"1", 1, 1}, {"0", 0, 0}, {"2", 1, 2}, {"-1", 1, 0xFFFF}, {"4", 1, 4},
        {"abc", 0, 0}, {"0.4", 0, 0}, {"0.6", 0, 1}, {"70000", 1, 0x1170},
    };
    for (const auto& c : cases) {
        ParameterValue v;
        v.setM_value(c.text);
        // Any number that rounds to something nonzero sets the bit; fieldWord keeps the low 16
        // bits, so 70000 minus 65536 is 4464, or 0x1170.
        EXPECT_EQ(fieldBit(&v), c.bit) << c.text;
        EXPECT_EQ(fieldWord(&v), c.word) << c.text;
    }
    ParameterValue unset;
    EXPECT_EQ(fieldBit(&unset), 0u);
}

TEST(MessageFields, TenthsKeepTheirTenth)
{
    // A whole number loses its ".0": 12000 tenths print as "1200".
    EXPECT_EQ(tenthsText(12345), "1234.5");
    EXPECT_EQ(tenthsText(12000), "1200");
    EXPECT_EQ(tenthsText(5), "0.5");
    EXPECT_EQ(tenthsText(0), "0");
    EXPECT_EQ(tenthsText(65535), "6553.5");
    ParameterValue v;
    v.setM_value("1234.5");
    EXPECT_EQ(fieldTenths(&v), 12345);
}

TEST(PacketReader, FieldsAreBigEndianAndNeverReadPastThePacket)
{
    const uint8_t packet[] = {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x7F};
    const PacketReader r(packet, sizeof packet);
    EXPECT_EQ(r.u8(0), 0x12);
    EXPECT_EQ(r.s8(2), -1);
    EXPECT_EQ(r.u16(0), 0x1234);
    EXPECT_EQ(r.s16(2), -2);
    EXPECT_EQ(r.u32(4), 0x80000001u);
    EXPECT_EQ(r.s32(4), static_cast<int32_t>(0x80000001u));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.has(8, 1));
    EXPECT_FALSE(r.has(8, 2));
    EXPECT_FALSE(r.has(-1, 1));

    // Every read that reaches past the end gives 0 and marks the reader.
    const struct {
        int offset;
        int width;
    } outside[] = {{9, 1}, {8, 2}, {6, 4}, {2, 8}, {-1, 1}, {2147483647, 2}};
    for (const auto& o : outside) {
        // A fresh reader for each case, because a failed read marks the reader and ok() would stay
        // false.
        const PacketReader fresh(packet, sizeof packet);
        uint64_t value = 1;
        switch (o.width) {
        case 1: value = fresh.u8(o.offset); break;
        case 2: value = fresh.u16(o.offset); break;
        case 4: value = fresh.u32(o.offset); break;
        case 8: value = fresh.counterBigEndian(o.offset); break;
        }
        EXPECT_EQ(value, 0u) << o.offset << "+" << o.width;
        EXPECT_FALSE(fresh.ok()) << o.offset << "+" << o.width;
    }
    // Null data gives length 0, whatever length was passed.
    const PacketReader none(nullptr, 10);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.u8(0), 0);
}

TEST(PacketReader, CountersInEachOfTheirForms)
{
    // Eight bytes whose forms all give different numbers.
    const uint8_t c[] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04};
    const PacketReader r(c, sizeof c);
    // Words least significant first: 1 + 2 * 2^16 + 3 * 2^32 + 4 * 2^48.
    EXPECT_EQ(r.counterWordsLowFirst(0), 0x0004000300020001ull);
    // 32-bit halves, the less significant first.
    EXPECT_EQ(r.counterHalvesLowFirst(0), 0x0003000400010002ull);
    // One big-endian number.
    EXPECT_EQ(r.counterBigEndian(0), 0x0001000200030004ull);
    const uint8_t max[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // All ones read as 2^64 - 1, the largest 64-bit value.
    EXPECT_EQ(PacketReader(max, 8).counterWordsLowFirst(0), 18446744073709551615ull);
}
