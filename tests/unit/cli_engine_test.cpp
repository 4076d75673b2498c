// Shell engine: command tree, abbreviation matching, line splitting,
// command execution, help listings and paging.
#include <gtest/gtest.h>

#include "FakeCliTerminal.h"
#include "shell/cli.h"

#include <map>
#include <string>
#include <vector>

namespace {

// One recorded callback invocation, kept so that tests can compare the command name and arguments
// the engine passed.
struct Call
{
    std::string command;
    std::vector<std::string> args;
    // Tells whether the engine ended argv with a null entry or left a following word (a filter's
    // "|") in that slot.
    bool nextIsNull = false;  // argv[argc] == nullptr
    std::string next;         // argv[argc] otherwise
};

// Shared by recordCall and the fixture. It is cleared in SetUp and again before each run, so only
// the calls of the latest line are seen.
std::vector<Call> g_calls;

// Reads argv[argc] as well as argv[0..argc-1], so the engine must always pass an array with at
// least argc + 1 entries.
int recordCall(cli_def*, const char* command, char** argv, int argc)
{
    Call call;
    call.command = command;
    for (int i = 0; i < argc; ++i)
        call.args.push_back(argv[i]);
    call.nextIsNull = argv[argc] == nullptr;
    if (argv[argc])
        call.next = argv[argc];
    g_calls.push_back(call);
    return 0;
}

// One row of the command tree. Rows with leaf false are registered with no callback and no help,
// so running them alone gives "Incomplete command".
struct TreeRow
{
    const char* name;      // full command name
    bool leaf;             // has a callback
    const char* shortest;  // shortest accepted form
};

// The shell's command tree, in registration order, with the shortest form
// each command must accept.
const TreeRow kTree[] = {
    {"show", false, "sh"},
    {"add", false, "a"},
    {"mod", false, "mod"},
    {"delete", false, "de"},
    {"set", false, "se"},
    {"update", false, "u"},
    {"login", true, "logi"},
    {"li", true, "li"},
    {"set password", true, "se p"},
    {"exit", true, "e"},
    {"logout", true, "logo"},
    {"show version", true, "sh v"},
    {"show device", true, "sh d"},
    {"reboot", true, "r"},
    {"list", true, "lis"},
    {"save", true, "sa"},
    {"load", true, "loa"},
    {"ip", false, "ip"},
    {"ip address", true, "ip a"},
    {"show lan", true, "sh la"},
    {"gateway", true, "ga"},
    {"igmp", true, "ig"},
    {"dhcp", true, "d"},
    {"symbolrate", true, "sy"},
    {"frequency", true, "f"},
    {"show satellite", true, "sh s"},
    {"show tuner", true, "sh tu"},
    {"show traffic", true, "sh tr"},
    {"show lnb", true, "sh ln"},
    {"mode", true, "mode"},
    {"lnb", false, "ln"},
    {"lnb power", true, "ln pow"},
    {"lnb voltage", true, "ln v"},
    {"lnb line", false, "ln l"},
    {"lnb line compensation", true, "ln l c"},
    {"lnb polarization", true, "ln pol"},
    {"lnb tone", true, "ln t"},
    {"lnb frequency", true, "ln f"},
    {"add pid", false, "a p"},
    {"add pid mpe", true, "a p m"},
    {"add pid raw", true, "a p r"},
    {"delete pid", false, "de p"},
    {"delete pid mpe", true, "de p m"},
    {"delete pid raw", true, "de p r"},
    {"show pids", true, "sh pi"},
    {"show map", true, "sh m"},
    {"sleep", true, "sl"},
    {"show guide", true, "sh g"},
    {"show programs", true, "sh pr"},
    {"add vprogram", true, "a v"},
    {"mod vprogram", true, "mod v"},
    {"delete vprogram", true, "de v"},
    {"add dprogram", true, "a d"},
    {"delete dprogram", true, "de d"},
    {"gold", false, "go"},
    {"gold code", true, "go c"},
    {"isi", true, "is"},
    {"set isi", true, "se i"},
    {"modcod", true, "modc"},
    {"update firmware", true, "u f"},
};

// "show lan" gives "lan"; a name without a space comes back whole.
std::string lastWordOf(const std::string& name)
{
    size_t sp = name.rfind(' ');
    return sp == std::string::npos ? name : name.substr(sp + 1);
}

// "lnb line compensation" gives "lnb line". A top-level name gives the empty string, which
// registerTree uses as the key of the root.
std::string parentOf(const std::string& name)
{
    size_t sp = name.rfind(' ');
    return sp == std::string::npos ? std::string() : name.substr(0, sp);
}

// A help listing line ("  %-25s" and the text) and a level line ("  %-20s %s").
std::string listed(const std::string& name, const std::string& help)
{
    // Pads the name to 25 columns, then adds one space, so the help text of "help" starts 28
    // characters in. A name of 25 or more characters gets no padding, only the space.
    return "  " + name + std::string(name.size() < 25 ? 25 - name.size() : 0, ' ') + " " + help + "\r\n";
}

// Same layout as listed but padded to 20 columns, the width of the per-level list that follows a
// help request.
std::string levelLine(const std::string& name, const std::string& help)
{
    return "  " + name + std::string(name.size() < 20 ? 20 - name.size() : 0, ' ') + " " + help + "\r\n";
}

std::string upper(std::string s)
{
    // The cast to unsigned char keeps a negative char value out of toupper, where it would be
    // undefined.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class CliEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Calls left over from an earlier test would otherwise show up in this test's first run.
        g_calls.clear();
        cli = cli_init();
        ASSERT_NE(cli, nullptr);
        // The fake terminal collects everything the engine writes in term.out and hands out the
        // keys queued with type().
        cli_set_terminal(cli, &term);
    }
    void TearDown() override { cli_done(cli); }

