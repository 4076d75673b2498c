/*
 * Runs command functions in this process with their standard output captured, picks T8 requests
 * out of a simulator's record, and runs a function in a forked child whose terminal is a
 * pseudo-terminal. A ChildOnTerminal is driven in order: start forks the child, then waitFor and
 * type exchange text through the non-blocking master side, with m_consumed marking how far earlier
 * waits matched, and waitExit reaps the child and drains what is left. A child never reaped by
 * waitExit is killed by the destructor.
 */
#include "CommandRig.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

std::string runCommand(const std::function<int()>& command, int& result)
{
    // Flushed before the capture starts, so that output buffered earlier is not counted as the
    // command's.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    result = command();
    // Without this flush, output the command left in the stdio buffer would reach the real
    // standard output after the capture ended.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The size check keeps bytes[0] and bytes[1] from being read out of range on a datagram shorter
// than two bytes.
std::vector<Bytes> t8Requests(const Simulator& sim, uint8_t number, const std::string& verdict)
{
    std::vector<Bytes> out;
    for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "command", verdict))
        if (d.bytes.size() >= 2 && d.bytes[0] == 0x80 && d.bytes[1] == number)
            out.push_back(d.bytes);
    return out;
}

// Unlike t8Requests, no group byte is checked: every "command" datagram of two or more bytes
// contributes its second byte.
std::vector<int> t8RequestNumbers(const Simulator& sim)
{
    std::vector<int> out;
    for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "command"))
        if (d.bytes.size() >= 2)
            out.push_back(d.bytes[1]);
    return out;
}

ChildOnTerminal::~ChildOnTerminal()
{
    // m_status stays negative until waitExit has reaped the child, so only a child still unreaped
    // is killed; the waitpid keeps it from staying a zombie.
    if (m_pid > 0 && m_status < 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_master >= 0)
        close(m_master);
}

bool ChildOnTerminal::start(const std::function<int()>& body)
{
    // Both streams are flushed before forking so the child does not inherit and write out a second
    // copy of pending buffered output.
    std::fflush(stdout);
    std::fflush(stderr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child runs the body and leaves with _exit, skipping the exit handlers and
        // test-framework teardown it inherited; the status keeps only the low 8 bits, so a result
        // of -1 becomes 255 and 256 becomes 0.
        const int code = body();
        std::fflush(stdout);
        _exit(code & 0xFF);
    }
    // Close-on-exec keeps later children from holding the master open; non-blocking lets
    // readSome's drain loop stop at EAGAIN instead of blocking.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_master = master;
    return true;
}

bool ChildOnTerminal::readSome(int timeoutMs)
{
    pollfd p{m_master, POLLIN, 0};
    // A time-out or poll error counts as still open: true.
    if (poll(&p, 1, timeoutMs) <= 0)
        return true;
    // At most 256 reads of 1024 bytes per call, so one call takes in no more than 256 KiB.
    for (int i = 0; i < 256; ++i) {
        char buffer[1024];
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // EAGAIN or EINTR means the terminal is still open; end of file or any other error (EIO
        // once the child's side is gone) means it has closed.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
    return true;
}

bool ChildOnTerminal::waitFor(const std::string& text, int timeoutMs)
{
    const long long deadline = nowMs() + timeoutMs;
    bool open = true;
    for (;;) {
        const size_t at = m_output.find(text, m_consumed);
        if (at != std::string::npos) {
            m_consumed = at + text.size();
            return true;
        }
        if (!open || nowMs() >= deadline)
            return false;
        // Reads in slices of at most 50 ms; when the terminal closes, the loop still looks once
        // more for the text before giving up.
        open = readSome(std::min(msLeft(deadline), 50));
    }
}

bool ChildOnTerminal::type(const std::string& keys)
{
    // One write only: a short write is reported as failure, not retried.
    return m_master >= 0 && write(m_master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

int ChildOnTerminal::waitExit(int timeoutMs)
{
    const long long deadline = nowMs() + timeoutMs;
    while (m_status < 0) {
        // Output is read while waiting, so a child blocked on a full terminal buffer can go on and
        // end.
        const bool open = readSome(std::min(msLeft(deadline), 20));
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // A child ended by a signal is stored as 256, which the return below turns into -1.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
            break;
        }
        if (nowMs() >= deadline)
            return -1;
        // A closed terminal makes readSome return at once, so this sleep keeps the loop from
        // spinning.
        if (!open)
            usleep(5000);
    }
    // After the exit, up to 50 non-blocking reads collect output still buffered in the terminal.
    for (int i = 0; i < 50 && readSome(0); ++i) {
    }
    return m_status <= 255 ? m_status : -1;
}

}  // namespace e2e
