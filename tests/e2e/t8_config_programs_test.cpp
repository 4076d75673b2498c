// Stream information and program names of a T8 receiver against a simulated
// receiver: the stream requests of the video and data programs, the SDT
// sections asked for in order, a section that never comes (the read ends
// after its time limit with what arrived), and malformed sections refused
// without reading past the reply. Runs inside a private network namespace;
// the suite is built with AddressSanitizer.
#include "Clock.h"
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"

#include "core/ByteOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.41";

// Video, data, MPE PID, raw, empty and video programs, and the stream
// information of two of them.
const char kPrograms[] = R"({
  "vprogram": {"programs": [{"type": 130, "number": 100}, {"type": 131, "number": 200},
                            {"type": 128, "number": 300}, {"type": 129, "number": 400},
                            {"type": 0, "number": 500}, {"type": 130, "number": 65535}]},
  "stream_info": {"100": {"scrambled": 1, "ca_system": 2816, "pmt_pid": 256, "pmt_version": 3,
                          "stream_type": 2, "data_pid": 512, "pcr_pid": 513,
                          "audio": [{"pid": 514, "lang": "eng", "type": 3}, {"pid": 515, "lang": "", "type": 1}],
                          "teletext_pid": 1024, "teletext_lang": "fra"},
                  "200": {"pmt_pid": 600, "data_pid": 601}}})";

SimConfig configOf(const char* model = "T8V")
{
    return t8Receiver(model, "02-48-17-c1-00-41", "prog");
}

SimConfig withPrograms()
{
    return configOf().merge(SimConfig(kPrograms));
}

// Three sections: two services, one scrambled service, one without a name.
const char kSdt[] = R"({"sections": [
    [{"id": 100, "type": 1, "provider": "Prov", "name": "News", "free_ca": 1},
     {"id": 7, "type": 2, "provider": "Radio", "name": "Seven"}],
    [{"id": 65535, "type": 25, "provider": "HD", "name": "Last"}],
    [{"id": 300, "descriptor": false}]]})";

class T8ConfigPrograms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // The wanted section numbers of the SDT requests, in order.
    std::vector<int> sectionsAsked()
    {
        std::vector<int> out;
        for (const Bytes& b : rig.requests(0x80, 0x08)) {
            EXPECT_EQ(getU16be(&b[2]), 0x42);
            out.push_back(getU16be(&b[4]));
        }
        return out;
    }

    std::string guide(ReceiverParameter p, int k) { return rig.entry(p, k); }

    T8ConfigRig rig{kAddress};
};

}  // namespace

// Only video (130) and data (131) programs are asked for, with their type
// and number; a reply of the layout's length fills the slot.
TEST_F(T8ConfigPrograms, StreamInformation)
{
    ASSERT_TRUE(rig.start(withPrograms())) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    std::vector<std::pair<int, int>> asked;
    for (const Bytes& b : rig.requests(0x80, 0x05))
        asked.push_back({getU16be(&b[2]), getU16be(&b[4])});
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{130, 100}, {131, 200}, {130, 65535}}));
    EXPECT_EQ(rig.entry(CA_PROGRAM_SCRAMBLED_FLAG, 0), "1");
    EXPECT_EQ(rig.entry(CA_SYSTEM_ID, 0), "2816");
    EXPECT_EQ(rig.entry(PMT_PID, 0), "256");
    EXPECT_EQ(rig.entry(PCR_PID, 0), "513");
    EXPECT_EQ(rig.entry(VIDEO_PID, 0), "512");
    EXPECT_EQ(rig.entry2(AUDIO_PID, 0, 1), "515");
    EXPECT_EQ(rig.entry2(AUDIO_PID_LANGUAGE, 0, 0), "eng");
    EXPECT_EQ(rig.entry2(AUDIO_PID_LANGUAGE, 0, 1), "");
    EXPECT_EQ(rig.entry2(AUDIO_TYPE, 0, 0), "3");
    EXPECT_EQ(rig.entry(TELETEXT_PID_LANGUAGE, 0), "fra");
    EXPECT_EQ(rig.entry(DATA_PID, 1), "601");
    EXPECT_EQ(rig.entry(PMT_PID, 5), "0");
    EXPECT_EQ(rig.entry(PMT_PID, 2), "");  // not asked for
}

// A stream information reply shorter than its layout leaves the slot as it was.
TEST_F(T8ConfigPrograms, ShortStreamInformationIsNotRead)
{
    ASSERT_TRUE(rig.start(withPrograms().set("stream_info_length", "216"))) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_EQ(rig.requests(0x80, 0x05, "ok").size(), 3u);
    EXPECT_EQ(rig.entry(PMT_PID, 0), "");
    EXPECT_EQ(rig.entry(DATA_PID, 1), "");
}

