#include "core/Settings.h"

#include <cstdlib>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Password.h"

const char* const TRANSFER_KEY_VARIABLE = "RXMT_TRANSFER_KEY";
const char* const TRANSFER_ADDEND_VARIABLE = "RXMT_TRANSFER_ADDEND";

const uint8_t DEFAULT_TRANSFER_KEY[16] = {0xc4, 0xa1, 0xf0, 0x9e, 0x5b, 0x7d, 0x23, 0x68,
                                          0xe1, 0x93, 0x4f, 0x6a, 0x0b, 0xd8, 0x52, 0x7c};
const uint32_t DEFAULT_TRANSFER_ADDEND = 0x6b8f2d41u;

namespace {

struct TransferSettings {
    uint8_t key[TEA_KEY_LENGTH];
    uint32_t addend;
};

TransferSettings& current()
{
    static TransferSettings settings = [] {
        TransferSettings s;
        std::memcpy(s.key, DEFAULT_TRANSFER_KEY, sizeof(s.key));
        s.addend = DEFAULT_TRANSFER_ADDEND;
        return s;
    }();
    return settings;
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
    for (size_t i = 0; i < 2 * count; ++i) {
        if (hexDigitValue(text[i]) < 0)
            return false;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(hexDigitValue(text[2 * i]) * 16 + hexDigitValue(text[2 * i + 1]));
    return true;
}

bool loadTransferSettings(std::string& error)
{
    TransferSettings loaded;
    std::memcpy(loaded.key, DEFAULT_TRANSFER_KEY, sizeof(loaded.key));
    loaded.addend = DEFAULT_TRANSFER_ADDEND;

    const char* keyText = std::getenv(TRANSFER_KEY_VARIABLE);
    if (keyText != nullptr && !parseHexBytes(keyText, loaded.key, sizeof(loaded.key))) {
        error = std::string("malformed ") + TRANSFER_KEY_VARIABLE + ": expected 32 hexadecimal digits";
        secureWipe(&loaded, sizeof(loaded));
        return false;
    }
    const char* addendText = std::getenv(TRANSFER_ADDEND_VARIABLE);
    uint8_t addendBytes[4];
    if (addendText != nullptr) {
        if (!parseHexBytes(addendText, addendBytes, sizeof(addendBytes))) {
            error = std::string("malformed ") + TRANSFER_ADDEND_VARIABLE + ": expected 8 hexadecimal digits";
            secureWipe(&loaded, sizeof(loaded));
            return false;
        }
        loaded.addend = getU32be(addendBytes);
    }
    current() = loaded;
    secureWipe(&loaded, sizeof(loaded));
    return true;
}

const uint8_t* password_transfer_key()
{
    return current().key;
}

const uint8_t* fixed_key_transfer_key()
{
    return current().key;
}

uint32_t fixed_key_transfer_addend()
{
    return current().addend;
}
