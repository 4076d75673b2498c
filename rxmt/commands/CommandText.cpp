#include "commands/CommandText.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

#include <cstring>

namespace {

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one number at `p` as the address test does: blanks, an optional sign
// and at least one decimal digit. The value is the unsigned 32-bit form of
// the signed number, saturated: anything that does not fit a signed 32-bit
// number counts as the largest value, which every test rejects.
bool readNumber(const char*& p, unsigned int& value)
{
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    unsigned long long magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (magnitude <= 0xFFFFFFFFull)
            magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    if (magnitude == 0)
        value = 0;
    else if (negative || magnitude > 0x7FFFFFFFull)
        value = 0xFFFFFFFFu;  // a negative number as unsigned, or out of range
    else
        value = static_cast<unsigned int>(magnitude);
    return true;
}

bool inRange(unsigned int value, unsigned int low, unsigned int high)
{
    return value >= low && value <= high;
}

}  // namespace

bool readDottedQuad(const char* text, unsigned int numbers[4])
{
    if (text == nullptr)
        return false;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        if (!readNumber(p, numbers[i]))
            return false;
    }
    return true;
}

bool validIP(const char* text)
{
    unsigned int n[4];
    return readDottedQuad(text, n) && inRange(n[0], 1, 255) && inRange(n[1], 0, 255) && inRange(n[2], 0, 255) &&
           inRange(n[3], 1, 255);
}

bool validMask(const char* text)
{
    unsigned int n[4];
    return readDottedQuad(text, n) && inRange(n[0], 1, 255) && inRange(n[1], 0, 255) && inRange(n[2], 0, 255) &&
           inRange(n[3], 0, 252);
}

std::string canonicalAddress(const char* text)
{
    unsigned int n[4];
    if (!readDottedQuad(text, n))
        return std::string();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", n[0], n[1], n[2], n[3]);
    return buffer;
}

bool acceptedWord(const char* word, const char* accepted)
{
    if (word == nullptr || accepted == nullptr)
        return false;
    return strncasecmp(word, accepted, std::strlen(accepted)) == 0;
}

std::string printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return out;
}
