// The shell against a simulated T8 receiver on a pseudo-terminal: the list
// with its choice, and a session that logs in by address, shows screens,
// changes a setting and logs out. Runs inside a private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "ShellScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const int kWaitMs = 40000;  // a local search alone takes some ten seconds
const char kAddress[] = "127.0.0.5";
const char kMac[] = "02-48-17-c0-00-05";
const char kPassword[] = "secret12";

class ShellSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        ASSERT_TRUE(sim.startWithConfig(t8Receiver("T8VS2", kMac, kPassword))) << sim.log();
    }

    bool shows(const std::string& written) { return pty.waitFor(tty(written), kWaitMs); }

    // Sends keys and waits for what the shell writes in answer.
    void type(const std::string& keys, const std::string& answer)
    {
        ASSERT_TRUE(pty.send(keys));
        EXPECT_TRUE(shows(answer)) << "after " << keys << ":\n" << pty.sinceMark();
    }

    void exitShell()
    {
        type("exit\r", "exit\r\n");
        EXPECT_TRUE(pty.waitExit(kWaitMs));
        EXPECT_EQ(pty.exitCode(), 0);
    }

    // A step of a session: keys typed, what the shell writes in answer; the
    // answers make up the whole screen.
    void step(const std::string& keys, const std::string& answer)
    {
        type(keys, answer);
        screen += answer;
    }

    Simulator sim{kAddress};
    PtySession pty;
    std::string screen;
};

TEST_F(ShellSim, ListOffersTheReceiversAndZeroChoosesNone)
{
    const std::string listing = std::string("1. T8VS2\tIP address: ") + kAddress + "\tMAC: " + kMac + "\n";
    const std::string question = "\nSelect receiver by number to connect to or 0 to exit: ";
    ASSERT_TRUE(pty.startRxmt({}));
    ASSERT_TRUE(shows("RXMT> ")) << pty.output();

    // The answer is not echoed by the terminal; the shell shows the number.
    type("list\r", "list\r\n" + listing + question);
    type("0\r", "0\n\r\nRXMT> ");

    // Under a filter the listing passes the filter and the question still
    // reaches the terminal.
    type("list | include IP\r", question);
    type("7\r", "7\n" + listing + "\r\nRXMT> ");
    EXPECT_TRUE(sim.datagrams().size() >= 2u);
    // Nothing but discovery was sent: no choice was made.
    EXPECT_TRUE(filterDatagrams(sim.datagrams(), "command").empty());
    exitShell();
}

TEST_F(ShellSim, SessionLogsInShowsChangesASettingAndLogsOut)
{
    const std::string prompt = std::string("\r\nRXMT ") + kAddress + "> ";
    ASSERT_TRUE(pty.startRxmt({kAddress}));
    ASSERT_TRUE(shows("Password: ")) << pty.output();
    screen = "Password: ";

    // The password is not echoed; the shell opens logged in.
    step(std::string(kPassword) + "\r", "RXMT Utility\r\n" + prompt);
    step("sh d\r", "sh d\r\n"
                   "\n\tDevice Type:\tT8VS2\n\tMAC Address:\t02-48-17-c0-00-05\n"
                   "\tDSP Firmware:\tVer. 1, Rev. 2 Minor Rev. 3\n\tFPGA Firmware:\tVer. 1, Rev. 0\n" +
                       prompt);
    step("lnb power on\r", "lnb power on\r\n\nLNB powered on.\n" + prompt);
    EXPECT_EQ(sim.stateValue("rf.lnb_power"), "1");
    step("sy 30\r", "sy 30\r\n\nSymbol rate set.\n" + prompt);
    EXPECT_EQ(sim.stateValue("rf.symbol_rate"), "30000");
    step("sh ln\r", "sh ln\r\n\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n"
                    "\tLong Line:\t\tOff\n\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n" +
                        prompt);
    step("logout\r", "logout\r\n\r\nRXMT> ");
    step("sh d\r", "sh d\r\n\nError: Not logged in to any device.  Use LOGIN command.\n\r\nRXMT> ");
    step("exit\r", "exit\r\n");
    EXPECT_TRUE(pty.waitExit(kWaitMs));
    EXPECT_EQ(pty.exitCode(), 0);
    EXPECT_EQ(pty.output(), tty(screen));
    EXPECT_TRUE(filterDatagrams(sim.datagrams(), "command", "bad-signature").empty());
}

