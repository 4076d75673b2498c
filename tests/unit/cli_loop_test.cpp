// Shell engine loop: line editing keys and their echo, history, immediate
// help, the ways the loop ends and the idle limit.
#include <gtest/gtest.h>

#include "FakeCliTerminal.h"
#include "shell/PosixTerminal.h"
#include "shell/cli.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Cleared by SetUp and again by each table case, so every check sees only the runs its own keys
// caused.
std::vector<std::string> g_runs;  // command name and words of each callback run

// Records the command text followed by each word, with one space before each, so "show lan" with
// no words is stored as "show lan"; returning 0 lets the loop carry on to the next line.
int recordRun(cli_def*, const char* command, char** argv, int argc)
{
    std::string run = command;
    for (int i = 0; i < argc; ++i)
        run += std::string(" ") + argv[i];
    g_runs.push_back(run);
    return 0;
}

// Records the run like recordRun, then returns CLI_QUIT so the loop ends after this command;
// WaysTheLoopEnds relies on the "say x" typed after "exit" never running.
int endShell(cli_def* cli, const char* command, char** argv, int argc)
{
    recordRun(cli, command, argv, argc);
    return CLI_QUIT;
}

// Every test starts from a fresh engine with hostname "RXMT", so the prompt is "\r\nRXMT> ", and
// the same command tree: say, show lan, set password and exit.
class CliLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_runs.clear();
        cli = cli_init();
        ASSERT_NE(cli, nullptr);
        // The fixture's own terminal is installed first; table-driven tests swap in a fresh
        // FakeCliTerminal for each case.
        cli_set_terminal(cli, &term);
        cli_set_hostname(cli, "RXMT");
        cli_register_command(cli, nullptr, "say", recordRun, 0, MODE_EXEC, "Say it.");
        // Registered with a null callback, so show only serves as the parent of lan; set below
        // works the same way for password.
        cli_node* show = cli_register_command(cli, nullptr, "show", nullptr, 0, MODE_EXEC, nullptr);
        cli_register_command(cli, show, "lan", recordRun, 0, MODE_EXEC, "Display LAN interface settings.");
        cli_node* set = cli_register_command(cli, nullptr, "set", nullptr, 0, MODE_EXEC, nullptr);
        // CLI_NO_HISTORY keeps lines of this command out of history, which is why the history
        // listing test never shows the password line.
        cli_register_command(cli, set, "password", recordRun, 0, MODE_EXEC, "Change password.", CLI_NO_HISTORY);
        cli_register_command(cli, nullptr, "exit", endShell, 0, MODE_EXEC, "Exit.");
    }
    void TearDown() override { cli_done(cli); }

    // Queues the keys on the fixture terminal and runs the loop until it ends; whichever way it
    // ends, the loop must return 0.
    void session(const std::string& keys)
    {
        term.type(keys);
        EXPECT_EQ(cli_loop(cli), 0);
    }

    cli_def* cli = nullptr;
    FakeCliTerminal term;
};

