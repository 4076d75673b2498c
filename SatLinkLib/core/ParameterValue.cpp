#include "core/ParameterValue.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optionally signed decimal integer after leading white space, read up to
// the first character that does not fit, as a formatted scan would. The
// magnitude saturates at the largest unsigned 64-bit number.
struct DecimalRead {
    bool ok = false;  // at least one digit
    bool negative = false;
    bool saturated = false;
    uint64_t magnitude = 0;
};

DecimalRead readDecimal(const std::string& text)
{
    DecimalRead r;
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        r.negative = text[i++] == '-';
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        r.ok = true;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (r.magnitude > (max - digit) / 10) {
            r.saturated = true;
            r.magnitude = max;
        } else if (!r.saturated) {
            r.magnitude = r.magnitude * 10 + digit;
        }
    }
    return r;
}

// The read as a signed 64-bit number; `inRange` false when it saturated.
int64_t toInt64(const DecimalRead& r, bool& inRange)
{
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (r.negative) {
        inRange = !r.saturated && r.magnitude <= limit + 1;
        if (!inRange || r.magnitude == limit + 1)
            return std::numeric_limits<int64_t>::min();
        return -static_cast<int64_t>(r.magnitude);
    }
    inRange = !r.saturated && r.magnitude <= limit;
    return inRange ? static_cast<int64_t>(r.magnitude) : std::numeric_limits<int64_t>::max();
}

// The low 16 bits of `v` as a two's complement number.
int16_t low16(int64_t v)
{
    const int32_t u = static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFFFFu);
    return static_cast<int16_t>(u >= 0x8000 ? u - 0x10000 : u);
}

int16_t saturate16(bool negative)
{
    return negative ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int16_t>::max();
}

// A decimal floating-point number (sign, digits, optional point and digits,
// optional exponent) after leading white space, read in single precision.
// Hexadecimal forms, infinities and NaN are not read. 0 when nothing fits.
double readFloat(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    const std::string number = text.substr(start, i - start);
    return static_cast<double>(std::strtof(number.c_str(), nullptr));
}

// Truncates toward zero into T, saturating at T's limits; NaN gives 0.
template <typename T>
T truncateSaturating(double d)
{
    using Limits = std::numeric_limits<T>;
    if (d != d)
        return 0;
    if (d >= std::ldexp(1.0, Limits::digits))  // the largest T plus one
        return Limits::max();
    if (d < static_cast<double>(Limits::min()))
        return Limits::min();
    return static_cast<T>(d);
}

bool hasPoint(const std::string& text) { return text.find('.') != std::string::npos; }

}  // namespace

ParameterValue::ParameterValue() { initAttributes(); }

ParameterValue::ParameterValue(DataType type, const std::string& text)
    : m_value(text), m_dataType(type), m_isSet(true)
{
}

ParameterValue::~ParameterValue() = default;

std::string ParameterValue::asString() const { return m_value; }

void ParameterValue::initAttributes()
{
    m_value.clear();
    m_dataType = DATA_TYPE_NONE;
    m_isSet = false;
}

void ParameterValue::setM_value(const std::string& text)
{
    m_value = text;
    m_isSet = true;
}

int16_t ParameterValue::asShort() const
{
    if (!m_isSet)
        return 0;
    if (hasPoint(m_value)) {
        // Rounded through a 32-bit integer, then cut to 16 bits; beyond the
        // 32-bit range the 16-bit limits.
        const double d = asFloat() + 0.5;
        if (d != d)
            return 0;
        if (d >= 2147483648.0 || d < -2147483648.0)
            return saturate16(d < 0);
        return low16(static_cast<int32_t>(d));
    }
    const DecimalRead r = readDecimal(m_value);
    bool inRange = true;
    const int64_t v = toInt64(r, inRange);
    return inRange ? low16(v) : saturate16(r.negative);
}

int64_t ParameterValue::asLong() const
{
    if (!m_isSet)
        return 0;
    if (hasPoint(m_value))
        return truncateSaturating<int64_t>(asFloat() + 0.5);
    bool inRange = true;
    return toInt64(readDecimal(m_value), inRange);
}

uint64_t ParameterValue::asUI64() const
{
    if (!m_isSet)
        return 0;
    if (hasPoint(m_value))
        return truncateSaturating<uint64_t>(asFloat() + 0.5);  // a negative number gives 0
    const DecimalRead r = readDecimal(m_value);
    return r.negative ? 0 : r.magnitude;
}

double ParameterValue::asFloat() const { return m_isSet ? readFloat(m_value) : 0.0; }

bool ParameterValue::asFlag() const
{
    if (!m_isSet)
        return false;
    const DecimalRead r = readDecimal(m_value);
    return r.ok && r.magnitude != 0;
}
