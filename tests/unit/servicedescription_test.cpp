// The SDT service loop, the service descriptor, the program names of the
// video program slots and the program guide, as every family reads them.
// Loops are built byte by byte and each lives in a buffer of its exact
// length, so that a read past it is a sanitizer error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdtBytes.h"
#include "TestReceiver.h"
#include "ValueTextLookup.h"
#include "core/ServiceDescription.h"

// Services with and without a service descriptor and with free_CA_mode;
// names keep printable characters only and at most 127 of them; the last of
// several service descriptors counts.
TEST(ServiceDescription, ServiceLoop)
{
    std::vector<uint8_t> twoDescriptors = serviceBytes({9, false, true, 1, "First", "One"});
    const std::vector<uint8_t> second = serviceBytes({9, false, true, 2, "Second", "Two"});
    twoDescriptors.insert(twoDescriptors.end(), second.begin() + 5, second.end());
    twoDescriptors[4] = static_cast<uint8_t>(twoDescriptors.size() - 5);

    std::vector<uint8_t> loop = loopOf({
        {0x1234, true, true, 1, "Prov", "News"},
        {7, true, false, 0, "", ""},
        {65535, false, true, 25, std::string("A\x07" "B\x85" "C", 5), std::string("x\ty\x7f" "z", 5)},
        {40000, false, true, 2, "", std::string(200, 'N')},
    });
    loop.insert(loop.end(), twoDescriptors.begin(), twoDescriptors.end());

    std::vector<SdtService> services(1);  // appended to
    ASSERT_TRUE(parseServiceLoop(loop.data(), loop.size(), services));
    ASSERT_EQ(services.size(), 6u);
    EXPECT_EQ(services[1].id, 0x1234);
    EXPECT_EQ(services[1].programText(), "Prov - News (CA)");
    EXPECT_FALSE(services[2].described);
    EXPECT_EQ(services[2].programText(), " -  (CA)");
    EXPECT_EQ(services[3].type, 25);
    EXPECT_EQ(services[3].programText(), "ABC - xyz");
    EXPECT_EQ(services[4].name, std::string(127, 'N'));
    EXPECT_EQ(services[5].programText(), "Second - Two");
    EXPECT_EQ(services[5].type, 2);

    std::vector<SdtService> none;
    EXPECT_TRUE(parseServiceLoop(loop.data(), 0, none));
    EXPECT_TRUE(none.empty());
}

// A service or descriptor that runs past the loop makes it malformed, and
// nothing is appended; a loop cut at every length is read within its bytes.
TEST(ServiceDescription, MalformedLoops)
{
    const std::vector<uint8_t> good = loopOf({{100, false, true, 1, "Prov", "Name"}, {200, false, false, 0, "", ""}});
    for (size_t n = 1; n < good.size(); ++n) {
        if (n == good.size() - 5)
            continue;  // ends after the first service: well formed
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        std::vector<SdtService> services;
        EXPECT_FALSE(parseServiceLoop(cut.data(), cut.size(), services)) << n;
        EXPECT_TRUE(services.empty()) << n;
    }
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"descriptor loop beyond the loop", 3, 0x8F},
        {"descriptor beyond its loop", 6, 200},
        {"provider name beyond the descriptor", 8, 60},
        {"service name beyond the descriptor", 13, 5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        std::vector<SdtService> services;
        EXPECT_FALSE(parseServiceLoop(bad.data(), bad.size(), services)) << c.name;
        EXPECT_TRUE(services.empty()) << c.name;
    }
}

TEST(ServiceDescription, ServiceDescriptorBounds)
{
    const uint8_t d[] = {0x48, 9, 1, 3, 'A', 'B', 'C', 3, 'x', 'y', 'z'};
    std::string provider = "old";
    std::string name = "old";
    int type = -1;
    for (size_t n = 0; n < sizeof d; ++n) {
        EXPECT_FALSE(ParseServiceDescriptor(provider, name, type, d, n)) << n;
        EXPECT_EQ(provider, "old");
        EXPECT_EQ(type, -1);
    }
    EXPECT_TRUE(ParseServiceDescriptor(provider, name, type, d, sizeof d));
    EXPECT_EQ(provider, "ABC");
    EXPECT_EQ(name, "xyz");
    EXPECT_EQ(type, 1);
}

// Every slot whose current program number, taken unsigned, is the service's
// number gets its name; pending numbers do not count.
TEST(ServiceDescription, ProgramNamesOfTheSlots)
{
    TestReceiver rx;
    // The last one: 40000 as a 16-bit number reads it.
    rx.addTable(VPROGRAM_NUMBER, 4, {"40000", "7", "40000", "-25536"});
    ASSERT_TRUE(rx.setIndexedParameter(VPROGRAM_NUMBER, 1, "40000"));

    SdtService service;
    service.id = 40000;
    service.provider = "P";
    service.name = "N";
    ValueTexts names;
    addProgramNames(names, service, rx, 3);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(entryText(names, PROGRAM_NAME, 0), "P - N");
    EXPECT_EQ(entryText(names, PROGRAM_NAME, 2), "P - N");
    names.clear();
    addProgramNames(names, service, rx, 4);
    EXPECT_EQ(entryText(names, PROGRAM_NAME, 3), "P - N");
}

// The guide keeps the first 300 services, sorts them by number taken
// unsigned (stable for equal numbers) and fills the rest with "0" and "".
TEST(ServiceDescription, ProgramGuide)
{
    ProgramGuide guide;
    const uint16_t numbers[] = {40000, 5, 65535, 100, 5};
    for (int k = 0; k < 5; ++k) {
        SdtService s;
        s.id = numbers[k];
        s.name = "n" + std::to_string(k);
        s.described = k != 1;
        s.type = 3;
        ASSERT_TRUE(guide.add(s));
    }
    guide.sort();
    const ValueTexts texts = guide.valueTexts();
    ASSERT_EQ(texts.size(), 900u);
    const char* order[][3] = {{"5", " - n1", "0"}, {"5", " - n4", "3"}, {"100", " - n3", "3"},
                              {"40000", " - n0", "3"}, {"65535", " - n2", "3"}, {"0", "", ""}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(entryText(texts, PROGRAM_GUIDE_PROGRAM_NUMBER, k), order[k][0]) << k;
        EXPECT_EQ(entryText(texts, PROGRAM_GUIDE_PROGRAM_NAME, k), order[k][1]) << k;
        EXPECT_EQ(entryText(texts, PROGRAM_GUIDE_PROGRAM_TYPE, k), order[k][2]) << k;
    }
    EXPECT_EQ(entryText(texts, PROGRAM_GUIDE_PROGRAM_NUMBER, 299), "0");

    ProgramGuide full;
    SdtService s;
    for (int k = 0; k < 300; ++k) {
        s.id = static_cast<uint16_t>(1000 - k);
        ASSERT_TRUE(full.add(s));
    }
    s.id = 1;
    EXPECT_FALSE(full.add(s));
    full.sort();
    EXPECT_EQ(full.size(), 300);
    EXPECT_EQ(full.entry(0).number, 701);
}