// Each case types its keys plus a newline into a fresh terminal and must cause exactly one run,
// recorded as the line the editing left; e.g. "say abc", two steps left, then X gives "say aXbc".
TEST_F(CliLoop, EditingKeysShapeTheLine)
{
    const struct
    {
        std::string keys;
        const char* ran;
    } cases[] = {
        {"say abc", "say abc"},
        {"say abc\x02\x02X", "say aXbc"},
        {"say abc\x1b[D\x1b[DX", "say aXbc"},
        {"ay abc\x01s", "say abc"},
        {"say ac\x02\x02\x05" "d", "say acd"},
        {"say ac\x01\x06\x06\x06\x06\x06" "b", "say abc"},
        {"say ac\x01\x1b[C\x1b[C\x1b[C\x1b[C\x1b[C" "b", "say abc"},
        {"say abc\x02\x08", "say ac"},
        {"say abcd\x7f", "say abc"},
        {"say abc def  \x17xyz", "say abc xyz"},
        {"junk\x15say ok", "say ok"},
        {"say abcdef\x02\x02\x02\x0b", "say abc"},
        {"say a\x1bqb", "say ab"},
        {"say a\x1b[Zb", "say ab"},
        // Escape sequences are read whole: Delete takes the character under
        // the cursor; application-mode cursor keys move; the rest (Ctrl-Right,
        // function keys, the markers of a bracketed paste) leave no trace.
        {"say abc\x02\x02\x1b[3~", "say ac"},
        {"say ab\x1b[3~c", "say abc"},
        {"say ac\x1bODb", "say abc"},
        {"say ac\x1bOD\x1bOCb", "say acb"},
        {"say a\x1b[1;5Cb", "say ab"},
        {"say a\x1b[15~\x1bOPb", "say ab"},
        {"say \x1b[200~pasted\x1b[201~", "say pasted"},
        {std::string("say a\0b", 7), "say ab"},
        {"say a\x0c" "b", "say ab"},
        {"say a\x03\x09\x1a" "b", "say ab"},
        {"say a\x04" "b", "say ab"},
        {"say a\rb", "say a b"},
    };
    for (const auto& c : cases) {
        g_runs.clear();
        // A new terminal per case keeps one case's unread input or echoed output away from the
        // next; input ends after the newline, which ends the loop.
        FakeCliTerminal fresh(c.keys + "\n");
        cli_set_terminal(cli, &fresh);
        cli_loop(cli);
        // Streaming the expected text names the failing case in the report.
        ASSERT_EQ(g_runs.size(), 1u) << c.ran;
        EXPECT_EQ(g_runs[0], c.ran);
    }
}

// No case ends with a newline, so the output is exactly the first prompt followed by the echo of
// the edits; e.g. "ab", one step left, then X echoes "Xb" and one backspace to put the cursor back
// before b.
TEST_F(CliLoop, EditingEcho)
{
    // The engine writes a line break before every prompt, including the first.
    const std::string prompt = "\r\nRXMT> ";
    const struct
    {
        std::string keys;
        std::string echo;
    } cases[] = {
        {"ab\x02X", "ab\bXb\b"},
        {"abc\x02\x08", "abc\b\bc \b\b"},
        {"abc\x02\x15", "abc\b \b\b\b   \b\b\b"},
        {"abc\x02\x02\x0b", "abc\b\b  \b\b"},
        {"abc\x01", "abc\rRXMT> "},
        {"ab\x08", "ab\b \b"},
        {"\x08", "\a"},
        {"\x09", "\a"},
        {"ab\x02\x09", "ab\b"},
        {"\x03", "\a"},
        {"ab\x02\x06", "ab\bb"},
        {"ab\x02\x02\x05", "ab\b\bab"},
        {"ab\x02\x0c", "ab\b" + prompt + "ab\b"},
        {"abc\x02\x02\x1b[3~", "abc\b\bc \b\b"},
        {"ab\x1b[3~", "ab\a"},
        {"ab\x1bOD", "ab\b"},
        {"ab\x1b[1;5C\x1b[200~", "ab"},
    };
    for (const auto& c : cases) {
        FakeCliTerminal fresh(c.keys);  // end of input follows
        cli_set_terminal(cli, &fresh);
        cli_loop(cli);
        EXPECT_EQ(fresh.out, prompt + c.echo) << c.keys;
    }
    // No case typed a newline, so no command may have run.
    EXPECT_TRUE(g_runs.empty());
}

// The banner is written once, before the first prompt; "aXb" is not registered, so the error
// quotes it, and end of input at the next prompt ends the loop.
TEST_F(CliLoop, BannerPromptAndCommandOutput)
{
    cli_set_banner(cli, "RXMT Utility");
    session("ab\x02X\n");
    EXPECT_EQ(term.out, "RXMT Utility\r\n"
                        "\r\nRXMT> ab\bXb\b\r\n"
                        "Invalid command \"aXb\"\r\n"
                        "\r\nRXMT> ");
}

