/*
 * Holds the cryptography behind receiver logins: filling a pstruct from MAC text and password, a
 * self-contained SHA-1, the iterated key derivation, the two-pass keyed signature and its check,
 * and the TEA cipher. A login fills the block through clearKeyBlock, setKeyBlockMac and
 * setKeyBlockPassword. Each digitalsignature call then runs derivekey on that block and overwrites
 * its digest. messageauthentication re-signs the front part of a received message and compares the
 * result with the trailing 20 bytes. Local scratch buffers holding key material are zeroed with
 * secureWipe before returning.
 */
#include "core/Password.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"

void secureWipe(void* buffer, size_t length)
{
    // Writing through a volatile pointer makes each store observable, so the zeroing of a buffer
    // that is never read again is not dropped.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i)
        p[i] = 0;
}

bool constantTimeEqual(const uint8_t* a, const uint8_t* b, size_t length)
{
    uint8_t diff = 0;
    // Differences accumulate through OR with no early exit, so every byte is visited whatever the
    // inputs hold.
    for (size_t i = 0; i < length; ++i)
        diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

void clearKeyBlock(pstruct* block)
{
    secureWipe(block, sizeof(*block));
}

bool setKeyBlockMac(pstruct* block, const char* macText)
{
    if (macText == nullptr)
        return false;
    unsigned int b[MAC_LENGTH] = {0, 0, 0, 0, 0, 0};
    char sep[MAC_LENGTH - 1];
    int fields = std::sscanf(macText, "%2x%c%2x%c%2x%c%2x%c%2x%c%2x", &b[0], &sep[0], &b[1], &sep[1],
                             &b[2], &sep[2], &b[3], &sep[3], &b[4], &sep[4], &b[5]);
    // Fields alternate byte, separator: byte i is the (2i+1)-th field.
    int bytesRead = fields <= 0 ? 0 : (fields + 1) / 2;
    // Only bytes that were read are stored. With "00-0a", sscanf returns 3, so two bytes change
    // and the rest of mac keeps its old contents.
    for (int i = 0; i < bytesRead; ++i)
        block->mac[i] = static_cast<uint8_t>(b[i] & 0xFFu);
    return bytesRead == static_cast<int>(MAC_LENGTH);
}

void setKeyBlockPassword(pstruct* block, const char* password)
{
    secureWipe(block->password, PASSWORD_LENGTH);
    if (password == nullptr)
        return;
    // Copying stops at 8 characters without a terminator, or at the first NUL. "secret" fills 6
    // bytes and leaves 2 zeros.
    for (size_t i = 0; i < PASSWORD_LENGTH && password[i] != '\0'; ++i)
        block->password[i] = static_cast<uint8_t>(password[i]);
}

// ---------------------------------------------------------------------------
// SHA-1

namespace {

struct SHA1Context {
    uint32_t state[5];
    uint8_t block[64];
};

uint32_t rotl32(uint32_t x, unsigned n)
{
    // n is 1, 5 or 30 at every call, so neither shift reaches 32.
    return (x << n) | (x >> (32 - n));
}

// Compresses the 64 bytes of context.block into context.state.
void SHA1processmessageblock(SHA1Context& context)
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = getU32be(context.block + 4 * i);
    // Message schedule: each of words 16 to 79 is the XOR of four earlier words, rotated left by
    // one.
    for (int i = 16; i < 80; ++i)
        w[i] = rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = context.state[0], b = context.state[1], c = context.state[2];
    uint32_t d = context.state[3], e = context.state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t t = rotl32(a, 5) + f + e + k + w[i];
        // Each round shifts the working variables down by one, with b rotated by 30 into c.
        e = d;
        d = c;
        c = rotl32(b, 30);
        b = a;
        a = t;
    }
    // Adding the compressed result to the previous state chains this block onto the blocks before
    // it.
    context.state[0] += a;
    context.state[1] += b;
    context.state[2] += c;
    context.state[3] += d;
    context.state[4] += e;
    secureWipe(w, sizeof(w));
}

// Runs every full block of the input, then the closing block(s): a 0x80 byte,
// zeros and the message length in bits as a 64-bit big-endian number.
void SHA1processmessageblocks(SHA1Context& context, const uint8_t* data, unsigned len)
{
    unsigned done = 0;
    // done never exceeds len, so the unsigned subtraction does not wrap.
    while (len - done >= 64) {
        std::memcpy(context.block, data + done, 64);
        SHA1processmessageblock(context);
        done += 64;
    }
    unsigned rest = len - done;
    std::memset(context.block, 0, 64);
    if (rest > 0)
        std::memcpy(context.block, data + done, rest);
    // rest is below 64 here, so the 0x80 marker always fits in the block.
    context.block[rest] = 0x80;
    // From 56 leftover bytes on, the 0x80 byte leaves no room for the 8-byte length. That block is
    // compressed, and the length goes into a fresh zero block. So 60 leftover bytes take two
    // closing blocks, while 14 take one.
    if (rest >= 56) {
        SHA1processmessageblock(context);
        std::memset(context.block, 0, 64);
    }
    // len is widened before multiplying, so a large len cannot overflow the bit count.
    uint64_t bits = static_cast<uint64_t>(len) * 8u;
    putU32be(context.block + 56, static_cast<uint32_t>(bits >> 32));
    putU32be(context.block + 60, static_cast<uint32_t>(bits));
    SHA1processmessageblock(context);
}

} // namespace

