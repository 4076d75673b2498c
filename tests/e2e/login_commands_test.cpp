// Login, logout, reboot, password change and the receiver list, run in this
// process against simulated T8 receivers; the password prompts through a
// pseudo-terminal. Runs inside a private network namespace.
#include "Clock.h"
#include "CommandRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include "commands/LoginCommands.h"
#include "commands/RfCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"
#include "core/Receiver.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// Every simulator and every login in this file uses this address, and the list test expects it as
// the answering receiver's IP.
const char kAddress[] = "127.0.0.5";
const char kMac[] = "02-48-17-c0-00-05";
// Eight characters long. The login accepts the typed answer "secret12-and-more" and a password
// change stores only "newpass1" from "newpass123", so only the first eight characters take part.
const char kPassword[] = "secret12";
const int kWaitMs = 3000;
// The exact text any command prints when the session holds no logged-in receiver. The show, reboot
// and address tests all compare against it.
const char kNotLoggedIn[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";

class LoginCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    // The session is shared by every test in this process, so it is handed to beginLogin after
    // each test before the next one starts.
    void TearDown() override { session().beginLogin(); }

    // Extra arguments go to the simulator unchanged, such as "--silent" or "--refuse", and the
    // model defaults to T8S2. If the start fails, the simulator's log is printed.
    void startSim(const std::vector<std::string>& extra = {}, const std::string& model = "T8S2")
    {
        ASSERT_TRUE(m_sim.startWithConfig(t8Receiver(model, kMac, kPassword), extra)) << m_sim.log();
    }
    // With prompts off and the right password, a login prints nothing and returns 0. Tests that
    // need a held receiver call this helper first.
    void logIn()
    {
        int result = -1;
        ASSERT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, kPassword); }, result), "");
        ASSERT_EQ(result, 0);
    }

    // Constructed with its address only. Each test starts it, so each test can choose its model
    // and options.
    Simulator m_sim{kAddress};
};

// The child's exit status after a login in it: 0 logged in, 10 receiver held
// without login, 20 no receiver.
int loginState(int result)
{
    // A result of 0 counts only if the session also reports a login.
    if (result == 0 && session().loggedIn())
        return 0;
    // A receiver that is held but not logged in gives 10, as after three refused answers. No
    // receiver at all gives 20.
    return session().hdev() != nullptr && !session().loggedIn() ? 10 : 20;
}

}  // namespace

TEST_F(LoginCommands, RightPasswordLogsInAndReadsTheReceiver)
{
    startSim();
    int result = -1;
    // Leading zeros are decimal: the receiver is asked at its canonical
    // address.
    EXPECT_EQ(runCommand([] { return login_command("127.0.0.005", kWaitMs, false, kPassword); }, result), "");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(session().loggedIn());
    ASSERT_NE(session().hdev(), nullptr);
    EXPECT_STREQ(session().deviceIPStr(), kAddress);
    EXPECT_STREQ(session().password(), kPassword);

    // The simulator records datagrams in arrival order. The first is the 24-byte discovery query
    // on local port 8264, and only one query is sent.
    const std::vector<RecordedDatagram> all = m_sim.datagrams();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].role, "query");
    EXPECT_EQ(all[0].localPort, 8264);
    EXPECT_EQ(all[0].bytes.size(), 24u);
    EXPECT_EQ(filterDatagrams(all, "query").size(), 1u);
    // The login's signed status poll and the status read, then the tables.
    EXPECT_GE(t8Requests(m_sim, 0x02).size(), 2u);
    EXPECT_EQ(t8Requests(m_sim, 0x0E).size(), 1u);
    EXPECT_EQ(t8Requests(m_sim, 0x0D).size(), 1u);
    EXPECT_TRUE(filterDatagrams(all, "command", "bad-signature").empty());
    // The tables read during the login fill the current parameters, so the symbol rate can be read
    // without a further command.
    EXPECT_EQ(session().hdev()->getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->asString(), "27500");
}

