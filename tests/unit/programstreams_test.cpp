// What the families share of stream information and whole-stream
// forwarding: the audio entries of a reply, the texts of a program slot, and
// the forwarding texts for each family's mode codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestReceiver.h"
#include "ValueTextLookup.h"
#include "core/ProgramStreams.h"
#include "core/StreamForwarding.h"

TEST(ProgramStreams, AudioEntriesAndSlotTexts)
{
    // Two entries: PIDs, then language and type of each; a buffer of exactly
    // that size.
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0xFF, 0xFF, 'e', 'n', 'g', 3, 'd', 0, 'x', 255};
    ProgramStreams s;
    s.audio = streamAudioAt(bytes.data(), 2);
    ASSERT_EQ(s.audio.size(), 2u);
    EXPECT_EQ(s.audio[0].pid, 0x0102);
    EXPECT_EQ(s.audio[0].language, "eng");
    EXPECT_EQ(s.audio[1].pid, 65535);
    EXPECT_EQ(s.audio[1].language, "d");
    EXPECT_EQ(s.audio[1].type, 255);
    EXPECT_TRUE(streamAudioAt(bytes.data(), 0).empty());

    s.scrambled = 1;
    s.caSystem = 2816;
    s.pmtPid = 256;
    s.pmtVersion = 3;
    s.streamType = 2;
    s.dataPid = 40000;
    s.pcrPid = 258;
    ValueTexts out;
    addProgramStreamTexts(out, s, 5);
    ASSERT_EQ(out.size(), 7u + 6u);
    const struct {
        ReceiverParameter p;
        int sub;
        const char* text;
    } expected[] = {
        {CA_PROGRAM_SCRAMBLED_FLAG, -1, "1"}, {CA_SYSTEM_ID, -1, "2816"}, {PMT_PID, -1, "256"},
        {PMT_VERSION, -1, "3"}, {PROGRAM_STREAM_TYPE, -1, "2"}, {DATA_PID, -1, "40000"}, {PCR_PID, -1, "258"},
        {AUDIO_PID, 0, "258"}, {AUDIO_PID_LANGUAGE, 0, "eng"}, {AUDIO_PID, 1, "65535"}, {AUDIO_PID_LANGUAGE, 1, "d"}, {AUDIO_TYPE, 1, "255"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(entryText(out, e.p, 5, e.sub), e.text) << parameterName(e.p) << " " << e.sub;
}

TEST(StreamForwarding, TextsForEachFamilysCodes)
{
    TestReceiver rx({{FORWARD_ALL_FLAG, 3}, {FORWARD_NULLS_FLAG, 3}, {STREAM_DESTINATION_IP, 3},
                     {STREAM_DESTINATION_PORT, 3}});
    const uint8_t address[4] = {239, 9, 8, 7};
    const struct {
        StreamForwardingModes modes;
        uint16_t mode;
        const char* all;
        const char* nulls;
    } cases[] = {
        {{1, 2}, 1, "1", "1"}, {{1, 2}, 2, "1", "0"}, {{1, 2}, 0, "0", "0"}, {{1, 2}, 3, "0", "0"},
        {{2, 3}, 2, "1", "1"}, {{2, 3}, 3, "1", "0"}, {{2, 3}, 1, "0", "0"},
    };
    for (const auto& c : cases) {
        ValueTexts out;
        addStreamForwardingTexts(out, c.modes, c.mode, address, 65535, rx);
        EXPECT_EQ(entryText(out, FORWARD_ALL_FLAG, -1), c.all) << c.mode;
        EXPECT_EQ(entryText(out, FORWARD_NULLS_FLAG, -1), c.nulls) << c.mode;
        EXPECT_EQ(entryText(out, STREAM_DESTINATION_IP, -1), "239.9.8.7");
        EXPECT_EQ(entryText(out, STREAM_DESTINATION_PORT, -1), "65535");
    }
    // A model without the values gets none of them.
    TestReceiver bare({{SYMBOL_RATE, 3}});
    ValueTexts none;
    addStreamForwardingTexts(none, {1, 2}, 1, address, 1, bare);
    EXPECT_TRUE(none.empty());
}
