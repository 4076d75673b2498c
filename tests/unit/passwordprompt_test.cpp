#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "commands/PasswordPrompt.h"

namespace {

// A pseudo-terminal whose slave side stands for the user's terminal; the
// test types on the master side and reads what the terminal shows.
struct Pty {
    int master = -1;
    int slave = -1;
    Pty()
    {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            master = slave = -1;
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    // Everything the terminal shows within `ms` of quiet.
    std::string shown(int ms = 200)
    {
        std::string out;
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    void type(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), (ssize_t)keys.size()); }
};

struct PromptResult {
    bool answered = false;
    std::string answer;
};

// Runs the prompt on the pty's slave while the test types `keys` once the
// prompt has appeared; returns what the terminal showed.
std::string promptAndType(Pty& pty, const std::string& keys, PromptResult& result)
{
    std::thread prompter([&] {
        char answer[PROMPT_ANSWER_SIZE];
        std::memset(answer, 'x', sizeof answer);
        result.answered = promptPasswordOn(pty.slave, pty.slave, "Password: ", answer);
        result.answer = answer;
    });
    std::string shown = pty.shown();
    pty.type(keys);
    prompter.join();
    shown += pty.shown(50);
    return shown;
}

}  // namespace

TEST(PasswordPrompt, ReadsOneEditedLineWithoutEchoAndRestoresTheTerminal)
{
    struct Case {
        const char* keys;
        bool answered;
        const char* answer;
    };
    const Case cases[] = {
        {"secret\n", true, "secret"},
        {"verylongpassword\n", true, "verylong"},  // first 8 characters kept
        {"abd\x7f" "c\n", true, "abc"},            // erase edits the line
        {"wrong\x15right\r", true, "right"},       // kill, and a carriage return ends the line
        {"\n", true, ""},                          // an empty answer is an answer
        {"\x04", false, ""},                       // end of input
    };
    for (const Case& c : cases) {
        Pty pty;
        ASSERT_GE(pty.master, 0);
        termios before;
        ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
        before.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // the shell's character mode
        before.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);

        PromptResult result;
        const std::string shown = promptAndType(pty, c.keys, result);
        EXPECT_EQ(shown, "Password: ") << c.keys;  // nothing typed is echoed
        EXPECT_EQ(result.answered, c.answered) << c.keys;
        EXPECT_EQ(result.answer, c.answer) << c.keys;

        termios after;
        ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << c.keys;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << c.keys;
    }
}

// Input that is no terminal: one line is the answer, and nothing after its
// line end is read; without a line end there is no answer.
TEST(PasswordPrompt, WithoutATerminalOneLineOfInputIsTheAnswer)
{
    const struct {
        std::string input;
        bool answered;
        const char* answer;
        std::string left;  // still to be read after the prompt
    } cases[] = {
        {"secret\nhistory\n", true, "secret", "history\n"},
        {"verylongpassword\nnext", true, "verylong", "next"},
        {"\n\n", true, "", "\n"},
        {"", false, "", ""},                  // end of input
        {"no line end", false, "", ""},       // a line cut short by the end
        {std::string(5000, 'x') + "\nnext", false, "", std::string(5000 - 4096, 'x') + "\nnext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        std::thread writer([&] {
            (void)!write(in[1], c.input.data(), c.input.size());
            close(in[1]);
        });
        char answer[PROMPT_ANSWER_SIZE];
        std::memset(answer, 'x', sizeof answer);
        EXPECT_EQ(promptPasswordOn(in[0], out[1], "Password: ", answer), c.answered);
        writer.join();
        EXPECT_STREQ(answer, c.answer);
        close(out[1]);
        char shown[64] = {};
        EXPECT_EQ(read(out[0], shown, sizeof shown - 1), 10);
        EXPECT_STREQ(shown, "Password: ");  // the prompt alone: nothing is echoed
        std::string left;
        char buffer[1024];
        for (ssize_t n; (n = read(in[0], buffer, sizeof buffer)) > 0;)
            left.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(left, c.left);
        close(in[0]);
        close(out[0]);
    }
}
