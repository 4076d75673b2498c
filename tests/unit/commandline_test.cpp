/*
 * Tests the command-line parser, the integer reader beneath it and the paged switch help. Parses
 * that should fail run parseCmdline in a forked child whose standard error is piped back, so the
 * exact message and the exit status can both be checked without ending the test process. Accepted
 * forms call parseSwitches in-process and inspect the filled s_Cmdline. Argv builds a writable
 * argument vector with kProgram as word 0, and describe renders the same words for failure output.
 * printSwitchHelp is driven through temporary files, so its pauses read typed characters and its
 * output can be split into one block per switch.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The program name every case runs under; not the real one, so a parser that
// prints a fixed name instead of word 0 is caught.
const char* const kProgram = "./rx";

// Owns a writable argument vector built from the words after the program name.
class Argv {
public:
    // Copies the words, so every pointer handed out points into strings this object owns and that
    // live as long as it does.
    explicit Argv(const std::vector<std::string>& args) : words_(args)
    {
        // Word 0 goes in before any pointer is taken, because inserting can reallocate and move
        // the strings, which would leave earlier pointers dangling.
        words_.insert(words_.begin(), kProgram);
        // &w[0] gives a writable char* into each string; words_ must not change after this loop or
        // these pointers go stale.
        for (std::string& w : words_)
            pointers_.push_back(&w[0]);
        // The terminating null pointer follows the C convention that argv[argc] is null.
        pointers_.push_back(nullptr);
    }
    // Counts the program name, so two given words make argc 3.
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// Brackets each word so that empty words and blanks show in a failure message: {"-ip", ""} gives
// "./rx [-ip] []".
std::string describe(const std::vector<std::string>& args)
{
    std::string text = kProgram;
    for (const std::string& a : args)
        text += " [" + a + "]";
    return text;
}

struct ProcessResult {
    std::string standardError;
    // -1 when the pipe could not be made or the child did not exit normally, for example when it
    // was killed by a signal.
    int exitStatus;
};

// Runs parseCmdline in a child process and collects what it writes to
// standard error and how it ends (exit status 0 when it returns).
ProcessResult runParser(const std::vector<std::string>& args)
{
    int fds[2];
    // fds[0] is the read end and fds[1] the write end.
    if (pipe(fds) != 0)
        return {"pipe failed", -1};
    // Flushes before forking so that output still buffered in the parent is not written a second
    // time by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        // The child's standard error now goes into the pipe; both original descriptors are then
        // closed so that only descriptor 2 holds the write end.
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        Argv argv(args);
        (void)parseCmdline(argv.argc(), argv.argv());
        // _exit does not flush stdio buffers, so anything the parser left buffered on stderr is
        // pushed into the pipe first.
        std::fflush(stderr);
        // _exit skips atexit handlers and static destructors inherited from the test process;
        // status 0 marks that parseCmdline returned instead of exiting.
        _exit(0);
    }
    // The parent must close its own write end, or read would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    // Reads until end of file, which comes once the child has exited and its copy of the write end
    // is closed.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Reaps the child; WIFEXITED separates a normal exit from death by a signal.
    waitpid(child, &status, 0);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string message;  // the whole of standard error
};

TEST(CommandLineTest, ParseErrorsPrintOneMessageAndExitWithStatusOne)
{
    const std::string unknownTail = "Invalid switch.  Type rxmt -help for a list of valid switches.\n\n ";
    // Seventeen values, one more than the 1...16 that the help lists for -addpidmpe, so the last
    // one is left over as a stray word.
    const std::vector<std::string> seventeen = {"-addpidmpe", "1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                "9",          "10", "11", "12", "13", "14", "15", "16", "17"};
    // Each message is the whole of standard error. Worked readings: "-0x10" is hex -16 and so
    // below min=1; "08" reads as octal 0 with the tail "8" left over, so it is malformed;
    // "4294967297" is refused rather than wrapped to 1. Text-list switches report a missing
    // minimum count as "wants at least", and a surplus past the maximum count as a stray argument.
    const std::vector<ErrorCase> cases = {
        // integer with range
        {{"-timeout", "0"}, "./rx: parameter 1 of option `-timeout' smaller than min=1\n"},
        {{"-timeout", "6001"}, "./rx: parameter 1 of option `-timeout' greater than max=6000\n"},
        {{"-timeout", "-0x10"}, "./rx: parameter 1 of option `-timeout' smaller than min=1\n"},
        {{"-timeout", "12abc"}, "./rx: missing or malformed integer value after option `-timeout'\n"},
        {{"-timeout", "08"}, "./rx: missing or malformed integer value after option `-timeout'\n"},
        {{"-timeout", "-shsat"}, "./rx: missing or malformed integer value after option `-timeout'\n"},
        {{"-timeout"}, "./rx: missing or malformed integer value after option `-timeout'\n"},
        {{"-timeout", "4294967297"}, "./rx: parameter `4294967297' of option `-timeout' to large to represent\n"},
        {{"-timeout", "2147483648"}, "./rx: parameter `2147483648' of option `-timeout' to large to represent\n"},
        {{"-goldcode", "262142"}, "./rx: parameter 1 of option `-goldcode' greater than max=262141\n"},
        {{"-setisi", "256"}, "./rx: parameter 1 of option `-setisi' greater than max=255\n"},
        {{"-adddprog", "x"}, "./rx: missing or malformed integer value after option `-adddprog'\n"},
        // integer lists
        {{"-addpidmpe", "-5"}, "./rx: parameter 1 of option `-addpidmpe' smaller than min=0\n"},
        {{"-addpidmpe", "1", "9000", "-1"}, "./rx: parameter 2 of option `-addpidmpe' greater than max=8191\n"},
        {{"-delpidmpe", "x"}, "./rx: parameter `x' of `-delpidmpe' should be an integer value\n"},
        {{"-addpidmpe", "-shpid"}, "./rx: parameter `-shpid' of `-addpidmpe' should be an integer value\n"},
        {{"-addpidmpe"}, "./rx: option `-addpidmpe' wants at least 1 parameters\n"},
        {{"-addpidmpe", "1", "99999999999"},
         "./rx: parameter `99999999999' of option `-addpidmpe' to large to represent\n"},
        {{"-addpidmpe", "100", "abc"}, "./rx: There are 1 arguments not associated with any option\n"},
        {seventeen, "./rx: There are 1 arguments not associated with any option\n"},
        // text and text lists
        {{"-ip"}, "./rx: missing string after option `-ip'\n"},
        {{"-ip", "10.0.0.1", "-pw"}, "./rx: missing string after option `-pw'\n"},
        {{"-setip", "10.0.0.2"}, "./rx: option `-setip' wants at least 2 parameters\n"},
        {{"-addpidraw", "10.0.0.2", "5000"}, "./rx: option `-addpidraw' wants at least 3 parameters\n"},
        {{"-shprog", "1", "2", "3", "4"}, "./rx: There are 1 arguments not associated with any option\n"},
        {{"-modcod", "3/4", "QPSK", "x"}, "./rx: There are 1 arguments not associated with any option\n"},
        // floats
        {{"-sym", "1e39"}, "./rx: parameter `1e39' of option `-sym' to large to represent\n"},
        {{"-sym", "-1e39"}, "./rx: parameter `-1e39' of option `-sym' to large to represent\n"},
        {{"-sym", "1e400"}, "./rx: parameter `1e400' of option `-sym' to large to represent\n"},
        {{"-rfreq", "1e-39"}, "./rx: parameter `1e-39' of option `-rfreq' to small to represent\n"},
        {{"-rfreq", "1e-400"}, "./rx: parameter `1e-400' of option `-rfreq' to small to represent\n"},
        {{"-rfreq", "1e-310"}, "./rx: parameter `1e-310' of option `-rfreq' to small to represent\n"},
        {{"-sym", "12.5MSPS"}, "./rx: missing or malformed float value after option `-sym'\n"},
        {{"-sym", "inf"}, "./rx: missing or malformed float value after option `-sym'\n"},
        {{"-sym", "nan"}, "./rx: missing or malformed float value after option `-sym'\n"},
        {{"-sym", "0x1p3"}, "./rx: missing or malformed float value after option `-sym'\n"},
        {{"-sym"}, "./rx: missing or malformed float value after option `-sym'\n"},
        // unknown switches and stray words
        {{"-SHSAT"}, "\n./rx: unknown option `-SHSAT'\n\n" + unknownTail},
        {{"-ip", "a", "-pw", "b", "-shsatx"}, "\n./rx: unknown option `-shsatx'\n\n" + unknownTail},
        {{"-"}, "\n./rx: unknown option `-'\n\n" + unknownTail},
        {{"word", "-ip", "a", "", "more"}, "./rx: There are 3 arguments not associated with any option\n"},
        {{"stray", "-bogus"}, "\n./rx: unknown option `-bogus'\n\n" + unknownTail},
        // the first error in command-line order decides
        {{"-timeout", "0", "-bogus"}, "./rx: parameter 1 of option `-timeout' smaller than min=1\n"},
    };
    // Each case forks its own child, so a parse that exits does not end the loop; describe labels
    // any failure with the words used.
    for (const ErrorCase& c : cases) {
        ProcessResult result = runParser(c.args);
        EXPECT_EQ(result.exitStatus, 1) << describe(c.args);
        EXPECT_EQ(result.standardError, c.message) << describe(c.args);
    }
}

TEST(CommandLineTest, AcceptedCommandLinesReturnQuietly)
{
    // "-x" is taken as the value of -pw even though it begins with a dash, and -shpid ends the
    // -addpidmpe list after two values.
    ProcessResult result = runParser({"-ip", "10.0.0.1", "-pw", "-x", "-shsat", "-addpidmpe", "1", "2", "-shpid"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
}

struct AcceptCase {
    std::vector<std::string> args;
    // Runs the checks for one accepted form against the record that parseSwitches filled.
    std::function<void(const s_Cmdline&)> check;
};

TEST(CommandLineTest, AcceptedFormsFillTheRecord)
{
    const std::vector<AcceptCase> cases = {
        {{}, [](const s_Cmdline& c) {
             // A missing -timeout reads as a given wait of 1000 ms.
             EXPECT_TRUE(c.timeoutGiven);
             // The default counts as given, with one value, just as if "-timeout 1000" had been
             // typed.
             EXPECT_EQ(c.timeout, 1000);
             EXPECT_EQ(c.timeoutCount, 1);
             EXPECT_FALSE(c.ipGiven);
             // commandLine joins word 0 and the given words with single spaces.
             EXPECT_STREQ(c.commandLine.get(), "./rx");
         }},
        {{"-timeout", "0x10"}, [](const s_Cmdline& c) { EXPECT_EQ(c.timeout, 16); }},
        {{"-timeout", "010"}, [](const s_Cmdline& c) { EXPECT_EQ(c.timeout, 8); }},
        {{"-timeout", " +20 "}, [](const s_Cmdline& c) { EXPECT_EQ(c.timeout, 20); }},
        {{"-timeout", "6000"}, [](const s_Cmdline& c) { EXPECT_EQ(c.timeout, 6000); }},
        {{"-pw", "-secret", "-ip", "10.0.0.1"},
         [](const s_Cmdline& c) {
             EXPECT_STREQ(c.pw, "-secret");  // a forced value may begin with a dash
             EXPECT_EQ(c.pwCount, 1);
             EXPECT_STREQ(c.ip, "10.0.0.1");
             EXPECT_STREQ(c.commandLine.get(), "./rx -pw -secret -ip 10.0.0.1");
         }},
        {{"-ip", "a", "-ip", "b"}, [](const s_Cmdline& c) { EXPECT_STREQ(c.ip, "b"); }},
        {{"-addpidmpe", "100", "0x1FFF", "-shpid"},
         [](const s_Cmdline& c) {
             // ASSERT stops this check before the indexes below could read past a short list.
             ASSERT_EQ(c.addpidmpeCount, 2);
             EXPECT_EQ(c.addpidmpe[0], 100);
             // 0x1FFF is 8191, the upper bound of the range, and is accepted.
             EXPECT_EQ(c.addpidmpe[1], 8191);
             EXPECT_TRUE(c.shpidGiven);
         }},
        {{"-delpidmpe", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         [](const s_Cmdline& c) {
             // Sixteen values, the most this list takes, are all stored in order.
             ASSERT_EQ(c.delpidmpeCount, 16);
             EXPECT_EQ(c.delpidmpe[15], 16);
         }},
        {{"-shsat", "-shlan"},
         [](const s_Cmdline& c) {
             EXPECT_TRUE(c.shsatGiven);
             // The optional filename may be absent: the switch is given but holds no value.
             EXPECT_EQ(c.shsatCount, 0);
             EXPECT_TRUE(c.shlanGiven);
         }},
        {{"-shtun"},
         [](const s_Cmdline& c) {
             EXPECT_TRUE(c.shtunGiven);
             EXPECT_EQ(c.shtunCount, 0);
         }},
        {{"-shsat", "out.csv"},
         [](const s_Cmdline& c) {
             // A word that does not begin with a dash fills the optional value.
             EXPECT_EQ(c.shsatCount, 1);
             EXPECT_STREQ(c.shsat, "out.csv");
         }},
        {{"-setip", "-a", "-b"},
         [](const s_Cmdline& c) {
             // Both required values are forced, so dash words are taken as text.
             ASSERT_EQ(c.setipCount, 2);
             EXPECT_STREQ(c.setip[1], "-b");
         }},
        {{"-addpidraw", "-a", "-b", "-c", "d", "-shmap"},
         [](const s_Cmdline& c) {
             ASSERT_EQ(c.addpidrawCount, 4);  // the first three are forced, then a dash ends the list
             EXPECT_STREQ(c.addpidraw[0], "-a");
             EXPECT_STREQ(c.addpidraw[3], "d");
             EXPECT_TRUE(c.shmapGiven);
         }},
        {{"-delvprog", "-1", "-reboot"},
         [](const s_Cmdline& c) {
             // The first value is required, so "-1" is taken even though it begins with a dash;
             // "-reboot" then ends the list as a switch.
             EXPECT_EQ(c.delvprogCount, 1);
             EXPECT_TRUE(c.rebootGiven);
         }},
        {{"-shprog", "5", "10.0.0.9", "1234"}, [](const s_Cmdline& c) { EXPECT_EQ(c.shprogCount, 3); }},
        {{"-shprog", "-help"},
         [](const s_Cmdline& c) {
             // With no required value, "-help" is parsed as a switch rather than stored.
             EXPECT_EQ(c.shprogCount, 0);
             EXPECT_TRUE(c.helpGiven);
         }},
        {{"-modcod", "3/4", "QPSK"}, [](const s_Cmdline& c) { EXPECT_EQ(c.modcodCount, 2); }},
        {{"-modcod", "3/4QPSK", "-shsat"},
         [](const s_Cmdline& c) {
             // "3/4QPSK" is a single word, so it fills only one of the two slots.
             EXPECT_EQ(c.modcodCount, 1);
             EXPECT_TRUE(c.shsatGiven);
         }},
        {{"-sym", "0"}, [](const s_Cmdline& c) { EXPECT_EQ(c.sym, 0.0f); }},
        {{"-rfreq", "1234.5", "-sym", "-27.5"},
         [](const s_Cmdline& c) {
             EXPECT_EQ(c.rfreq, 1234.5f);
             EXPECT_EQ(c.sym, -27.5f);
         }},
        {{"-goldcode", "262141", "-setisi", "0"},
         [](const s_Cmdline& c) {
             // 262141 and 0 are the bounds of their ranges, and both are accepted.
             EXPECT_EQ(c.goldcode, 262141);
             EXPECT_EQ(c.setisi, 0);
         }},
        {{"-adddprog", "-2147483648"}, [](const s_Cmdline& c) { EXPECT_EQ(c.adddprog, -2147483647 - 1); }},
    };
    // Each case starts from a freshly constructed record, so values cannot carry over from the
    // case before.
    for (const AcceptCase& c : cases) {
        Argv argv(c.args);
        s_Cmdline cmd;
        std::string message;
        // ASSERT ends the test at the first rejected form and prints the parser's message.
        ASSERT_EQ(parseSwitches(argv.argc(), argv.argv(), cmd, message), ParseStatus::Ok)
            << describe(c.args) << ": " << message;
        // Labels any failure inside check with the words that produced it.
        SCOPED_TRACE(describe(c.args));
        c.check(cmd);
    }
}

TEST(CommandLineTest, LeadingIntegerReadsTheNumberAtTheStartOfAWord)
{
    struct Case {
        const char* word;
        int base;
        LeadingNumber result;
        int value;
    };
    // Reading stops at the first character that does not belong to the number. "0x1F" in base 10
    // is read as "0" and stops at x, giving 0; "089" in base 0 is octal "0" and stops at 8.
    // -2147483648 fits, but 2147483648 and 0x100000000 do not.
    const Case cases[] = {
        {"80abc", 0, LeadingNumber::Fits, 80},
        {"0x1F", 0, LeadingNumber::Fits, 31},
        {"0x1F", 10, LeadingNumber::Fits, 0},
        {"010", 0, LeadingNumber::Fits, 8},
        {"010", 10, LeadingNumber::Fits, 10},
        {"089", 0, LeadingNumber::Fits, 0},
        {" -7z", 10, LeadingNumber::Fits, -7},
        {"-2147483648", 0, LeadingNumber::Fits, -2147483647 - 1},
        {"2147483647", 0, LeadingNumber::Fits, 2147483647},
        {"2147483648", 0, LeadingNumber::TooLarge, 0},
        {"4294967297", 10, LeadingNumber::TooLarge, 0},
        {"0x100000000", 0, LeadingNumber::TooLarge, 0},
        {"-99999999999999999999999", 10, LeadingNumber::TooLarge, 0},
        {"x", 0, LeadingNumber::None, 0},
        {"", 0, LeadingNumber::None, 0},
        {"-", 10, LeadingNumber::None, 0},
    };
    for (const Case& c : cases) {
        // The sentinel shows that value is written only when the result is Fits.
        int value = 12345;
        EXPECT_EQ(leadingInteger(c.word, c.base, value), c.result) << c.word << " base " << c.base;
        if (c.result == LeadingNumber::Fits)
            EXPECT_EQ(value, c.value) << c.word << " base " << c.base;
        else
            EXPECT_EQ(value, 12345) << c.word << " base " << c.base;
    }
}

// The help split into lines, with the continuation of a description that
// holds its own line break kept with it.
std::vector<std::string> helpLines(const std::string& text)
{
    // A trailing newline adds no empty line, but a last piece with no newline after it is kept:
    // "a\nb\n" gives {"a", "b"}, while "a\n  " gives {"a", "  "}.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string captureHelp(const char* typed, std::string* unread)
{
    // The typed characters go into one temporary file and are rewound, so printSwitchHelp reads
    // them from the start, just as a user answering its pauses would.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs(typed, in);
    std::rewind(in);
    printSwitchHelp(out, in);
    std::string text;
    // Rewinds the output so the help can be read back from the beginning.
    std::rewind(out);
    int ch;
    while ((ch = std::fgetc(out)) != EOF)
        text.push_back(static_cast<char>(ch));
    unread->clear();
    // Whatever printSwitchHelp did not read is left in the input and reported through unread.
    while ((ch = std::fgetc(in)) != EOF)
        unread->push_back(static_cast<char>(ch));
    std::fclose(in);
    std::fclose(out);
    return text;
}

TEST(CommandLineTest, SwitchHelpPausesFourTimesAndDescribesValues)
{
    std::string unread;
    // Four pauses consume "abcd", leaving "XY".
    const std::string text = captureHelp("abcdXY", &unread);
    EXPECT_EQ(unread, "XY");  // one character per pause
    // rfind with position 0 returns 0 only when the text starts with the usage line.
    EXPECT_EQ(text.rfind("      rxmt -ip <ip-address> -pw <password> [ optional switches ]\n", 0), 0u);
    // The help ends with its final line and then two spaces that have no newline after them.
    const std::string tail = "  version: 2.1.10\n  ";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Group the lines by switch: a description line starts a block.
    const std::vector<std::string> lines = helpLines(text);
    // Twenty-one columns: a 19-column right-aligned name field followed by ": ".
    const std::string indent(21, ' ');
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> further;
    std::vector<std::string> pausedAfter;
    for (size_t i = 1; i + 2 < lines.size(); ++i) {  // the version line and the final blanks end it
        const std::string& line = lines[i];
        // Records the switch just described, with "+" if that switch already had continuation
        // lines, so the expected list shows each pause falling before any value line.
        if (line == "-- More --") {
            pausedAfter.push_back(names.back() + (further.back().empty() ? "" : "+"));
        } else if (line.compare(0, indent.size(), indent) == 0) {
            ASSERT_FALSE(further.empty()) << line;
            further.back().push_back(line.substr(indent.size()));
        } else if (line.rfind("\t\t  eg. ", 0) == 0) {
            EXPECT_EQ(names.back(), "-setip");
        } else {
            // A description line carries the name right-aligned in columns 0 to 18, then ": "; the
            // name is taken from the first non-blank character up to column 19.
            ASSERT_GE(line.size(), 21u) << line;
            EXPECT_EQ(line.compare(19, 2, ": "), 0) << line;
            size_t first = line.find_first_not_of(' ');
            ASSERT_LT(first, 19u) << line;
            names.push_back(line.substr(first, 19 - first));
            further.emplace_back();
        }
    }
    // Forty-nine switches are expected in the listing.
    ASSERT_EQ(names.size(), 49u);
    // The pauses come right after these description lines, before any value line.
    EXPECT_EQ(pausedAfter, (std::vector<std::string>{"-xmlstatus", "-lnbv", "-addvprog", "-csv1status"}));

    // Every switch the help lists is one the parser knows.
    for (const std::string& name : names) {
        // Three number-like words follow each name, so a switch that needs values is not rejected
        // for lack of them; only UnknownOption is ruled out, and any other result passes.
        Argv argv({name, "1", "2", "3"});
        s_Cmdline cmd;
        std::string message;
        EXPECT_NE(parseSwitches(argv.argc(), argv.argv(), cmd, message), ParseStatus::UnknownOption) << name;
    }

    struct Expected {
        const char* name;
        std::vector<std::string> lines;
    };
    const Expected expected[] = {
        {"-ip", {"1 char* value"}},
        {"-timeout", {"1 int value between 1 and 6000", "default: `1000'"}},
        {"-help", {}},
        {"-setip", {"2 char* values"}},
        {"-sym", {"1 float value"}},
        {"-shsat", {"-shsat <filename> to output to a CSV file.", "0...1 char* values"}},
        {"-shtun", {"-shtun <filename> to output to a CSV file.", "0...1 char* values"}},
        {"-addpidmpe", {"1...16 int values between 0 and 8191"}},
        {"-addpidraw", {"3...64 char* values"}},
        {"-delvprog", {"1...64 char* values"}},
        {"-adddprog", {"1 int value"}},
        {"-shprog", {"0...3 char* values"}},
        {"-goldcode", {"1 int value between 0 and 262141"}},
        {"-setisi", {"1 int value between 0 and 255"}},
        {"-modcod", {"1...2 char* values"}},
        {"-csv1status", {"1 char* value"}},
    };
    // Looks up each expected switch by name; ASSERT stops if the help does not list it.
    for (const Expected& e : expected) {
        size_t i = 0;
        while (i < names.size() && names[i] != e.name)
            ++i;
        ASSERT_LT(i, names.size()) << e.name;
        // Compares every continuation line of the block, so an extra or missing line also fails.
        EXPECT_EQ(further[i], e.lines) << e.name;
    }
}

TEST(CommandLineTest, SwitchHelpEndsAtEndOfInput)
{
    std::string unread;
    // With no input at all, each pause meets end of input, yet the listing still has to reach the
    // -csv2status entry.
    const std::string text = captureHelp("", &unread);
    EXPECT_NE(text.find("-csv2status: Exports"), std::string::npos);
}

}  // namespace