// The editor holds at most 4095 characters: the extra b is refused with a bell right after the
// last a, and the stored line keeps its full length.
TEST_F(CliLoop, FullLineRingsTheBellAndKeepsItsLength)
{
    const std::string full = "say " + std::string(4091, 'a');  // 4095 characters
    session(full + "b\n");
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0], full);
    EXPECT_NE(term.out.find("a\a\r\n"), std::string::npos);

    // Inserting inside a full line drops its last character.
    g_runs.clear();
    // One step left puts the cursor before the last a; inserting b gives "say " + 4090 a + "b" +
    // "a", 4096 characters, and the trailing a is dropped to keep 4095.
    FakeCliTerminal inside(full + "\x02" "b\n");
    cli_set_terminal(cli, &inside);
    cli_loop(cli);
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0], "say " + std::string(4090, 'a') + "b");
}

TEST_F(CliLoop, HistoryKeepsLinesButNotHistoryQueriesOrSecrets)
{
    // "say x?" shows help on the ?, then the line-clearing key wipes it before "history" is typed,
    // so that line is never entered.
    session("show la\nhist\nset password s3cret\nsay x?\x15history\n");
    const std::string histLines = "\r\nCommand history:\r\n  0. show la\r\n  1. hist\r\n";
    // "hist" lists itself; "history" lists the same two entries.
    const size_t first = term.out.find(histLines);
    ASSERT_NE(first, std::string::npos) << term.out;
    // The output must end with the last listing and a fresh prompt; equal to the first listing, it
    // shows that neither the password line, the cleared line nor "history" itself had been added
    // by then.
    EXPECT_EQ(term.out.substr(term.out.rfind("\r\nCommand history:")), histLines + "\r\nRXMT> ");
    // The two listings must be distinct occurrences, so the check proves both commands printed.
    EXPECT_NE(first, term.out.rfind("\r\nCommand history:"));
}

// Three lines run first, so history holds one, two, three; each case's keys then recall an entry,
// and the fourth run shows which. Four steps back wraps from the oldest to "say three"; one step
// forward from the fresh line gives "say two", and three wrap round to "say one".
TEST_F(CliLoop, HistoryRecall)
{
    const std::string stored = "say one\nsay two\nsay three\n";
    const struct
    {
        std::string keys;
        const char* ran;
    } cases[] = {
        {"\x10", "say three"},
        {"\x10\x10", "say two"},
        {"\x10\x10\x10", "say one"},
        {"\x10\x10\x10\x10", "say three"},
        {"\x1b[A\x1b[A", "say two"},
        {"\x0e", "say two"},
        {"\x0e\x0e", "say three"},
        {"\x0e\x0e\x0e", "say one"},
        {"\x1b[B", "say two"},
        {"\x10\x10\x0e", "say three"},
        {"abc\x10", "say three"},
        {"\x10 more", "say three more"},
    };
    for (const auto& c : cases) {
        g_runs.clear();
        FakeCliTerminal fresh(stored + c.keys + "\n");
        cli_set_terminal(cli, &fresh);
        cli_loop(cli);
        // Three stored runs plus the recalled line.
        ASSERT_EQ(g_runs.size(), 4u) << c.ran;
        EXPECT_EQ(g_runs[3], c.ran);
    }

    // Empty history: nothing to recall.
    g_runs.clear();
    // With an empty history both recall directions leave the line empty, so only the typed "say x"
    // runs.
    FakeCliTerminal empty("\x10\x0esay x\n");
    cli_set_terminal(cli, &empty);
    cli_loop(cli);
    EXPECT_EQ(g_runs, std::vector<std::string>{"say x"});
}

TEST_F(CliLoop, RecallErasesTheShownLine)
{
    // One stored line, then "ab" with the cursor moved before b, then one step back in history.
    session("say one\nab\x02\x10");
    // Erase "ab" (cursor before b), then show the entry.
    EXPECT_NE(term.out.find("ab\b \b\b  \b\bsay one"), std::string::npos) << term.out;
}

