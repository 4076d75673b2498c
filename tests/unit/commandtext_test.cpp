/*
 * Checks the text helpers used by receiver commands: validation of dotted addresses and masks, the
 * canonical form of an address, receiver-address and gateway rules, prefix matching of accepted
 * words, and replacement of control characters. Each table row gives one input together with the
 * answer expected from every function it is passed to, and null inputs are checked separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/CommandText.h"

// Addresses are read whole: four decimal numbers 0-255 separated by single
// dots, nothing before or after; leading zeros are decimal.
TEST(CommandText, AddressAndMaskTests)
{
    struct Case {
        const char* text;
        bool ip;
        bool mask;
        const char* canonical;
    };
    const Case cases[] = {
        {"1.0.0.1", true, false, "1.0.0.1"},
        {"0.1.2.3", false, false, "0.1.2.3"},
        {"1.2.3.0", false, false, "1.2.3.0"},
        {"0.0.0.0", false, false, "0.0.0.0"},
        {"256.1.1.1", false, false, ""},
        {"1.2.3.256", false, false, ""},
        // Leading zeros.
        {"10.000.0.1", true, false, "10.0.0.1"},
        {"01.002.003.004", true, false, "1.2.3.4"},
        {"255.255.255.000", false, true, "255.255.255.0"},
        {"127.0.0.0005", true, false, "127.0.0.5"},
        {"0010.0.0.1", true, false, "10.0.0.1"},
        {"00000000000000000000000000001.2.3.4", true, false, "1.2.3.4"},
        {"1.2.3.0000000000000000000000000000000000000255", true, false, "1.2.3.255"},
        {"0000000000000000255.255.255.0", false, true, "255.255.255.0"},
        {"1.2.3.00000000000000000000000000000000256", false, false, ""},
        {"1.2.3.0000", false, false, "1.2.3.0"},
        // Tails, missing and extra parts, signs, blanks, empty parts.
        {"1.2.3.4x", false, false, ""},
        {"127.0.0.2.5", false, false, ""},
        {"1.2.3.4.", false, false, ""},
        {"1.2.3", false, false, ""},
        {"255.255.255", false, false, ""},
        {"-1.2.3.4", false, false, ""},
        {"+1.2.3.4", false, false, ""},
        {"1.2.3.-4", false, false, ""},
        {" 1.2.3.4", false, false, ""},
        {"1.2.3.4 ", false, false, ""},
        {"1 .2.3.4", false, false, ""},
        {" 10. +2. 3.010", false, false, ""},
        {"1..2.3", false, false, ""},
        {"1.2.3.99999999999999999999", false, false, ""},
        {"0x7f.0.0.1", false, false, ""},
        {"", false, false, ""},
        {"abc", false, false, ""},
        // Masks: contiguous ones, /1 to /30.
        {"128.0.0.0", false, true, "128.0.0.0"},
        {"255.0.0.0", false, true, "255.0.0.0"},
        {"255.255.255.0", false, true, "255.255.255.0"},
        {"255.255.255.252", true, true, "255.255.255.252"},
        {"255.255.255.254", true, false, "255.255.255.254"},
        {"255.255.255.255", true, false, "255.255.255.255"},
        {"255.255.255.253", true, false, "255.255.255.253"},
        {"255.0.255.0", false, false, "255.0.255.0"},
        {"127.0.0.0", false, false, "127.0.0.0"},
        {"0.255.255.0", false, false, "0.255.255.0"},
    };
    // All three functions run on every row, so each row also pins down the answers it expects to
    // be false.
    for (const Case& c : cases) {
        EXPECT_EQ(validIP(c.text), c.ip) << c.text;
        EXPECT_EQ(validMask(c.text), c.mask) << c.text;
        EXPECT_EQ(canonicalAddress(c.text), c.canonical) << c.text;
    }
    // A null pointer is refused, not dereferenced, and its canonical form is empty.
    EXPECT_FALSE(validIP(nullptr));
    EXPECT_FALSE(validMask(nullptr));
    EXPECT_EQ(canonicalAddress(nullptr), "");
    // Any count of leading zeros, however long the text; a long number is
    // refused by its value.
    const std::string zeros(1000000, '0');
    // A million zeros in front of two of the parts still reduce to 10.0.0.7.
    EXPECT_EQ(canonicalAddress((zeros + "10.0.0." + zeros + "7").c_str()), "10.0.0.7");
    // The appended zeros make the last part "1" followed by a million zeros, a value far above
    // 255.
    EXPECT_FALSE(validIP(("10.0.0.1" + zeros).c_str()));
}

// A receiver's own address is a unicast host address of the subnet its mask
// makes; a gateway is neither multicast nor reserved.
TEST(CommandText, ReceiverAddressAndGatewayTests)
{
    const struct {
        const char* address;
        const char* mask;
        bool ok;
    } own[] = {
        {"192.168.1.10", "255.255.255.0", true},
        {"10.1.2.5", "255.255.255.252", true},   // a host of a /30
        {"10.1.2.6", "255.255.255.252", true},
        {"127.0.0.5", "255.0.0.0", true},        // loopback: the test bench
        {"10.0.0.255", "255.255.0.0", true},     // .255 is a host of a /16
        {"255.255.255.255", "255.255.255.0", false},
        {"224.0.0.1", "255.255.255.0", false},   // multicast
        {"239.255.255.250", "255.0.0.0", false},
        {"240.0.0.1", "255.0.0.0", false},       // reserved
        {"0.1.2.3", "255.0.0.0", false},
        {"127.0.0.255", "255.255.255.0", false}, // the subnet's broadcast address
        {"10.255.255.255", "255.0.0.0", false},
        {"10.1.2.4", "255.255.255.252", false},  // the subnet's network address
        {"10.1.2.7", "255.255.255.252", false},
        {"10.1.2.3", "255.0.255.0", false},      // a mask with holes
        {"10.1.2.3", "255.255.255.254", false},  // no room for hosts
        {"10.1.2.3", "255.255.255.255", false},
        {"10.1.2.3", "0.0.0.0", false},
        {"127.0.0.9x", "255.255.255.0", false},
        {"127.0.0.9", "255.255.255.0x", false},
        {"127.0.0.9", nullptr, false},
        {nullptr, "255.255.255.0", false},
    };
    for (const auto& c : own)
        EXPECT_EQ(validReceiverAddress(c.address, c.mask), c.ok)
            << (c.address ? c.address : "(null)") << " " << (c.mask ? c.mask : "(null)");

    const struct {
        const char* text;
        bool ok;
    } gateways[] = {
        {"10.0.0.1", true},   {"127.0.0.1", true},        {"223.255.255.254", true},
        {"224.0.0.1", false}, {"239.1.1.1", false},       {"240.0.0.1", false},
        {"255.255.255.255", false}, {"0.0.0.0", false},   {"10.0.0.0", false},
        {"127.0.0.2.5", false}, {"127.0.0.2x", false},    {"", false},
    };
    for (const auto& c : gateways)
        EXPECT_EQ(validGateway(c.text), c.ok) << c.text;
    // A null gateway is refused like an empty one.
    EXPECT_FALSE(validGateway(nullptr));
}

TEST(CommandText, AcceptedWordsCompareOverTheirOwnLength)
{
    struct Case {
        const char* word;
        const char* accepted;
        bool match;
    };
    // Case is ignored and the word may run past the accepted text ("lefty" matches "left"), but it
    // must be at least as long as that text ("o" does not match "on").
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
    // The 14 bytes are "T8", ESC, "[2J", CR, LF, DEL, TAB, "ok" and a two-byte UTF-8 letter; each
    // of the five control bytes becomes '?', and the bytes at or above 0x80 pass unchanged.
    EXPECT_EQ(printable(std::string("T8\x1b[2J\r\n\x7f\tok\xc3\xa9", 14)), "T8?[2J????ok\xc3\xa9");
    // The explicit length keeps the embedded NUL in the string, and it is replaced like any other
    // control character.
    EXPECT_EQ(printable(std::string("a\0b", 3)), "a?b");
}