TEST_F(LoginCommands, RefusedPasswordWithoutPromptsKeepsTheReceiverLoggedOut)
{
    startSim();
    int result = 0;
    EXPECT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, "wrong"); }, result), "");
    // A refused password with prompts off returns -1. The receiver object stays held, but neither
    // the address nor the password is recorded.
    EXPECT_EQ(result, -1);
    EXPECT_NE(session().hdev(), nullptr);
    EXPECT_FALSE(session().loggedIn());
    EXPECT_STREQ(session().deviceIPStr(), "");
    EXPECT_STREQ(session().password(), "");
    // The 0x02 request signed with the wrong password is marked bad-signature by the simulator.
    EXPECT_FALSE(t8Requests(m_sim, 0x02, "bad-signature").empty());
    EXPECT_EQ(runCommand([] { return showdevice_command(); }, result), kNotLoggedIn);

    // No password and no prompts: nothing is tried.
    const size_t before = t8RequestNumbers(m_sim).size();
    EXPECT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, nullptr); }, result), "");
    EXPECT_EQ(result, -1);
    // The count of numbered requests is unchanged, so no request went out.
    EXPECT_EQ(t8RequestNumbers(m_sim).size(), before);
}

TEST_F(LoginCommands, PromptsUpToThreeTimesOnTheTerminal)
{
    startSim();
    // Each case states the password passed in, the answers typed in turn, the full terminal
    // output, and the exit status expected from loginState.
    struct Case {
        const char* name;
        const char* given;                 // password passed by the caller
        std::vector<std::string> answers;  // typed at the prompts, in turn
        std::string shown;                 // the whole terminal output
        int state;                         // loginState of the child
    };
    // In the first case, refusing the given password still leaves three attempts, and each refused
    // answer lowers the count by one. The typed characters are never echoed, so only prompts and
    // messages appear in the output. In the erase case, "secret1x", then 0x7f, then "2" becomes
    // "secret12".
    const Case cases[] = {
        {"refused given password, then a wrong and a long right answer",
         "wrong",
         {"nope\r", "secret12-and-more\r"},
         "\r\nInvalid password. 3 attempts left\r\nPassword: \r\nInvalid password. 2 attempts left\r\nPassword: ",
         0},
        {"three refusals",
         nullptr,
         {"a\r", "bb\r", "ccc\r"},
         "Password: \r\nInvalid password. 2 attempts left\r\nPassword: \r\nInvalid password. 1 attempts left\r\n"
         "Password: \r\nInvalid password. 0 attempts left\r\n",
         10},
        // End of input ends the login without a count of attempts.
        {"end of input at the first prompt", nullptr, {"\x04"}, "Password: ", 10},
        {"erase edits the answer", nullptr, {"secret1x\x7f" "2\r"}, "Password: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh child on its own pseudo-terminal for each case, so the prompts read the typed
        // answers.
        ChildOnTerminal child;
        // Copied into a local so the lambda can capture the pointer by value.
        const char* given = c.given;
        ASSERT_TRUE(child.start([given] { return loginState(login_command(kAddress, kWaitMs, true, given)); }));
        for (const std::string& answer : c.answers) {
            // Each answer is typed only after its prompt has appeared.
            ASSERT_TRUE(child.waitFor("Password: ", 10000)) << child.output();
            ASSERT_TRUE(child.type(answer));
        }
        EXPECT_EQ(child.waitExit(15000), c.state) << child.output();
        EXPECT_EQ(child.output(), c.shown);
    }
}

TEST_F(LoginCommands, UnreachableAddressIsReportedAfterTheWait)
{
    // A silent simulator receives the query but does not answer it. The first case waits on it;
    // the second case waits on an address where no simulator runs.
    startSim({"--silent"});
    struct Case {
        const char* address;
        int waitMs;
        const char* output;
    };
    const Case cases[] = {
        {kAddress, 800, "Unable to communicate with receiver at IP address 127.0.0.5\n.Error code: -1\n."},
        {"127.0.0.9", 300, "Unable to communicate with receiver at IP address 127.0.0.9\n.Error code: -1\n."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        int result = 0;
        // The command's duration is measured so the checks below can bound it.
        const long long started = nowMs();
        const char* address = c.address;
        const int wait = c.waitMs;
        EXPECT_EQ(runCommand([address, wait] { return login_command(address, wait, true, kPassword); }, result),
                  c.output);
        const long long took = nowMs() - started;
        EXPECT_EQ(result, -1);
        // The login waits the whole given time and returns less than 1.5 s after it ends.
        EXPECT_GE(took, c.waitMs);
        EXPECT_LT(took, c.waitMs + 1500);
        EXPECT_EQ(session().hdev(), nullptr);
    }
    // Only the first case's query reaches this simulator, since the second case goes to another
    // address.
    EXPECT_EQ(filterDatagrams(m_sim.datagrams(), "query").size(), 1u);
}

TEST_F(LoginCommands, InvalidAddressEndsTheCurrentLogin)
{
    startSim();
    logIn();
    struct Case {
        const char* address;
        const char* output;
    };
    const Case cases[] = {
        {"1.2.3", "Invalid receiver IP address specified: 1.2.3.\n"},
        {nullptr, "Invalid receiver IP address specified: .\n"},
        {"127.0.0.0", "Invalid receiver IP address specified: 127.0.0.0.\n"},
        // Addresses are read whole: a tail is not cut off.
        {"127.0.0.5x", "Invalid receiver IP address specified: 127.0.0.5x.\n"},
        {"127.0.0.5.1", "Invalid receiver IP address specified: 127.0.0.5.1.\n"},
    };
    // Each invalid address also ends the login held before it, so every pass logs in again at its
    // end for the next case. A null address prints as empty text.
    for (const Case& c : cases) {
        int result = 0;
        const char* address = c.address;
        EXPECT_EQ(runCommand([address] { return login_command(address, kWaitMs, false, kPassword); }, result),
                  c.output);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(session().hdev(), nullptr);
        EXPECT_FALSE(session().loggedIn());
        EXPECT_STREQ(session().deviceIPStr(), "");
        logIn();
    }
}

TEST_F(LoginCommands, LogoutAndReboot)
{
    startSim();
    logIn();
    int result = -1;
    // The reboot returns 0, sends one 24-byte reset request (0x0B) and keeps the login.
    EXPECT_EQ(runCommand([] { return reboot_command(); }, result), "\nReceiver reboot is complete.\n");
    EXPECT_EQ(result, 0);
    const std::vector<Bytes> resets = t8Requests(m_sim, 0x0B);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].size(), 24u);
    EXPECT_TRUE(session().loggedIn());

    EXPECT_EQ(runCommand([] { return logout_command(); }, result), "");
    EXPECT_EQ(result, 0);
    // Logout releases the receiver and clears the password but keeps the last address.
    EXPECT_EQ(session().hdev(), nullptr);
    EXPECT_STREQ(session().deviceIPStr(), kAddress);
    EXPECT_STREQ(session().password(), "");
    EXPECT_EQ(runCommand([] { return reboot_command(); }, result), kNotLoggedIn);
    EXPECT_EQ(result, -1);
    // A logout with nothing held still returns 0 and prints nothing.
    EXPECT_EQ(runCommand([] { return logout_command(); }, result), "");
    EXPECT_EQ(result, 0);
}

