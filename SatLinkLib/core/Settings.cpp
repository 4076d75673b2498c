/*
 * Holds the transfer key, addend and reset codes in one process-wide record, filled from the
 * built-in defaults on first use. loadSettings reads every environment variable into a copy of the
 * defaults and replaces the record only when all of them parse. The accessors return fields of
 * that record, so their pointers stay valid and show the values of any later load.
 */
#include "core/Settings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "core/Password.h"

const char* const TRANSFER_KEY_VARIABLE = "RXMT_TRANSFER_KEY";
const char* const TRANSFER_ADDEND_VARIABLE = "RXMT_TRANSFER_ADDEND";
const char* const RESET_CODE_VARIABLE = "RXMT_RESET_CODE";
const char* const FACTORY_RESET_CODE_VARIABLE = "RXMT_FACTORY_RESET_CODE";

const uint8_t DEFAULT_TRANSFER_KEY[16] = {0xc4, 0xa1, 0xf0, 0x9e, 0x5b, 0x7d, 0x23, 0x68,
                                          0xe1, 0x93, 0x4f, 0x6a, 0x0b, 0xd8, 0x52, 0x7c};
const uint32_t DEFAULT_TRANSFER_ADDEND = 0x6b8f2d41u;
const uint8_t DEFAULT_RESET_CODE[COMMAND_CODE_LENGTH] = {0x7a, 0x31, 0xc0, 0x5e};
const uint8_t DEFAULT_FACTORY_RESET_CODE[COMMAND_CODE_LENGTH] = {0x3e, 0x94, 0xd1, 0xb2};

namespace {

struct Settings {
    uint8_t key[TEA_KEY_LENGTH];
    uint32_t addend;
    uint8_t resetCode[COMMAND_CODE_LENGTH];
    uint8_t factoryResetCode[COMMAND_CODE_LENGTH];
};

Settings defaults()
{
    Settings s;
    std::memcpy(s.key, DEFAULT_TRANSFER_KEY, sizeof(s.key));
    s.addend = DEFAULT_TRANSFER_ADDEND;
    std::memcpy(s.resetCode, DEFAULT_RESET_CODE, sizeof(s.resetCode));
    std::memcpy(s.factoryResetCode, DEFAULT_FACTORY_RESET_CODE, sizeof(s.factoryResetCode));
    return s;
}

Settings& current()
{
    // Built once, on the first call, from the defaults; loadSettings assigns over it.
    static Settings settings = defaults();
    return settings;
}

// Reads one variable of 2 * `count` hexadecimal digits into `out` when it is
// set; false (and the message) when it is set but malformed.
bool readHexVariable(const char* variable, uint8_t* out, size_t count, std::string& error)
{
    const char* text = std::getenv(variable);
    // An unset variable keeps whatever `out` already holds, which is how the defaults survive.
    if (text == nullptr || parseHexBytes(text, out, count))
        return true;
    // The message names the variable and the expected digit count but never the text that was
    // read.
    error = std::string("malformed ") + variable + ": expected " + std::to_string(2 * count) + " hexadecimal digits";
    return false;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseHexBytes(const char* text, uint8_t* out, size_t count)
{
    if (text == nullptr || std::strlen(text) != 2 * count)
        return false;
    // All digits are checked before any byte is written, so a bad digit leaves `out` untouched.
    for (size_t i = 0; i < 2 * count; ++i) {
        if (hexDigitValue(text[i]) < 0)
            return false;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(hexDigitValue(text[2 * i]) * 16 + hexDigitValue(text[2 * i + 1]));
    return true;
}

bool loadSettings(std::string& error)
{
    Settings loaded = defaults();
    uint8_t addendBytes[4];
    // The addend goes through big-endian bytes so that readHexVariable can parse it like the
    // others. An unset variable leaves the default bytes, and "01020304" gives 0x01020304.
    putU32be(addendBytes, loaded.addend);
    // The && chain stops at the first malformed variable, leaving its message in `error`.
    const bool ok = readHexVariable(TRANSFER_KEY_VARIABLE, loaded.key, sizeof(loaded.key), error) &&
                    readHexVariable(TRANSFER_ADDEND_VARIABLE, addendBytes, sizeof(addendBytes), error) &&
                    readHexVariable(RESET_CODE_VARIABLE, loaded.resetCode, sizeof(loaded.resetCode), error) &&
                    readHexVariable(FACTORY_RESET_CODE_VARIABLE, loaded.factoryResetCode,
                                    sizeof(loaded.factoryResetCode), error);
    if (ok) {
        loaded.addend = getU32be(addendBytes);
        current() = loaded;
    }
    // The local copies of key, addend and codes are wiped whether or not they were taken.
    secureWipe(&loaded, sizeof(loaded));
    secureWipe(addendBytes, sizeof(addendBytes));
    return ok;
}

const uint8_t* password_transfer_key()
{
    return current().key;
}

// Returns the same 16 bytes as password_transfer_key.
const uint8_t* fixed_key_transfer_key()
{
    return current().key;
}

uint32_t fixed_key_transfer_addend()
{
    return current().addend;
}

const uint8_t* reset_command_code()
{
    return current().resetCode;
}

const uint8_t* factory_reset_command_code()
{
    return current().factoryResetCode;
}
