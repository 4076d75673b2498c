// The shell engine's view of the terminal: read one key, write bytes.
//
// The engine never touches file descriptors for its interactive input and
// echo; it goes through this seam so that the line editor, help paging and
// the idle limit can be driven by a scripted terminal in tests.
#pragma once

#include <cstddef>

class CliTerminal
{
public:
    // Results of readKey() besides a byte value 0..255.
    static constexpr int KEY_END = -1;   // end of input or a read error
    static constexpr int KEY_IDLE = -2;  // the idle limit passed before a key came

    virtual ~CliTerminal() {}

    // Waits for one input byte. idleSeconds > 0 bounds the wait (the idle
    // limit); 0 waits without a limit.
    virtual int readKey(int idleSeconds) = 0;

    // Writes bytes to the user (standard output on a real terminal).
    virtual void write(const char* data, size_t len) = 0;

    // Writes bytes to the error stream (standard error on a real terminal).
    virtual void writeError(const char* data, size_t len) = 0;
};
