// Message security shared by every receiver family: the key block, SHA-1,
// the key derivation from MAC address and password, the message signature and
// the TEA block cipher that hides passwords in transit.
//
// The signature is a keyed SHA-1 built like HMAC, but with both pads cut to
// the 20-byte derived key (not extended to SHA-1's 64-byte block), so it is
// NOT HMAC-SHA1:
//   K         = derivekey(mac, password)
//   signature = SHA1((K ^ 0x5C..) || SHA1((K ^ 0x36..) || message))
#ifndef SATLINK_CORE_PASSWORD_H
#define SATLINK_CORE_PASSWORD_H

#include <cstddef>
#include <cstdint>

// Sizes of the key block's fields and of the values built from them.
const size_t MAC_LENGTH = 6;
const size_t PASSWORD_LENGTH = 8;       // passwords count with their first 8 characters only
const size_t DIGEST_LENGTH = 20;        // SHA-1 digest, derived key and signature
const size_t TEA_KEY_LENGTH = 16;
const size_t TEA_BLOCK_LENGTH = 8;
// Longest run of bytes that digitalsignature signs.
const size_t MAX_SIGNED_LENGTH = 1540;

// The key block of one receiver family. Each family's login clears it and
// fills `mac` and `password`; every signature derives `derivedKey` from them
// again and leaves its result in `digest`.
struct pstruct {
    uint8_t mac[MAC_LENGTH];                // most significant byte first, as in RECEIVER_MAC
    uint8_t password[PASSWORD_LENGTH];      // first 8 characters, zero padded
    uint8_t digest[DIGEST_LENGTH];          // last derivation step, then the signature
    uint8_t derivedKey[DIGEST_LENGTH];
};

// Overwrites `length` bytes with zeros in a way the compiler keeps even when
// the buffer is never read again.
void secureWipe(void* buffer, size_t length);
// True when the two runs are equal; the time taken does not depend on where
// they differ.
bool constantTimeEqual(const uint8_t* a, const uint8_t* b, size_t length);

// Key block set-up used by the families' login and password change.
// clearKeyBlock wipes the whole block.
void clearKeyBlock(pstruct* block);
// Reads six hexadecimal bytes of up to two digits each, one separator
// character of any kind between them ("00-0a-1b-2c-3d-4e", "0:a:1b:2c:3d:4e")
// into `mac`. Bytes that cannot be read keep their value; true when all six
// were read.
bool setKeyBlockMac(pstruct* block, const char* macText);
// Zeroes `password` and copies the first 8 characters of `password` (fewer
// when it is shorter; a null pointer counts as empty).
void setKeyBlockPassword(pstruct* block, const char* password);

// SHA-1 (FIPS 180-1) of the `len` bytes at `data`, written to the 20 bytes at
// `out`. Returns 0; returns 1 for an empty input and then leaves `out`
// untouched.
uint16_t SHA1(uint8_t* out, const uint8_t* data, unsigned len);

// Computes the block's `derivedKey` from `mac` and `password`; `digest` keeps
// the last intermediate digest.
void derivekey(pstruct* block);

// Signs the `len` bytes at `message` with the block's key: derives the key
// afresh and leaves the 20-byte signature in the block's `digest`. The message
// is not changed. `len` must not exceed MAX_SIGNED_LENGTH.
void digitalsignature(pstruct* block, const uint8_t* message, unsigned len);

// True when the last 20 of the `len` bytes at `message` are the signature of
// the bytes before them under the block's key (compared in constant time).
// False for a run shorter than a signature or whose signed part is too long.
bool messageauthentication(pstruct* block, const uint8_t* message, unsigned len);

// TEA with 32 cycles: enciphers / deciphers the 8 bytes at `block` in place
// under the 16-byte `key`. Key and block words are read most significant
// byte first.
void encrypt(const uint8_t* key, uint8_t* block);
void decrypt(const uint8_t* key, uint8_t* block);

#endif