    // Registers the shell's tree; leaves get placeholder help texts.
    void registerTree()
    {
        std::map<std::string, cli_node*> nodes;
        for (const TreeRow& row : kTree) {
            const std::string name = row.name;
            const std::string help = "Help for " + name + ".";
            // operator[] on a missing key inserts nullptr, so the "" key makes top-level rows
            // register under a null parent. kTree must list each parent before its children ("lnb
            // line" before "lnb line compensation"), or the child lands at the top level.
            cli_node* parent = nodes[parentOf(name)];
            // Only li is hidden. The help test expects it left out of the full listing but present
            // in the top-level list.
            unsigned flags = name == "li" ? CLI_HIDDEN : 0u;
            // The help string's pointer is only good during this call, since help is rebuilt on
            // each pass of the loop.
            nodes[name] = cli_register_command(cli, parent, lastWordOf(name).c_str(),
                                               row.leaf ? recordCall : nullptr, PRIVILEGE_UNPRIVILEGED,
                                               MODE_EXEC, row.leaf ? help.c_str() : nullptr, flags);
            // A fatal assertion in this helper returns from registerTree only; the calling test
            // keeps running with a partial tree.
            ASSERT_NE(nodes[name], nullptr) << name;
        }
    }

    // Runs a line; what ran (command name) or the engine's output.
    std::string run(const std::string& line)
    {
        // Both the call record and the output are reset, so the result belongs to this line alone.
        g_calls.clear();
        term.out.clear();
        cli_run_command(cli, line.c_str());
        // If a callback fired, the result is "ran <command>" and the engine's output is ignored;
        // otherwise it is exactly what the engine printed.
        if (!g_calls.empty())
            return "ran " + g_calls.back().command;
        return term.out;
    }

    cli_def* cli = nullptr;
    FakeCliTerminal term;
};

