#include "core/Keycrypt.h"

#include <cassert>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Password.h"
#include "core/Settings.h"

void encryptCSAkeys(uint8_t* table, int count)
{
    assert(count >= 0 && count % 4 == 0);
    if (count <= 0)
        return;

    uint8_t key[TEA_KEY_LENGTH];
    std::memcpy(key, fixed_key_transfer_key(), TEA_KEY_LENGTH);
    const uint32_t addend = fixed_key_transfer_addend();

    // Whole blocks only, so a count that is not a multiple of 4 never writes
    // past the table.
    const size_t length = static_cast<size_t>(count) * FIXED_KEY_ENTRY_LENGTH;
    for (size_t offset = 0; offset + TEA_BLOCK_LENGTH <= length; offset += TEA_BLOCK_LENGTH) {
        encrypt(key, table + offset);
        for (size_t word = 0; word < TEA_KEY_LENGTH; word += 4)
            putU32be(key + word, getU32be(key + word) + addend);
    }
    secureWipe(key, sizeof(key));
}
