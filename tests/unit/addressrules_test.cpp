/*
 * Checks the address rules in the tests below. isSubnetMask is checked at every prefix length and
 * against masks with a hole. isHostAddress and isGatewayAddress are checked over a table of
 * addresses, each with its mask.
 */
#include <gtest/gtest.h>

#include "core/AddressRules.h"

// Every prefix length: masks of /1 to /30 are subnet masks; /0, /31 and /32
// are not, nor is any mask with a hole.
TEST(AddressRules, SubnetMasksAreContiguousFromSlash1ToSlash30)
{
    for (int prefix = 0; prefix <= 32; ++prefix) {
        // Shifting a 32-bit value by 32 is undefined in C++, so /0 is built as 0 instead of by the
        // shift. For /24 the shift gives 0xFFFFFFFF << 8 = 0xFFFFFF00.
        const uint32_t mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
        EXPECT_EQ(isSubnetMask(mask), prefix >= 1 && prefix <= 30) << "/" << prefix;
    }
    // Each of these values has a zero bit above some one bit, so none is a run of ones from the
    // top. For 0x7FFFFFFF the hole is the top bit; for 0x80000001 it is everything between the two
    // ends.
    for (uint32_t holed : {0xFF00FF00u, 0xFFFFFF7Fu, 0x7FFFFFFFu, 0xFFFFFFF9u, 0x80000001u})
        EXPECT_FALSE(isSubnetMask(holed)) << std::hex << holed;
}

TEST(AddressRules, HostAndGatewayAddresses)
{
    const uint32_t slash24 = 0xFFFFFF00u;
    const uint32_t slash30 = 0xFFFFFFFCu;
    const struct {
        uint32_t address;
        uint32_t mask;
        bool host;
        bool gateway;
    } cases[] = {
        {0xC0A8010Au, slash24, true, true},      // 192.168.1.10
        {0x7F000005u, 0xFF000000u, true, true},  // 127.0.0.5
        {0x0A010205u, slash30, true, true},      // 10.1.2.5
        {0x0A010204u, slash30, false, true},     // 10.1.2.4: network address
        {0x0A010207u, slash30, false, true},     // 10.1.2.7: broadcast address
        {0x000A0B0Cu, slash24, false, true},     // 0.10.11.12
        {0xDFFFFFFEu, slash24, true, true},      // 223.255.255.254
        {0xE0000001u, slash24, false, false},    // 224.0.0.1
        {0xEFFFFFFAu, slash24, false, false},    // 239.255.255.250
        {0xF0000001u, slash24, false, false},    // 240.0.0.1
        {0xFFFFFFFFu, slash24, false, false},    // 255.255.255.255
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isHostAddress(c.address, c.mask), c.host) << std::hex << c.address;
        EXPECT_EQ(isGatewayAddress(c.address), c.gateway) << std::hex << c.address;
    }
}