// For each row, a leaf must run by its shortest form and by its full name in capitals, and a
// non-leaf must report "Incomplete command". The form one letter shorter must not run that row.
TEST_F(CliEngine, EveryCommandRunsByItsShortestFormAndNotByLess)
{
    registerTree();
    for (const TreeRow& row : kTree) {
        const std::string shortest = row.shortest;
        if (row.leaf) {
            EXPECT_EQ(run(shortest), std::string("ran ") + row.name) << shortest;
            EXPECT_EQ(run(upper(row.name)), std::string("ran ") + row.name) << upper(row.name);
        } else {
            EXPECT_EQ(run(shortest), "Incomplete command\r\n") << shortest;
        }
        const std::string lastWord = lastWordOf(shortest);
        // Skipped when the last word is one letter ("d" for dhcp, "sh v"), since cutting it would
        // drop the word.
        if (lastWord.size() > 1) {
            const std::string shorter = shortest.substr(0, shortest.size() - 1);
            // Only checks that this row does not run. The shorter line may be invalid, incomplete
            // or run another row: "lis" cut to "li" runs the hidden li, and "ln po" must not pick
            // lnb power over lnb polarization.
            EXPECT_NE(run(shorter), std::string("ran ") + row.name) << shorter;
        }
    }
}

TEST_F(CliEngine, MatchingOutcomes)
{
    registerTree();
    const struct
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {"SHOW LAN", "ran show lan"},
        {"sh la", "ran show lan"},
        {"  show   lan  ", "ran show lan"},
        {"show", "Incomplete command\r\n"},
        {"show bogus", "Invalid argument \"bogus\"\r\n"},
        {"bogus", "Invalid command \"bogus\"\r\n"},
        {"s lan", "Invalid command \"s\"\r\n"},
        {"mo v", "Invalid command \"mo\"\r\n"},
        {"mode", "ran mode"},
        {"mod", "Incomplete command\r\n"},
        {"d on", "ran dhcp"},
        {"dh on", "ran dhcp"},
        {"de", "Incomplete command\r\n"},
        {"lis", "ran list"},
        {"li 10.0.0.1", "ran li"},
        {"lnb line comp on", "ran lnb line compensation"},
        {"showx lan", "Invalid command \"showx\"\r\n"},
        {"configure terminal", "Invalid command \"configure\"\r\n"},
        {"", ""},
        {"   ", ""},
    };
    // A whole word matches even when it starts another name ("mod" beside "mode", "li" beside
    // "list"). "d" is enough for dhcp while delete needs "de". Words after a leaf become its
    // arguments ("d on"). Blank lines print nothing at all.
    for (const auto& c : cases)
        EXPECT_EQ(run(c.line), c.expected) << '"' << c.line << '"';
}

TEST_F(CliEngine, AbbreviationLengthsFollowRegistrationOrder)
{
    // A later registration under a parent recomputes that level only from the
    // parent on, so earlier siblings keep lengths that count later words.
    cli_node* add = cli_register_command(cli, nullptr, "add", nullptr, 0, MODE_EXEC, nullptr);
    cli_register_command(cli, nullptr, "apply", recordCall, 0, MODE_EXEC, "x");
    cli_register_command(cli, add, "pid", recordCall, 0, MODE_EXEC, "x");
    cli_register_command(cli, nullptr, "same", recordCall, 0, MODE_EXEC, "x");
    cli_register_command(cli, nullptr, "same", recordCall, 0, MODE_EXEC, "y");
    // With add and apply at the top, "ad" is the shortest form that names add.
    EXPECT_EQ(run("ad pid"), "ran add pid");
    // "a" starts both add and apply, so it names neither.
    EXPECT_EQ(run("a pid"), "Invalid command \"a\"\r\n");
    EXPECT_EQ(run("ap"), "ran apply");
    // Duplicates clash at every length: whole word only, first one wins.
    EXPECT_EQ(run("sam"), "Invalid command \"sam\"\r\n");
    // A whole word in any case still reaches the first of the two duplicates.
    EXPECT_EQ(run("SAME"), "ran same");
}

