/*
 * Integer-to-text helpers. itoa writes the digits least significant first, appends the sign,
 * terminates the text and reverses it in place. The decimal helpers use snprintf.
 */
#include "core/itoa.h"

#include <cstdio>

char* itoa(int value, char* buffer, int base)
{
    if (base < 2 || base > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    // The magnitude in unsigned arithmetic, so INT_MIN has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const unsigned ubase = static_cast<unsigned>(base);
    int n = 0;
    do {
        const unsigned digit = magnitude % ubase;
        buffer[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
        magnitude /= ubase;
    } while (magnitude != 0);
    // The sign is appended last so that the reversal puts it in front: -42 in base 10 is built as
    // "24-" and becomes "-42".
    if (value < 0)
        buffer[n++] = '-';
    buffer[n] = '\0';
    reverse(buffer);
    return buffer;
}

void reverse(char* text)
{
    int j = 0;
    while (text[j] != '\0')
        ++j;
    for (int i = 0, k = j - 1; i < k; ++i, --k) {
        const char c = text[i];
        text[i] = text[k];
        text[k] = c;
    }
}

std::string decimalText(long long value)
{
    // 24 characters hold the 20 digits of any 64-bit value plus a sign and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

std::string unsignedText(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llu", value);
    return text;
}