uint16_t SHA1(uint8_t* out, const uint8_t* data, unsigned len)
{
    // Every call in this file passes at least 14 bytes, so this path is not taken from here.
    if (len == 0)
        return 1;
    SHA1Context context;
    context.state[0] = 0x67452301u;
    context.state[1] = 0xEFCDAB89u;
    context.state[2] = 0x98BADCFEu;
    context.state[3] = 0x10325476u;
    context.state[4] = 0xC3D2E1F0u;
    SHA1processmessageblocks(context, data, len);
    for (int i = 0; i < 5; ++i)
        putU32be(out + 4 * i, context.state[i]);
    secureWipe(&context, sizeof(context));
    return 0;
}

// ---------------------------------------------------------------------------
// Key derivation and signature

void derivekey(pstruct* block)
{
    // U1 = SHA1(mac || password); then seven times U = SHA1(password || U),
    // each folded into the key by XOR.
    uint8_t input[PASSWORD_LENGTH + DIGEST_LENGTH];
    uint8_t u[DIGEST_LENGTH];

    // The first 14 bytes of the 28-byte buffer carry mac and password to make U1.
    std::memcpy(input, block->mac, MAC_LENGTH);
    std::memcpy(input + MAC_LENGTH, block->password, PASSWORD_LENGTH);
    SHA1(u, input, MAC_LENGTH + PASSWORD_LENGTH);
    // The key starts as U1. After the seven rounds it is the XOR of eight digests.
    std::memcpy(block->derivedKey, u, DIGEST_LENGTH);

    for (int round = 0; round < 7; ++round) {
        std::memcpy(input, block->password, PASSWORD_LENGTH);
        std::memcpy(input + PASSWORD_LENGTH, u, DIGEST_LENGTH);
        SHA1(u, input, PASSWORD_LENGTH + DIGEST_LENGTH);
        for (size_t i = 0; i < DIGEST_LENGTH; ++i)
            block->derivedKey[i] = static_cast<uint8_t>(block->derivedKey[i] ^ u[i]);
    }
    // digest is left holding U8, the last digest of the chain.
    std::memcpy(block->digest, u, DIGEST_LENGTH);

    secureWipe(input, sizeof(input));
    secureWipe(u, sizeof(u));
}

void digitalsignature(pstruct* block, const uint8_t* message, unsigned len)
{
    assert(len <= MAX_SIGNED_LENGTH);
    if (len > MAX_SIGNED_LENGTH) {
        // Never a valid signature: our callers have no message this long.
        secureWipe(block->digest, DIGEST_LENGTH);
        return;
    }
    derivekey(block);

    uint8_t work[DIGEST_LENGTH + MAX_SIGNED_LENGTH];
    // Inner pass: the 20-byte key XOR 0x36, followed by the message, hashed into digest.
    for (size_t i = 0; i < DIGEST_LENGTH; ++i)
        work[i] = static_cast<uint8_t>(block->derivedKey[i] ^ 0x36u);
    if (len > 0)
        std::memcpy(work + DIGEST_LENGTH, message, len);
    SHA1(block->digest, work, static_cast<unsigned>(DIGEST_LENGTH + len));

    for (size_t i = 0; i < DIGEST_LENGTH; ++i)
        work[i] = static_cast<uint8_t>(block->derivedKey[i] ^ 0x5Cu);
    // Outer pass: the 0x5C pad overwrites the front of work, and the inner digest is copied behind
    // it before SHA1 overwrites digest with the signature.
    std::memcpy(work + DIGEST_LENGTH, block->digest, DIGEST_LENGTH);
    SHA1(block->digest, work, static_cast<unsigned>(2 * DIGEST_LENGTH));

    secureWipe(work, DIGEST_LENGTH + len);
}

bool messageauthentication(pstruct* block, const uint8_t* message, unsigned len)
{
    // len is tested against 20 first so that len - 20 cannot wrap. A 100-byte message has bytes
    // 0-79 signed and compares bytes 80-99.
    if (len < DIGEST_LENGTH || len - DIGEST_LENGTH > MAX_SIGNED_LENGTH)
        return false;
    unsigned signedLength = static_cast<unsigned>(len - DIGEST_LENGTH);
    // This call overwrites the block's derivedKey and digest.
    digitalsignature(block, message, signedLength);
    return constantTimeEqual(block->digest, message + signedLength, DIGEST_LENGTH);
}

// ---------------------------------------------------------------------------
// TEA

namespace {

const uint32_t TEA_DELTA = 0x9E3779B9u;
const int TEA_CYCLES = 32;

void readTeaKey(const uint8_t* key, uint32_t k[4])
{
    for (int i = 0; i < 4; ++i)
        k[i] = getU32be(key + 4 * i);
}

} // namespace

void encrypt(const uint8_t* key, uint8_t* block)
{
    uint32_t k[4];
    readTeaKey(key, k);
    // The block is split into two 32-bit halves, and each cycle adds a key-mixed function of one
    // half to the other.
    uint32_t l = getU32be(block), r = getU32be(block + 4);
    uint32_t sum = 0;
    for (int i = 0; i < TEA_CYCLES; ++i) {
        sum += TEA_DELTA;
        l += ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        r += ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
    }
    putU32be(block, l);
    putU32be(block + 4, r);
    secureWipe(k, sizeof(k));
}

void decrypt(const uint8_t* key, uint8_t* block)
{
    uint32_t k[4];
    readTeaKey(key, k);
    uint32_t l = getU32be(block), r = getU32be(block + 4);
    // Decryption starts at the sum the last encryption cycle used (wrapping mod 2^32) and undoes
    // the halves in reverse order, r before l.
    uint32_t sum = TEA_DELTA * static_cast<uint32_t>(TEA_CYCLES);
    for (int i = 0; i < TEA_CYCLES; ++i) {
        r -= ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
        l -= ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        sum -= TEA_DELTA;
    }
    putU32be(block, l);
    putU32be(block + 4, r);
    secureWipe(k, sizeof(k));
}
