/*
 * Checks the text of each configuration value by its kind and produces the text to store.
 * checkValue picks a check for each ValueKind: integers with the kind's range, IPv4 addresses, or
 * decimal numbers with an optional extra range test. Each check writes `stored` only after the
 * whole text has passed. Integers and addresses are stored in canonical form through unsignedText
 * and formatIPv4, while numbers are stored as written. canonicalAddressText reuses the address
 * check for callers that only want the dotted form.
 */
#include "xml/ConfigValues.h"

#include "core/SettingLimits.h"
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
    // Kept so the return value can tell whether at least one digit was consumed.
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

bool checkInteger(const std::string& text, unsigned long min, unsigned long max, std::string& stored)
{
    size_t at = 0;
    unsigned long value = 0;
    // The text must be digits only: "80x" stops with at 2 of 3 and fails, and "-1" or " 1" has no
    // leading digit. Saturation keeps "99999999" above 65535, so the max test still rejects it.
    if (!readDigits(text, at, max, value) || at != text.size() || value < min || value > max)
        return false;
    stored = unsignedText(value);
    return true;
}

bool checkAddress(const std::string& text, std::string& stored)
{
    uint32_t address = 0;
    if (!parseIPv4(text, address))
        return false;
    stored = formatIPv4(address);
    return true;
}

// A number whose value passes `inRange` as well (none: any).
bool checkNumber(const std::string& text, std::string& stored, bool (*inRange)(double) = nullptr)
{
    // A leading digit or dot shuts out signs, spaces, "inf" and "nan", all of which strtod would
    // accept.
    if (text.empty() || !(isDigit(text[0]) || text[0] == '.'))
        return false;
    // The character filter also rejects hexadecimal such as "0x1A" at the 'x'.
    for (char c : text)
        if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text, so "1.2.3" or "1e" fails. ERANGE rejects texts such as
    // "1e999".
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) || value < 0)
        return false;
    if (inRange != nullptr && !inRange(value))
        return false;
    // Stored unchanged, so "027.50" stays as written.
    stored = text;
    return true;
}

bool loFrequencyInRange(double mhz)
{
    // Only the upper bound is tested, because checkNumber already refuses negatives.
    return mhz <= static_cast<double>(LO_FREQUENCY_MAX_MHZ);
}

}  // namespace

bool checkValue(ValueKind kind, const std::string& text, std::string& stored)
{
    switch (kind) {
    case ValueKind::Address:
        return checkAddress(text, stored);
    case ValueKind::Port:
    case ValueKind::Unsigned16:
        return checkInteger(text, 0, 65535, stored);
    case ValueKind::CommandPort:
        return checkInteger(text, 1, 65535, stored);
    case ValueKind::Pid:
        return checkInteger(text, 0, 8191, stored);
    case ValueKind::Byte:
        return checkInteger(text, 0, 255, stored);
    case ValueKind::GoldCode:
        return checkInteger(text, 0, GOLD_CODE_MAX, stored);
    case ValueKind::Number:
        return checkNumber(text, stored);
    case ValueKind::LBandFrequency:
        return checkNumber(text, stored, lbandFrequencyInRange);
    case ValueKind::LoFrequency:
        return checkNumber(text, stored, loFrequencyInRange);
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

std::string canonicalAddressText(const std::string& text)
{
    std::string stored;
    return checkAddress(text, stored) ? stored : std::string();
}
