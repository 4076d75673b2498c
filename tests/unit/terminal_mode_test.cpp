// TerminalMode: character input without echo on a pseudo-terminal, and the
// saved attributes back on every way out of the process.
#include <gtest/gtest.h>

#include "shell/TerminalMode.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class TerminalModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        struct termios t;
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        t.c_lflag |= ICANON | ECHO | ISIG;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    }
    void TearDown() override
    {
        close(slave);
        close(master);
    }

    tcflag_t localModes()
    {
        struct termios t;
        EXPECT_EQ(tcgetattr(slave, &t), 0);
        return t.c_lflag;
    }

    int master = -1;
    int slave = -1;
};

TEST_F(TerminalModeTest, EntersCharacterModeAndRestores)
{
    {
        TerminalMode mode;
        ASSERT_TRUE(mode.enter(slave, 1, 0));
        struct termios t;
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(t.c_lflag & ISIG, 0u);  // interrupt keys still make signals
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);

        TerminalMode second;
        EXPECT_FALSE(second.enter(slave));  // one mode at a time
    }
    EXPECT_EQ(localModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TerminalMode onPipe;
    EXPECT_FALSE(onPipe.enter(fds[0]));
    close(fds[0]);
    close(fds[1]);
}

// In a child: enter the mode, then leave the process the given way. The
// parent checks how the child ended and that the terminal is restored.
TEST_F(TerminalModeTest, RestoredOnSignalsAndExit)
{
    const struct
    {
        int signal;     // 0: exit(3)
        bool ignored;   // the signal is ignored before the mode is entered
    } cases[] = {
        {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false}, {SIGHUP, false}, {0, false}, {SIGHUP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (c.ignored)
                signal(c.signal, SIG_IGN);
            TerminalMode mode;
            if (!mode.enter(slave))
                _exit(10);
            if (c.signal == 0)
                std::exit(3);
            raise(c.signal);
            // Still here only when the signal is ignored; it must stay in
            // character mode until the mode object restores it.
            struct termios t;
            tcgetattr(slave, &t);
            _exit((t.c_lflag & ICANON) ? 11 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (c.signal == 0 || c.ignored) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.signal == 0 ? 3 : 4);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        if (!c.ignored) {
            EXPECT_EQ(localModes() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
        }
        struct termios t;
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        t.c_lflag |= ICANON | ECHO;
        tcsetattr(slave, TCSANOW, &t);
    }
}

} // namespace
