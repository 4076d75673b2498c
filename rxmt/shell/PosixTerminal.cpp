#include "shell/PosixTerminal.h"

#include "shell/cli.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace {

// Writes the whole buffer, carrying on after partial writes and signals.
void writeAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (n == 0)
            return;
        data += n;
        len -= static_cast<size_t>(n);
    }
}

// Milliseconds from now until the deadline, 0 when it has passed.
int msUntil(const struct timespec& deadline)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ms = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000LL +
                   (static_cast<long long>(deadline.tv_nsec) - now.tv_nsec) / 1000000LL;
    if (ms <= 0)
        return 0;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

} // namespace

PosixTerminal::PosixTerminal(int inFd, int outFd, int errFd) : m_in(inFd), m_out(outFd), m_err(errFd)
{
}

int PosixTerminal::readKey(int idleSeconds)
{
    const bool limited = idleSeconds > 0;
    struct timespec deadline = {0, 0};
    if (limited) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += idleSeconds;
        alarm(static_cast<unsigned>(idleSeconds));
    }

    int result = KEY_END;
    // Ends on a key, end of input, a read error or (when limited) the deadline.
    for (;;) {
        int timeoutMs = -1;
        if (limited) {
            timeoutMs = msUntil(deadline);
            if (!loopOK || timeoutMs == 0) {
                result = KEY_IDLE;
                break;
            }
        }
        struct pollfd pfd;
        pfd.fd = m_in;
        pfd.events = POLLIN;
        pfd.revents = 0;
        int n = poll(&pfd, 1, timeoutMs);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            continue; // the deadline test above decides
        unsigned char c = 0;
        ssize_t r = ::read(m_in, &c, 1);
        if (r == 1) {
            result = c;
            break;
        }
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        break;
    }

    if (limited)
        alarm(0);
    return result;
}

void PosixTerminal::write(const char* data, size_t len)
{
    // Commands print through stdio; keep their text ahead of ours.
    std::fflush(stdout);
    writeAll(m_out, data, len);
}

void PosixTerminal::writeError(const char* data, size_t len)
{
    std::fflush(stderr);
    writeAll(m_err, data, len);
}
