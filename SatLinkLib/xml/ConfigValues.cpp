#include "xml/ConfigValues.h"

#include "core/AddressRules.h"
#include "core/UdpSocket.h"
#include "core/itoa.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits of text[at..] up to a character that is not a
// digit into `value`, saturating: a value above `max` stays above it. False
// when there is no digit.
bool readDigits(const std::string& text, size_t& at, unsigned long max, unsigned long& value)
{
    const size_t start = at;
    value = 0;
    while (at < text.size() && isDigit(text[at])) {
        // Once above max the value stops growing: no overflow, still above.
        if (value <= max)
            value = value * 10 + static_cast<unsigned long>(text[at] - '0');
        ++at;
    }
    return at > start;
}

bool checkInteger(const std::string& text, unsigned long max, std::string& stored)
{
    size_t at = 0;
    unsigned long value = 0;
    if (!readDigits(text, at, max, value) || at != text.size() || value > max)
        return false;
    stored = unsignedText(value);
    return true;
}

// An address that passes `rule` as well (none: any address).
bool checkAddress(const std::string& text, std::string& stored, bool (*rule)(uint32_t) = nullptr)
{
    uint32_t address = 0;
    if (!parseIPv4(text, address) || (rule != nullptr && !rule(address)))
        return false;
    stored = formatIPv4(address);
    return true;
}

bool checkNumber(const std::string& text, std::string& stored)
{
    if (text.empty() || !(isDigit(text[0]) || text[0] == '.'))
        return false;
    for (char c : text)
        if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) || value < 0)
        return false;
    stored = text;
    return true;
}

}  // namespace

bool checkValue(ValueKind kind, const std::string& text, std::string& stored)
{
    switch (kind) {
    case ValueKind::Address:
        return checkAddress(text, stored);
    case ValueKind::SubnetMask:
        return checkAddress(text, stored, isSubnetMask);
    case ValueKind::Gateway:
        return checkAddress(text, stored, isGatewayAddress);
    case ValueKind::Port:
    case ValueKind::Unsigned16:
        return checkInteger(text, 65535, stored);
    case ValueKind::Pid:
        return checkInteger(text, 8191, stored);
    case ValueKind::Byte:
        return checkInteger(text, 255, stored);
    case ValueKind::Number:
        return checkNumber(text, stored);
    }
    return false;
}

std::string canonicalAddressText(const std::string& text)
{
    std::string stored;
    return checkAddress(text, stored) ? stored : std::string();
}