// Sections 0, 1 and 2 in order; the guide sorted by number taken unsigned;
// the names of the programs of the receiver's slots.
TEST_F(T8ConfigPrograms, SectionsInOrder)
{
    ASSERT_TRUE(rig.start(withPrograms().set("sdt", kSdt))) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_TRUE(rig.rx().readProgramNames());
    EXPECT_EQ(sectionsAsked(), (std::vector<int>{0, 1, 2}));
    const char* expected[][3] = {{"7", "Radio - Seven", "2"},
                                 {"100", "Prov - News (CA)", "1"},
                                 {"300", " - ", "0"},
                                 {"65535", "HD - Last", "25"},
                                 {"0", "", ""}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NUMBER, k), expected[k][0]) << k;
        EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NAME, k), expected[k][1]) << k;
        EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_TYPE, k), expected[k][2]) << k;
    }
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 0), "Prov - News (CA)");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 2), " - ");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 5), "HD - Last");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 1), "");
}

// Section 1 never comes: the read asks for it until a little more than 5
// seconds have passed, then ends with true and the guide of section 0.
TEST_F(T8ConfigPrograms, MissingSection)
{
    const std::string sdt = R"({"missing": [1], "sections": [[{"id": 100, "provider": "P", "name": "A"}],
                                                      [{"id": 200, "provider": "P", "name": "B"}]]})";
    ASSERT_TRUE(rig.start(withPrograms().set("sdt", sdt))) << rig.why();
    const long long start = nowMs();
    EXPECT_TRUE(rig.rx().readProgramNames());
    const long long elapsed = nowMs() - start;
    EXPECT_GT(elapsed, 5000);
    EXPECT_LT(elapsed, 9000);
    const std::vector<int> asked = sectionsAsked();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], 0);
    for (size_t k = 1; k < asked.size(); ++k)
        EXPECT_EQ(asked[k], 1);
    EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "100");
    EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NAME, 0), "P - A");
    EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NUMBER, 1), "0");
}

namespace {

struct Malformed {
    const char* name;
    const char* sdt;
};

// Each reply is malformed in one way; the first service is well formed.
const Malformed kMalformed[] = {
    {"SectionSizeBeyondTheReply", R"({"section_size": 1033, "services": [{"id": 100, "name": "A"}]})"},
    {"SectionSizeMaximum", R"({"section_size": 65535, "services": [{"id": 100, "name": "A"}]})"},
    {"SectionNumberAbove255", R"({"wrong_section": 256, "services": [{"id": 100, "name": "A"}]})"},
    {"LastSectionAbove255", R"({"last_section": 300, "services": [{"id": 100, "name": "A"}]})"},
    // A service descriptor whose provider name length (255) runs past it.
    {"ProviderNameBeyondItsDescriptor",
     R"({"services": [{"id": 100, "name": "A"},
                      {"id": 101, "descriptor": false, "extra_descriptors_hex": "480501ff414243"}]})"},
    // A service descriptor whose service name length (200) runs past it.
    {"ServiceNameBeyondItsDescriptor",
     R"({"services": [{"id": 100, "name": "A"},
                      {"id": 101, "descriptor": false, "extra_descriptors_hex": "4806010141c84243"}]})"},
    // A descriptor whose length runs past the service's descriptor loop.
    {"DescriptorBeyondItsLoop",
     R"({"services": [{"id": 100, "name": "A"},
                      {"id": 101, "descriptor": false, "extra_descriptors_hex": "4af0"}]})"},
};

class T8MalformedSections : public T8ConfigPrograms, public ::testing::WithParamInterface<Malformed> {};

}  // namespace

// A malformed reply ends the read with false and an empty guide; the
// program names given so far stay.
TEST_P(T8MalformedSections, Refused)
{
    ASSERT_TRUE(rig.start(withPrograms().set("sdt", GetParam().sdt))) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_FALSE(rig.rx().readProgramNames());
    EXPECT_EQ(rig.requests(0x80, 0x08).size(), 1u);
    EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "0");
    EXPECT_EQ(guide(PROGRAM_GUIDE_PROGRAM_NAME, 0), "");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 0), "");
}

INSTANTIATE_TEST_SUITE_P(Sections, T8MalformedSections, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) { return info.param.name; });

// A model without video programs neither asks for stream information nor
// for program names.
TEST_F(T8ConfigPrograms, ModelWithoutPrograms)
{
    ASSERT_TRUE(rig.start(configOf("T8D").set("vprogram", R"({"programs": [{"type": 130, "number": 100}]})")))
        << rig.why();
    EXPECT_FALSE(rig.rx().readStreamInfo());
    EXPECT_FALSE(rig.rx().readProgramNames());
    EXPECT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_TRUE(rig.requests(0x80, 0x05).empty());
    EXPECT_TRUE(rig.requests(0x80, 0x08).empty());
}
