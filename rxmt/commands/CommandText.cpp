#include "commands/CommandText.h"

#include <cctype>
#include <cstdint>
#include <strings.h>

#include <cstring>

#include "core/AddressRules.h"
#include "core/UdpSocket.h"

namespace {

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one number at `p` as a lone address is read: blanks, an optional sign
// and at least one decimal digit. The value is the unsigned 32-bit form of
// the signed number, saturated: anything that does not fit a signed 32-bit
// number counts as the largest value.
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

// The host-order address of a whole address text; false for a null text or
// anything but four decimal numbers 0-255 separated by single dots.
bool wholeAddress(const char* text, uint32_t& address)
{
    return text != nullptr && parseIPv4(text, address);
}

// The first and the last number of an address are 1 to 255.
bool outerNumbersSet(uint32_t address)
{
    return (address >> 24) != 0 && (address & 0xFF) != 0;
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
    uint32_t a = 0;
    return wholeAddress(text, a) && outerNumbersSet(a);
}

bool validMask(const char* text)
{
    uint32_t mask = 0;
    return wholeAddress(text, mask) && isSubnetMask(mask);
}

bool validReceiverAddress(const char* address, const char* mask)
{
    uint32_t a = 0;
    uint32_t m = 0;
    return wholeAddress(address, a) && outerNumbersSet(a) && wholeAddress(mask, m) && isSubnetMask(m) &&
           isHostAddress(a, m);
}

bool validGateway(const char* text)
{
    uint32_t a = 0;
    return wholeAddress(text, a) && outerNumbersSet(a) && isGatewayAddress(a);
}

std::string canonicalAddress(const char* text)
{
    uint32_t a = 0;
    return wholeAddress(text, a) ? formatIPv4(a) : std::string();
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
