// The settings this program shares with the receivers: the 16-byte TEA
// transfer key (the password transfer key, which is also the starting key of
// the fixed-key transfer) and the 32-bit fixed-key transfer addend. They come
// from the environment, with built-in defaults:
//   RXMT_TRANSFER_KEY     32 hexadecimal digits (16 bytes, in order)
//   RXMT_TRANSFER_ADDEND  8 hexadecimal digits (a 32-bit number)
#ifndef SATLINK_CORE_SETTINGS_H
#define SATLINK_CORE_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <string>

extern const char* const TRANSFER_KEY_VARIABLE;      // "RXMT_TRANSFER_KEY"
extern const char* const TRANSFER_ADDEND_VARIABLE;   // "RXMT_TRANSFER_ADDEND"

// The built-in values used while a variable is unset.
extern const uint8_t DEFAULT_TRANSFER_KEY[16];
extern const uint32_t DEFAULT_TRANSFER_ADDEND;

// Reads both variables. An unset variable selects its default. When either
// is malformed (empty, wrong number of digits, a character that is not a
// hexadecimal digit) nothing changes, `error` receives a one-line message
// (without the value and without a trailing newline) and the result is false.
bool loadTransferSettings(std::string& error);

// Reads exactly 2 * `count` hexadecimal digits (either case, nothing else)
// into `count` bytes. False, with `out` untouched, for anything else.
bool parseHexBytes(const char* text, uint8_t* out, size_t count);

// The values in use: the defaults until loadTransferSettings accepted others.
// Both keys are the same 16 bytes.
const uint8_t* password_transfer_key();
const uint8_t* fixed_key_transfer_key();
uint32_t fixed_key_transfer_addend();

#endif
