// Adding, modifying and deleting video and data programs in the program table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TableReceiver.h"
#include "commands/CommonSteps.h"
#include "commands/ProgramCommands.h"

namespace {

// add prints this warning first when program 5 is not in the program guide. Most cases expect it
// before their own message, so the guide lookup runs before the option and destination checks.
const char* const kNotInGuide5 = "\nWARNING: Program number 5 is not in program guide.\n";

// The option flags of a slot, in the order T N S C D R A P (teletext, NIT,
// SDT, CAT, TDT, remove CA descriptors, all audio, full PMT).
std::string flags(TableReceiver& rx, int slot)
{
    // The eight current flag values are concatenated in the fixed order T N S C D R A P. For
    // example, the defaults give "00000010": only all-audio (A) is set.
    std::string f;
    for (ReceiverParameter p : {VPROGRAM_TELETEXT_FLAG, VPROGRAM_NIT_FLAG, VPROGRAM_SDT_FLAG, VPROGRAM_CAT_FLAG,
                                VPROGRAM_TDT_FLAG, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_ALL_AUDIO_FLAG,
                                VPROGRAM_PMT_FLAG})
        f += rx.current(p, slot);
    return f;
}

// The slot's PID list, entries joined by ",".
std::string pidList(TableReceiver& rx, int slot, int entries = 8)
{
    // Entries are joined with "," from entry 0 up to entries - 1, with the default covering the
    // eight-entry PID list.
    std::string list;
    for (int j = 0; j < entries; ++j)
        list += (j ? "," : "") + rx.current(VPROGRAM_PID, slot, j);
    return list;
}

// Fixture for the program commands; TearDown ends the session so each test starts logged out.
class ProgramCommandTest : public ::testing::Test {
protected:
    void TearDown() override { endSession(); }

    // Runs a command with the word list a front end hands over: program,
    // address, port, then the extra words.
    int add(int program, const char* ip, int port, std::vector<std::string> extra = {})
    {
        // Passes both the parsed program, address and port and the full word list the command
        // parses its options from.
        return withWords(program, ip, port, extra, addVProgram_command);
    }
    int modify(int program, const char* ip, int port, std::vector<std::string> extra = {})
    {
        return withWords(program, ip, port, extra, modVProgram_command);
    }
    std::string run(const std::function<int()>& command) { return capture(command, result); }

    // A video program of the table in `slot`, applied.
    void putVideo(TableReceiver& rx, int slot, int program, const char* ip, int port)
    {
        putSlot(rx, slot, 130, program, ip, port);
    }

    int result = 0;

private:
    int withWords(int program, const char* ip, int port, const std::vector<std::string>& extra,
                  int (*command)(int, const char*, int, const char* const*, int))
    {
        // All strings are built in texts before any c_str pointer is taken, so appending cannot
        // move them. The pointers in words stay valid only while texts lives, which covers the
        // call.
        std::vector<std::string> texts = {std::to_string(program), ip, std::to_string(port)};
        texts.insert(texts.end(), extra.begin(), extra.end());
        std::vector<const char*> words;
        for (const std::string& t : texts)
            words.push_back(t.c_str());
        return command(program, ip, port, words.data(), static_cast<int>(words.size()));
    }
};

TEST_F(ProgramCommandTest, AddWritesTheSlotWithOptionsAndAudioPids)
{
    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* flags;  // T N S C D R A P
        const char* pids;
    };
    // Option words are case-insensitive. AUD or any audio PID clears the all-audio flag. Audio
    // PIDs fill the list from entry 7 backwards, so "101 +0102" stores 101 in entry 7 and 102 in
    // entry 6.
    const Case cases[] = {
        {"defaults", {}, "00000010", "8191,8191,8191,8191,8191,8191,8191,8191"},
        {"lower-case words", {"txt", "pmt", "sdt"}, "10100011", "8191,8191,8191,8191,8191,8191,8191,8191"},
        {"every other word", {"NIT", "CAT", "TDT", "RCA", "AUD"}, "01011100", "8191,8191,8191,8191,8191,8191,8191,8191"},
        {"audio from the end", {"TXT", "101", "+0102"}, "10000000", "8191,8191,8191,8191,8191,8191,102,101"},
        {"audio only", {"8190"}, "00000000", "8191,8191,8191,8191,8191,8191,8191,8190"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installProgramModel();
        putVideo(rx, 0, 9, "239.1.1.2", 5000);
        EXPECT_EQ(run([&] { return add(5, "239.001.1.1", 5000, c.words); }),
                  std::string(kNotInGuide5) + "Program added successfully.\n");
        EXPECT_EQ(result, 0);
        ASSERT_EQ(rx.applied.size(), 1u);
        EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_IP, 1), "239.1.1.1");
        EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_PORT, 1), "5000");
        EXPECT_EQ(rx.current(VPROGRAM_NUMBER, 1), "5");
        EXPECT_EQ(rx.current(VPROGRAM_TYPE, 1), "130");
        EXPECT_EQ(flags(rx, 1), c.flags);
        EXPECT_EQ(pidList(rx, 1), c.pids);
    }
}

