// Character-at-a-time terminal input without echo, restored on every way
// out of the program.
//
// enter() saves the terminal attributes of a descriptor and switches off
// canonical input and echo (VMIN/VTIME as given; every other attribute,
// signal keys and input translation included, stays). The saved attributes
// come back through restore() or the destructor, at exit() (an atexit
// handler), and on SIGINT, SIGQUIT, SIGTERM and SIGHUP: the handler
// restores the terminal and then lets the signal end the process as it
// would have (default action, signal raised again). A signal the process
// ignored when enter() ran stays ignored. One mode is active at a time.
#pragma once

class TerminalMode
{
public:
    TerminalMode() = default;
    ~TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // false, with nothing changed, when fd is no terminal or another mode
    // is active.
    bool enter(int fd, int minChars = 1, int readTimer = 0);

    // Puts the saved attributes back and the signal actions as they were.
    void restore();

    bool active() const { return m_active; }

    // Applies the saved attributes of the active mode, if any; safe in a
    // signal handler. For exit paths that cannot reach restore().
    static void restoreActive();

private:
    bool m_active = false;
};
