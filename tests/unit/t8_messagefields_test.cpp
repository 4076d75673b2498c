// Field conversions of the T8 messages: address texts to bytes, the strict
// address test, tenths.
#include <gtest/gtest.h>

#include <string>

#include "SignatureReference.h"
#include "core/MessageFields.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

TEST(T8MessageFields, AddressBytes)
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
        uint8_t b[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        lenientAddressBytes(c.text, b);
        EXPECT_EQ(hexOf(b, 4), c.bytes) << c.text;
    }
}

TEST(T8MessageFields, StrictAddressAndTenths)
{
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
        if (*c.text)
            v.setM_value(c.text);
        EXPECT_EQ(fieldTenths(&v), c.tenths) << c.text;
    }
}
