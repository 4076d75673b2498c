/*
 * Converts parameter values into the raw fields of receiver configuration messages, and decoded
 * fields back into the texts stored for them. Numeric fields come from ParameterValue's
 * conversions. Address fields go either through parseIPv4's strict check (addressBytes,
 * messageAddressBytes) or through readLowByte's digit scan (lenientAddressBytes). No function
 * keeps state between calls.
 */
#include "core/MessageFields.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/ParameterValue.h"
#include "core/UdpSocket.h"
#include "core/itoa.h"

namespace {

// One "%d" at text[pos]: optional white space and sign, then at least one
// digit. Only the low 8 bits of the number are kept, so the digits are
// folded modulo 256 and no length of number can overflow. False when no
// digit follows.
bool readLowByte(const std::string& text, size_t& pos, uint8_t& out)
{
    size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    unsigned value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Masking at each step keeps the value below 256, and because multiplying and adding agree
        // modulo 256 the result is the same: 300 folds as 3, 30, then 300 & 255 = 44.
        value = (value * 10u + static_cast<unsigned>(text[i] - '0')) & 0xFFu;
        ++i;
    }
    // Two's complement of the folded value: -1 gives 255 and -0 gives 0.
    if (negative)
        value = (256u - value) & 0xFFu;
    out = static_cast<uint8_t>(value);
    // pos and out change only on success, so a failed read leaves both as the caller had them.
    pos = i;
    return true;
}

}  // namespace

// A negative asShort keeps its bit pattern: -1 is sent as 65535.
uint16_t fieldWord(const ParameterValue* v) { return static_cast<uint16_t>(v->asShort()); }

unsigned fieldBit(const ParameterValue* v) { return v->asFlag() ? 1u : 0u; }

uint16_t fieldTenths(const ParameterValue* v)
{
    const double d = v->asFloat() * 10.0 + 0.5;
    int32_t whole;
    // Clamping first keeps the double-to-int conversion defined. 7000 MHz gives 70000, which is
    // sent as its low 16 bits, 4464.
    if (d != d)
        whole = 0;
    else if (d >= 2147483647.0)
        whole = 2147483647;
    else if (d <= -2147483648.0)
        whole = -2147483647 - 1;
    else
        whole = static_cast<int32_t>(d);
    return static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
}

bool isAddressText(const std::string& text)
{
    uint32_t address = 0;
    return parseIPv4(text, address);
}

bool addressBytes(const std::string& text, uint8_t out[4])
{
    std::memset(out, 0, 4);
    uint32_t address = 0;
    if (!parseIPv4(text, address))
        return false;
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<uint8_t>(address >> (24 - 8 * k));
    return true;
}

bool messageAddressBytes(const ParameterValue* v, uint8_t out[4])
{
    std::memset(out, 0, 4);
    // This is checked before parsing, so a cleared field sends zeros instead of failing.
    if (!v->isSet() || v->getM_value() == "0")
        return true;
    return addressBytes(v->getM_value(), out);
}

void lenientAddressBytes(const std::string& text, uint8_t out[4])
{
    std::memset(out, 0, 4);
    size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        // A number that cannot be read stops the scan. Bytes already read stay, and the rest stay
        // 0, so "10.1" gives 10.1.0.0.
        if (!readLowByte(text, pos, out[k]))
            return;
        if (k == 3)
            return;
        // One separator character of any kind.
        if (pos >= text.size())
            return;
        // The separator is skipped whatever it is. White space after it is taken by readLowByte,
        // so "10, 1, 2, 3" also reads.
        ++pos;
    }
}

std::string addressText(const uint8_t* bytes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::string tenthsText(unsigned tenths)
{
    const std::string whole = unsignedText(tenths / 10u);
    // 5 gives "0.5".
    return tenths % 10u == 0 ? whole : whole + "." + unsignedText(tenths % 10u);
}