TEST_F(ProgramCommandTest, AddRefusalsLeaveNothingPending)
{
    struct Case {
        const char* name;
        int port;
        const char* ip;
        std::vector<std::string> words;
        const char* output;  // after the guide warning
    };
    // Full PMT needs TXT and excludes RCA and audio PIDs. An unknown option or "101x" gives only
    // the generic error. Bad audio words are echoed in upper case. Eight PID entries make the
    // ninth audio PID fail. A destination used by program 9 is refused.
    const Case cases[] = {
        {"PMT alone", 5000, "239.1.1.1", {"PMT"}, "The Full PMT Flag cannot be set without the TXT flag specified.\n"},
        {"PMT TXT RCA", 5000, "239.1.1.1", {"PMT", "TXT", "RCA"},
         "The Full PMT Flag cannot be set with the RCA flag specified.\n"},
        {"PMT TXT audio", 5000, "239.1.1.1", {"PMT", "TXT", "101"},
         "The Full PMT flag cannot be set with audio PIDs specified.\n"},
        {"AUD audio", 5000, "239.1.1.1", {"AUD", "101"}, "The No Audio Flag cannot be set with audio PIDs specified.\n"},
        {"unknown word", 5000, "239.1.1.1", {"TXT", "FOO"}, "\nError adding program.\n"},
        {"number with a tail", 5000, "239.1.1.1", {"101x"}, "\nError adding program.\n"},
        {"audio not a number", 5000, "239.1.1.1", {"101", "abc"}, "Found an error (ABC)\n"},
        {"audio 8191", 5000, "239.1.1.1", {"8191"}, "PID (8191) is out of the valid PID range.\n"},
        {"audio negative", 5000, "239.1.1.1", {"-3"}, "PID (-3) is out of the valid PID range.\n"},
        {"audio twice", 5000, "239.1.1.1", {"101", "101"}, "PID (101) already exists in this list\n"},
        {"nine audio PIDs", 5000, "239.1.1.1", {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
         "PID (9) cannot be added, due to no free space.\n"},
        {"port 65536", 65536, "239.1.1.1", {}, "\nInvalid port destination specified.\n"},
        {"port -1", -1, "239.1.1.1", {}, "\nInvalid port destination specified.\n"},
        {"bad address", 5000, "239.1.1", {}, "\nInvalid IP address destination specified.\n"},
        {"destination in use", 6000, "239.1.1.9", {}, "\nDestination is already being used for program 9.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installProgramModel();
        putVideo(rx, 0, 9, "239.1.1.9", 6000);
        EXPECT_EQ(run([&] { return add(5, c.ip, c.port, c.words); }), std::string(kNotInGuide5) + c.output);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(rx.applied.empty());
        EXPECT_FALSE(rx.tableWritesPending());
    }
}

TEST_F(ProgramCommandTest, AddFindsTheProgramAndTheTableState)
{
    // This model has only two slots. Guide entry 2 holds 40000, so no warning is printed, and
    // reading the program name is counted.
    TableReceiver& rx = installProgramModel({2, 8, 4, 2});
    rx.setCurrent(PROGRAM_GUIDE_PROGRAM_NUMBER, 2, "40000");
    EXPECT_EQ(run([&] { return add(40000, "239.1.1.1", 40000); }), "Program added successfully.\n");
    EXPECT_EQ(rx.current(VPROGRAM_NUMBER, 0), "40000");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_PORT, 0), "40000");
    EXPECT_GE(rx.programNameReads, 1);

    // The same program at the same destination: success, nothing written.
    EXPECT_EQ(run([&] { return add(40000, "239.1.1.1", 40000); }),
              "\nProgram is already being forwarded to the given destination.\n");
    // Re-adding the same program and destination counts as success (0), but no second apply is
    // sent.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.applied.size(), 1u);

    putVideo(rx, 1, 6, "239.1.1.6", 5000);
    // With both slots used, program 7 is refused after its guide warning and -1 is returned.
    EXPECT_EQ(run([&] { return add(7, "239.1.1.7", 5000); }),
              "\nWARNING: Program number 7 is not in program guide.\n"
              "\nVideo Program destination list is full.  7 not added.\n");
    EXPECT_EQ(result, -1);
}

