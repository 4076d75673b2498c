// MPE PID and raw PID forwarding commands run in this process against
// simulated T8 receivers: a program-table model (T8V) and the flat-PID models
// (T8D, T8E, T8R). Each change is checked on the forwarding table the
// simulator received and on a read-back. Runs inside a private network
// namespace.
#include "CommandRig.h"
#include "ForwardingTable.h"
#include "Harness.h"
#include "SimConfig.h"

#include "commands/LoginCommands.h"
#include "commands/MpePidCommands.h"
#include "commands/RawPidMapCommands.h"
#include "commands/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The simulator listens on this address, and login waits up to kWaitMs for it.
const char kAddress[] = "127.0.0.6";
const char kPassword[] = "secret12";
const int kWaitMs = 3000;

// A T8 receiver in program mode 1, with the given JSON objects as its program list. An empty
// string gives an empty list.
SimConfig configOf(const char* model, const std::string& programs)
{
    return t8Receiver(model, "02-48-17-c0-00-06", kPassword)
        .set("vprogram", "{\"mode\": 1, \"programs\": [" + programs + "]}");
}

// Each test starts its own simulator and logs in itself. TearDown calls beginLogin on the shared
// session.
class TableCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    void TearDown() override { session().beginLogin(); }

    // Login must print nothing and return 0. A failed ASSERT here returns only from this helper,
    // not from the test.
    void startAndLogIn(const SimConfig& config)
    {
        ASSERT_TRUE(m_sim.startWithConfig(config)) << m_sim.log();
        int r = -1;
        ASSERT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, kPassword); }, r), "");
        ASSERT_EQ(r, 0);
    }

    // Returns what the command printed and stores its return value in result.
    std::string run(const std::function<int()>& command) { return runCommand(command, result); }
    Bytes lastTable() { return lastForwardingTable(m_sim); }
    size_t tablesSent() { return forwardingTablesSent(m_sim).size(); }

    Simulator m_sim{kAddress};
    int result = -1;
};

TEST_F(TableCommands, MpePidsOnAProgramTableModel)
{
    // Entry 0 is an existing program (type 130, number 5) with all eight PID slots at 8191.
    startAndLogIn(configOf("T8V", R"({"type": 130, "number": 5, "ip": "239.1.1.1", "port": 5000, "flags": 1,
                                      "pids": [8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191]})"));
    const std::vector<int> pids = {100, 200};
    EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 2); }), "PID list saved successfully.\n");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(tablesSent(), 1u);
    const Bytes table = lastTable();
    EXPECT_EQ(forwardingEntry(table, 0).type, 130);
    EXPECT_EQ(forwardingEntry(table, 0).number, 5);
    // The new PIDs take entries 1 and 2, each as type 128 numbered by its PID, in the order they
    // were given.
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        const ForwardingEntry e = forwardingEntry(table, i);
        EXPECT_EQ(e.type, 128);
        EXPECT_EQ(e.number, i == 1 ? 100 : 200);
        EXPECT_EQ(e.flags & 0x08, 0x08);  // the PMT is forwarded
    }
    // Type 0 in entry 3 shows that nothing was added past the two PIDs.
    EXPECT_EQ(forwardingEntry(table, 3).type, 0);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.2.number"), "200");

    // A duplicate is refused without a message to the receiver.
    EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 1); }),
              "Unable to add PIDs -- MPE Program 100 already exists\n");
    // The table count did not change, which shows the refused duplicate sent nothing to the
    // receiver.
    EXPECT_EQ(tablesSent(), 1u);

    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE PIDs being processed:\t100\t200\n\n\tRAW forward  (PID) list is empty.\n");

    EXPECT_EQ(run([&] { return delpidmpe_command(pids.data(), 1); }), "PID list deleted successfully.\n");
    EXPECT_EQ(result, 0);
    // Deleting 100 empties entry 1, and 200 stays in entry 2; the table is not compacted.
    EXPECT_EQ(forwardingEntry(lastTable(), 1).type, 0);
    EXPECT_EQ(forwardingEntry(lastTable(), 2).type, 128);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.1.type"), "0");
    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE PIDs being processed:\t200\n\n\tRAW forward  (PID) list is empty.\n");
}

