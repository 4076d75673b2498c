/*
 * Converts between T8 wire fields and parameter values and texts, and implements T8ValueReader.
 * readNumber parses one signed decimal into 8 bits, and t8AddressBytes applies it up to four times
 * to fill an address. t8Tenths scales a float into a 16-bit tenths field. T8ValueReader fetches
 * values from its receiver and, through note, clears its complete flag whenever it hands out an
 * unset value.
 */
#include "t8/T8MessageFields.h"

#include <cctype>
#include <cstdio>

#include "core/Receiver.h"
#include "core/UdpSocket.h"

namespace {

// One "%d" at text[pos]: optional white space and sign, then at least one
// digit. The number saturates far beyond what its low 8 bits need; only
// those bits are kept. False when no digit follows.
bool readNumber(const std::string& text, size_t& pos, uint8_t& out)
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
    // The low 8 bits of a decimal number depend only on the number modulo
    // 256, so the digits are folded modulo 256: no overflow whatever its length.
    unsigned value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // For example, "300" folds as 3, then 30, then 300 & 255 = 44.
        value = (value * 10u + static_cast<unsigned>(text[i] - '0')) & 0xFFu;
        ++i;
    }
    if (negative)
        value = (256u - value) & 0xFFu;
    out = static_cast<uint8_t>(value);
    // pos moves only on success, so a failed read leaves the caller's position unchanged.
    pos = i;
    return true;
}

}  // namespace

bool t8IsReplyTo(T8Command command, const uint8_t* reply, int length, int expectedLength, bool orLonger)
{
    const T8CommandInfo& info = t8CommandInfo(command);
    if (length < 2 || length < expectedLength || (!orLonger && length != expectedLength))
        return false;
    return reply[0] == info.group && reply[1] == info.number;
}

void t8AddressBytes(const std::string& text, uint8_t out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = 0;
    size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        if (!readNumber(text, pos, out[k]))
            return;
        if (k == 3)
            return;
        // One separator character of any kind.
        if (pos >= text.size())
            return;
        ++pos;
    }
}

bool t8AddressValid(const std::string& text)
{
    uint32_t address = 0;
    return parseIPv4(text, address);
}

std::string t8AddressText(const uint8_t* bytes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::string t8Decimal(unsigned value) { return std::to_string(value); }

uint16_t t8Tenths(const ParameterValue* v)
{
    const double d = v->asFloat() * 10.0 + 0.5;
    int32_t whole;
    // Only NaN compares unequal to itself. Out-of-range values are clamped before the cast,
    // because the cast alone would be undefined for them. For example, 12.34 gives 123.9 and then
    // 123; -1.0 gives -9.5, then -9, which is sent as 0xFFF7.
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

const ParameterValue* T8ValueReader::note(const ParameterValue* v)
{
    // The value is still returned; only the flag records that it was unset.
    if (!v->isSet())
        m_complete = false;
    return v;
}

const ParameterValue* T8ValueReader::single(ReceiverParameter p)
{
    return note(m_receiver.getParameter(p, PENDING_PARAMETERS));
}

const ParameterValue* T8ValueReader::singleIfDeclared(ReceiverParameter p)
{
    // An undeclared parameter bypasses note, so it leaves complete() unchanged.
    if (!m_receiver.hasParameter(p))
        return m_receiver.getParameter(p, PENDING_PARAMETERS);
    return single(p);
}

const ParameterValue* T8ValueReader::entry(ReceiverParameter p, int index)
{
    return note(m_receiver.getIndexedParameter(p, index, PENDING_PARAMETERS));
}

const ParameterValue* T8ValueReader::entry(ReceiverParameter p, int row, int index)
{
    const ParameterValue* pending = m_receiver.getDblIndexedParameter(p, row, index, PENDING_PARAMETERS);
    // A set pending entry is returned without note, so only an unset current fallback can mark the
    // reader incomplete.
    if (pending->isSet())
        return pending;
    return note(m_receiver.getDblIndexedParameter(p, row, index, CURRENT_PARAMETERS));
}
