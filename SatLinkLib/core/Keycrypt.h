// Transfer encipherment of the fixed decryption key table sent to a receiver.
#ifndef SATLINK_CORE_KEYCRYPT_H
#define SATLINK_CORE_KEYCRYPT_H

#include <cstdint>

// Length of one fixed key table entry in bytes.
const int FIXED_KEY_ENTRY_LENGTH = 10;

// Enciphers `count` 10-byte entries at `table` in place as consecutive 8-byte
// TEA blocks (which do not follow the entry boundaries). Block b is
// enciphered under the fixed-key transfer key with each of its four
// big-endian 32-bit words increased by b times the fixed-key transfer addend,
// modulo 2^32; the key starts afresh at every call. `count` must be a
// multiple of 4 so that the last block ends at the table's end.
void encryptCSAkeys(uint8_t* table, int count);

#endif
