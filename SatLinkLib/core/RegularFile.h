// Reading a whole file that a user named: only a regular file is read, up to
// a size cap, so that naming a FIFO, a device or a directory can neither hang
// the program nor feed it endless input.
#ifndef SATLINK_CORE_REGULARFILE_H
#define SATLINK_CORE_REGULARFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RegularFileResult {
    REGULAR_FILE_OK,
    REGULAR_FILE_OPEN_FAILED,  // missing, unreadable, ...
    REGULAR_FILE_NOT_REGULAR,  // a directory, FIFO, device or socket
    REGULAR_FILE_TOO_LARGE,    // more than the cap (also when it grew while read)
    REGULAR_FILE_READ_FAILED,
};

// Reads the regular file `path` of at most `cap` bytes into `out` (cleared on
// failure). The open does not block (a FIFO without a writer is refused at
// once) and does not make a terminal the controlling one; reads are retried
// after a signal.
RegularFileResult readRegularFile(const std::string& path, size_t cap, std::vector<uint8_t>& out);

#endif
