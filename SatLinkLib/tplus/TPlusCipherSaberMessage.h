// The CipherSaber settings of the TPlus models that have them: the 64-byte
// key (from a key file, tplus/CipherSaberKeyFile.h), the version and the
// iteration count, written and read back as one 90-byte message on
// CP_CIPHER_SABER. The key travels in clear inside the signed message and is
// never read back.
//
//   offset  width  order  field
//   0       2      -      00 01 (settings with a new key) / 00 02 (settings
//                         only) / 00 00 (read)
//   2       64     -      the key; 0 without one (and in a read)
//   66      1      -      CIPHER_SABER_VERSION: 1 when on, else 0
//   67      1      -      CIPHER_SABER_ITERATIONS: 1 to 99
//   68      2      LE     random
//   70      20     -      signature over bytes 0-69
#ifndef SATLINK_TPLUS_TPLUSCIPHERSABERMESSAGE_H
#define SATLINK_TPLUS_TPLUSCIPHERSABERMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int CIPHER_SABER_MESSAGE_LENGTH = 90;
const int CIPHER_SABER_KEY_LENGTH = 64;
const uint8_t CIPHER_SABER_READ = 0x00;
const uint8_t CIPHER_SABER_WITH_KEY = 0x01;
const uint8_t CIPHER_SABER_SETTINGS = 0x02;

struct CipherSaberSettings {
    uint8_t version = 0;
    uint8_t iterations = 1;
};

// The settings to send (pending values, else current ones): the version as
// a flag (0 on a model without it), the iterations checked as a whole number
// (1 to 99; any other number gives 1).
CipherSaberSettings cipherSaberSettingsFrom(ValueReader& values);
// The message; `key` (CIPHER_SABER_KEY_LENGTH bytes) makes it 00 01, null
// 00 02 with a zero key. The caller signs it and wipes it after use.
SignedMessage cipherSaberMessage(const CipherSaberSettings& settings, const uint8_t* key);

// The read reply (exactly 90 bytes): the iterations, and the version when
// `withVersion`, as decimal texts.
bool decodeCipherSaberReply(const uint8_t* reply, int length, CipherSaberSettings& out);
ValueTexts cipherSaberValueTexts(const CipherSaberSettings& settings, bool withVersion);

#endif
