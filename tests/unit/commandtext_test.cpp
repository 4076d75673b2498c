#include <gtest/gtest.h>

#include "commands/CommandText.h"

TEST(CommandText, AddressAndMaskTests)
{
    struct Case {
        const char* text;
        bool ip;
        bool mask;
        const char* canonical;
    };
    const Case cases[] = {
        {"1.0.0.1", true, true, "1.0.0.1"},
        {"1.2.3.4.5", true, true, "1.2.3.4"},
        {"1.2.3.4x", true, true, "1.2.3.4"},
        {"0.1.2.3", false, false, "0.1.2.3"},
        {"1.2.3.0", false, true, "1.2.3.0"},
        {"256.1.1.1", false, false, "256.1.1.1"},
        {"-1.2.3.4", false, false, "4294967295.2.3.4"},
        {"1.2.3", false, false, ""},
        {"255.255.255.0", false, true, "255.255.255.0"},
        {"255.255.255.252", true, true, "255.255.255.252"},
        {"255.0.255.0", false, true, "255.0.255.0"},
        {"255.255.255.253", true, false, "255.255.255.253"},
        {"0.255.255.0", false, false, "0.255.255.0"},
        {"255.255.255", false, false, ""},
        // Blanks and a sign before each number; leading zeros stay decimal.
        {" 10. +2. 3.010", true, true, "10.2.3.10"},
        {"-0.1.2.3", false, false, "0.1.2.3"},
        {"0.0.0.0", false, false, "0.0.0.0"},
        {"1.2.3.99999999999999999999", false, false, "1.2.3.4294967295"},
        {"1 .2.3.4", false, false, ""},
        {"", false, false, ""},
        {"abc", false, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validIP(c.text), c.ip) << c.text;
        EXPECT_EQ(validMask(c.text), c.mask) << c.text;
        EXPECT_EQ(canonicalAddress(c.text), c.canonical) << c.text;
    }
    EXPECT_FALSE(validIP(nullptr));
    EXPECT_FALSE(validMask(nullptr));
    EXPECT_EQ(canonicalAddress(nullptr), "");
}

TEST(CommandText, AcceptedWordsCompareOverTheirOwnLength)
{
    struct Case {
        const char* word;
        const char* accepted;
        bool match;
    };
    const Case cases[] = {
        {"ON", "on", true},       {"online", "on", true},   {"o", "on", false},     {"Off", "off", true},
        {"of", "off", false},     {"21V", "21v", true},     {"lefty", "left", true}, {"", "on", false},
        {"dvb-s2", "DVB-S2", true}, {"DVB-S", "DVB-S2", false}, {nullptr, "on", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptedWord(c.word, c.accepted), c.match) << (c.word ? c.word : "(null)") << " / " << c.accepted;
}

TEST(CommandText, PrintableReplacesControlCharacters)
{
    EXPECT_EQ(printable(std::string("T8\x1b[2J\r\n\x7f\tok\xc3\xa9", 14)), "T8?[2J????ok\xc3\xa9");
    EXPECT_EQ(printable(std::string("a\0b", 3)), "a?b");
}