TEST_F(CliEngine, CallbackGetsTheWordsUpToTheFirstFilter)
{
    registerTree();
    // Quotes join "two words" into one argument. A "|" inside quotes stays text and starts no
    // filter, so argv ends with a null entry.
    run("a p m 100 \"two words\" 'x|y'");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].command, "add pid mpe");
    EXPECT_EQ(g_calls[0].args, (std::vector<std::string>{"100", "two words", "x|y"}));
    EXPECT_TRUE(g_calls[0].nextIsNull);

    run("ip address 10.0.0.5 | count");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].args, (std::vector<std::string>{"10.0.0.5"}));
    // With a filter, argc stops before "|", yet argv[argc] still holds "|". A callback that reads
    // past argc would see the filter words.
    EXPECT_FALSE(g_calls[0].nextIsNull);
    EXPECT_EQ(g_calls[0].next, "|");
}

TEST_F(CliEngine, LineSplitting)
{
    const struct
    {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"show  lan", {"show", "lan"}},
        {"\tshow\tlan ", {"show", "lan"}},
        {"a|b", {"a", "|", "b"}},
        {"a | b", {"a", "|", "b"}},
        {"a||b", {"a", "|", "|", "b"}},
        {"say \"two words\" end", {"say", "two words", "end"}},
        {"say 'a | b'", {"say", "a | b"}},
        {"say \"open to end", {"say", "open to end"}},
        {"say \"ab\"cd", {"say", "ab", "cd"}},
        {"say ab\"cd ef\"", {"say", "cd ef"}},
        {"say \"ab'cd' x", {"say", "cd", "x"}},
        {"say \"\" x", {"say", "", "x"}},
    };
    // The cases show that "|" is a word of its own even without spaces and that an unclosed quote
    // runs to the end of the line. A closing quote ends a word ("ab" then "cd"), text before an
    // opening quote in the same word is dropped ("cd ef"), and "" gives an empty word.
    for (const auto& c : cases) {
        std::vector<std::string> words;
        // The returned count must equal the number of words filled in, and CLI_MAX_WORDS is the
        // cap passed in.
        int n = cli_parse_line(c.line, words, CLI_MAX_WORDS);
        EXPECT_EQ(n, static_cast<int>(words.size()));
        EXPECT_EQ(words, c.words) << c.line;
    }
}

// The line holds "say" and 200 more words, far more than the engine keeps.
TEST_F(CliEngine, LineOfManyWordsKeepsTheFirst127)
{
    cli_register_command(cli, nullptr, "say", recordCall, 0, MODE_EXEC, "x");
    std::string line = "say";
    for (int i = 1; i <= 200; ++i)
        line += " w" + std::to_string(i);
    run(line);
    ASSERT_EQ(g_calls.size(), 1u);
    // The command word plus 126 arguments make the 127 words kept. Words w127 to w200 are dropped
    // without an error, and the command still runs with argv[126] null.
    ASSERT_EQ(g_calls[0].args.size(), 126u);
    EXPECT_EQ(g_calls[0].args.back(), "w126");
    EXPECT_TRUE(g_calls[0].nextIsNull);
}

