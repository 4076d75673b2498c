/*
 * readRegularFile opens the path without blocking and holds the descriptor in a FileDescriptor. It
 * hands the descriptor to readOpenFile, which checks with fstat that the file is regular and
 * within the cap, then reads to end of file. Any result other than REGULAR_FILE_OK leaves `out`
 * empty.
 */
#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/FileDescriptor.h"

namespace {

// The size is checked before any allocation. Example: with cap 1000, a 1000-byte file fills 1000
// of the 1001 bytes, and the next read returns 0, so the result is OK; if the file grew to 1001
// bytes, got exceeds the cap and the result is too large.
RegularFileResult readOpenFile(int fd, size_t cap, std::vector<uint8_t>& out)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return REGULAR_FILE_READ_FAILED;
    if (!S_ISREG(info.st_mode))
        return REGULAR_FILE_NOT_REGULAR;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > cap)
        return REGULAR_FILE_TOO_LARGE;
    // One byte more than the cap, so that a file that grew since fstat is
    // still caught as too large.
    out.resize(cap + 1);
    size_t got = 0;
    // The loop ends at end of file (a read of 0) or once the cap+1 buffer is full.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return REGULAR_FILE_READ_FAILED;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got > cap)
        return REGULAR_FILE_TOO_LARGE;
    out.resize(got);
    return REGULAR_FILE_OK;
}

}  // namespace

RegularFileResult readRegularFile(const std::string& path, size_t cap, std::vector<uint8_t>& out)
{
    out.clear();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return REGULAR_FILE_OPEN_FAILED;
    const RegularFileResult result = readOpenFile(fd.get(), cap, out);
    if (result != REGULAR_FILE_OK)
        out.clear();
    return result;
}
