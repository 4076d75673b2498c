// The shell as a process on a pseudo-terminal: typing and line editing,
// history keys, immediate help, output filters, the ways it ends (exit,
// Ctrl-D, end of input, the idle limit, signals, a refused start-up login)
// and the terminal attributes afterwards. Runs inside a private network
// namespace.
#include "Harness.h"
#include "ShellScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

const int kWaitMs = 10000;

// Runs the command given after its first two arguments on the terminal it
// got, with SIGINT and SIGQUIT at their default actions for the command only
// (so Ctrl-C ends the command, not this wrapper). It watches the terminal
// attributes while the command runs, creates the file named by its second
// argument once it has seen the command switch the terminal, and prints,
// after the command ended,
//   EXIT=<status, negative: signal> SWITCHED=<the shell cleared ICANON and
//   ECHO at some point> RESTORED=<attributes equal to those before>
// The first argument names a signal to send once the command switched the
// terminal ("TERM", "HUP"), or "-".
const char kWrapper[] = R"PY(
import signal, subprocess, sys, termios, threading, time
for s in (signal.SIGINT, signal.SIGQUIT):
    signal.signal(s, signal.SIG_IGN)
def child():
    for s in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(s, signal.SIG_DFL)
before = termios.tcgetattr(0)
switched = []
done = threading.Event()
def watch():
    while not done.is_set():
        lflag = termios.tcgetattr(0)[3]
        if not lflag & (termios.ICANON | termios.ECHO):
            switched.append(1)
            open(sys.argv[2], 'w').close()
            return
        time.sleep(0.002)
watcher = threading.Thread(target=watch)
watcher.start()
p = subprocess.Popen(sys.argv[3:], preexec_fn=child)
if sys.argv[1] != '-':
    deadline = time.time() + 20
    while not switched and time.time() < deadline and p.poll() is None:
        time.sleep(0.01)
    time.sleep(0.1)
    p.send_signal(getattr(signal, 'SIG' + sys.argv[1]))
rc = p.wait()
done.set()
watcher.join()
after = termios.tcgetattr(0)
sys.stdout.write('\nEXIT=%d SWITCHED=%d RESTORED=%d\n' % (rc, bool(switched), before == after))
sys.stdout.flush()
)PY";

class ShellTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        char pattern[] = "/tmp/rxmt-shellterm-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
    }
    void TearDown() override
    {
        session.reset();
        (void)std::remove(switchedFile().c_str());
        (void)rmdir(m_dir.c_str());
    }

    // The file the wrapper creates once it has seen the terminal switched.
    std::string switchedFile() const { return m_dir + "/switched"; }

    // rxmt with `args` under the wrapper; `signalName` as the wrapper's.
    // Any session started before is ended first.
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& signalName = "-")
    {
        session.reset(new PtySession());
        (void)std::remove(switchedFile().c_str());
        std::vector<std::string> argv = {"python3", "-S", "-c", kWrapper, signalName, switchedFile(), rxmtBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        return pty().start(argv, env);
    }

    // Waits until the wrapper has seen the shell switch the terminal, so
    // that what is typed next cannot end the shell before it looked.
    bool switchSeen()
    {
        for (int waited = 0; waited < kWaitMs; waited += 5) {
            if (access(switchedFile().c_str(), F_OK) == 0)
                return true;
            usleep(5000);
        }
        return false;
    }

    PtySession& pty() { return *session; }

    // The wrapper's closing line and its exit.
    void expectEnd(const std::string& summary)
    {
        EXPECT_TRUE(shows(summary)) << pty().output();
        EXPECT_TRUE(pty().waitExit(kWaitMs));
    }

    // Waits for what the program writes (as the terminal shows it).
    bool shows(const std::string& written) { return pty().waitFor(tty(written), kWaitMs); }

    // Sends keys and waits for what the shell writes in answer.
    void type(const std::string& keys, const std::string& answer)
    {
        ASSERT_TRUE(pty().send(keys));
        EXPECT_TRUE(shows(answer)) << "after " << keys << ":\n" << pty().sinceMark();
    }

    std::unique_ptr<PtySession> session;
    std::string m_dir;
};

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

