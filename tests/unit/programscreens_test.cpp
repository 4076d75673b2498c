// The program table screen, a program's detail and the program guide.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "TableReceiver.h"
#include "commands/CommonSteps.h"
#include "commands/ProgramScreens.h"

namespace {

// Pads text on the right with spaces up to width and returns longer text unchanged, so "Data" at
// width 22 gains 18 spaces; the expected rows use it to build the fixed columns the screens print.
std::string padded(const std::string& text, size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Every test runs screen commands through run and checks the text they print, then reads result
// for the return code of that same run; TearDown calls endSession after each test, whatever state
// the test left.
class ProgramScreenTest : public ::testing::Test {
protected:
    void TearDown() override { endSession(); }
    // capture writes the command's return code into result, so a check on result belongs to the
    // run just before it.
    std::string run(const std::function<int()>& command) { return capture(command, result); }

    // Stream information of a slot: PMT, PCR and video PIDs.
    void putStreams(TableReceiver& rx, int slot, const char* pmt, const char* pcr, const char* video)
    {
        // Sets the slot's current PMT, PCR and video PID texts, which is what the table screen
        // needs to list a slot as a video program that is not missing tables.
        rx.setCurrent(PMT_PID, slot, pmt);
        rx.setCurrent(PCR_PID, slot, pcr);
        rx.setCurrent(VIDEO_PID, slot, video);
    }
    void putGuide(TableReceiver& rx, int g, const char* number, const char* name, const char* type)
    {
        // Fills program guide entry g with current values; the guide index is separate from the
        // program slot index, and entries are matched to programs by number.
        rx.setCurrent(PROGRAM_GUIDE_PROGRAM_NUMBER, g, number);
        rx.setCurrent(PROGRAM_GUIDE_PROGRAM_NAME, g, name);
        rx.setCurrent(PROGRAM_GUIDE_PROGRAM_TYPE, g, type);
    }

    // Return code of the latest run; it starts at 0 for each test.
    int result = 0;
};

TEST_F(ProgramScreenTest, TableListsVideoAndDataProgramsOnly)
{
    // installProgramModel hands back the receiver whose current values the test fills; with
    // nothing filled the screen prints only the header and a closing blank line.
    TableReceiver& rx = installProgramModel({8, 8, 4, 2});
    const std::string header = "\n\tDestination\t\tProgram\t\tType\t\t\tCA Status\n\n";
    EXPECT_EQ(run([] { return showPrograms_command(); }), header + "\n");

    putSlot(rx, 0, 130, 5, "239.1.1.1", 40000);
    putStreams(rx, 0, "100", "101", "102");
    rx.setCurrent(CA_PROGRAM_SCRAMBLED_FLAG, 0, "1");
    putSlot(rx, 1, 128, 100);
    putSlot(rx, 2, 129, 0, "10.0.0.1", 6000);
    putSlot(rx, 3, 131, 40000);
    rx.setCurrent(PMT_PID, 3, "200");
    rx.setCurrent(PROGRAM_STREAM_TYPE, 3, "13");
    rx.setCurrent(DATA_PID, 3, "201");
    putSlot(rx, 4, 130, 6, "239.1.1.6", 5000);  // no PMT PID: tables missing
    putSlot(rx, 5, 130, 0, "239.1.1.7", 5000);  // program number 0: not shown
    putSlot(rx, 6, 0, 9, "239.1.1.9", 5000);    // free slot

    // Rows follow slot order: slot 0 (type 130) is a video row whose scrambled flag "1" gives
    // Scrambled; slot 3 (type 131) is a data row whose destination column reads "Data" and, with
    // no scrambled flag, Clear; slot 4 has no PMT PID and shows Missing. Slots 1 and 2 (types 128
    // and 129), the number-0 slot and the type-0 slot give no row. Destinations are padded to 22
    // columns and numbers right-aligned in five, so 5 prints as "    5" and 40000 fills the field.
    EXPECT_EQ(run([] { return showPrograms_command(); }),
              header + "\t" + padded("239.1.1.1:40000", 22) + "\t    5\t\tVideo Stream\t\tScrambled\n" + "\t" +
                  padded("Data", 22) + "\t40000\t\tData Stream\t\tClear\n" + "\t" + padded("239.1.1.6:5000", 22) +
                  "\t    6\t\tVideo Stream\t\tMissing\n" + "\n");
    EXPECT_EQ(result, 0);

    // The second argument lists parameters the model leaves out; without SIZE_VPROGRAM_LIST the
    // screen is refused and returns -1.
    installProgramModel(ProgramModelSizes(), {SIZE_VPROGRAM_LIST});
    EXPECT_EQ(run([] { return showPrograms_command(); }), "\nCommand not available for this receiver model.\n");
    EXPECT_EQ(result, -1);
}

TEST_F(ProgramScreenTest, MissingTables)
{
    struct Case {
        const char* name;
        const char* pmt;
        const char* pcr;
        const char* streamType;
        const char* data;
        const char* video;
        const char* teletext;
        const char* audio0;
        std::set<ReceiverParameter> omit;
        bool missing;
    };
    // In these cases 8191 stands for an absent PID, as the case names show. Traced rows: with no
    // PMT PID the slot is missing whatever else is set; with a PMT PID, any one of PCR, video,
    // teletext or the first audio PID, or stream type 10 with a data PID, is enough. Stream type
    // 13 without a data PID counts as missing even with a video PID, and a PID the model does not
    // declare does not count.
    const Case cases[] = {
        {"no PMT", "8191", "101", "2", "8191", "102", "8191", "103", {}, true},
        {"PCR", "100", "101", "2", "8191", "8191", "8191", "8191", {}, false},
        {"video", "100", "8191", "2", "8191", "102", "8191", "8191", {}, false},
        {"data stream 10", "100", "8191", "10", "103", "8191", "8191", "8191", {}, false},
        {"data stream 13 without data PID", "100", "8191", "13", "8191", "102", "8191", "8191", {}, true},
        {"teletext", "100", "8191", "2", "8191", "8191", "104", "8191", {}, false},
        {"audio", "100", "8191", "2", "8191", "8191", "8191", "105", {}, false},
        {"nothing", "100", "8191", "2", "8191", "8191", "8191", "8191", {}, true},
        {"PCR the model lacks", "100", "101", "2", "8191", "8191", "8191", "8191", {PCR_PID}, true},
        {"no audio on the model", "100", "8191", "2", "8191", "8191", "8191", "105", {AUDIO_PID}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for every case keeps one case's values and omitted parameters from
        // reaching the next.
        TableReceiver& rx = installProgramModel(ProgramModelSizes(), c.omit);
        rx.setCurrent(PMT_PID, 0, c.pmt);
        rx.setCurrent(PCR_PID, 0, c.pcr);
        rx.setCurrent(PROGRAM_STREAM_TYPE, 0, c.streamType);
        rx.setCurrent(DATA_PID, 0, c.data);
        rx.setCurrent(VIDEO_PID, 0, c.video);
        rx.setCurrent(TELETEXT_PID, 0, c.teletext);
        // AUDIO_PID is double indexed: slot 0, audio entry 0.
        rx.setCurrent(AUDIO_PID, 0, 0, c.audio0);
        EXPECT_EQ(checkIsMissing(rx, 0), c.missing);
    }
}

TEST_F(ProgramScreenTest, VideoProgramDetail)
{
    TableReceiver& rx = installProgramModel();
    // The escape character in the name, like the bell character in the audio language below, is
    // printed as '?', as the expected detail shows ("News?[2J", "de?").
    putGuide(rx, 0, "5", "News\x1b[2J", "Digital TV");
    putSlot(rx, 1, 130, 5, "239.1.1.1", 40000);
    putStreams(rx, 1, "100", "101", "102");
    rx.setCurrent(CA_PROGRAM_SCRAMBLED_FLAG, 1, "1");
    rx.setCurrent(VPROGRAM_ALL_AUDIO_FLAG, 1, "0");
    rx.setCurrent(VPROGRAM_TELETEXT_FLAG, 1, "1");
    rx.setCurrent(VPROGRAM_SDT_FLAG, 1, "1");
    rx.setCurrent(VPROGRAM_CAT_FLAG, 1, "1");
    rx.setCurrent(VPROGRAM_PID, 1, 2, "103");
    rx.setCurrent(VPROGRAM_PID, 1, 5, "0");
    rx.setCurrent(VPROGRAM_PID, 1, 6, "9000");  // no PID: not selected
    rx.setCurrent(AUDIO_PID, 1, 0, "103");
    rx.setCurrent(AUDIO_PID_LANGUAGE, 1, 0, "eng");
    rx.setCurrent(AUDIO_PID, 1, 1, "104");
    rx.setCurrent(AUDIO_PID_LANGUAGE, 1, 1, "de\x07");
    rx.setCurrent(TELETEXT_PID, 1, "105");
    rx.setCurrent(TELETEXT_PID_LANGUAGE, 1, "fra");

    // Reading the expected detail against the values: all-audio flag 0 gives the selected list,
    // where only the entry holding 103 appears; teletext flag 1 gives On; the SDT and CAT flags
    // give Y and the unset NIT and TDT give N; every PID prints in decimal with lowercase hex,
    // e.g. 100 (0x64).
    const std::string detail =
        "\n\t5 (0x5)\tNews?[2J\tDigital TV\n"
        "\n\tVideo Program:\t5 (0x5)\n"
        "\t  Destination:\t239.1.1.1:40000\n"
        "\t    CA Status:\tScrambled\n"
        "\n\tAudio PIDs Selected:\n\t\tRAW PID 103 (0x67)\n"
        "\n\t     Teletext:\tOn\n"
        "\n\tService Information Tables:\n"
        "\t\tPMT  (Sel. Audio)\n\n"
        "\t\tSDT\tY\n\t\tNIT\tN\n\t\tCAT\tY\n\t\tTDT\tN\n"
        "\n\tPIDS:\n\t\t  PMT:\t100 (0x64)\n\t\t  PCR:\t101 (0x65)\n\t\tVideo:\t102 (0x66)"
        "\n\t\tAudio:\t103 (0x67) eng\n\t\t\t104 (0x68) de?\n\t"
        "     Teletext:\t105 (0x69) fra"
        "\n";
    // With only one slot numbered 5, asking by number alone gives the same detail as asking by
    // number, address and port.
    EXPECT_EQ(run([] { return showPrograms_command(5, "239.1.1.1", 40000); }), detail);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run([] { return showPrograms_command(5); }), detail);

    // A second destination: asked by number alone, the detail is refused.
    putSlot(rx, 3, 130, 5, "239.1.1.2", 5000);
    EXPECT_EQ(run([] { return showPrograms_command(5); }),
              "Error:  There are more than one programs with program number (5).  Please specify the IP Address "
              "and port.\n");
    EXPECT_EQ(result, -1);
    // A destination no slot has and a number no slot has both fail the same way with -1.
    EXPECT_EQ(run([] { return showPrograms_command(5, "239.1.1.3", 5000); }),
              "Error:  Cannot find program.  Invalid Parameters: specified\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(run([] { return showPrograms_command(8); }),
              "Error:  Cannot find program.  Invalid Parameters: specified\n");

    // A number changed but not yet applied.
    WriteStep step(rx);
    // The number is changed in the pending values only; the screen still reports 6 not found at
    // that destination, and returns 0 rather than -1.
    step.setIndexed(VPROGRAM_NUMBER, 3, "6");
    EXPECT_EQ(run([] { return showPrograms_command(6, "239.1.1.2", 5000); }),
              "Video program (6) is not found on this device.\n");
    EXPECT_EQ(result, 0);
}

TEST_F(ProgramScreenTest, AudioAndPmtLinesFollowTheFlags)
{
    struct Case {
        const char* flags;  // A T R P
        const char* audio;
        const char* pmt;
    };
    // Traced from the rows: the audio line reads None selected only when both the all-audio flag
    // and the PMT flag are 0. The PMT line reads (Complete) when the PMT flag is 1, or when all
    // audio and teletext are 1 and CA-descriptor removal is 0; otherwise it lists (Sel. Audio) for
    // all audio 0, (No Teletext) for teletext 0 and (No CA Desc.) for removal 1. (No CA Desc.) is
    // also added after (Complete).
    const Case cases[] = {
        {"0000", "\n\tAudio PIDs Selected:\t None\n", "\t\tPMT  (Sel. Audio) (No Teletext)\n\n"},
        {"0001", "\n\tForwarding All Audio PIDs\n", "\t\tPMT (Complete)\n\n"},
        {"1110", "\n\tForwarding All Audio PIDs\n", "\t\tPMT  (No CA Desc.)\n\n"},
        {"1100", "\n\tForwarding All Audio PIDs\n", "\t\tPMT (Complete)\n\n"},
        {"1000", "\n\tForwarding All Audio PIDs\n", "\t\tPMT  (No Teletext)\n\n"},
        {"0011", "\n\tForwarding All Audio PIDs\n", "\t\tPMT (Complete) (No CA Desc.)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TableReceiver& rx = installProgramModel();
        putSlot(rx, 0, 130, 5, "239.1.1.1", 5000);
        const ReceiverParameter order[] = {VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG,
                                           VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG};
        // Each character of c.flags becomes the current value of the flag in the same position of
        // order.
        for (int k = 0; k < 4; ++k)
            rx.setCurrent(order[k], 0, std::string(1, c.flags[k]));
        const std::string out = run([&] {
            printVprogramInformation(rx, 0);
            return 0;
        });
        // With no PMT PID set the CA status reads Missing, and the audio line must follow it
        // directly.
        EXPECT_NE(out.find("\t    CA Status:\tMissing\n" + std::string(c.audio)), std::string::npos) << out;
        EXPECT_NE(out.find("\n\tService Information Tables:\n" + std::string(c.pmt) + "\t\tSDT\tN\n"),
                  std::string::npos)
            << out;
        // With no PIDs set, the output ends at the PIDS heading, with no newline after it.
        EXPECT_EQ(out.substr(out.size() - 7), "\n\tPIDS:");
    }
}

TEST_F(ProgramScreenTest, DataProgramDetail)
{
    TableReceiver& rx = installProgramModel();
    putSlot(rx, 0, 128, 7);  // MPE PID 7 in a lower slot: never shown as the data program
    putSlot(rx, 2, 131, 7);
    rx.setCurrent(PMT_PID, 2, "200");

    const std::string block = "\n\tData Program:\t7 (0x7)\n\t\t PMT:\t200 (0xc8)\n\n";
    EXPECT_EQ(run([] { return showPrograms_command(7, "0.0.0.0", 0); }),
              "\n *Program Tables are missing*\n" + block);
    EXPECT_EQ(result, 0);

    putGuide(rx, 3, "7", "Data svc", "Data");
    // With a guide entry numbered 7, the guide line (name padded to 40, type to 20) takes the
    // place of the missing-tables notice.
    EXPECT_EQ(run([] { return showPrograms_command(7, "0.0.0.0", 0); }),
              "\n " + std::string("7 (0x7)\t") + padded("Data svc", 40) + "\t" + padded("Data", 20) + "\n" + block);

    // Clearing slot 0's type leaves slot 2 as the only used slot numbered 7 for the number-only
    // request; with its PMT at 8191 the detail stops after the Data Program line.
    rx.setCurrent(VPROGRAM_TYPE, 0, "0");
    rx.setCurrent(PMT_PID, 2, "8191");
    EXPECT_EQ(run([] { return showPrograms_command(7); }),
              "\n 7 (0x7)\t" + padded("Data svc", 40) + "\t" + padded("Data", 20) + "\n" +
                  "\n\tData Program:\t7 (0x7)\n");
}

TEST_F(ProgramScreenTest, GuideListing)
{
    TableReceiver& rx = installProgramModel();
    EXPECT_EQ(run([] { return showGuide_command(); }), "\n\t\tProgram Guide Contents\n\n\n");
    putGuide(rx, 0, "5", "News\x1b[2J", "Digital TV");
    putGuide(rx, 1, "0", "Hidden", "Digital TV");
    putGuide(rx, 3, "40000", "Radio\r", "Digital Radio");
    const int readsBefore = rx.programNameReads;
    // Entry 1 (number 0) is hidden and unset entry 2 is skipped. Control characters, including the
    // carriage return, print as '?'. The guide writes its hex in uppercase (0x9C40), unlike the
    // detail screen's lowercase.
    EXPECT_EQ(run([] { return showGuide_command(); }),
              "\n\t\tProgram Guide Contents\n\n"
              " 5 (0x5)\t" +
                  padded("News?[2J", 40) + "\t" + padded("Digital TV", 20) + "\n" + " 40000 (0x9C40)\t" +
                  padded("Radio?", 40) + "\t" + padded("Digital Radio", 20) + "\n" + "\n");
    EXPECT_EQ(result, 0);
    // One listing makes exactly one program-name read.
    EXPECT_EQ(rx.programNameReads, readsBefore + 1);

    // A program-name read that got no answer shows no guide.
    rx.programNamesAnswer = false;
    EXPECT_EQ(run([] { return showGuide_command(); }), "\nDevice is not responding.\n");
    EXPECT_EQ(result, -1);

    installProgramModel(ProgramModelSizes(), {SIZE_PROGRAM_GUIDE});
    EXPECT_EQ(run([] { return showGuide_command(); }), "\nCommand not available for this receiver model.\n");
    EXPECT_EQ(result, -1);
}

// A program table whose read-back never came is read once more; while it
// still has not come, the table screen lists nothing as if it were empty.
TEST_F(ProgramScreenTest, TableNeverReadIsNotListedAsEmpty)
{
    for (ReceiverParameter p : {VPROGRAM_TYPE, VPROGRAM_NUMBER, VPROGRAM_DESTINATION_PORT}) {
        SCOPED_TRACE(parameterName(p));
        TableReceiver& rx = installProgramModel();
        // Marks entry 3 of the parameter as never read, so the table screen cannot tell an empty
        // table from one it never received.
        rx.getIndexedParameter(p, 3, CURRENT_PARAMETERS)->setM_isSet(false);
        EXPECT_EQ(run([] { return showPrograms_command(); }), "\nDevice is not responding.\n");
        EXPECT_EQ(result, -1);
        // The screen asks for the settings once more, and only once, before giving up.
        EXPECT_EQ(rx.settingsReads, 1);
    }
}

TEST_F(ProgramScreenTest, EveryScreenNeedsALogin)
{
    // Ends the session before any screen runs, so every one of them meets the no-login state.
    endSession();
    const std::function<int()> screens[] = {
        [] { return showPrograms_command(); },
        [] { return showPrograms_command(5); },
        [] { return showPrograms_command(5, "239.1.1.1", 5000); },
        [] { return showGuide_command(); },
    };
    for (const auto& screen : screens) {
        EXPECT_EQ(run(screen), "\nError: Not logged in to any device.  Use LOGIN command.\n");
        EXPECT_EQ(result, -1);
    }
    // The guide lookup also answers -1 without a login.
    EXPECT_EQ(findGuide(5), -1);
}

}  // namespace
