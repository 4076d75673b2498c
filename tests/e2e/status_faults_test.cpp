// Receivers that stop answering their status poll after the login, or answer
// it wrongly, through the rxmt binary: a TPlus receiver (T6CA) and a T4J. A
// wrong reply ends its try at once, so four of them end a poll within a
// moment; a screen, CSV line or XML document that got no status shows
// nothing, says "Device is not responding." and the run ends with status 1;
// a silent status port costs one poll of 4 x 2 s per command, not two. Every
// case runs in a private network namespace of its own.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.61";
const char kPassword[] = "status12";
const char kNotResponding[] = "\nDevice is not responding.\n";

struct FaultCase {
    const char* name;
    const char* family;  // "t6" or "t4j"
    bool silent;         // silent after the login; else one byte too long
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

SimConfig receiverOf(const FaultCase& c)
{
    if (std::string(c.family) == "t4j")
        return t4jReceiver("02-48-17-4a-00-61", kPassword);
    return modelReceiver("T6CA", "02-48-17-c6-00-61", kPassword).merge(lockedT6());
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

class StatusFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    Simulator m_sim{kAddress};
};

}  // namespace

// Every status screen and export after the login, against a status port that
// then answers wrongly or not at all.
TEST_P(StatusFaults, ScreensAndExportsSayTheReceiverIsNotResponding)
{
    const FaultCase& c = GetParam();
    // The status poll is answered properly until the login (the signed read
    // of the PID table); then the fault.
    std::vector<std::string> fault = {"--fault-scope", "poll", "--fault-after", "pid_read"};
    if (c.silent) {
        fault.push_back("--silent");
    } else {
        fault.insert(fault.end(), {"--pad", "1"});
    }
    ASSERT_TRUE(m_sim.startWithConfig(receiverOf(c), fault)) << m_sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string csv = dir.path() + "/status.csv";

    // Wrong replies: every command; a silent port: two, as each costs a poll.
    const std::vector<std::string> commands =
        c.silent ? std::vector<std::string>{"-shsat", "-csv1status", csv}
                 : std::vector<std::string>{"-shdev",      "-shlan", "-shsat",      "-shlnb", "-shtraf",
                                            "-csv1status", csv,      "-csv2status", csv,      "-xmlstatus"};
    // Switch mode prints a line end before the XML document's place.
    const std::string expected =
        c.silent ? repeated(kNotResponding, 2) + "\n" : repeated(kNotResponding, 7) + "\n" + kNotResponding;
    std::vector<std::string> args = {"-ip", kAddress, "-pw", kPassword};
    args.insert(args.end(), commands.begin(), commands.end());
    RunOptions options;
    options.timeoutMs = 90000;
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runRxmt(args, options);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() /
        1000.0;

    EXPECT_EQ(r.exitCode, 1) << describe(r);
    // The messages alone: no value of any screen, no document.
    EXPECT_EQ(r.out, expected) << describe(r);
    EXPECT_EQ(fileText(csv), "");
    // The login was answered; the status polls after it were not, or wrongly.
    EXPECT_FALSE(filterDatagrams(m_sim.datagrams(), "pid", "ok").empty());
    EXPECT_FALSE(filterDatagrams(m_sim.datagrams(), "poll", c.silent ? "silent" : "ok").empty());
    if (c.silent) {
        // The login's own status read and one poll for each of the two
        // commands: 3 x 8 s (a command that polled twice would take 40 s).
        EXPECT_GE(seconds, 23.0);
        EXPECT_LT(seconds, 32.0);
    } else {
        // Wrong replies end their tries at once: no 2 s wait anywhere (a
        // single poll waited out would take 8 s; each command used to wait
        // out two).
        EXPECT_LT(seconds, 7.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, StatusFaults,
                         ::testing::Values(FaultCase{"T6OneByteTooLong", "t6", false},
                                           FaultCase{"T6Silent", "t6", true},
                                           FaultCase{"T4JOneByteTooLong", "t4j", false},
                                           FaultCase{"T4JSilent", "t4j", true}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