TEST_F(CliLoop, HistoryDropsTheOldestWhenFull)
{
    for (int i = 0; i < 300; ++i)
        cli_add_history(cli, ("line " + std::to_string(i)).c_str());
    EXPECT_EQ(cli->history[0], "line 44");
    EXPECT_EQ(cli->history[254], "line 298");
    EXPECT_EQ(cli->history[255], "line 299");

    const std::string longLine(5000, 'x');
    // An entry longer than the editor's line is cut to 4095 characters when stored.
    cli_add_history(cli, longLine.c_str());
    EXPECT_EQ(cli->history[255].size(), 4095u);
}

TEST_F(CliLoop, ImmediateHelpRunsAndKeepsTheLine)
{
    // The ? acts as soon as it is typed: help for "show " is printed, the prompt is redrawn with
    // the line minus the ?, and the following "lan" and newline complete "show lan", the only run.
    session("show ?lan\n");
    const size_t help = term.out.find("show ?\r\n\r\nCommands available:\r\n");
    ASSERT_NE(help, std::string::npos) << term.out;
    EXPECT_NE(term.out.find("\r\nRXMT> show lan\r\n", help), std::string::npos) << term.out;
    EXPECT_EQ(g_runs, std::vector<std::string>{"show lan"});
}

// quit in any letter case or any prefix such as "qu" ends the loop without a callback; exit and
// its prefixes run endShell; \x04 ends the loop on an empty line but is ignored inside one; end of
// input drops a partial line. Nothing is ever written to the error stream.
TEST_F(CliLoop, WaysTheLoopEnds)
{
    const struct
    {
        std::string keys;
        std::vector<std::string> ran;
    } cases[] = {
        {"quit\nsay x\n", {}},
        {"QuIt\nsay x\n", {}},
        {"qu\nsay x\n", {}},
        {"\x04say x\n", {}},
        {"exit\nsay x\n", {"exit"}},
        {"EX\nsay x\n", {"exit"}},
        {"e\nsay x\n", {"exit"}},
        {"say partial", {}},
        {"say x\x04\nsay y\n", {"say x", "say y"}},
    };
    for (const auto& c : cases) {
        g_runs.clear();
        FakeCliTerminal fresh(c.keys);
        cli_set_terminal(cli, &fresh);
        EXPECT_EQ(cli_loop(cli), 0);
        EXPECT_EQ(g_runs, c.ran) << c.keys;
        EXPECT_EQ(fresh.err, "");
    }

    // On an empty line \x04 echoes "quit" and a line end, then stops reading, so the six
    // characters "say x\n" stay unread.
    FakeCliTerminal ctrlD("\x04say x\n");
    cli_set_terminal(cli, &ctrlD);
    cli_loop(cli);
    EXPECT_EQ(ctrlD.out, "\r\nRXMT> quit\r\n");
    EXPECT_EQ(ctrlD.keysLeft(), 6u);
}

TEST_F(CliLoop, IdleLimitEndsTheShellWithoutRunningThePartialLine)
{
    // The idle mark between the two typed parts makes the wait for a key expire there; the partial
    // line never runs and the five characters "tial\n" stay unread.
    term.type("say par");
    term.idle();
    term.type("tial\n");
    EXPECT_EQ(cli_loop(cli), 0);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_EQ(term.err, "\nNo activity for 600 seconds.  Exiting.\n");
    EXPECT_EQ(term.keysLeft(), 5u);
    // Every wait for a key asks for the default limit of 600 seconds.
    for (int wait : term.waits)
        EXPECT_EQ(wait, 600);

    // A shortened limit still reports the nominal one.
    FakeCliTerminal shortened;
    shortened.idle();
    cli_set_terminal(cli, &shortened);
    // The limit is set once the new terminal is installed; its single wait asks for 2 seconds, yet
    // the message still names 600.
    cli_set_idle_timeout(cli, 2);
    cli_loop(cli);
    EXPECT_EQ(shortened.waits, std::vector<int>{2});
    EXPECT_EQ(shortened.err, "\nNo activity for 600 seconds.  Exiting.\n");
}

