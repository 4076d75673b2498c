/*
 * Every digest comes from referenceSha1, which aborts the process if OpenSSL fails or gives
 * anything but 20 bytes, so a test never compares against a half-filled digest.
 * referenceSignatureValid recomputes referenceSignature over all but a frame's last 20 bytes, and
 * referenceSignature keys itself with referenceDerivedKey from the MAC and the password cut or
 * zero padded to 8 bytes.
 */
#include "SignatureReference.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Digest referenceSha1(const uint8_t* data, size_t length)
{
    Digest out{};
    unsigned int outLength = 0;
    if (EVP_Digest(data, length, out.data(), &outLength, EVP_sha1(), nullptr) != 1 || outLength != 20)
        std::abort();
    return out;
}

namespace {

// Copies at most 8 bytes: "abc" gives a, b, c and five zero bytes, and a longer password is cut
// after its eighth character.
std::array<uint8_t, 8> paddedPassword(const std::string& password)
{
    std::array<uint8_t, 8> p{};
    for (size_t i = 0; i < p.size() && i < password.size(); ++i)
        p[i] = static_cast<uint8_t>(password[i]);
    return p;
}

} // namespace

Digest referenceDerivedKey(const std::array<uint8_t, 6>& mac, const std::string& password, Digest* lastRound)
{
    const std::array<uint8_t, 8> pw = paddedPassword(password);
    std::vector<uint8_t> first(mac.begin(), mac.end());
    first.insert(first.end(), pw.begin(), pw.end());
    Digest u = referenceSha1(first.data(), first.size());
    Digest key = u;
    // The first digest covers MAC then password (14 bytes); each of the 7 rounds hashes password
    // then previous digest (28 bytes), and the key is the XOR of all 8 digests.
    for (int round = 0; round < 7; ++round) {
        std::vector<uint8_t> next(pw.begin(), pw.end());
        next.insert(next.end(), u.begin(), u.end());
        u = referenceSha1(next.data(), next.size());
        for (size_t i = 0; i < key.size(); ++i)
            key[i] ^= u[i];
    }
    if (lastRound != nullptr)
        *lastRound = u;
    return key;
}

Digest referenceSignature(const std::array<uint8_t, 6>& mac, const std::string& password, const uint8_t* message,
                          size_t length)
{
    const Digest key = referenceDerivedKey(mac, password);
    std::vector<uint8_t> inner;
    for (uint8_t k : key)
        inner.push_back(static_cast<uint8_t>(k ^ 0x36));
    inner.insert(inner.end(), message, message + length);
    const Digest innerDigest = referenceSha1(inner.data(), inner.size());
    std::vector<uint8_t> outer;
    for (uint8_t k : key)
        outer.push_back(static_cast<uint8_t>(k ^ 0x5c));
    outer.insert(outer.end(), innerDigest.begin(), innerDigest.end());
    return referenceSha1(outer.data(), outer.size());
}

bool referenceSignatureValid(const std::array<uint8_t, 6>& mac, const std::string& password,
                             const std::vector<uint8_t>& frame)
{
    if (frame.size() < 20)
        return false;
    // A frame of exactly 20 bytes is checked as the signature of an empty message.
    const size_t signedLength = frame.size() - 20;
    const Digest expected = referenceSignature(mac, password, frame.data(), signedLength);
    return std::equal(expected.begin(), expected.end(), frame.begin() + static_cast<long>(signedLength));
}

std::string hexOf(const uint8_t* data, size_t length)
{
    std::string s;
    char two[3];
    for (size_t i = 0; i < length; ++i) {
        // A buffer of 3 holds two lowercase hex digits and the terminator, so byte 0x0A appends
        // "0a".
        std::snprintf(two, sizeof(two), "%02x", data[i]);
        s += two;
    }
    return s;
}

void referenceTeaDecrypt(const uint8_t* key, uint8_t* block)
{
    auto word = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    uint32_t v0 = word(block), v1 = word(block + 4);
    const uint32_t k[4] = {word(key), word(key + 4), word(key + 8), word(key + 12)};
    // Starts at 32 times the delta, wrapped to 32 bits, and falls by the delta each cycle,
    // reaching 0 after the last one.
    uint32_t sum = 0x9E3779B9u * 32u;
    for (int i = 0; i < 32; ++i) {
        v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        sum -= 0x9E3779B9u;
    }
    for (int i = 0; i < 4; ++i) {
        block[i] = uint8_t(v0 >> (24 - 8 * i));
        block[4 + i] = uint8_t(v1 >> (24 - 8 * i));
    }
}
