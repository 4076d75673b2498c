// Shell engine output filters: what a command prints to standard output
// passes the filters named after "|"; set-up errors and filter help keep
// the command from running.
#include <gtest/gtest.h>

#include "FakeCliTerminal.h"
#include "shell/cli.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Set by every command callback and cleared by run, so each case can tell whether the command
// itself ran.
bool g_ran = false;

int printLan(cli_def*, const char*, char**, int)
{
    g_ran = true;
    // Prints six lines, the first one empty. L0 to L5 below are these lines as a filter passes
    // them on, still ending in "\n". Count prints 5 for them, so the empty line is not counted.
    std::printf("\nIP address: 10.0.0.5\nNetmask: 255.0.0.0\nGateway: 10.0.0.1\nDHCP: off\n  -v marks verbose\n");
    return 0;
}

// Far more than a pipe holds; every fourth line is white space only.
int printMany(cli_def*, const char*, char**, int)
{
    // Of the 200000 lines, 50000 are white space only. A count of 150000 therefore shows that such
    // lines are not counted and that the whole output reached the filter.
    for (int i = 0; i < 200000; ++i) {
        if (i % 4 == 0)
            std::printf(" \t \n");
        else
            std::printf("line %d\n", i);
    }
    return 0;
}

int promptThenPrint(cli_def*, const char*, char**, int)
{
    // The flush sends the prompt to standard error before anything is written to standard output.
    std::fprintf(stderr, "Password: ");
    std::fflush(stderr);
    std::printf("done\n");
    return 0;
}

class CliFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cli = cli_init();
        ASSERT_NE(cli, nullptr);
        // Each test gets a fresh engine with the three commands.
        cli_set_terminal(cli, &term);
        cli_register_command(cli, nullptr, "lan", printLan, 0, MODE_EXEC, "Display LAN interface settings.");
        cli_register_command(cli, nullptr, "many", printMany, 0, MODE_EXEC, "Many lines.");
        cli_register_command(cli, nullptr, "prompt", promptThenPrint, 0, MODE_EXEC, "Asks first.");
    }
    void TearDown() override { cli_done(cli); }

    std::string run(const std::string& line)
    {
        g_ran = false;
        term.out.clear();
        cli_run_command(cli, line.c_str());
        return term.out;
    }

    cli_def* cli = nullptr;
    FakeCliTerminal term;
};

const char* const L0 = "\n";
const char* const L1 = "IP address: 10.0.0.5\n";
const char* const L2 = "Netmask: 255.0.0.0\n";
const char* const L3 = "Gateway: 10.0.0.1\n";
const char* const L4 = "DHCP: off\n";
const char* const L5 = "  -v marks verbose\n";

TEST_F(CliFilter, FiltersSelectLines)
{
    const std::string s0 = L0, s1 = L1, s2 = L2, s3 = L3, s4 = L4, s5 = L5;
    const struct
    {
        const char* filters;
        std::string expected;
    } cases[] = {
        {"| include Net", s2},
        {"| in a", s1 + s2 + s3 + s5},
        {"| include IP   address", s1},
        {"| exclude :", s0 + s5},
        {"| ex :", s0 + s5},
        {"| grep ^[GN]", s2 + s3},
        {"| grep -i dhcp", s4},
        {"| grep -v a", s0 + s4},
        {"| grep -i -v IP", s0 + s2 + s3 + s4 + s5},
        {"| grep -v", s5},
        {"| grep -e -v", s5},
        {"| grep -ve -v", s0 + s1 + s2 + s3 + s4},
        {"| grep 0\\.0\\.1$", s3},
        {"| grep 25+", ""},
        {"| egrep 25+", s2},
        {"| egrep \"Net|Gate\"", s2 + s3},
        {"| eg 'Net|Gate'", s2 + s3},
        {"| begin Gate", s3 + s4 + s5},
        {"| between IP Gate", s1 + s2 + s3},
        {"| bet IP Gate", s1 + s2 + s3},
        {"| between a a", s1 + s2 + s3 + s4 + s5},
        {"| count", "5\r\n"},
        {"| c", "5\r\n"},
        {"| include a | count", "4\r\n"},
        {"| include a | exclude Net", s1 + s3 + s5},
        {"| exclude zzz | begin DHCP", s4 + s5},
        {"| include nothing-matches", ""},
    };
    // The cases show that matching is case-sensitive unless -i is given. Several argument words
    // join with one space ("IP address"). grep treats "+" literally while egrep does not. A lone
    // "-v" after grep is the pattern itself. Filters chain from left to right.
    for (const auto& c : cases) {
        EXPECT_EQ(run(std::string("lan ") + c.filters), c.expected) << c.filters;
        EXPECT_TRUE(g_ran) << c.filters;
    }
}

