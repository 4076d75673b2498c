/*
 * Implements the shared fuzz helpers: fuzzFail reports and aborts, and each FUZZ_CHECK and the
 * replacement socket() end in it. FuzzBytes and FuzzWords copy the input into exact-sized heap
 * blocks, and the text tests judge decoder output.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void fuzzFail(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: fuzz invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

// No fuzz target may open a socket: everything it decodes is handed to it
// as bytes. A path that still tries ends the run here.
extern "C" int socket(int, int, int)
{
    fuzzFail(__FILE__, __LINE__, "no socket is opened while fuzzing");
}

FuzzBytes::FuzzBytes(const uint8_t* data, size_t size) : m_bytes(new uint8_t[size]), m_size(size)
{
    // An empty input still gets a zero-length block, and the copy is skipped so that data is never
    // read.
    if (size > 0)
        std::memcpy(m_bytes.get(), data, size);
}

FuzzWords::FuzzWords(const uint8_t* data, size_t size)
{
    size_t start = 0;
    // Example: the 5 bytes "ab\0\0c" give the words "ab", "" and "c". Two NULs in a row give an
    // empty word, and a NUL as the last byte adds no word after it because start then equals size.
    while (start < size) {
        const void* nul = std::memchr(data + start, 0, size - start);
        const size_t end = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
        std::unique_ptr<char[]> word(new char[end - start + 1]);
        std::memcpy(word.get(), data + start, end - start);
        word[end - start] = '\0';
        m_words.push_back(std::move(word));
        start = end + 1;
    }
}

bool printableAscii(const std::string& text)
{
    for (char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool decimalText(const std::string& text)
{
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits = text.size() - at;
    if (digits < 1 || digits > 20)
        return false;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
    }
    return true;
}

bool numberText(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    const size_t point = text.find('.', start);
    if (point == std::string::npos)
        return decimalText(text.substr(start));
    const std::string fraction = text.substr(point + 1);
    // The fraction's emptiness is tested before its first byte is read, so "3." fails on the empty
    // fraction, while "  -3.25" passes with "-3" and "25".
    return decimalText(text.substr(start, point - start)) && decimalText(fraction) && fraction[0] != '-';
}

bool dottedAddress(const std::string& text)
{
    unsigned a, b, c, d;
    char end;
    // The trailing %c makes sscanf return 5 when anything follows the fourth number, and %3u stops
    // a field at three digits. The character test then rejects the signs and blanks that %u would
    // accept.
    return std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &end) == 4 && a < 256 && b < 256 && c < 256 &&
           d < 256 && text.find_first_not_of("0123456789.") == std::string::npos;
}
