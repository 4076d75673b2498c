#include "commands/PasswordPrompt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "core/Password.h"

namespace {

// A terminal line is at most a few kilobytes; reads beyond this bound end the
// answer as unreadable.
constexpr int kMaxReads = 64;
// The longest line read as an answer from input that is no terminal.
constexpr size_t kMaxPipedLine = 4096;

void writeAll(int fd, const char* text)
{
    size_t left = std::strlen(text);
    int tries = 0;
    while (left > 0 && tries++ < 16) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Restores the saved attributes when the prompt ends, whatever the path.
class TerminalModeGuard {
public:
    TerminalModeGuard(int fd, const termios& saved) : m_fd(fd), m_saved(saved) {}
    ~TerminalModeGuard() { (void)tcsetattr(m_fd, TCSANOW, &m_saved); }
    TerminalModeGuard(const TerminalModeGuard&) = delete;
    TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

private:
    int m_fd;
    termios m_saved;
};

// Reads one line from a canonical terminal: true when it ended with a line
// end, with its first 8 characters in `answer`.
bool readLine(int fd, char answer[PROMPT_ANSWER_SIZE])
{
    size_t kept = 0;
    char chunk[256];
    bool ended = false;
    for (int reads = 0; reads < kMaxReads && !ended; ++reads) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;  // end of input, or an interrupted or failed read
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                ended = true;
                break;
            }
            if (kept < PROMPT_ANSWER_SIZE - 1)
                answer[kept++] = chunk[i];
        }
    }
    secureWipe(chunk, sizeof chunk);
    if (!ended)
        secureWipe(answer, PROMPT_ANSWER_SIZE);
    return ended;
}

// Reads one line from input that is no terminal, one byte at a time so
// that nothing after the line end is taken from whoever reads next (the
// shell): true when it ended with a line end within kMaxPipedLine bytes,
// with its first 8 characters in `answer`.
bool readPipedLine(int fd, char answer[PROMPT_ANSWER_SIZE])
{
    size_t kept = 0;
    bool ended = false;
    for (size_t count = 0; count < kMaxPipedLine && !ended;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // end of input, or a failed read
        ++count;
        if (c == '\n')
            ended = true;
        else if (kept < PROMPT_ANSWER_SIZE - 1)
            answer[kept++] = c;
        secureWipe(&c, sizeof c);
    }
    if (!ended)
        secureWipe(answer, PROMPT_ANSWER_SIZE);
    return ended;
}

}  // namespace

bool promptPasswordOn(int inFd, int outFd, const char* prompt, char answer[PROMPT_ANSWER_SIZE])
{
    std::memset(answer, 0, PROMPT_ANSWER_SIZE);
    std::fflush(stdout);
    if (!isatty(inFd)) {
        writeAll(outFd, prompt != nullptr ? prompt : "");
        return readPipedLine(inFd, answer);
    }
    termios saved;
    if (tcgetattr(inFd, &saved) != 0)
        return false;

    termios quiet = saved;
    quiet.c_lflag |= ICANON;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    quiet.c_iflag |= ICRNL;
    quiet.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    TerminalModeGuard guard(inFd, saved);
    if (tcsetattr(inFd, TCSANOW, &quiet) != 0)
        return false;

    writeAll(outFd, prompt != nullptr ? prompt : "");
    return readLine(inFd, answer);
}

bool promptPassword(const char* prompt, char answer[PROMPT_ANSWER_SIZE])
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        const bool ok = promptPasswordOn(tty, tty, prompt, answer);
        ::close(tty);
        return ok;
    }
    return promptPasswordOn(STDIN_FILENO, STDERR_FILENO, prompt, answer);
}