TEST_F(CliFilter, SetUpErrorsAndHelpKeepTheCommandFromRunning)
{
    // Filter help lists every filter, in this order, with its text starting at column 24.
    const std::string filterList = "  begin                Begin with lines that match\r\n"
                                   "  between              Between lines that match\r\n"
                                   "  count                Count of lines\r\n"
                                   "  exclude              Exclude lines that match\r\n"
                                   "  include              Include lines that match\r\n"
                                   "  grep                 Include lines that match regex (options: -v, -i, -e)\r\n"
                                   "  egrep                Include lines that match extended regex\r\n";
    const struct
    {
        const char* filters;
        std::string expected;
    } cases[] = {
        {"|", "Missing filter\r\n"},
        {"| count |", "Missing filter\r\n"},
        {"| b x", "Ambiguous filter \"b\" (begin, between)\r\n"},
        {"| be x", "Ambiguous filter \"be\" (begin, between)\r\n"},
        {"| e x", "Ambiguous filter \"e\" (egrep, exclude)\r\n"},
        {"| x", "Invalid filter \"x\"\r\n"},
        {"| Include a", "Invalid filter \"Include\"\r\n"},
        {"| includes a", "Invalid filter \"includes\"\r\n"},
        {"| include", "Match filter requires an argument\r\n"},
        {"| grep", "Match filter requires an argument\r\n"},
        {"| begin", "Begin filter requires an argument\r\n"},
        {"| between IP", "Between filter requires 2 arguments\r\n"},
        {"| count x", "Count filter does not take arguments\r\n"},
        {"| grep [", "Invalid pattern \"[\"\r\n"},
        {"| egrep -i (", "Invalid pattern \"(\"\r\n"},
        {"| count | b", "Ambiguous filter \"b\" (begin, between)\r\n"},
        {"| ?", filterList},
        {"| b?", filterList},
        {"| include ?", "  WORD\r\n"},
        {"| include x ?", "  WORD\r\n  <cr>\r\n"},
        {"| count ?", "  <cr>\r\n"},
        {"| grep -i -v x | count ?", "  <cr>\r\n"},
    };
    // Each of these lines prints only an error or a help text, and the command must not run.
    for (const auto& c : cases) {
        EXPECT_EQ(run(std::string("lan ") + c.filters), c.expected) << c.filters;
        EXPECT_FALSE(g_ran) << c.filters;
    }
}

TEST_F(CliFilter, LargeOutputIsCountedWhole)
{
    // The output is far larger than a pipe holds, so the capture must take in all of it before the
    // count is printed.
    EXPECT_EQ(run("many | count"), "150000\r\n");
    // The last line still reaches include, so nothing at the end of the output is lost.
    EXPECT_EQ(run("many | include line 199999"), "line 199999\n");
}

TEST_F(CliFilter, EngineOutputOfACommandIsFilteredToo)
{
    EXPECT_EQ(run("help | include Disc"), "  quit                      Disconnect\r\n");
    EXPECT_EQ(run("help | count"), "7\r\n");  // heading and six commands
    // An unknown command prints the engine's error instead of a count.
    EXPECT_EQ(run("bogus | count"), "Invalid command \"bogus\"\r\n");
}

TEST_F(CliFilter, PromptsOnStandardErrorStayOutOfTheCapture)
{
    std::FILE* errFile = std::tmpfile();
    ASSERT_NE(errFile, nullptr);
    std::fflush(stderr);
    // Standard error is sent to a temporary file for this run only; the saved descriptor restores
    // it afterwards.
    const int savedErr = dup(STDERR_FILENO);
    dup2(fileno(errFile), STDERR_FILENO);
    const std::string out = run("prompt | count");
    // Flushing before the restore makes anything still buffered land in the temporary file.
    std::fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    close(savedErr);

    // Only "done" reached the count, so the prompt was not part of what the filters saw.
    EXPECT_EQ(out, "1\r\n");
    std::rewind(errFile);
    char buf[64] = {0};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, errFile);
    std::fclose(errFile);
    EXPECT_EQ(std::string(buf, n), "Password: ");
}

} // namespace
