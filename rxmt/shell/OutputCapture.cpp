/*
 * Swaps descriptor 1 for a temporary file between start and finish, keeping the old descriptor in
 * m_savedFd. Reading works only once that is back to -1.
 */
#include "shell/OutputCapture.h"

#include <unistd.h>

OutputCapture::~OutputCapture()
{
    finish();
    if (m_file)
        std::fclose(m_file);
}

bool OutputCapture::start()
{
    if (m_file)
        return false;
    // Flushing first sends text buffered earlier to the real output, not into the capture.
    std::fflush(stdout);
    m_file = std::tmpfile();
    if (!m_file)
        return false;
    m_savedFd = dup(STDOUT_FILENO);
    if (m_savedFd < 0 || dup2(fileno(m_file), STDOUT_FILENO) < 0) {
        if (m_savedFd >= 0)
            close(m_savedFd);
        m_savedFd = -1;
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

void OutputCapture::finish()
{
    if (m_savedFd < 0)
        return;
    std::fflush(stdout);
    dup2(m_savedFd, STDOUT_FILENO);
    close(m_savedFd);
    m_savedFd = -1;
    std::rewind(m_file);
}

size_t OutputCapture::read(char* buffer, size_t size)
{
    if (!m_file || m_savedFd >= 0)
        return 0;
    return std::fread(buffer, 1, size, m_file);
}