TEST_F(ProgramCommandTest, AddStopsOnAModelWithoutDestinations)
{
    // Without destination addresses the command stops after the guide warning. Without
    // SIZE_VPROGRAM_LIST it stops before the warning, so the list size is checked first.
    TableReceiver& rx = installProgramModel(ProgramModelSizes(), {VPROGRAM_DESTINATION_IP});
    EXPECT_EQ(run([&] { return add(5, "239.1.1.1", 5000); }),
              std::string(kNotInGuide5) + "\nCommand not available for this receiver model.\n");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(rx.applied.empty());
    EXPECT_FALSE(rx.tableWritesPending());

    installProgramModel(ProgramModelSizes(), {SIZE_VPROGRAM_LIST});
    EXPECT_EQ(run([&] { return add(5, "239.1.1.1", 5000); }), "\nCommand not available for this receiver model.\n");
}

TEST_F(ProgramCommandTest, AddWithdrawsAFailedApply)
{
    TableReceiver& rx = installProgramModel();
    rx.applyAnswer = false;
    EXPECT_EQ(run([&] { return add(5, "239.1.1.1", 5000, {"TXT", "101"}); }),
              std::string(kNotInGuide5) + "\nError adding program.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(rx.applied.size(), 1u);
    EXPECT_FALSE(rx.tableWritesPending());
    // Slot 0's pending type returns to 0 after the failed apply, so the staged program was
    // withdrawn.
    EXPECT_EQ(rx.pending(VPROGRAM_TYPE, 0), "0");
}

TEST_F(ProgramCommandTest, DataProgramsAreLookedUpAmongDataSlotsOnly)
{
    TableReceiver& rx = installProgramModel();
    putSlot(rx, 0, 0, 7);                          // freed, still numbered 7
    putVideo(rx, 1, 7, "239.1.1.7", 5000);         // video program 7
    putSlot(rx, 2, 128, 7);                        // MPE PID 7
    EXPECT_EQ(run([] { return addVProgram_command(7, "0.0.0.0", 0, nullptr, 0); }),
              "\nWARNING: Program number 7 is not in program guide.\nProgram added successfully.\n");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), "131");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_IP, 0), "0.0.0.0");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_PORT, 0), "0");

    EXPECT_EQ(run([] { return addVProgram_command(7, "0.0.0.0", 0, nullptr, 0); }),
              "\nWARNING: Program number 7 is not in program guide.\n\nData program 7 already being processed.\n");
    EXPECT_EQ(result, -1);

    // Deleting the data program removes slot 0, never the video or MPE slot.
    EXPECT_EQ(run([] { return delVProgram_command(7, "0.0.0.0", 0); }), "\nData program 7 removed.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), "0");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 1), "130");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 2), "128");
    EXPECT_EQ(run([] { return delVProgram_command(7, "0.0.0.0", 0); }),
              "\nError removing program.  Program 7 cannot be found.\n");
    EXPECT_EQ(result, -1);
}

