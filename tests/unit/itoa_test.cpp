/*
 * Tests itoa and reverse. itoa must write the value in bases 2 to 36 with lowercase digits and a
 * leading minus, return the buffer it was given, and leave an empty string for any other base.
 * reverse must reverse a C string in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/itoa.h"

TEST(Itoa, WritesValuesInTheirBase)
{
    struct Case {
        int value;
        int base;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {7, 10, "7"},
        {-45, 10, "-45"},
        {255, 16, "ff"},
        {-255, 16, "-ff"},
        {35, 36, "z"},
        {5, 2, "101"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MIN, 16, "-80000000"},
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {-1, 2, "-1"},
        {42, 1, ""},   // no such base
        {42, 37, ""},
        {42, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[40];
        // Filling with 'x' means the terminator and the empty results must be written by itoa
        // itself.
        memset(buffer, 'x', sizeof buffer);
        char* result = itoa(c.value, buffer, c.base);
        EXPECT_EQ(result, buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " in base " << c.base;
    }
}

TEST(Itoa, ReverseSwapsAroundTheMiddle)
{
    const char* cases[][2] = {{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}};
    for (const auto& c : cases) {
        char text[8];
        strcpy(text, c[0]);
        reverse(text);
        EXPECT_STREQ(text, c[1]) << c[0];
    }
}
