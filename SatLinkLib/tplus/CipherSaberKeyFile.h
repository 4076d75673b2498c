// A CipherSaber key file: a regular file whose first 84 bytes are the 64-byte
// key followed by its SHA-1 digest (FIPS 180-1); bytes after the first 84
// are not read.
//
//   offset  width  field
//   0       64     the key
//   64      20     SHA-1 of bytes 0-63
#ifndef SATLINK_TPLUS_CIPHERSABERKEYFILE_H
#define SATLINK_TPLUS_CIPHERSABERKEYFILE_H

#include <cstdint>
#include <string>

// The largest key file read.
const size_t CIPHER_SABER_KEY_FILE_CAP = 64 * 1024;

// Reads the key of the file `path` into `key` (64 bytes). False, with `key`
// zeroed, when the file is not a regular file of at least 84 bytes (and at
// most CIPHER_SABER_KEY_FILE_CAP) or the digest does not match; the file is
// closed and the bytes read are wiped on every path.
bool readCipherSaberKeyFile(const std::string& path, uint8_t* key);

#endif
