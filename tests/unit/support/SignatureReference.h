// Independent computations of the receivers' message security, built on
// OpenSSL's SHA-1, for checking the library's own code in tests.
#ifndef RXMT_TESTS_SIGNATUREREFERENCE_H
#define RXMT_TESTS_SIGNATUREREFERENCE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Digest = std::array<uint8_t, 20>;

Digest referenceSha1(const uint8_t* data, size_t length);

// The key derived from a MAC address and a password (first 8 characters,
// zero padded). `lastRound`, when given, receives the last intermediate digest.
Digest referenceDerivedKey(const std::array<uint8_t, 6>& mac, const std::string& password,
                           Digest* lastRound = nullptr);

// The message signature: SHA1((K^0x5c)x20 || SHA1((K^0x36)x20 || message)).
Digest referenceSignature(const std::array<uint8_t, 6>& mac, const std::string& password,
                          const uint8_t* message, size_t length);

// True when the last 20 bytes of `frame` are the reference signature of the
// bytes before them.
bool referenceSignatureValid(const std::array<uint8_t, 6>& mac, const std::string& password,
                             const std::vector<uint8_t>& frame);

std::string hexOf(const uint8_t* data, size_t length);

// TEA decipherment of one 8-byte block under a 16-byte key (32 cycles, delta
// 0x9E3779B9, big-endian words), written out from the published algorithm.
void referenceTeaDecrypt(const uint8_t* key, uint8_t* block);

#endif
