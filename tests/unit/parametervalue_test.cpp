/*
 * Tests how ParameterValue turns its stored text into numbers and a flag, how the set state and
 * the text behave apart from each other, and what a copy of an EnumeratedReceiverParameter keeps.
 * Each conversion case gives one text and the expected result of every reader, and the text must
 * always come back unchanged from asString.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/EnumeratedReceiverParameter.h"
#include "core/ParameterValue.h"

namespace {

// Limits that asLong and asUI64 are expected to saturate to once a read leaves their range.
const int64_t kI64Max = std::numeric_limits<int64_t>::max();
const int64_t kI64Min = std::numeric_limits<int64_t>::min();
const uint64_t kU64Max = std::numeric_limits<uint64_t>::max();

}  // namespace

TEST(ParameterValue, ConversionsOfSetTexts)
{
    // One row of expectations per text. The integer readers rely on an integer scan, except when
    // the text holds a point. With a point, the float value plus 0.5 is truncated: "-3.5" gives
    // -3.0, so -3.
    struct Case {
        const char* text;
        int16_t asShort;
        int64_t asLong;
        uint64_t asUI64;
        double asFloat;
        bool asFlag;
    };
    // asShort is the low 16 bits of the 64-bit read. "32768" is 0x8000, which gives -32768.
    // "9223372036854775807" has low bits 0xFFFF, which gives -1. One past that saturates to 32767
    // instead. "1e3" has no point, so the integer scan stops at 'e' and gives 1, while asFloat
    // gives 1000. "0.9" rounds to 1, yet asFlag stays false, so the flag does not follow the
    // rounded value.
    const Case cases[] = {
        // plain integers, prefixes and what a scan skips or stops at
        {"0", 0, 0, 0, 0.0, false},
        {"42", 42, 42, 42, 42.0, true},
        {" 7", 7, 7, 7, 7.0, true},
        {"+9", 9, 9, 9, 9.0, true},
        {"12abc", 12, 12, 12, 12.0, true},
        {"abc", 0, 0, 0, 0.0, false},
        {"", 0, 0, 0, 0.0, false},
        {"0x10", 0, 0, 0, 0.0, false},
        {"-1", -1, -1, 0, -1.0, true},
        // 16-bit cut of the 64-bit read
        {"32767", 32767, 32767, 32767, 32767.0, true},
        {"32768", -32768, 32768, 32768, 32768.0, true},
        {"65535", -1, 65535, 65535, 65535.0, true},
        {"65536", 0, 65536, 65536, 65536.0, true},
        {"4294967296", 0, 4294967296LL, 4294967296ULL, 4294967296.0, true},
        // saturation where the read leaves its type
        {"9223372036854775807", -1, kI64Max, 9223372036854775807ULL, 9223372036854775807.0, true},
        {"9223372036854775808", 32767, kI64Max, 9223372036854775808ULL, 9223372036854775808.0, true},
        {"-9223372036854775808", 0, kI64Min, 0, -9223372036854775808.0, true},
        {"-9223372036854775809", -32768, kI64Min, 0, -9223372036854775808.0, true},
        {"18446744073709551615", 32767, kI64Max, kU64Max, 18446744073709551615.0, true},
        {"99999999999999999999999", 32767, kI64Max, kU64Max, 1e23f, true},
        {"-99999999999999999999999", -32768, kI64Min, 0, -1e23f, true},
        // a point anywhere: asFloat() + 0.5, truncated toward zero
        {"3.5", 4, 4, 4, 3.5, true},
        {"-3.5", -3, -3, 0, -3.5, true},
        {"2.5", 3, 3, 3, 2.5, true},
        {"2.49", 2, 2, 2, 2.49f, true},
        {"-2.7", -2, -2, 0, -2.7f, true},
        {"-0.7", 0, 0, 0, -0.7f, false},
        {"5.5", 6, 6, 6, 5.5, true},
        {"0.9", 1, 1, 1, 0.9f, false},
        {".", 0, 0, 0, 0.0, false},
        {".x", 0, 0, 0, 0.0, false},
        {"16777217.0", 0, 16777216, 16777216, 16777216.0, true},
        {"12.5 MHz", 13, 13, 13, 12.5, true},
        {"1e3", 1, 1, 1, 1000.0, true},
        {"1.5e3", 1500, 1500, 1500, 1500.0, true},
        {"1e99.", 32767, kI64Max, kU64Max, std::numeric_limits<double>::infinity(), true},
        {"-1e99.", -32768, kI64Min, 0, -std::numeric_limits<double>::infinity(), true},
        {"3000000000.0", 32767, 3000000000LL, 3000000000ULL, 3e9, true},
        {"inf.", 0, 0, 0, 0.0, false},
        {"nan.", 0, 0, 0, 0.0, false},
        {"0x1p3.", 0, 0, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        ParameterValue v;
        // Setting a text also marks the value as set, as the last check of the next test shows.
        v.setM_value(c.text);
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        EXPECT_EQ(v.asShort(), c.asShort);
        EXPECT_EQ(v.asLong(), c.asLong);
        EXPECT_EQ(v.asUI64(), c.asUI64);
        EXPECT_EQ(v.asFloat(), c.asFloat);
        EXPECT_EQ(v.asFlag(), c.asFlag);
        EXPECT_EQ(v.asString(), c.text);
    }
}

// The set flag and the text are kept apart. Clearing the flag leaves the text readable, but every
// numeric reader and asFlag must then give zero or false.
TEST(ParameterValue, UnsetValueKeepsItsTextButConvertsToZero)
{
    ParameterValue fresh;
    EXPECT_FALSE(fresh.isSet());
    EXPECT_EQ(fresh.asString(), "");

    ParameterValue v;
    v.setM_value("42");
    v.setM_isSet(false);
    EXPECT_EQ(v.asString(), "42");
    EXPECT_EQ(v.getM_value(), "42");
    EXPECT_EQ(v.asShort(), 0);
    EXPECT_EQ(v.asLong(), 0);
    EXPECT_EQ(v.asUI64(), 0u);
    EXPECT_EQ(v.asFloat(), 0.0);
    EXPECT_FALSE(v.asFlag());

    v.setM_isSet(true);
    EXPECT_EQ(v.asShort(), 42);
    // initAttributes resets both at once: the flag is cleared and the text is emptied.
    v.initAttributes();
    EXPECT_FALSE(v.isSet());
    EXPECT_EQ(v.asString(), "");

    ParameterValue empty;
    empty.setM_value("");
    EXPECT_TRUE(empty.isSet());  // an empty text counts as set
}

TEST(ParameterValue, EnumeratedValuesCopyAsPlainValues)
{
    // Built with SIGNAL_LOCK and "1", asString shows the enumerated name, not the stored text.
    EnumeratedReceiverParameter e(SIGNAL_LOCK, "1");
    EXPECT_TRUE(e.isSet());
    EXPECT_EQ(e.getM_dataType(), DATA_TYPE_SHORT);
    EXPECT_EQ(e.getEnumType(), SIGNAL_LOCK);
    EXPECT_EQ(e.asString(), "Locked");

    const ParameterValue& base = e;
    // Copying through the base reference keeps only the base part: the raw text "1", the set flag
    // and the data type. The name lookup is not kept.
    ParameterValue copy(base);
    EXPECT_EQ(copy.asString(), "1");
    EXPECT_TRUE(copy.isSet());
    EXPECT_EQ(copy.getM_dataType(), DATA_TYPE_SHORT);

    // A default-built enumerated parameter has no enum type, no data type, and is not set.
    EnumeratedReceiverParameter plain;
    EXPECT_EQ(plain.getEnumType(), ALL_PARAMETERS);
    EXPECT_EQ(plain.getM_dataType(), DATA_TYPE_NONE);
    EXPECT_FALSE(plain.isSet());
}