TEST_F(LoginCommands, RebootThatIsNotAnsweredKeepsTheLogin)
{
    startSim({"--refuse", "reset"});
    logIn();
    int result = -1;
    // When the reset is refused, the command still returns 0 and the login is kept.
    EXPECT_EQ(runCommand([] { return reboot_command(); }, result), "\nReceiver is not responding.\n");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(session().loggedIn());
    // Four refused resets: the request is sent four times in all before the not-responding
    // message.
    EXPECT_EQ(t8Requests(m_sim, 0x0B, "refused").size(), 4u);
}

TEST_F(LoginCommands, PasswordChange)
{
    startSim();
    logIn();
    int result = 0;
    EXPECT_EQ(runCommand([] { return setpassword_command(""); }, result), "\n\aError changing password.\n");
    EXPECT_EQ(result, -1);
    // An empty verdict filter counts requests of any verdict, so an empty password sends no 0x03
    // request at all.
    EXPECT_TRUE(t8Requests(m_sim, 0x03, "").empty());

    EXPECT_EQ(runCommand([] { return setpassword_command("newpass123"); }, result),
              "\nPassword changed successfully.\n");
    EXPECT_EQ(result, 0);
    // "newpass123" is cut to its first eight characters, "newpass1", on the receiver and in the
    // session alike.
    EXPECT_EQ(m_sim.stateValue("password"), "newpass1");
    EXPECT_STREQ(session().password(), "newpass1");
    const std::vector<Bytes> changes = t8Requests(m_sim, 0x03);
    ASSERT_EQ(changes.size(), 1u);
    // The password-change request is 40 bytes.
    EXPECT_EQ(changes[0].size(), 40u);
    // Later requests are signed with the new password.
    EXPECT_EQ(runCommand([] { return lnbpower_command(true); }, result), "\nLNB powered on.\n");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "command", "bad-signature").empty());
}

