/*
 * Loads a 64-byte key from a file and accepts it only when the SHA-1 digest stored after it
 * matches.
 */
#include "tplus/CipherSaberKeyFile.h"

#include <cstring>
#include <vector>

#include "core/Password.h"
#include "core/RegularFile.h"
#include "tplus/TPlusCipherSaberMessage.h"

bool readCipherSaberKeyFile(const std::string& path, uint8_t* key)
{
    // The key is zeroed first, so every failing path returns a zero key.
    std::memset(key, 0, CIPHER_SABER_KEY_LENGTH);
    std::vector<uint8_t> bytes;
    bool ok = readRegularFile(path, CIPHER_SABER_KEY_FILE_CAP, bytes) == REGULAR_FILE_OK &&
              bytes.size() >= CIPHER_SABER_KEY_LENGTH + DIGEST_LENGTH;
    if (ok) {
        uint8_t digest[DIGEST_LENGTH];
        SHA1(digest, bytes.data(), CIPHER_SABER_KEY_LENGTH);
        // The digest of bytes 0-63 is compared with bytes 64-83 in constant time.
        ok = constantTimeEqual(digest, bytes.data() + CIPHER_SABER_KEY_LENGTH, DIGEST_LENGTH);
        secureWipe(digest, sizeof digest);
    }
    if (ok)
        std::memcpy(key, bytes.data(), CIPHER_SABER_KEY_LENGTH);
    if (!bytes.empty())
        secureWipe(bytes.data(), bytes.size());
    return ok;
}
