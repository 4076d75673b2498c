// The save, load and XML status commands on the current receiver: their
// messages and results, what a load sends, and that a failed load leaves
// nothing pending.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "XmlTestModels.h"
#include "commands/ConfigCommands.h"
#include "commands/Session.h"

namespace {

// Outputs are compared as whole strings, so each message's leading and trailing newline matters.
const char kNotLoggedIn[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char kNotResponding[] = "\nDevice is not responding.\n";
const char kSaveError[] = "\nError saving configuration.\n";
const char kLoadError[] = "\nError loading configuration from file.\n";
const char kLoaded[] = "\nConfiguration loaded.\n";

// Provides a temporary folder for the test files; TearDown ends the session so that no receiver
// stays installed for the next test.
class ConfigCommands : public ::testing::Test {
public:
    void TearDown() override { endSession(); }
    std::string path(const std::string& name) const { return m_dir.file(name); }
    std::string write(const std::string& name, const std::string& text) const { return m_dir.write(name, text); }

    TempFolder m_dir;
};

TEST_F(ConfigCommands, SaveWritesTheFileOrReportsTheError)
{
    // Save writes from values the model already holds: the file must match the fixture text byte
    // for byte, and the final checks show no status read and no apply.
    TableReceiver& rx = installXmlReceiver(makeXmlReceiver(flatPidModel(), true));
    int result = 0;
    const std::string target = path("rx.xml");
    EXPECT_EQ(capture([&] { return save_command(target.c_str()); }, result),
              "\nConfiguration saved to " + target + ".\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFileText(target), fixtureText("xml_t6cacs_config.xml"));

    // A null name and a path inside a missing folder both print the save error and return -1.
    EXPECT_EQ(capture([] { return save_command(nullptr); }, result), kSaveError);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(capture([&] { return save_command(path("no/such/folder.xml").c_str()); }, result), kSaveError);
    EXPECT_EQ(result, -1);
    // Nothing was read from or sent to the receiver.
    EXPECT_EQ(rx.statusReads, 0);
    EXPECT_TRUE(rx.applied.empty());
}

TEST_F(ConfigCommands, LoadAppliesTheFileButKeepsTheReceiversAddresses)
{
    TableReceiver& rx = installXmlReceiver(makeXmlReceiver(t8ProgramModel(), true));
    // Each replace below uses the exact length of the text it finds, so only that attribute
    // changes; if the fixture lacked the text, find would return npos and replace would throw
    // std::out_of_range.
    std::string file = fixtureText("xml_t8vs2_config.xml");
    // Another receiver's addresses, and IGMP off.
    file.replace(file.find("ReceiverIP=\"127.0.0.9\""), 22, "ReceiverIP=\"10.1.1.1\"");
    file.replace(file.find("SubnetMask=\"255.0.0.0\""), 22, "SubnetMask=\"255.255.0.0\"");
    file.replace(file.find("DefaultGateway=\"127.0.0.1\""), 26, "DefaultGateway=\"10.1.1.254\"");
    file.replace(file.find("IGMPFilter=\"ON\""), 15, "IGMPFilter=\"OFF\"");
    const std::string name = write("in.xml", file);
    int result = 0;
    // The load makes one apply that keeps the receiver's current IP address, mask and gateway in
    // place of the file's, yet takes IGMP off from the file; it reads status once and leaves
    // nothing pending.
    EXPECT_EQ(capture([&] { return load_command(name.c_str()); }, result), kLoaded);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(rx.applied.size(), 1u);
    const auto& sent = rx.applied[0];
    EXPECT_EQ(sent.at(RECEIVER_IP), "127.0.0.9");
    EXPECT_EQ(sent.at(SUBNET_MASK), "255.0.0.0");
    EXPECT_EQ(sent.at(DEFAULT_GATEWAY_IP), "127.0.0.1");
    EXPECT_EQ(sent.at(IGMP_ENABLE), "0");
    EXPECT_EQ(sent.at(COMMAND_PORT), "9000");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), "130");
    EXPECT_EQ(rx.statusReads, 1);
    EXPECT_FALSE(rx.anythingPending());
}

// Loads that fail: the message, -1, no apply, and nothing left pending.
struct FailedLoad {
    const char* name;
    std::function<std::string(ConfigCommands&)> file;  // null text: no file name
    std::function<void(TableReceiver&)> prepare;
    size_t applies;  // apply calls made
    const char* more = "";  // printed after the error
    // Compared by pointer in the loop below, so rows that keep this default are the ones treated
    // as file errors.
    const char* message = kLoadError;
    // Status reads the load is expected to make; only the row whose status read goes unanswered
    // expects one.
    int statusReads = 0;
};

TEST_F(ConfigCommands, FailedLoadsReportTheErrorAndLeaveNothingPending)
{
    // A valid file, used by the rows whose failure comes from the receiver rather than the file.
    auto good = [](ConfigCommands& t) { return t.write("good.xml", fixtureText("xml_t8vs2_config.xml")); };
    const std::vector<FailedLoad> cases = {
        {"no file name", nullptr, [](TableReceiver&) {}, 0},
        {"missing file", [](ConfigCommands& t) { return t.path("none.xml"); }, [](TableReceiver&) {}, 0},
        {"root without _CONFIG",
         [](ConfigCommands& t) { return t.write("bad.xml", "<T8VS2>\n    <CONTENT />\n</T8VS2>\n"); },
         [](TableReceiver&) {}, 0},
        {"bad value",
         [](ConfigCommands& t) {
             std::string f = fixtureText("xml_t8vs2_config.xml");
             // The text "9000" with its quotes is 6 characters; the row expects the changed value
             // to be rejected with no apply.
             f.replace(f.find("\"9000\""), 6, "\"90000\"");
             return t.write("bad.xml", f);
         },
         [](TableReceiver&) {}, 0},
        // The receiver's own settings never came: read once more, then the
        // receiver is not responding (no fault of the file).
        {"receiver's own gateway never read", good,
         [](TableReceiver& rx) {
             // Clearing the gateway and refusing the status answer force one status read, which
             // fails.
             rx.getParameter(DEFAULT_GATEWAY_IP, CURRENT_PARAMETERS)->initAttributes();
             rx.statusAnswer = false;
         },
         0, "", kNotResponding, 1},
        {"receiver's own gateway not an address", good,
         [](TableReceiver& rx) { rx.setCurrent({{DEFAULT_GATEWAY_IP, "gateway"}}); }, 0},
        {"apply left a message unanswered", good,
         [](TableReceiver& rx) {
             // The apply fails and leaves a message unanswered, so the load prints the
             // partly-configured warning after the error.
             rx.applyAnswer = false;
             rx.applyUnanswered = true;
         },
         1,
         "The receiver stopped answering while the configuration was being sent; it may now be partly "
         "configured.\n"},
        // Every message was answered, or none could be sent: no word of a
        // receiver that stopped answering.
        {"apply refused to send", good, [](TableReceiver& rx) { rx.applyAnswer = false; }, 1},
    };
    // Each row installs a fresh receiver, so state from one failure cannot reach the next.
    for (const FailedLoad& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installXmlReceiver(makeXmlReceiver(t8ProgramModel(), true));
        c.prepare(rx);
        // A change left pending by an earlier command goes too.
        ASSERT_TRUE(rx.setParameter(LBAND_FREQUENCY, "1300"));
        // A row with no file function stands for no file name, and the call then passes nullptr.
        const std::string file = c.file ? c.file(*this) : std::string();
        int result = 0;
        EXPECT_EQ(capture([&] { return load_command(c.file ? file.c_str() : nullptr); }, result),
                  std::string(c.message) + c.more);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(rx.applied.size(), c.applies);
        EXPECT_FALSE(rx.anythingPending());
        EXPECT_FALSE(rx.tableWritesPending());
        // The pointer comparison picks the file-error rows; in them the pending LBAND_FREQUENCY
        // reads 1450.5 again, not the 1300 set above.
        if (c.message == kLoadError) {
            EXPECT_EQ(rx.getParameter(LBAND_FREQUENCY, PENDING_PARAMETERS)->getM_value(), "1450.5");
        }
        EXPECT_EQ(rx.statusReads, c.statusReads);
    }
}

TEST_F(ConfigCommands, XmlStatusPrintsTheDocumentAlone)
{
    TableReceiver& rx = installXmlReceiver(makeXmlReceiver(t8ProgramModel(), true));
    int result = -1;
    // capture returns the printed text and stores the command's return value in result.
    const std::string out = capture([] { return xmlStatus_command(); }, result);
    EXPECT_EQ(result, 0);
    // Identifiers, then status values in code order; no message around it.
    const std::string body =
        "    <RECEIVER_MAC>02-48-17-ab-0c-09</RECEIVER_MAC>\n"
        "    <RECEIVER_IP>127.0.0.9</RECEIVER_IP>\n"
        "    <SIGNAL_LOCK>Locked</SIGNAL_LOCK>\n"
        "    <CARRIER_TO_NOISE>9.5</CARRIER_TO_NOISE>\n"
        "</RECEIVER_STATUS>\n";
    // rfind from position 0 tests only for a prefix; the time stamp varies, so the document is
    // checked by its start and its fixed end.
    ASSERT_EQ(out.rfind("<RECEIVER_STATUS TIME_STAMP=\"", 0), 0u) << out;
    ASSERT_GE(out.size(), body.size());
    EXPECT_EQ(out.substr(out.size() - body.size()), body) << out;
    // xmlStatus prints the values already held and reads no status from the receiver.
    EXPECT_EQ(rx.statusReads, 0);
}

// A status document that cannot be written out is not reported as shown.
TEST_F(ConfigCommands, XmlStatusFailsWhenStandardOutputCannotBeWritten)
{
    installXmlReceiver(makeXmlReceiver(t8ProgramModel(), true));
    // Writes to /dev/full fail, so the status document cannot be written out.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "/dev/full not available";
    // Flushes earlier output first so it is not lost once file descriptor 1 is redirected.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::dup2(full, STDOUT_FILENO), STDOUT_FILENO);
    const int result = xmlStatus_command();
    // Drops output still buffered for /dev/full so it is not flushed to the real output after the
    // restore, then clears the error flag set by the failed write.
    __fpurge(stdout);
    std::clearerr(stdout);
    ASSERT_EQ(::dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(result, -1);
}

// Every command checks the login and the link first.
TEST_F(ConfigCommands, CommonChecksComeFirst)
{
    // Each command runs twice: once with no session, and once with a receiver that is disconnected
    // and has no address.
    const std::vector<std::pair<const char*, std::function<int()>>> commands = {
        {"save", [this] { return save_command(path("x.xml").c_str()); }},
        {"load", [this] { return load_command(path("x.xml").c_str()); }},
        {"xmlstatus", [] { return xmlStatus_command(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.first);
        int result = 0;
        endSession();
        EXPECT_EQ(capture(c.second, result), kNotLoggedIn);
        EXPECT_EQ(result, -1);
        TableReceiver& rx = installXmlReceiver(makeXmlReceiver(t8ProgramModel(), true));
        rx.isConnected = false;
        rx.socketsOpen = false;
        rx.getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->initAttributes();  // nowhere to connect to
        EXPECT_EQ(capture(c.second, result), kNotResponding);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(rx.applied.empty());
    }
    // Neither failure got as far as saving, so the save target was never created.
    EXPECT_EQ(access(path("x.xml").c_str(), F_OK), -1);
}

}  // namespace
