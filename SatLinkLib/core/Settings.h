// The settings this program shares with the receivers: the 16-byte TEA
// transfer key (the password transfer key, which is also the starting key of
// the fixed-key transfer), the 32-bit fixed-key transfer addend, and the
// 4-byte command codes of the reset and factory reset messages. They come
// from the environment, with built-in defaults:
//   RXMT_TRANSFER_KEY         32 hexadecimal digits (16 bytes, in order)
//   RXMT_TRANSFER_ADDEND      8 hexadecimal digits (a 32-bit number)
//   RXMT_RESET_CODE           8 hexadecimal digits (4 bytes, in order)
//   RXMT_FACTORY_RESET_CODE   8 hexadecimal digits (4 bytes, in order)
#ifndef SATLINK_CORE_SETTINGS_H
#define SATLINK_CORE_SETTINGS_H

#include <cstddef>
#include <cstdint>
#include <string>

extern const char* const TRANSFER_KEY_VARIABLE;      // "RXMT_TRANSFER_KEY"
extern const char* const TRANSFER_ADDEND_VARIABLE;   // "RXMT_TRANSFER_ADDEND"
extern const char* const RESET_CODE_VARIABLE;        // "RXMT_RESET_CODE"
extern const char* const FACTORY_RESET_CODE_VARIABLE;  // "RXMT_FACTORY_RESET_CODE"

const size_t COMMAND_CODE_LENGTH = 4;

// The built-in values used while a variable is unset.
extern const uint8_t DEFAULT_TRANSFER_KEY[16];
extern const uint32_t DEFAULT_TRANSFER_ADDEND;
extern const uint8_t DEFAULT_RESET_CODE[COMMAND_CODE_LENGTH];
extern const uint8_t DEFAULT_FACTORY_RESET_CODE[COMMAND_CODE_LENGTH];

// Reads every variable. An unset variable selects its default. When any is
// malformed (empty, wrong number of digits, a character that is not a
// hexadecimal digit) nothing changes, `error` receives a one-line message
// (without the value and without a trailing newline) and the result is false.
bool loadSettings(std::string& error);

// Reads exactly 2 * `count` hexadecimal digits (either case, nothing else)
// into `count` bytes. False, with `out` untouched, for anything else.
bool parseHexBytes(const char* text, uint8_t* out, size_t count);

// The values in use: the defaults until loadSettings accepted others.
// Both keys are the same 16 bytes.
const uint8_t* password_transfer_key();
const uint8_t* fixed_key_transfer_key();
uint32_t fixed_key_transfer_addend();
// The first 4 bytes of every family's reset message, and of the factory reset
// message of the families that have one.
const uint8_t* reset_command_code();
const uint8_t* factory_reset_command_code();

#endif