TEST_F(ShellTerminal, TypingEditingHistoryHelpAndFilters)
{
    ASSERT_TRUE(start({}));
    ASSERT_TRUE(shows("RXMT Utility\r\n\r\nRXMT> ")) << pty().output();
    ASSERT_TRUE(switchSeen());

    // Typed keys are echoed by the shell; Delete and Backspace take back.
    type("sh vx\x7f\r", "sh vx\b \b\r\n\nRXMT Version 2.1.10\n\r\nRXMT> ");
    // A "?" at the end runs the line at once and offers it again without
    // the "?".
    type("sh q\bla ?", "sh q\b \bla ?\r\n\nshow lan interface\n"
                        "Display configuration of receiver's LAN interface.\n\r\nRXMT> sh la ");

    // Ctrl-U empties the line; the arrow key brings back the newest history
    // entry (the "?" line was not kept), which runs again.
    type("\x15\x1b[A", "sh v");
    type("\r", "\r\n\nRXMT Version 2.1.10\n\r\nRXMT> ");
    // Ctrl-P walks back from the newest entry.
    type("\x10\x10", "sh v");
    type("\x15hist\r", "Command history:\r\n  0. sh v\r\n  1. sh v\r\n  2. hist\r\n\r\nRXMT> ");

    // "?" at the end of a line lists the help at once (three pages) and
    // leaves the line ready to go on.
    ASSERT_TRUE(pty().send("show ?"));
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(pty().waitFor("-- More --", kWaitMs)) << pty().sinceMark();
        ASSERT_TRUE(pty().send(" "));
    }
    EXPECT_TRUE(shows("  version              Display RXMT version information.\r\n"
                      "  device               Display device model and firmware information.\r\n"))
        << pty().sinceMark();
    type("v\r", "\r\nRXMT> show v\r\n\nRXMT Version 2.1.10\n");

    // Output filters act on what the command prints.
    type("sh v | include Version\r", "sh v | include Version\r\nRXMT Version 2.1.10\n\r\nRXMT> ");
    type("sh v | exclude Version\r", "sh v | exclude Version\r\n\n\r\nRXMT> ");
    type("sh v | count\r", "sh v | count\r\n1\r\n\r\nRXMT> ");
    type("sh v | b x\r", "Ambiguous filter \"b\" (begin, between)\r\n\r\nRXMT> ");

    type("exit\r", "exit\r\n");
    expectEnd("EXIT=0 SWITCHED=1 RESTORED=1");
    EXPECT_EQ(count(pty().output(), "RXMT Version 2.1.10"), 4u) << pty().output();
}

TEST_F(ShellTerminal, EveryWayOutRestoresTheTerminal)
{
    struct Way {
        const char* name;
        std::vector<std::string> env;
        const char* signalName;
        std::string keys;      // typed once the prompt is there
        std::string shown;     // then expected on the screen
        std::string last;      // typed after that
        std::string summary;
    };
    const Way ways[] = {
        {"exit", {}, "-", "EXIT\r", "EXIT\r\n", "", "EXIT=0 SWITCHED=1 RESTORED=1"},
        {"quit", {}, "-", "quit\r", "quit\r\n", "", "EXIT=0 SWITCHED=1 RESTORED=1"},
        {"Ctrl-D", {}, "-", "\x04", "quit\r\n", "", "EXIT=0 SWITCHED=1 RESTORED=1"},
        {"Ctrl-C", {}, "-", "sh v", "sh v", "\x03", "EXIT=-2 SWITCHED=1 RESTORED=1"},
        {"SIGTERM", {}, "TERM", "", "", "", "EXIT=-15 SWITCHED=1 RESTORED=1"},
        {"SIGHUP", {}, "HUP", "", "", "", "EXIT=-1 SWITCHED=1 RESTORED=1"},
        // The partly typed line is not run; the message names the nominal
        // limit.
        {"idle limit", {"RXMT_TEST_IDLE_SECONDS=1"}, "-", "sh v",
         "sh v\nNo activity for 600 seconds.  Exiting.\n", "", "EXIT=0 SWITCHED=1 RESTORED=1"},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(start({}, w.env, w.signalName));
        if (!w.keys.empty()) {
            ASSERT_TRUE(pty().waitFor("RXMT> ", kWaitMs)) << pty().output();
            ASSERT_TRUE(switchSeen());
            type(w.keys, w.shown);
        }
        if (!w.last.empty()) {
            ASSERT_TRUE(pty().send(w.last));
        }
        expectEnd(w.summary);
        EXPECT_EQ(pty().output().find("RXMT Version"), std::string::npos) << pty().output();
    }
}

TEST_F(ShellTerminal, EndOfInputEndsTheShellWithoutRunningAPartialLine)
{
    RunOptions options;
    options.stdinText = "sh v\nsh d";
    ProcessResult r = runRxmt({}, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "RXMT Utility\r\n\r\nRXMT> sh v\r\n\nRXMT Version 2.1.10\n\r\nRXMT> sh d");
    EXPECT_EQ(r.err, "");
}

TEST_F(ShellTerminal, RefusedStartUpLoginOpensNoShell)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* shown;
        const char* summary;
    } cases[] = {
        // Nobody answers at that address: the login fails, the shell stays
        // shut and the terminal was never left switched.
        {"no receiver", {"-ip", "127.0.0.9", "-pw", "secret", "-timeout", "200"}, "\nLogin unsuccessful.\n\n",
         "EXIT=0 SWITCHED="},
        {"no password", {"-ip", "127.0.0.9"}, "\nMissing IP address or password for connection to Kavix receiver.\n",
         "EXIT=0 SWITCHED="},
        // Counted as shell switches, refused by the exact parser before the
        // terminal is touched.
        {"capital switches", {"-IP", "127.0.0.9", "-PW", "x"}, "unknown option", "EXIT=1 SWITCHED=0 RESTORED=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.args));
        EXPECT_TRUE(shows(c.shown)) << pty().output();
        expectEnd(c.summary);
        EXPECT_EQ(pty().output().find("RXMT Utility"), std::string::npos) << pty().output();
        EXPECT_NE(pty().output().find("RESTORED=1"), std::string::npos) << pty().output();
    }
}

}  // namespace
