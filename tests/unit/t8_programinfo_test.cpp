// What a T8 receiver reports about the programs it receives: stream
// information per video program slot, and the SDT sections that become
// program names and the program guide. Replies are built byte by byte here;
// each lives in a buffer of its exact length, so that a read past it is a
// sanitizer error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdtBytes.h"
#include "SignatureReference.h"
#include "ValueTextLookup.h"
#include "core/ByteOrder.h"
#include "t8/T8ServiceDescription.h"
#include "t8/T8StreamInfoMessage.h"

namespace {

std::vector<uint8_t> bytesOf(const SignedMessage& m) { return std::vector<uint8_t>(m.data(), m.data() + m.size()); }

// ---- SDT replies ----

// A 1048-byte reply carrying one section with the given service loop.
std::vector<uint8_t> sdtReply(uint16_t number, uint16_t last, const std::vector<uint8_t>& loop)
{
    std::vector<uint8_t> r(1048, 0);
    r[0] = 0x80;
    r[1] = 0x08;
    putU16be(&r[2], 0x42);
    putU16be(&r[4], number);
    const size_t size = 11 + loop.size() + 4;
    putU16be(&r[10], static_cast<uint16_t>(size));
    putU16be(&r[12], number);
    putU16be(&r[14], last);
    const uint8_t header[11] = {0x42, 0xF0, static_cast<uint8_t>(size - 3), 0, 1, 0xC1,
                                static_cast<uint8_t>(number), static_cast<uint8_t>(last), 0, 1, 0xFF};
    std::copy(header, header + 11, r.begin() + 16);
    std::copy(loop.begin(), loop.end(), r.begin() + 27);
    return r;
}

}  // namespace

TEST(T8ServiceDescription, RequestFrame)
{
    SignedMessage m = t8ProgramNamesRequest(3);
    const std::vector<uint8_t> f = bytesOf(m);
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(hexOf(f.data(), 8), "8008004200030000");
}

// Services with and without a service descriptor and with free_CA_mode;
// names keep printable characters only and at most 127 of them.
TEST(T8ServiceDescription, ServicesOfASection)
{
    const std::string longName(200, 'N');
    const std::vector<Svc> services = {
        {0x1234, true, true, 1, "Prov", "News"},
        {7, false, false, 0, "", ""},
        {65535, false, true, 25, std::string("A\x07" "B\x85" "C", 5), std::string("x\ty\x7f" "z", 5)},
        {40000, false, true, 2, "", longName},
    };
    const std::vector<uint8_t> reply = sdtReply(1, 4, loopOf(services));
    T8SdtSection section;
    ASSERT_EQ(t8ParseSdtReply(reply.data(), static_cast<int>(reply.size()), section), T8_SDT_SECTION);
    EXPECT_EQ(section.number, 1);
    EXPECT_EQ(section.lastNumber, 4);
    ASSERT_EQ(section.services.size(), 4u);
    EXPECT_EQ(section.services[0].id, 0x1234);
    EXPECT_EQ(section.services[0].type, 1);
    EXPECT_EQ(section.services[0].programText(), "Prov - News (CA)");
    EXPECT_EQ(section.services[1].id, 7);
    EXPECT_FALSE(section.services[1].described);
    EXPECT_EQ(section.services[1].programText(), " - ");
    EXPECT_EQ(section.services[2].id, 65535);
    EXPECT_EQ(section.services[2].type, 25);
    EXPECT_EQ(section.services[2].programText(), "ABC - xyz");
    EXPECT_EQ(section.services[3].name, std::string(127, 'N'));
}

// An empty service loop is a section without services; section size 0 is no
// section.
TEST(T8ServiceDescription, EmptyLoopAndNoSection)
{
    std::vector<uint8_t> reply = sdtReply(0, 0, {});
    T8SdtSection section;
    ASSERT_EQ(t8ParseSdtReply(reply.data(), 1048, section), T8_SDT_SECTION);
    EXPECT_TRUE(section.services.empty());
    putU16be(&reply[10], 0);
    EXPECT_EQ(t8ParseSdtReply(reply.data(), 1048, section), T8_SDT_NO_SECTION);
}