TEST_F(ShellSim, RefusedPasswordsStillOpenTheShellAndLoginPromptsInsideIt)
{
    ASSERT_TRUE(pty.startRxmt({kAddress}));
    ASSERT_TRUE(shows("Password: ")) << pty.output();
    screen = "Password: ";
    step("nope\r", "\nInvalid password. 2 attempts left\nPassword: ");
    step("wrong\r", "\nInvalid password. 1 attempts left\nPassword: ");
    step("bad\r", "\nInvalid password. 0 attempts left\nRXMT Utility\r\n\r\nRXMT> ");
    EXPECT_FALSE(filterDatagrams(sim.datagrams(), "command", "bad-signature").empty());

    // A login inside the shell prompts with the terminal in line mode and
    // without echo, and gives the shell its key-by-key input back: the
    // typed keys are echoed once each, before Enter.
    step("li 127.0.0.5\r", "li 127.0.0.5\r\nPassword: ");
    step(std::string(kPassword) + "\r", "\r\nRXMT 127.0.0.5> ");
    step("sh v", "sh v");
    step("\r", "\r\n\nRXMT Version 2.1.10\n\r\nRXMT 127.0.0.5> ");
    step("exit\r", "exit\r\n");
    EXPECT_TRUE(pty.waitExit(kWaitMs));
    EXPECT_EQ(pty.output(), tty(screen));
    EXPECT_EQ(pty.output().find(kPassword), std::string::npos);
}

// No terminal at all (a session of its own, input a pipe): each password
// is one line of the input, counted as an attempt, never echoed nor kept in
// the history; end of input ends the login without a count.
TEST_F(ShellSim, WithoutATerminalThePasswordIsALineOfInput)
{
    const std::string prompt = std::string("\r\nRXMT ") + kAddress + "> ";
    const struct {
        const char* name;
        std::string input;
        std::string err;
        std::string out;
    } cases[] = {
        {"a refusal, then the right password", "wrongpw1\n" + std::string(kPassword) + "\nsh d\nhist\nexit\n",
         "Password: Password: ",
         "\nInvalid password. 2 attempts left\nRXMT Utility\r\n" + prompt + "sh d\r\n"
         "\n\tDevice Type:\tT8VS2\n\tMAC Address:\t02-48-17-c0-00-05\n"
         "\tDSP Firmware:\tVer. 1, Rev. 2 Minor Rev. 3\n\tFPGA Firmware:\tVer. 1, Rev. 0\n" +
             prompt + "hist\r\n\r\nCommand history:\r\n  0. sh d\r\n  1. hist\r\n" + prompt + "exit\r\n"},
        {"end of input at the prompt", "", "Password: ", "RXMT Utility\r\n\r\nRXMT> "},
        {"end of input after a refusal", "wrongpw1\n", "Password: Password: ",
         "\nInvalid password. 2 attempts left\nRXMT Utility\r\n\r\nRXMT> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdinText = c.input;
        options.timeoutMs = kWaitMs;
        const ProcessResult r = runProgram({"setsid", "-w", rxmtBinary(), kAddress}, options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(ShellSim, StartUpSwitchesLogInWithoutPrompts)
{
    ASSERT_TRUE(pty.startRxmt({"-pw", kPassword, "-timeout", "3000", "-ip", kAddress}));
    // The switch executor's fixed blank line, then the shell, logged in.
    ASSERT_TRUE(shows("\nRXMT Utility\r\n\r\nRXMT 127.0.0.5> ")) << pty.output();
    screen = "\nRXMT Utility\r\n\r\nRXMT 127.0.0.5> ";
    step("exit\r", "exit\r\n");
    EXPECT_TRUE(pty.waitExit(kWaitMs));
    EXPECT_EQ(pty.exitCode(), 0);
    EXPECT_EQ(pty.output(), tty(screen));

    // A refused password opens no shell.
    PtySession refused;
    ASSERT_TRUE(refused.startRxmt({"-ip", kAddress, "-pw", "wrong"}));
    EXPECT_TRUE(refused.waitExit(kWaitMs));
    EXPECT_EQ(refused.exitCode(), 0);
    EXPECT_EQ(refused.output(), tty("\nLogin unsuccessful.\n\n"));
}

}  // namespace