// A help request must not run the command. It prints the full listing first, then the subcommands
// of the level asked about.
TEST_F(CliEngine, HelpRequestListsEverythingThenTheLevel)
{
    registerTree();
    std::string out = run("show ?");
    EXPECT_TRUE(g_calls.empty());
    // rfind with a start position of 0 is a starts-with check.
    ASSERT_EQ(out.rfind("\r\nCommands available:\r\n", 0), 0u) << out;
    // The whole listing comes first, hidden li left out ...
    EXPECT_NE(out.find(listed("help", "Show available commands")), std::string::npos);
    EXPECT_NE(out.find(listed("show lan", "Help for show lan.")), std::string::npos);
    // The trailing space keeps "  list" from matching, so a hit here would mean a line for li
    // itself.
    EXPECT_EQ(out.find("  li "), std::string::npos);
    // ... then show's own subcommands.
    const size_t tail = out.find(levelLine("version", "Help for show version."));
    ASSERT_NE(tail, std::string::npos);
    // The level list must begin after the last row of the full listing, which is update firmware,
    // the last row of kTree.
    EXPECT_GT(tail, out.find(listed("update firmware", "Help for update firmware.")));
    // Taking the text from the programs line to the end and getting that line alone shows that it
    // is the last row. Show programs is also the last child registered under show.
    EXPECT_EQ(out.substr(out.find(levelLine("programs", "Help for show programs."))),
              levelLine("programs", "Help for show programs."));

    // At the top the second list holds every top-level command the shell may
    // run, hidden li included; a word not starting with "?" asks for nothing.
    out = run("?");
    const size_t second = out.find(levelLine("help", "Show available commands"));
    ASSERT_NE(second, std::string::npos);
    const std::string rest = out.substr(second);
    EXPECT_NE(rest.find(levelLine("login", "Help for login.") + levelLine("li", "Help for li.") +
                        levelLine("exit", "Help for exit.")),
              std::string::npos);
    // A non-leaf such as lnb is listed with an empty help text.
    EXPECT_NE(rest.find(levelLine("lnb", "")), std::string::npos);
    EXPECT_EQ(rest.find("configure"), std::string::npos);
    // "?" asks for help only at the start of a word, so "l?" is an unknown command word.
    EXPECT_EQ(run("l?"), "Invalid command \"l?\"\r\n");
}

TEST_F(CliEngine, HelpWrapsLongTextsAtTheTextColumn)
{
    cli_register_command(cli, nullptr, "wrap", recordCall, 0, MODE_EXEC,
                         "Configures forwarding of a video program to a destination and   keeps going on and on "
                         "until the line is full.");
    // Reaches the wrap node by its position in the engine's command list, so a change in the
    // number or order of built-in nodes breaks this line.
    cli_show_help(cli, cli->commands->next->next->next->next);
    // The 27 spaces plus the separator space put continuation lines at the same column where
    // listed() starts the text.
    const std::string indent(27, ' ');
    // Lines break only between words, and the run of three spaces after "and" comes out as one.
    EXPECT_EQ(term.out, listed("wrap", "Configures forwarding of a video program to a") + indent +
                            " destination and keeps going on and on until the line\r\n" + indent + " is full.\r\n");
}

TEST_F(CliEngine, HelpPausesAfter18CountedEntries)
{
    // Built-ins count 3; a text over 40 characters counts twice.
    cli_register_command(cli, nullptr, "long", recordCall, 0, MODE_EXEC,
                         "A help text that is longer than forty characters.");
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "c" + std::to_string(100 + i);
        cli_register_command(cli, nullptr, name.c_str(), recordCall, 0, MODE_EXEC, "short");
    }
    // Two keys are queued, but the pause uses only one of them.
    term.type("xy");
    run("help");
    const std::string& out = term.out;
    // 3 + 2 + 14 = 19 > 18: the pause follows c114; the count starts again.
    const size_t more = out.find("-- More --\r\n");
    ASSERT_NE(more, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, more), "\r\nCommands available:\r\n" + listed("help", "Show available commands") +
                                       listed("quit", "Disconnect") +
                                       listed("history", "Show a list of previously run commands") +
                                       listed("long", "A help text that is longer than forty characters.") +
                                       [] {
                                           std::string s;
                                           for (int i = 101; i <= 114; ++i)
                                               s += listed("c" + std::to_string(i), "short");
                                           return s;
                                       }());
    EXPECT_EQ(out.find("-- More --", more + 1), std::string::npos);
    // Exactly one pause happened, and it used exactly one key.
    EXPECT_EQ(term.keysLeft(), 1u);  // one key used by the pause
    ASSERT_FALSE(term.waits.empty());
    // The last wait the engine made on the terminal had a limit of 0.
    EXPECT_EQ(term.waits.back(), 0);  // no idle limit while a command runs
}

