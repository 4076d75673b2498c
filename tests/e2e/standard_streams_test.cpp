// The standard streams of the rxmt binary: started with one of descriptors
// 0, 1 and 2 closed, it sends the receiver nothing but the protocol's
// datagrams and ends by itself; a switch-mode run whose output could not be
// written exits 1. Each run has no controlling terminal (setsid), so nothing
// is ever asked on the terminal of whoever runs the tests. Runs inside a
// private network namespace.
#include "Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.7";
const char kPassword[] = "secret12";

class StandardStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        ASSERT_TRUE(sim.start({"--model", "T8VS2", "--mac", "02-48-17-c0-00-07", "--password", kPassword,
                               "--command-port", "9100"}))
            << sim.log();
    }

    // rxmt with `args` in a session of its own, its standard descriptors
    // first changed by the shell redirection `redirect` (such as ">&-").
    static ProcessResult run(const std::string& redirect, const std::vector<std::string>& args,
                             const std::string& input = "")
    {
        std::vector<std::string> argv = {"sh", "-c", "exec setsid -w \"$0\" \"$@\" " + redirect, rxmtBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.stdinText = input;
        options.timeoutMs = 20000;
        return runProgram(argv, options);
    }

    // The datagrams the simulator received from the `from`th on that were
    // not its protocol's.
    std::vector<std::string> strayDatagrams(size_t from) const
    {
        std::vector<std::string> stray;
        const std::vector<RecordedDatagram> all = sim.datagrams();
        for (size_t i = from; i < all.size(); ++i)
            if (!all[i].sent && all[i].verdict != "ok")
                stray.push_back(all[i].role + " " + all[i].verdict + " " + std::to_string(all[i].bytes.size()) +
                                " bytes");
        return stray;
    }

    Simulator sim{kAddress};
};

TEST_F(StandardStreams, ClosedDescriptorsNeverReachTheReceiver)
{
    const std::vector<std::string> login = {"-ip", kAddress, "-pw", kPassword, "-timeout", "3000"};
    const struct {
        const char* name;
        const char* redirect;
        std::vector<std::string> args;
        std::string input;
        std::string output;  // expected within standard output
    } cases[] = {
        // Screens and the status document.
        {"output closed", ">&-", {"-shdev", "-xmlstatus"}, "", ""},
        // The shell's banner, screens and error messages.
        {"output closed, shell", ">&-", {}, "sh d\nbogus\nexit\n", ""},
        // The password prompt without a terminal goes to standard error.
        {"error closed, shell", "2>&-", {kAddress}, std::string(kPassword) + "\nsh d\nbogus\nexit\n",
         "Device Type:\tT8VS2"},
        // A login by address asks for the password: end of input, no
        // socket read in its place.
        {"input closed, shell", "<&-", {kAddress}, "", "RXMT> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = sim.datagrams().size();
        std::vector<std::string> args = c.args;
        if (c.args.empty() || c.args[0][0] == '-')
            args.insert(args.begin(), login.begin(), login.end());
        const ProcessResult r = run(c.redirect, args, c.input);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
        EXPECT_GT(sim.datagrams().size(), before);  // it did reach the receiver
        EXPECT_EQ(strayDatagrams(before), std::vector<std::string>{});
    }
}

TEST_F(StandardStreams, LostOutputFailsTheRun)
{
    const struct {
        const char* name;
        const char* redirect;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"screen to a pipe", "", {"-ip", kAddress, "-pw", kPassword, "-shdev"}, 0},
        {"screen to a full device", ">/dev/full", {"-ip", kAddress, "-pw", kPassword, "-shdev"}, 1},
        {"status document to a full device", ">/dev/full", {"-ip", kAddress, "-pw", kPassword, "-xmlstatus"}, 1},
        {"help to a full device", "2>/dev/full", {"-help"}, 1},
        {"receiver list to a full device", ">/dev/full", {"-list"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = run(c.redirect, c.args);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    }
}

}  // namespace
