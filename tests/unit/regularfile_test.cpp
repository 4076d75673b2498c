// Reading a file a user named: regular files only, up to a cap, and never
// blocking on a FIFO.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "XmlTestModels.h"
#include "core/RegularFile.h"

TEST(RegularFile, OnlyARegularFileWithinTheCapIsRead)
{
    TempFolder folder;
    const std::string file = folder.write("code.bin", "abcdef");
    const std::string empty = folder.write("empty", "");
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder.file("link");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    const struct {
        std::string path;
        size_t cap;
        RegularFileResult result;
        std::string content;
    } cases[] = {
        {file, 6, REGULAR_FILE_OK, "abcdef"},
        {link, 6, REGULAR_FILE_OK, "abcdef"},  // a link to a regular file is followed
        {file, 5, REGULAR_FILE_TOO_LARGE, ""},
        {empty, 5, REGULAR_FILE_OK, ""},
        {folder.path(), 100, REGULAR_FILE_NOT_REGULAR, ""},
        {fifo, 100, REGULAR_FILE_NOT_REGULAR, ""},  // no writer: the open does not block
        {folder.file("missing"), 100, REGULAR_FILE_OPEN_FAILED, ""},
        {"", 100, REGULAR_FILE_OPEN_FAILED, ""},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out = {'x'};
        EXPECT_EQ(readRegularFile(c.path, c.cap, out), c.result) << c.path;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.content) << c.path;
    }
}