// Every length that runs past its container, and section numbers above
// 255, make the reply malformed; nothing is read beyond the reply's bytes.
TEST(T8ServiceDescription, MalformedReplies)
{
    const std::vector<uint8_t> good = loopOf({{100, false, true, 1, "Prov", "Name"}});
    struct Case {
        const char* name;
        void (*mutate)(std::vector<uint8_t>& reply);
    };
    const Case cases[] = {
        {"section size beyond the reply", [](std::vector<uint8_t>& r) { putU16be(&r[10], 1033); }},
        {"section size 65535", [](std::vector<uint8_t>& r) { putU16be(&r[10], 65535); }},
        {"section shorter than its header", [](std::vector<uint8_t>& r) { putU16be(&r[10], 14); }},
        {"section number 256", [](std::vector<uint8_t>& r) { putU16be(&r[12], 256); }},
        {"last section number 300", [](std::vector<uint8_t>& r) { putU16be(&r[14], 300); }},
        {"service header cut", [](std::vector<uint8_t>& r) { putU16be(&r[10], 11 + 3 + 4); }},
        {"descriptor loop beyond the section",
         [](std::vector<uint8_t>& r) { r[27 + 3] = static_cast<uint8_t>(r[27 + 3] | 0x0F); }},
        {"descriptor beyond its loop", [](std::vector<uint8_t>& r) { r[27 + 6] = 200; }},
        {"provider name beyond the descriptor", [](std::vector<uint8_t>& r) { r[27 + 8] = 60; }},
        {"service name beyond the descriptor", [](std::vector<uint8_t>& r) { r[27 + 13] = 5; }},
        {"wrong command word", [](std::vector<uint8_t>& r) { r[1] = 0x07; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> reply = sdtReply(0, 0, good);
        T8SdtSection section;
        ASSERT_EQ(t8ParseSdtReply(reply.data(), 1048, section), T8_SDT_SECTION);
        c.mutate(reply);
        EXPECT_EQ(t8ParseSdtReply(reply.data(), 1048, section), T8_SDT_MALFORMED);
    }

    // A section that fills the reply to its last byte is read: four
    // services of 262, 262, 262 and 231 bytes make the longest loop, 1017.
    std::vector<Svc> services;
    for (int k = 0; k < 3; ++k)
        services.push_back({static_cast<uint16_t>(k), false, true, 1, std::string(100, 'p'), std::string(152, 'n')});
    services.push_back({3, false, true, 1, std::string(100, 'p'), std::string(121, 'm')});
    const std::vector<uint8_t> fullLoop = loopOf(services);
    ASSERT_EQ(fullLoop.size(), 1017u);
    std::vector<uint8_t> reply = sdtReply(0, 0, fullLoop);
    T8SdtSection section;
    ASSERT_EQ(t8ParseSdtReply(reply.data(), 1048, section), T8_SDT_SECTION);
    ASSERT_EQ(section.services.size(), 4u);
    EXPECT_EQ(section.services[3].name, std::string(121, 'm'));
    EXPECT_EQ(section.services[0].name, std::string(127, 'n'));

    std::vector<uint8_t> shortReply = sdtReply(0, 0, good);
    shortReply.resize(1047);
    EXPECT_EQ(t8ParseSdtReply(shortReply.data(), 1047, section), T8_SDT_MALFORMED);
}

// Sections are asked for in order; the walk ends once every section up to
// the last has arrived.
TEST(T8ServiceDescription, SectionWalk)
{
    T8SectionTracker one;
    EXPECT_EQ(one.wanted(), 0);
    EXPECT_TRUE(one.arrived(0));

    T8SectionTracker three;
    EXPECT_FALSE(three.arrived(2));
    EXPECT_EQ(three.wanted(), 1);
    EXPECT_FALSE(three.arrived(2));
    EXPECT_EQ(three.wanted(), 2);
    EXPECT_TRUE(three.arrived(2));

    // 256 sections: the walk ends after the last one without running off
    // the end of its flags.
    T8SectionTracker all;
    for (int s = 0; s < 255; ++s)
        ASSERT_FALSE(all.arrived(255)) << s;
    EXPECT_TRUE(all.arrived(255));
}

// ---- Stream information ----

TEST(T8StreamInfo, RequestAndReply)
{
    SignedMessage m = t8StreamInfoRequest(130, 0x1234);
    const std::vector<uint8_t> f = bytesOf(m);
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(hexOf(f.data(), 6), "800500821234");

    std::vector<uint8_t> reply(217, 0);
    reply[0] = 0x80;
    reply[1] = 0x05;
    const uint16_t words[] = {1, 0x0B00, 0x0100, 3, 2, 0x0200, 0xFFFF};
    for (int k = 0; k < 7; ++k)
        putU16be(&reply[6 + 2 * k], words[k]);
    putU16be(&reply[20], 0x0201);
    std::copy_n("eng", 3, reply.begin() + 84);
    reply[87] = 3;
    putU16be(&reply[20 + 2 * 31], 0x0301);
    std::copy_n("de", 2, reply.begin() + 84 + 4 * 31);
    reply[87 + 4 * 31] = 255;
    putU16be(&reply[212], 0x0400);
    std::copy_n("fra", 3, reply.begin() + 214);

    T8StreamInfo info;
    ASSERT_TRUE(t8DecodeStreamInfo(reply.data(), 217, info));
    const ValueTexts texts = t8StreamInfoValueTexts(info, 5);
    EXPECT_EQ(entryText(texts, CA_PROGRAM_SCRAMBLED_FLAG, 5), "1");
    EXPECT_EQ(entryText(texts, CA_SYSTEM_ID, 5), "2816");
    EXPECT_EQ(entryText(texts, PMT_PID, 5), "256");
    EXPECT_EQ(entryText(texts, PMT_VERSION, 5), "3");
    EXPECT_EQ(entryText(texts, PROGRAM_STREAM_TYPE, 5), "2");
    EXPECT_EQ(entryText(texts, DATA_PID, 5), "512");
    EXPECT_EQ(entryText(texts, PCR_PID, 5), "65535");
    EXPECT_EQ(entryText(texts, AUDIO_PID, 5, 0), "513");
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 5, 0), "eng");
    EXPECT_EQ(entryText(texts, AUDIO_TYPE, 5, 0), "3");
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 5, 1), "");
    EXPECT_EQ(entryText(texts, AUDIO_PID, 5, 31), "769");
    EXPECT_EQ(entryText(texts, AUDIO_PID_LANGUAGE, 5, 31), "de");
    EXPECT_EQ(entryText(texts, AUDIO_TYPE, 5, 31), "255");
    EXPECT_EQ(entryText(texts, TELETEXT_PID, 5), "1024");
    EXPECT_EQ(entryText(texts, TELETEXT_PID_LANGUAGE, 5), "fra");

    // A reply shorter than the layout is not read; a longer one is.
    std::vector<uint8_t> shorter(reply.begin(), reply.end() - 1);
    EXPECT_FALSE(t8DecodeStreamInfo(shorter.data(), 216, info));
    reply.resize(300, 0xEE);
    EXPECT_TRUE(t8DecodeStreamInfo(reply.data(), 300, info));
    reply[1] = 0x06;
    EXPECT_FALSE(t8DecodeStreamInfo(reply.data(), 300, info));
}
