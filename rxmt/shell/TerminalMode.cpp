/*
 * Switches a terminal descriptor to non-canonical, no-echo input and brings its saved attributes
 * back on every exit path. enter() copies the attributes into file-scope storage, records the
 * descriptor in g_fd, registers an atexit hook once and installs signal handlers before it applies
 * the new attributes; restore() undoes these steps. Because g_fd is shared by all instances, only
 * one mode can be active at a time, and restoreActive() works from that state alone, without an
 * object.
 */
#include "shell/TerminalMode.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>

namespace {

const int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
const int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);

struct termios g_saved;
// A signal handler reads this, hence volatile sig_atomic_t; -1 means no mode is active.
volatile sig_atomic_t g_fd = -1;
struct sigaction g_oldActions[kSignalCount];
bool g_installed[kSignalCount];
bool g_atexitRegistered = false;

extern "C" void restoreAtExit()
{
    TerminalMode::restoreActive();
}

extern "C" void restoreOnSignal(int sig)
{
    TerminalMode::restoreActive();
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // Delivered with the default action once this handler returns.
    raise(sig);
}

void installHandlers()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = restoreOnSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        g_installed[i] = false;
        if (sigaction(kSignals[i], nullptr, &g_oldActions[i]) != 0)
            continue;
        // sa_handler is read only when SA_SIGINFO is clear, because a handler set with SA_SIGINFO
        // lives in sa_sigaction.
        if (!(g_oldActions[i].sa_flags & SA_SIGINFO) && g_oldActions[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = sigaction(kSignals[i], &sa, nullptr) == 0;
    }
}

void removeHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_installed[i])
            sigaction(kSignals[i], &g_oldActions[i], nullptr);
        g_installed[i] = false;
    }
}

} // namespace

TerminalMode::~TerminalMode()
{
    restore();
}

bool TerminalMode::enter(int fd, int minChars, int readTimer)
{
    if (m_active || g_fd >= 0)
        return false;
    struct termios current;
    if (tcgetattr(fd, &current) != 0)
        return false;
    // Saved before g_fd is set, so any handler that sees g_fd >= 0 finds complete attributes to
    // restore.
    g_saved = current;
    struct termios raw = current;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = static_cast<cc_t>(minChars);
    raw.c_cc[VTIME] = static_cast<cc_t>(readTimer);

    if (!g_atexitRegistered)
        g_atexitRegistered = std::atexit(restoreAtExit) == 0;
    // Set before the handlers and tcsetattr, so a signal arriving during the switch still restores
    // the terminal.
    g_fd = fd;
    installHandlers();
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        removeHandlers();
        g_fd = -1;
        return false;
    }
    m_active = true;
    return true;
}

void TerminalMode::restore()
{
    if (!m_active)
        return;
    restoreActive();
    removeHandlers();
    g_fd = -1;
    m_active = false;
}

void TerminalMode::restoreActive()
{
    const int fd = g_fd;
    if (fd >= 0)
        tcsetattr(fd, TCSANOW, &g_saved);
}