TEST_F(ProgramCommandTest, ModifyReplacesOptionsAndAudioPids)
{
    TableReceiver& rx = installProgramModel();
    putVideo(rx, 2, 5, "239.1.1.1", 40000);
    rx.setCurrent(VPROGRAM_PID, 2, 0, "300");
    rx.setCurrent(VPROGRAM_SDT_FLAG, 2, "1");

    // Unlike add, modify reports a bad word, 8191 or a repeated PID and carries on. Only TXT and
    // the PIDs 102 and 101 (from the end) are applied, replacing SDT and 300.
    EXPECT_EQ(run([&] { return modify(5, "239.1.1.1", 40000, {"txt", "FOO", "101", "8191", "101", "102"}); }),
              "Found an error (FOO)\n"
              "PID (8191) is out of the valid PID range.\n"
              "PID (101) already exists in this list\n"
              "Program (5 239.1.1.1:40000) modified successfully\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(flags(rx, 2), "10000000");
    EXPECT_EQ(pidList(rx, 2), "8191,8191,8191,8191,8191,8191,102,101");

    // A modify with no extra words resets the slot to the add defaults: only all-audio set, and
    // every entry 8191.
    EXPECT_EQ(run([&] { return modify(5, "239.1.1.1", 40000); }),
              "Program (5 239.1.1.1:40000) modified successfully\n");
    EXPECT_EQ(flags(rx, 2), "00000010");
    EXPECT_EQ(pidList(rx, 2), "8191,8191,8191,8191,8191,8191,8191,8191");
}

TEST_F(ProgramCommandTest, ModifyFailures)
{
    struct Case {
        const char* name;
        int program;
        std::vector<std::string> words;
        bool failApply;
        const char* output;
    };
    const Case cases[] = {
        {"not there", 6, {}, false, "Could not find program (6, 239.1.1.1:5000) to modify\n"},
        {"PMT alone", 5, {"PMT"}, false, "The Full PMT Flag cannot be set without the TXT flag specified.\n"},
        {"AUD audio", 5, {"AUD", "101"}, false, "The No Audio Flag cannot be set with audio PIDs specified.\n"},
        {"apply fails", 5, {"TXT"}, true, "\nError adding program.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installProgramModel();
        putVideo(rx, 0, 5, "239.1.1.1", 5000);
        rx.setCurrent(VPROGRAM_PID, 0, 0, "300");
        rx.applyAnswer = !c.failApply;
        EXPECT_EQ(run([&] { return modify(c.program, "239.1.1.1", 5000, c.words); }), c.output);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(rx.tableWritesPending());
        // Entry 0 still pending as 300 shows that no refusal or failed apply leaves a half-written
        // PID list.
        EXPECT_EQ(rx.pending(VPROGRAM_PID, 0, 0), "300");
    }
}

TEST_F(ProgramCommandTest, DeleteByDestination)
{
    TableReceiver& rx = installProgramModel();
    putVideo(rx, 1, 5, "239.1.1.1", 40000);
    rx.setCurrent(VPROGRAM_PID, 1, 0, "300");

    EXPECT_EQ(run([] { return delVProgram_command(5, "239.1.1.2", 40000); }),
              "\nError removing program.  Program 5 cannot be found.\n");
    EXPECT_EQ(run([] { return delVProgram_command(5, "239.1.1.1", 70000); }), "\nInvalid port destination specified.\n");
    EXPECT_EQ(run([] { return delVProgram_command(5, "0.1.1.1", 40000); }),
              "\nInvalid IP address destination specified.\n");

    // A change written but not applied: the slot is found, but the receiver
    // does not forward that number yet.
    {
        WriteStep step(rx);
        // Only the pending number changes to 6. The slot is found by its destination, but the
        // current number is still 5, so deleting 6 is refused.
        step.setIndexed(VPROGRAM_NUMBER, 1, "6");
        EXPECT_EQ(run([] { return delVProgram_command(6, "239.1.1.1", 40000); }),
                  "\nProgram 6 not being forwarded to 239.1.1.1:40000.\n");
        EXPECT_EQ(result, -1);
    }

    rx.applyAnswer = false;
    EXPECT_EQ(run([] { return delVProgram_command(5, "239.1.1.1", 40000); }), "\nError removing program 5.\n");
    EXPECT_FALSE(rx.tableWritesPending());
    rx.applyAnswer = true;
    // The leading zeros still match the stored 239.1.1.1. The delete clears type, number, address
    // and port.
    EXPECT_EQ(run([] { return delVProgram_command(5, "239.001.1.1", 40000); }),
              "\nProgram 5 removed from given destination.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 1), "0");
    EXPECT_EQ(rx.current(VPROGRAM_NUMBER, 1), "0");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_IP, 1), "0.0.0.0");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_PORT, 1), "0");
    EXPECT_EQ(rx.current(VPROGRAM_PID, 1, 0), "300");  // the freed slot keeps its list
}

