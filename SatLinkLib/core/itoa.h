// Integer to text: in any base from 2 to 36, and the decimal texts every
// value of the library is written in.
#ifndef SATLINK_CORE_ITOA_H
#define SATLINK_CORE_ITOA_H

#include <string>

// Writes `value` in `base` into `buffer` (digits above 9 as lower-case
// letters, a leading "-" for a negative value, zero-terminated) and returns
// `buffer`. The buffer needs room for the digits, sign and terminator: 12
// characters for any int in base 10, 34 in base 2. INT_MIN is handled. A base
// outside 2 to 36 gives the empty text.
char* itoa(int value, char* buffer, int base);

// Reverses the zero-terminated `text` in place.
void reverse(char* text);

// The decimal text of a number ("-12", "0", "18446744073709551615"). The one
// way the library writes a whole number as a value text.
std::string decimalText(long long value);
std::string unsignedText(unsigned long long value);

#endif
