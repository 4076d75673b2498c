// Video and data program commands, the program screens and the program guide
// run in this process against a simulated T8 video receiver: each change
// checked on the forwarding table the simulator received and on the screens
// read back from it. Runs inside a private network namespace.
#include "CommandRig.h"
#include "ForwardingTable.h"
#include "Harness.h"
#include "SimConfig.h"

#include "commands/LoginCommands.h"
#include "commands/ProgramCommands.h"
#include "commands/ProgramScreens.h"
#include "commands/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The simulator listens on this address, and every command in these tests logs in to it with this
// password and wait time.
const char kAddress[] = "127.0.0.7";
const char kPassword[] = "secret12";
const int kWaitMs = 3000;

// Program 5 forwarded to 239.1.1.1:5000 (all audio) without stream tables,
// the stream information of programs 6 and 7, and a guide of three services
// (the receiver names each "provider - name").
const char kVideoTables[] = R"({
  "vprogram": {"mode": 1, "programs": [
    {"type": 130, "number": 5, "ip": "239.1.1.1", "port": 5000, "flags": 1,
     "pids": [8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191]}]},
  "stream_info": {
    "5": {"scrambled": 1, "pmt_pid": 8191, "pcr_pid": 8191, "data_pid": 8191, "stream_type": 2,
          "teletext_pid": 8191, "audio": [{"pid": 8191}]},
    "6": {"scrambled": 0, "pmt_pid": 100, "pcr_pid": 101, "data_pid": 102, "stream_type": 2,
          "audio": [{"pid": 103, "lang": "eng"}, {"pid": 104, "lang": "deu"}],
          "teletext_pid": 105, "teletext_lang": "fra"},
    "7": {"pmt_pid": 200, "pcr_pid": 8191, "data_pid": 201, "stream_type": 13, "teletext_pid": 8191,
          "audio": [{"pid": 8191}]}},
  "sdt": {"services": [{"id": 5, "type": 1, "provider": "P", "name": "News"},
                       {"id": 6, "type": 1, "provider": "P", "name": "Sport"},
                       {"id": 7, "type": 12, "provider": "P", "name": "Data svc"}]}
})";

// Builds the simulated T8VCA receiver from its model, MAC and password, then adds the program,
// stream and guide tables above to it.
SimConfig videoReceiver()
{
    return t8Receiver("T8VCA", "02-48-17-c0-00-07", kPassword).merge(SimConfig(kVideoTables));
}

// Pads with spaces up to width and never cuts: padded("P - News", 40) is those 8 characters plus
// 32 spaces, and a text already longer comes back whole. This rebuilds the fixed-width columns the
// screens print.
std::string padded(const std::string& text, size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Flag bits of a forwarding table entry.
const int kAllAudio = 0x01, kTeletext = 0x02, kFullPmt = 0x08, kSdt = 0x10;

// Each test gets a fresh simulator and a logged-in session. The commands run in this process, so
// TearDown puts the session back to its login step before the next test logs in again.
class ProgramCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the private namespace, these loopback addresses and ports could clash with other
        // processes.
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        ASSERT_TRUE(m_sim.startWithConfig(videoReceiver(), simArgs())) << m_sim.log();
        int r = -1;
        // runCommand returns what the command printed and stores its return code in r. A
        // successful login prints nothing.
        ASSERT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, kPassword); }, r), "");
        ASSERT_EQ(r, 0);
    }
    void TearDown() override { session().beginLogin(); }
    // SetUp calls this before starting the simulator. The object is fully built by then, so a
    // subclass's override supplies the extra options.
    virtual std::vector<std::string> simArgs() const { return {}; }

    // The command's printed text is returned and its return code is kept in result for the test to
    // check.
    std::string run(const std::function<int()>& command) { return runCommand(command, result); }

    // A command taking the word list of a front end: program, address, port
    // and the extra words.
    std::string withWords(int (*command)(int, const char*, int, const char* const*, int), int program,
                          const char* ip, int port, const std::vector<std::string>& extra)
    {
        std::vector<std::string> texts = {std::to_string(program), ip, std::to_string(port)};
        texts.insert(texts.end(), extra.begin(), extra.end());
        std::vector<const char*> words;
        for (const std::string& t : texts)
            words.push_back(t.c_str());
        return run([&] { return command(program, ip, port, words.data(), static_cast<int>(words.size())); });
    }

    Bytes lastTable() { return lastForwardingTable(m_sim); }
    // Counts every forwarding table the simulator has received so far, so a refused command shows
    // up as no new table.
    size_t tablesSent() { return forwardingTablesSent(m_sim).size(); }

    Simulator m_sim{kAddress};
    int result = -1;
};