TEST_F(LoginCommands, PasswordChangeThatIsNotAnswered)
{
    startSim({"--refuse", "password"});
    logIn();
    int result = 0;
    EXPECT_EQ(runCommand([] { return setpassword_command("other"); }, result), "\n\aError changing password.\n");
    EXPECT_EQ(result, -1);
    // When the change is refused, the receiver and the session both keep the old password.
    EXPECT_EQ(m_sim.stateValue("password"), kPassword);
    EXPECT_STREQ(session().password(), kPassword);
}

TEST_F(LoginCommands, PasswordChangePrompts)
{
    startSim();
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        std::string shown;
        int result;
        // Cases run in order against one simulator. The first leaves the password unchanged, so
        // the second child still logs in with kPassword.
        const char* password;  // the receiver's afterwards
    };
    const Case cases[] = {
        {"answers differ", "abc\r", "abd\r",
         "New password: Re-enter new password: \r\nPasswords do not match.\r\n\aError changing password.\r\n", 1,
         kPassword},
        {"answers differ after 8 characters only", "longpass1\r", "longpass2\r",
         "New password: Re-enter new password: \r\nPassword changed successfully.\r\n", 0, "longpass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildOnTerminal child;
        ASSERT_TRUE(child.start([] {
            // The child falls back to kPassword when the session holds no password. It exits with
            // 2 if the login fails, 1 if the change fails, and 0 if the change succeeds.
            if (login_command(kAddress, kWaitMs, false, session().password()[0] ? session().password() : kPassword) !=
                0)
                return 2;
            return setpassword_command(nullptr) == 0 ? 0 : 1;
        }));
        ASSERT_TRUE(child.waitFor("New password: ", 10000)) << child.output();
        ASSERT_TRUE(child.type(c.first));
        ASSERT_TRUE(child.waitFor("Re-enter new password: ", 5000)) << child.output();
        ASSERT_TRUE(child.type(c.second));
        EXPECT_EQ(child.waitExit(15000), c.result);
        EXPECT_EQ(child.output(), c.shown);
        EXPECT_EQ(m_sim.stateValue("password"), c.password);
    }
}

TEST_F(LoginCommands, ListShowsTheReceiversThatAnswerDiscovery)
{
    int result = -1;
    // With no simulator running yet, the list finds nothing, yet it still returns 0.
    EXPECT_EQ(runCommand([] { return list_command(); }, result), "No local receivers found.\n");
    EXPECT_EQ(result, 0);

    startSim({}, "T8VS2");
    EXPECT_EQ(runCommand([] { return list_command(); }, result),
              "1. T8VS2\tIP address: 127.0.0.5\tMAC: 02-48-17-c0-00-05\n");
    EXPECT_EQ(result, 0);
    // Listing discovers receivers without holding one.
    EXPECT_EQ(session().hdev(), nullptr);
}