// cli_error turns each "\n" into "\r\n" and ends every message with one more "\r\n". So "a\nb\n"
// gives "a\r\nb\r\n\r\n".
TEST_F(CliEngine, EngineMessagesEndLinesWithCrLf)
{
    cli_error(cli, "\nCommands available:");
    cli_error(cli, "a\nb\n");
    EXPECT_EQ(term.out, "\r\nCommands available:\r\na\r\nb\r\n\r\n");
}

// cli_history_allowed matches the line as a command would be matched, with abbreviations and any
// case ("SE P"). It refuses only lines that reach a command flagged CLI_NO_HISTORY; a bare "set"
// or an unknown first word is allowed.
TEST_F(CliEngine, HistoryIsRefusedForFlaggedCommands)
{
    cli_node* set = cli_register_command(cli, nullptr, "set", nullptr, 0, MODE_EXEC, nullptr);
    cli_register_command(cli, set, "password", recordCall, 0, MODE_EXEC, "x", CLI_NO_HISTORY);
    cli_register_command(cli, set, "isi", recordCall, 0, MODE_EXEC, "x");
    const struct
    {
        const char* line;
        bool allowed;
    } cases[] = {
        {"set password secret", false}, {"SE P secret", false}, {"set isi 3", true},
        {"set", true},                   {"bogus password", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli_history_allowed(cli, c.line), c.allowed) << c.line;
}

TEST_F(CliEngine, PromptAndModes)
{
    cli_set_hostname(cli, "RXMT 10.0.0.5");
    show_prompt(cli);
    EXPECT_EQ(term.out, "RXMT 10.0.0.5> ");
    term.out.clear();
    // cli_set_privilege returns the level in force before the change.
    EXPECT_EQ(cli_set_privilege(cli, PRIVILEGE_PRIVILEGED), PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_CONFIG, "a-description-long-enough-to-be-cut-at-sixty-three-characters-in-total");
    show_prompt(cli);
    // The mode part of the prompt is "(config-" plus the description plus ")", cut to 63
    // characters. It is followed by "# " once privileged.
    const std::string modeString =
        std::string("(config-a-description-long-enough-to-be-cut-at-sixty-three-characters-in-total)").substr(0, 63);
    EXPECT_EQ(term.out, "RXMT 10.0.0.5" + modeString + "# ");
    // quit returns CLI_QUIT and also puts privilege, mode and the prompt character back to their
    // unprivileged exec values.
    EXPECT_EQ(cli_run_command(cli, "quit"), CLI_QUIT);
    EXPECT_EQ(cli->privilege, PRIVILEGE_UNPRIVILEGED);
    EXPECT_EQ(cli->mode, MODE_EXEC);
    EXPECT_EQ(cli->prompt_char, "> ");
}

TEST_F(CliEngine, UnregisterRemovesTheFirstExactWord)
{
    cli_register_command(cli, nullptr, "say", recordCall, 0, MODE_EXEC, "x");
    // A null name is refused with CLI_ERROR.
    EXPECT_EQ(cli_unregister_command(cli, nullptr), CLI_ERROR);
    // CLI_OK is returned even though "SAY" removes nothing, since removal needs the exact word;
    // the next run shows say is still there.
    EXPECT_EQ(cli_unregister_command(cli, "SAY"), CLI_OK);
    EXPECT_EQ(run("say"), "ran say");
    EXPECT_EQ(cli_unregister_command(cli, "say"), CLI_OK);
    EXPECT_EQ(run("say"), "Invalid command \"say\"\r\n");
}

} // namespace