TEST_F(TableCommands, RawGroupsOnAProgramTableModel)
{
    startAndLogIn(configOf("T8VS2", ""));
    EXPECT_EQ(run([] { return mappid_command(300, "127.0.0.30", 40000, true); }), "PID mapped successfully.\n");
    EXPECT_EQ(run([] { return mappid_command(301, "127.0.000.30", 40000, true); }), "PID mapped successfully.\n");
    EXPECT_EQ(result, 0);
    ForwardingEntry group = forwardingEntry(lastTable(), 0);
    EXPECT_EQ(group.type, 129);
    EXPECT_EQ(group.number, 0);
    EXPECT_EQ(group.ip, "127.0.0.30");
    EXPECT_EQ(group.port, 40000);
    // A raw group (type 129) holds eight PID slots; the unused ones are 8191.
    EXPECT_EQ(group.pids, std::vector<int>({300, 301, 8191, 8191, 8191, 8191, 8191, 8191}));
    EXPECT_EQ(forwardingEntry(lastTable(), 1).type, 0);

    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE (PID) list is empty.\n"
              "\n\tPIDs being forwarded raw:\tDestination: 127.0.0.30:40000\n\t\t\t\t\t300\t301\n\n\t\t\t\t\n");

    EXPECT_EQ(run([] { return unmappid_command(300, "127.0.0.30", 40000, true); }),
              "Raw PID entry successfully removed.\n");
    // The removed PID leaves 8191 in its slot, and 301 keeps slot 1.
    EXPECT_EQ(forwardingEntry(lastTable(), 0).pids, std::vector<int>({8191, 301, 8191, 8191, 8191, 8191, 8191, 8191}));
    const size_t before = tablesSent();
    EXPECT_EQ(run([] { return unmappid_command(301, "127.0.0.30", 40000, true); }),
              "Raw PID entry successfully removed.\n\nProgram 0 removed from given destination.\n");
    // Removing the last PID sends two tables, one for the removed PID and one for the removed
    // program, which matches the two messages.
    EXPECT_EQ(tablesSent(), before + 2);
    EXPECT_EQ(forwardingEntry(lastTable(), 0).type, 0);
    EXPECT_EQ(m_sim.stateValue("vprogram.programs.0.type"), "0");
    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE (PID) list is empty.\n\n\tRAW forward  (PID) list is empty.\n");
}

TEST_F(TableCommands, MpePidsOnFlatPidModels)
{
    for (const char* model : {"T8D", "T8E", "T8R"}) {
        SCOPED_TRACE(model);
        // Each model gets a fresh simulator and a fresh login.
        session().beginLogin();
        m_sim.stop();
        startAndLogIn(configOf(model, R"({"type": 128, "number": 50})"));
        const std::vector<int> pids = {300, 100};
        EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 2); }), "Successfully added MPE PIDs.\n");
        EXPECT_EQ(result, 0);
        const Bytes table = lastTable();
        EXPECT_EQ(forwardingEntry(table, 0).number, 50);
        EXPECT_EQ(forwardingEntry(table, 1).type, 128);
        EXPECT_EQ(forwardingEntry(table, 1).number, 300);
        EXPECT_EQ(forwardingEntry(table, 2).type, 128);
        EXPECT_EQ(forwardingEntry(table, 2).number, 100);
        EXPECT_EQ(forwardingEntry(table, 3).type, 0);
        // showpids lists the PIDs in ascending order (50, 100, 300), not in table order (50, 300,
        // 100).
        EXPECT_EQ(run([] { return showpids_command(); }), "\n\tMPE PIDs being processed:\t50\t100\t300\n");

        const std::vector<int> gone = {50};
        EXPECT_EQ(run([&] { return delpidmpe_command(gone.data(), 1); }), "Successfully deleted MPE PID(s).\n");
        // Deleting 50 empties entry 0, the program that was there before the test started.
        EXPECT_EQ(forwardingEntry(lastTable(), 0).type, 0);
        EXPECT_EQ(m_sim.stateValue("vprogram.programs.0.type"), "0");
        EXPECT_EQ(run([] { return showpids_command(); }), "\n\tMPE PIDs being processed:\t100\t300\n");

        // The raw map needs a program table.
        EXPECT_EQ(run([] { return mappid_command(300, "127.0.0.30", 40000, true); }),
                  "Command not available for this receiver model.\n");
        // The unsupported command returns -1 on a flat-PID model.
        EXPECT_EQ(result, -1);
    }
}

// The same map in switch mode, through the program itself.
TEST_F(TableCommands, RawMapSwitches)
{
    ASSERT_TRUE(m_sim.startWithConfig(configOf("T8V", ""))) << m_sim.log();
    // runRxmt is a separate process that logs in itself with -ip and -pw, so the fixture's login
    // is not used here.
    ProcessResult add = runRxmt({"-ip", kAddress, "-pw", kPassword, "-addpidraw", "127.0.0.30", "40000", "300", "301"});
    EXPECT_EQ(add.exitCode, 0) << add.out << add.err;
    // Each PID on the command line prints its own message.
    EXPECT_NE(add.out.find("PID mapped successfully.\nPID mapped successfully.\n"), std::string::npos) << add.out;
    ForwardingEntry group = forwardingEntry(lastTable(), 0);
    EXPECT_EQ(group.type, 129);
    EXPECT_EQ(group.ip, "127.0.0.30");
    EXPECT_EQ(group.port, 40000);
    EXPECT_EQ(group.pids, std::vector<int>({300, 301, 8191, 8191, 8191, 8191, 8191, 8191}));

    ProcessResult show = runRxmt({"-ip", kAddress, "-pw", kPassword, "-shpid"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_NE(show.out.find("\n\tPIDs being forwarded raw:\tDestination: 127.0.0.30:40000\n\t\t\t\t\t300\t301\n"),
              std::string::npos)
        << show.out;

    // Removing PID 302, which was never mapped, makes the program exit with 1 and print the error.
    ProcessResult refused = runRxmt({"-ip", kAddress, "-pw", kPassword, "-delpidraw", "127.0.0.30", "40000", "302"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("\nError: Raw PID entry not removed successfully.\n"), std::string::npos) << refused.out;
}

}  // namespace
