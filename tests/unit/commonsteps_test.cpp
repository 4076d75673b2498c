/*
 * Tests the checks every receiver command makes before it acts, then reconnection and WriteStep.
 * With no session, or with a receiver held but not logged in, a command prints the not-logged-in
 * message. With a logged-in receiver that cannot be reached, it prints the not-responding message
 * and leaves the receiver untouched. A model lacking the command's governing parameter gets the
 * not-available message. The fixture supplies a temporary CSV path so the export commands have a
 * real file, which must stay empty whenever a check fails. WriteStep cases show that any refused
 * write, a failed apply or a missing commit withdraws every pending change.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "CommandTestReceiver.h"
#include "commands/CommonSteps.h"
#include "commands/CsvExport.h"
#include "commands/Dvbs2Commands.h"
#include "commands/LanCommands.h"
#include "commands/LoginCommands.h"
#include "commands/RfCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"

namespace {

// Output is compared whole, so these must match exactly, including the leading and trailing
// newlines.
const char kNotLoggedIn[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char kNotResponding[] = "\nDevice is not responding.\n";
const char kNotAvailable[] = "\nCommand not available for this receiver model.\n";

// Every parameter existing, readable and writeable, except `missing`.
std::vector<TestReceiver::Word> everyParameterExcept(ReceiverParameter missing)
{
    // Each word is marked RW, so a command may read or write anything it touches; only the
    // parameter named by `missing` is absent from the receiver.
    std::vector<TestReceiver::Word> words;
    for (int code = 1; code < MAX_RECEIVER_PARAM; ++code)
        if (code != missing)
            words.push_back({static_cast<ReceiverParameter>(code), CommandTestReceiver::RW});
    return words;
}

// A file that is empty or cannot be opened gives "", which is how the tests check that a failed
// command wrote nothing.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// TearDown ends the session so no logged-in receiver carries over into the next test, then deletes
// the temporary file.
class CommonChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rxmt-checks-XXXXXX";
        // mkstemp rewrites the XXXXXX in place, so the pattern must be a writable array; the
        // descriptor is closed at once because the commands reopen the path by name.
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        m_csv = pattern;
    }
    void TearDown() override
    {
        endSession();
        std::remove(m_csv.c_str());
    }

    // governing is the parameter whose absence must make the command unavailable; ALL_PARAMETERS
    // marks a command with no such check, and the not-available case is skipped for it.
    struct Command {
        const char* name;
        std::function<int()> run;
        ReceiverParameter governing;  // ALL_PARAMETERS: none
    };

    std::vector<Command> commands() const
    {
        // The lambdas keep this raw pointer, which stays valid only while m_csv is not reassigned.
        const char* csv = m_csv.c_str();
        return {
            {"reboot", [] { return reboot_command(); }, ALL_PARAMETERS},
            {"setpassword", [] { return setpassword_command("newpass"); }, ALL_PARAMETERS},
            {"setip", [] { return setip_command("10.0.0.2", "255.255.255.0"); }, ALL_PARAMETERS},
            {"gateway", [] { return gateway_command("10.0.0.1"); }, ALL_PARAMETERS},
            {"igmp", [] { return igmp_command("on"); }, ALL_PARAMETERS},
            {"dhcp", [] { return dhcp_command("off"); }, ALL_PARAMETERS},
            {"show lan", [] { return showlaninterface_command(); }, ALL_PARAMETERS},
            {"show device", [] { return showdevice_command(); }, ALL_PARAMETERS},
            {"show satellite", [] { return showsatelliteinterface_command(); }, ALL_PARAMETERS},
            {"show lnb", [] { return showlnb_command(); }, ALL_PARAMETERS},
            {"show traffic", [] { return showtraffic_command(); }, ALL_PARAMETERS},
            {"csv basic", [csv] { return csvExport_command(false, csv); }, ALL_PARAMETERS},
            {"csv extended", [csv] { return csvExport_command(true, csv); }, ALL_PARAMETERS},
            {"csv satellite", [csv] { return showsatelliteinterface_command(csv); }, ALL_PARAMETERS},
            {"sym", [] { return sym_command(27.5f); }, ALL_PARAMETERS},
            {"rfreq", [] { return rfreq_command(1200.0f); }, ALL_PARAMETERS},
            {"lnb voltage", [] { return lnbvoltage_command("21v"); }, ALL_PARAMETERS},
            {"lnb tone frequency", [] { return lnbtonefreq_command("22KHz"); }, ALL_PARAMETERS},
            {"lnb power", [] { return lnbpower_command(true); }, ALL_PARAMETERS},
            {"line compensation", [] { return linecompensation_command(true); }, ALL_PARAMETERS},
            {"lnb tone", [] { return lnbtone_command(false); }, ALL_PARAMETERS},
            {"lnb polarization", [] { return lnbpolarization_command("left"); }, ALL_PARAMETERS},
            {"receiver mode", [] { return receivermode_command("DVBS"); }, DVB_SIGNAL_TYPE_CONTROL},
            {"gold code", [] { return setGoldCode_command(5); }, GOLD_CODE},
            {"isi", [] { return isi_command(true); }, ISI_ENABLE},
            {"set isi", [] { return setISI_command(3); }, INPUT_STREAM_IDENTIFIER},
            {"modcod", [] { return modcod_command("ANY"); }, TARGET_MODCOD},
        };
    }

    std::string m_csv;
};

}  // namespace

TEST_F(CommonChecks, NotLoggedInNotRespondingNotAvailable)
{
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        int result = 0;

        // Ending the session at the start of each pass clears the logged-in receiver left behind
        // by the previous command.
        endSession();
        EXPECT_EQ(capture(c.run, result), kNotLoggedIn);
        EXPECT_EQ(result, -1);

        // A receiver held but not logged in counts as no login.
        session().setReceiver(std::make_unique<CommandTestReceiver>(everyParameterExcept(ALL_PARAMETERS)));
        EXPECT_EQ(capture(c.run, result), kNotLoggedIn);

        // Both flags are cleared, so the liveness probe fails and the sockets cannot be reopened
        // either; the command must give up before applying anything, reading status or changing
        // the password.
        CommandTestReceiver& silent = installLoggedIn(everyParameterExcept(ALL_PARAMETERS));
        silent.isConnected = false;
        silent.socketsOpen = false;
        EXPECT_EQ(capture(c.run, result), kNotResponding);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(silent.applied.empty());
        EXPECT_EQ(silent.statusReads, 0);
        EXPECT_TRUE(silent.passwordChanges.empty());
        // Not responding does not end the login.
        EXPECT_TRUE(session().loggedIn());

        if (c.governing != ALL_PARAMETERS) {
            CommandTestReceiver& lacking = installLoggedIn(everyParameterExcept(c.governing));
            EXPECT_EQ(capture(c.run, result), kNotAvailable);
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(lacking.applied.empty());
        }
        EXPECT_EQ(fileText(m_csv), "");  // a failed check writes nothing
    }
}

// Only isConnected is cleared here, so after one failed probe the reconnection succeeds and the
// command runs to completion with result 0.
TEST_F(CommonChecks, ReceiverThatStoppedAnsweringIsReconnected)
{
    CommandTestReceiver& rx = installLoggedIn(everyParameterExcept(ALL_PARAMETERS));
    rx.isConnected = false;  // the probe fails, the sockets open again
    int result = -1;
    EXPECT_EQ(capture([] { return lnbpower_command(true); }, result), "\nLNB powered on.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.livenessProbes, 1);
}

// A receiver that answers neither its probe nor its status: each command
// waits through one unanswered status poll (the status fetch of its
// reconnection), refreshes nothing more, and opens the sockets once even
// when it makes its checks twice; the next command tries again.
TEST_F(CommonChecks, ACommandWaitsThroughOneUnansweredStatusPollAtMost)
{
    // The result is each command's expected return: the changing commands still return 0, while
    // the status and LAN screens return -1 because their status never arrives.
    const struct {
        const char* name;
        std::function<int()> run;
        int result;
    } cases[] = {
        {"a refresh before and after the change", [] { return rfreq_command(1200.0f); }, 0},
        {"a refresh after the change", [] { return gateway_command("10.0.0.1"); }, 0},
        {"the checks made twice", [] { return isi_command(true); }, 0},
        {"a status screen", [] { return showsatelliteinterface_command(); }, -1},
        {"a LAN screen", [] { return showlaninterface_command(); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestReceiver& rx = installLoggedIn(everyParameterExcept(ALL_PARAMETERS));
        rx.setCurrent({{SUBNET_MASK, "255.255.255.0"}});
        rx.isConnected = false;
        rx.statusAnswer = false;
        // Running two commands on the same receiver shows that statusReads grows by exactly one
        // per command, including isi, which makes its checks twice.
        for (int command = 1; command <= 2; ++command) {
            int result = 1;
            (void)capture(c.run, result);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(rx.statusReads, command);
        }
    }
}

// The receiver has no SYMBOL_RATE word, so set(SYMBOL_RATE) is refused, and PID is a two-entry
// table, so writing entry 5 is refused.
TEST(WriteStep, FailureWithdrawsEveryPendingChange)
{
    const std::vector<TestReceiver::Word> words = {
        {LNB_POWER, CommandTestReceiver::RW},
        {BAND, CommandTestReceiver::RW},
        {POLARITY, CommandTestReceiver::RW},
        {PID, CommandTestReceiver::RW | PARAM_INDEXED},
    };
    struct Case {
        const char* name;
        bool applyAnswer;
        std::function<bool(WriteStep&)> steps;
        bool committed;
        size_t applies;
    };
    // applies is the number of apply attempts the receiver records: 0 when the step fails before
    // committing, 1 once commit reaches the apply.
    const Case cases[] = {
        {"refused write stops the step",
         true,
         [](WriteStep& s) { return s.set(LNB_POWER, "1").set(SYMBOL_RATE, "1").set(BAND, "1").commit(); },
         false,
         0},
        {"failed apply",
         false,
         [](WriteStep& s) { return s.set(LNB_POWER, "1").set(BAND, "1").commit(); },
         false,
         1},
        {"untested refusal does not decide",
         true,
         [](WriteStep& s) { return s.setUntested(SYMBOL_RATE, "1").set(BAND, "1").commit(); },
         true,
         1},
        {"no commit",
         true,
         [](WriteStep& s) {
             s.set(LNB_POWER, "1").setIndexed(PID, 0, "100");
             return false;
         },
         false,
         0},
        {"refused table entry",
         true,
         [](WriteStep& s) { return s.setIndexed(PID, 5, "100").set(BAND, "1").commit(); },
         false,
         0},
    };
    // Every case must leave nothing pending and PID entry 0 back at its "8191" pending default; in
    // "no commit" that entry was set to "100" and then withdrawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestReceiver rx(words);
        rx.addTable(PID, 2, {"8191", "8191"}, "8191");
        rx.setCurrent({{LNB_POWER, "0"}, {BAND, "0"}});
        rx.applyAnswer = c.applyAnswer;
        {
            WriteStep step(rx);
            EXPECT_EQ(c.steps(step), c.committed);
        }
        EXPECT_EQ(rx.applied.size(), c.applies);
        EXPECT_FALSE(rx.anythingPending());
        EXPECT_EQ(rx.getIndexedParameter(PID, 0, PENDING_PARAMETERS)->asString(), "8191");
        // On failure, LNB_POWER and BAND pending values revert to the current "0"; on success,
        // BAND's "1" has become current.
        if (!c.committed) {
            EXPECT_EQ(rx.getParameter(LNB_POWER, PENDING_PARAMETERS)->asString(), "0");
            EXPECT_EQ(rx.getParameter(BAND, PENDING_PARAMETERS)->asString(), "0");
        } else {
            EXPECT_EQ(rx.getParameter(BAND, CURRENT_PARAMETERS)->asString(), "1");
        }
    }
}
