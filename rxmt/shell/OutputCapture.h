// Redirects the process's standard output (file descriptor 1 and stdout)
// into an unlinked temporary file for a while and reads it back afterwards.
// A file rather than a pipe, so a command that prints more than a pipe
// holds cannot block on its own output.
#pragma once

#include <cstddef>
#include <cstdio>

class OutputCapture
{
public:
    OutputCapture() = default;
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Starts capturing; false (nothing changed) when no temporary file or
    // descriptor could be had.
    bool start();

    // Puts standard output back and rewinds the capture for reading.
    void finish();

    // Reads captured bytes after finish(); 0 at the end.
    size_t read(char* buffer, size_t size);

private:
    std::FILE* m_file = nullptr;
    int m_savedFd = -1;
};
