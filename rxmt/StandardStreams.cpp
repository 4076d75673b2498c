/*
 * Keeps descriptors 0, 1 and 2 occupied at start-up and reports write failures on the standard
 * streams at exit.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool openClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below it are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0)
                ::close(opened);
            return false;
        }
    }
    return true;
}

bool standardStreamsWritten()
{
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // The stderr flush runs even when stdout already failed, because ok is tested after it.
    ok = std::fflush(stderr) == 0 && !std::ferror(stderr) && ok;
    return ok;
}