TEST_F(ProgramCommands, VideoProgramIsAddedModifiedAndDeleted)
{
    // Lower-case "txt" is accepted. The flags become 0x02 | 0x10 = 0x12. The two PIDs fill the
    // last of the eight slots in reverse order (102, then 101), and the unused slots hold 8191.
    // The new entry takes slot 1 because program 5 already holds slot 0.
    EXPECT_EQ(withWords(addVProgram_command, 6, "239.1.1.2", 40000, {"txt", "SDT", "101", "102"}),
              "Program added successfully.\n");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(tablesSent(), 1u);
    ForwardingEntry e = forwardingEntry(lastTable(), 1);
    EXPECT_EQ(e.type, 130);
    EXPECT_EQ(e.number, 6);
    EXPECT_EQ(e.ip, "239.1.1.2");
    EXPECT_EQ(e.port, 40000);
    EXPECT_EQ(e.flags, kTeletext | kSdt);
    EXPECT_EQ(e.pids, std::vector<int>({8191, 8191, 8191, 8191, 8191, 8191, 102, 101}));
    EXPECT_EQ(forwardingEntry(lastTable(), 0).number, 5);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.1.port"), "40000");

    // Already there: nothing is sent.
    EXPECT_EQ(withWords(addVProgram_command, 6, "239.1.1.2", 40000, {}),
              "\nProgram is already being forwarded to the given destination.\n");
    // A program missing from the guide only gets a warning; the clash with program 6's destination
    // is what refuses the add.
    EXPECT_EQ(withWords(addVProgram_command, 9, "239.1.1.2", 40000, {}),
              "\nWARNING: Program number 9 is not in program guide.\n"
              "\nDestination is already being used for program 6.\n");
    EXPECT_EQ(withWords(addVProgram_command, 9, "239.1.1.9", 5000, {"PMT"}),
              "\nWARNING: Program number 9 is not in program guide.\n"
              "The Full PMT Flag cannot be set without the TXT flag specified.\n");
    EXPECT_EQ(tablesSent(), 1u);

    // With no audio PIDs given, the modified entry gains the all-audio flag (0x01 | 0x02 | 0x08 =
    // 0x0B) and all eight PID slots go back to 8191.
    EXPECT_EQ(withWords(modVProgram_command, 6, "239.1.1.2", 40000, {"PMT", "TXT"}),
              "Program (6 239.1.1.2:40000) modified successfully\n");
    e = forwardingEntry(lastTable(), 1);
    EXPECT_EQ(e.flags, kAllAudio | kTeletext | kFullPmt);
    EXPECT_EQ(e.pids, std::vector<int>(8, 8191));

    // The refused change above was withdrawn: this apply sends only the
    // deletion.
    EXPECT_EQ(run([] { return delVProgram_command(6); }), "\nProgram 6 removed from given destination.\n");
    EXPECT_EQ(result, 0);
    e = forwardingEntry(lastTable(), 1);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.number, 0);
    EXPECT_EQ(e.ip, "0.0.0.0");
    EXPECT_EQ(e.port, 0);
    EXPECT_EQ(forwardingEntry(lastTable(), 2).type, 0);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.1.type"), "0");
}

