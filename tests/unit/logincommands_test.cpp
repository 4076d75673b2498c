/*
 * Tests the login, reboot, password and logout commands against a CommandTestReceiver installed in
 * the shared session. Each case captures what the command prints and what it returns, then checks
 * the session state it leaves behind. TearDown ends the session, so every test starts without a
 * receiver.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandTestReceiver.h"
#include "commands/LoginCommands.h"
#include "commands/Session.h"

namespace {

class LoginCommandsUnit : public ::testing::Test {
protected:
    void TearDown() override { endSession(); }
};

}  // namespace

TEST_F(LoginCommandsUnit, BadAddressEndsTheCurrentLoginWithoutAsking)
{
    struct Case {
        const char* address;
        const char* output;
    };
    // A null address prints as empty text, and an address containing % sequences is printed
    // exactly as given.
    const Case cases[] = {
        {"1.2.3", "Invalid receiver IP address specified: 1.2.3.\n"},
        {nullptr, "Invalid receiver IP address specified: .\n"},
        {"%s%n.1.1.1", "Invalid receiver IP address specified: %s%n.1.1.1.\n"},
    };
    for (const Case& c : cases) {
        // Each case installs a fresh receiver, logged in with "secret".
        CommandTestReceiver& rx = installLoggedIn({{RECEIVER_IP, CommandTestReceiver::RO}});
        rx.setCurrent({{RECEIVER_IP, "10.0.0.5"}});
        session().loginAccepted("secret");
        bool deleted = false;
        // Points the receiver at a local flag, so the test can see the command delete it.
        rx.deletedOutside = &deleted;
        int result = 0;
        const char* address = c.address;
        EXPECT_EQ(capture([address] { return login_command(address, 10, true, "secret"); }, result), c.output);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(session().hdev(), nullptr);
        EXPECT_FALSE(session().loggedIn());
        EXPECT_STREQ(session().deviceIPStr(), "");
        EXPECT_STREQ(session().password(), "");
    }
}

TEST_F(LoginCommandsUnit, AddressOfTheEndingLoginIsCopiedFirst)
{
    // Logging in again at the current address: the text belongs to the login
    // that ends first. Nothing answers at that loopback address.
    CommandTestReceiver& rx = installLoggedIn({{RECEIVER_IP, CommandTestReceiver::RO}});
    rx.setCurrent({{RECEIVER_IP, "127.0.0.77"}});
    session().loginAccepted("secret");
    int result = 0;
    // The address argument is the session's own string, which ending the login clears; the printed
    // address shows it was copied before that.
    EXPECT_EQ(capture([] { return login_command(session().deviceIPStr(), 20, false, session().password()); }, result),
              "Unable to communicate with receiver at IP address 127.0.0.77\n.Error code: -1\n.");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(session().hdev(), nullptr);
}

TEST_F(LoginCommandsUnit, RebootAndPasswordChangeAnswers)
{
    struct Case {
        const char* name;
        bool resetAnswer;
        bool changeAnswer;
        std::function<int()> run;
        const char* output;
        int result;
        const char* remembered;
    };
    // remembered is the session password afterwards: the first eight characters after a successful
    // change, and "secret" after a refused or empty one.
    const Case cases[] = {
        {"reboot answered", true, true, [] { return reboot_command(); }, "\nReceiver reboot is complete.\n", 0, "secret"},
        {"reboot not answered", false, true, [] { return reboot_command(); }, "\nReceiver is not responding.\n", 0,
         "secret"},
        {"password changed", true, true, [] { return setpassword_command("longer-than-8"); },
         "\nPassword changed successfully.\n", 0, "longer-t"},
        {"password change refused", true, false, [] { return setpassword_command("other"); },
         "\n\aError changing password.\n", -1, "secret"},
        {"empty password", true, true, [] { return setpassword_command(""); }, "\n\aError changing password.\n", -1,
         "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestReceiver& rx = installLoggedIn({});
        rx.resetAnswer = c.resetAnswer;
        rx.passwordChangeAnswer = c.changeAnswer;
        int result = 1;
        EXPECT_EQ(capture(c.run, result), c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(session().loggedIn());
        EXPECT_STREQ(session().password(), c.remembered);
        // None of these commands reads status.
        EXPECT_EQ(rx.statusReads, 0);
    }
    // The new password goes to the receiver whole; nothing is sent for an
    // empty one.
    CommandTestReceiver& rx = installLoggedIn({});
    int result = 0;
    capture([] { return setpassword_command("longer-than-8"); }, result);
    capture([] { return setpassword_command(""); }, result);
    // One entry: the long password was sent whole, without being cut to eight characters, and the
    // empty one was never sent.
    EXPECT_EQ(rx.passwordChanges, (std::vector<std::string>{"longer-than-8"}));
}

TEST_F(LoginCommandsUnit, LogoutWithoutReceiverPrintsNothing)
{
    // result starts at 1, so 0 shows logout set it.
    int result = 1;
    EXPECT_EQ(capture([] { return logout_command(); }, result), "");
    EXPECT_EQ(result, 0);
}