// The real terminal on pipes: the alarm ends a wait for a key, and never
// runs while a command runs.
class RealTerminalIdle : public ::testing::Test
{
protected:
    // The engine reads keys from in[0] and writes output and errors to out[1] and err[1]; the read
    // ends of out and err are non-blocking so drain returns once a pipe is empty, and the
    // one-second limit makes the alarm fire quickly.
    void SetUp() override
    {
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(err), 0);
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        fcntl(err[0], F_SETFL, O_NONBLOCK);
        cli = cli_init();
        ASSERT_NE(cli, nullptr);
        terminal = new PosixTerminal(in[0], out[1], err[1]);
        cli_set_terminal(cli, terminal);
        cli_set_idle_timeout(cli, 1);
    }
    // The engine is freed before the terminal it uses, then all six pipe ends are closed.
    void TearDown() override
    {
        cli_done(cli);
        delete terminal;
        for (int* p : {in, out, err}) {
            close(p[0]);
            close(p[1]);
        }
    }

    // Reads until read returns 0 or -1; on the non-blocking read ends an empty pipe gives -1,
    // ending the loop with what was read so far. On a blocking descriptor it would wait for the
    // writer instead.
    static std::string drain(int fd)
    {
        std::string text;
        char buf[512];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        return text;
    }

    int in[2];
    int out[2];
    int err[2];
    cli_def* cli = nullptr;
    PosixTerminal* terminal = nullptr;
};

// Set by slowCommand for the test to inspect after the loop returns; -1 means the command never
// ran.
bool g_sleptWhole = false;
int g_loopOKAfterSleep = -1;

// Sleeps 1.5 s, past the one-second limit; nanosleep returns 0 only when no signal cut the sleep
// short, so g_sleptWhole shows the alarm stayed quiet while the command ran. loopOK is read after
// the sleep, and the test expects 1.
int slowCommand(cli_def*, const char*, char**, int)
{
    struct timespec wait = {1, 500000000};  // longer than the idle limit
    g_sleptWhole = nanosleep(&wait, nullptr) == 0;
    g_loopOKAfterSleep = loopOK;
    return 0;
}

TEST_F(RealTerminalIdle, AlarmEndsTheWaitForAKey)
{
    // The write end stays open, so after "say" the loop blocks for a key until the alarm; the time
    // taken must be at least 0.9 s and under 5 s.
    ASSERT_EQ(write(in[1], "say", 3), 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cli_loop(cli), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(drain(err[0]), "\nNo activity for 600 seconds.  Exiting.\n");
    // This fixture sets no hostname, so the prompt is a bare "> ".
    EXPECT_EQ(drain(out[0]), "\r\n> say");
}

// The command outlasts the limit without being cut short, and the idle message still appears once
// the loop is back waiting for the next key.
TEST_F(RealTerminalIdle, CommandOutlastingTheLimitIsNotInterrupted)
{
    cli_register_command(cli, nullptr, "slow", slowCommand, 0, MODE_EXEC, "x");
    ASSERT_EQ(write(in[1], "slow\n", 5), 5);
    EXPECT_EQ(cli_loop(cli), 0);
    EXPECT_TRUE(g_sleptWhole);
    EXPECT_EQ(g_loopOKAfterSleep, 1);
    EXPECT_EQ(drain(err[0]), "\nNo activity for 600 seconds.  Exiting.\n");
}

TEST_F(RealTerminalIdle, EndOfInputEndsTheLoop)
{
    ASSERT_EQ(write(in[1], "say", 3), 3);
    // Closing the write end makes reads report end of input after "say", so the loop ends without
    // the idle message.
    close(in[1]);
    in[1] = open("/dev/null", O_WRONLY);  // keep TearDown's close harmless
    EXPECT_EQ(cli_loop(cli), 0);
    EXPECT_EQ(drain(err[0]), "");
}

} // namespace