TEST_F(ProgramCommands, ScreensReadTheReceiversTablesBack)
{
    EXPECT_EQ(withWords(addVProgram_command, 6, "239.1.1.2", 40000, {"TXT", "SDT", "103"}),
              "Program added successfully.\n");
    EXPECT_EQ(run([] { return addVProgram_command(7, "0.0.0.0", 0, nullptr, 0); }), "Program added successfully.\n");
    EXPECT_EQ(forwardingEntry(lastTable(), 2).type, 131);
    EXPECT_EQ(forwardingEntry(lastTable(), 2).number, 7);

    // Rows follow the table's slot order. The data program shows "Data" where the others show a
    // destination.
    EXPECT_EQ(run([] { return showPrograms_command(); }),
              "\n\tDestination\t\tProgram\t\tType\t\t\tCA Status\n\n"
              "\t" + padded("239.1.1.1:5000", 22) + "\t    5\t\tVideo Stream\t\tMissing\n"
              "\t" + padded("239.1.1.2:40000", 22) + "\t    6\t\tVideo Stream\t\tClear\n"
              "\t" + padded("Data", 22) + "\t    7\t\tData Stream\t\tClear\n"
              "\n");
    EXPECT_EQ(result, 0);

    // This screen joins three sources: the guide entry ("P - Sport"), the forwarding entry
    // (selected audio 103, shown in hex as 0x67) and the receiver's stream information (PMT, PCR,
    // video and audio PIDs with their languages).
    EXPECT_EQ(run([] { return showPrograms_command(6); }),
              "\n\t6 (0x6)\tP - Sport\tDigital Television\n"
              "\n\tVideo Program:\t6 (0x6)\n"
              "\t  Destination:\t239.1.1.2:40000\n"
              "\t    CA Status:\tClear\n"
              "\n\tAudio PIDs Selected:\n\t\tRAW PID 103 (0x67)\n"
              "\n\t     Teletext:\tOn\n"
              "\n\tService Information Tables:\n"
              "\t\tPMT  (Sel. Audio)\n\n"
              "\t\tSDT\tY\n\t\tNIT\tN\n\t\tCAT\tN\n\t\tTDT\tN\n"
              "\n\tPIDS:\n\t\t  PMT:\t100 (0x64)\n\t\t  PCR:\t101 (0x65)\n\t\tVideo:\t102 (0x66)"
              "\n\t\tAudio:\t103 (0x67) eng\n\t\t\t104 (0x68) deu\n\t"
              "     Teletext:\t105 (0x69) fra"
              "\n");
    EXPECT_EQ(result, 0);

    EXPECT_EQ(run([] { return showPrograms_command(7, "0.0.0.0", 0); }),
              "\n 7 (0x7)\t" + padded("P - Data svc", 40) + "\t" + padded("Data Broadcast", 20) + "\n" +
                  "\n\tData Program:\t7 (0x7)\n\t\t PMT:\t200 (0xc8)\n\n");

    // The guide lists every service with its number in decimal and hex. The 40- and 20-column
    // fields come from padded.
    EXPECT_EQ(run([] { return showGuide_command(); }),
              "\n\t\tProgram Guide Contents\n\n"
              " 5 (0x5)\t" + padded("P - News", 40) + "\t" + padded("Digital Television", 20) + "\n" +
                  " 6 (0x6)\t" + padded("P - Sport", 40) + "\t" + padded("Digital Television", 20) + "\n" +
                  " 7 (0x7)\t" + padded("P - Data svc", 40) + "\t" + padded("Data Broadcast", 20) + "\n" +
                  "\n");

    // Removing the data program clears slot 2 and leaves program 6 in slot 1.
    EXPECT_EQ(run([] { return delVProgram_command(7, "0.0.0.0", 0); }), "\nData program 7 removed.\n");
    EXPECT_EQ(forwardingEntry(lastTable(), 2).type, 0);
    EXPECT_EQ(forwardingEntry(lastTable(), 1).type, 130);
}

// The first forwarding table sent gets no answer to any of its tries.
class ProgramCommandsFirstTableLost : public ProgramCommands {
protected:
    // The base SetUp reads these options, so they are in force from the simulator's start.
    std::vector<std::string> simArgs() const override { return {"--silent", "--fault-scope", "vprogram", "--fault-times", "4"}; }
};

TEST_F(ProgramCommandsFirstTableLost, AFailedAddIsWithdrawn)
{
    // Every try goes unanswered, so the command returns -1 and the simulator's slot 1 stays empty.
    EXPECT_EQ(withWords(addVProgram_command, 6, "239.1.1.2", 40000, {"TXT"}), "\nError adding program.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.1.type"), "0");

    // The next change sends its own entry in the slot the failed add had
    // taken, and nothing of the failed add.
    EXPECT_EQ(run([] { return addVProgram_command(7, "0.0.0.0", 0, nullptr, 0); }), "Program added successfully.\n");
    const ForwardingEntry e = forwardingEntry(lastTable(), 1);
    EXPECT_EQ(e.type, 131);
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.ip, "0.0.0.0");
    EXPECT_EQ(e.port, 0);
    EXPECT_EQ(forwardingEntry(lastTable(), 2).type, 0);
    // The simulator's own state now holds the data program's type, 131, in the slot the failed add
    // had used.
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.1.type"), "131");
}

}  // namespace