TEST_F(ProgramCommandTest, DeleteByNumber)
{
    TableReceiver& rx = installProgramModel();
    putVideo(rx, 0, 5, "239.1.1.1", 5000);
    putVideo(rx, 1, 5, "239.1.1.2", 5000);
    putVideo(rx, 2, 6, "239.1.1.6", 5000);
    putSlot(rx, 3, 131, 7);
    putSlot(rx, 4, 128, 8);  // MPE PID 8, port 0

    // Two video slots carry number 5, so deletion by number alone is refused until a destination
    // is given.
    EXPECT_EQ(run([] { return delVProgram_command(5); }),
              "Error:  There are more than one programs with program number (5).  Please specify the IP Address "
              "and port.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(run([] { return delVProgram_command(9); }), "\nError removing program.  Program 9 cannot be found.\n");
    // MPE PID 8 is not a program for deletion by number. Slot 4 keeps type 128 and nothing is
    // applied.
    EXPECT_EQ(run([] { return delVProgram_command(8); }), "\nError removing program.  Program 8 cannot be found.\n");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 4), "128");
    EXPECT_TRUE(rx.applied.empty());

    EXPECT_EQ(run([] { return delVProgram_command(6); }), "\nProgram 6 removed from given destination.\n");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 2), "0");
    // A data program deleted by number gets the data-program message instead of the destination
    // message.
    EXPECT_EQ(run([] { return delVProgram_command(7); }), "\nData program 7 removed.\n");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 3), "0");
    EXPECT_EQ(result, 0);
}

TEST_F(ProgramCommandTest, WordPositions)
{
    struct Case {
        std::vector<const char*> words;
        int options;
        int audio;
    };
    // Each case gives the word index of the first option and the first audio PID, or -1 if there
    // is none. Indexes count the three leading words. " 101" counts as audio, "101x" counts as
    // neither, and "-" counts as an option.
    const Case cases[] = {
        {{"5", "1.1.1.1", "5000"}, -1, -1},
        {{"5", "1.1.1.1", "5000", "TXT"}, 3, -1},
        {{"5", "1.1.1.1", "5000", "TXT", "PMT", "101", "x"}, 3, 5},
        {{"5", "1.1.1.1", "5000", " 101"}, -1, 3},
        {{"5", "1.1.1.1", "5000", "101x", "102"}, -1, 4},
        {{"5", "1.1.1.1", "5000", "-", "+7"}, 3, 4},
    };
    for (const Case& c : cases) {
        int options = -1;
        int audio = -1;
        // The argument order here is words, the two outputs, then the word count.
        getProgramOptions(c.words.data(), options, audio, static_cast<int>(c.words.size()));
        EXPECT_EQ(options, c.options) << c.words.size();
        EXPECT_EQ(audio, c.audio) << c.words.size();
    }
}

TEST_F(ProgramCommandTest, EveryCommandNeedsALogin)
{
    endSession();
    // Each command must refuse with the login message and -1 before touching the table.
    const std::vector<std::function<int()>> commands = {
        [&] { return add(5, "239.1.1.1", 5000); },
        [&] { return modify(5, "239.1.1.1", 5000); },
        [] { return delVProgram_command(5, "239.1.1.1", 5000); },
        [] { return delVProgram_command(5); },
    };
    for (const auto& command : commands) {
        EXPECT_EQ(run(command), "\nError: Not logged in to any device.  Use LOGIN command.\n");
        EXPECT_EQ(result, -1);
    }
}

}  // namespace
