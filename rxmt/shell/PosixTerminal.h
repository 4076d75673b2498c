// The real terminal of the shell: keys from a file descriptor (standard
// input), output to standard output and standard error.
//
// The idle limit uses the process's alarm signal: readKey() arms alarm()
// for the limit before it waits and cancels it before it returns, so the
// alarm never runs while a command runs. The SIGALRM handler (handleALARM,
// installed by cli_init without SA_RESTART) clears loopOK, which breaks the
// wait with EINTR. The wait also has its own deadline on the monotonic
// clock, so an alarm that fires just before the wait starts cannot leave
// the shell blocked.
#pragma once

#include "shell/CliTerminal.h"

class PosixTerminal : public CliTerminal
{
public:
    PosixTerminal(int inFd = 0, int outFd = 1, int errFd = 2);

    int readKey(int idleSeconds) override;
    void write(const char* data, size_t len) override;
    void writeError(const char* data, size_t len) override;

private:
    int m_in;
    int m_out;
    int m_err;
};
