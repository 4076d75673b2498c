/*
 * Builds and reads the 90-byte CipherSaber settings message. cipherSaberSettingsFrom gathers and
 * clamps the settings from the receiver's values, and cipherSaberMessage lays them at bytes 66 and
 * 67 after an optional 64-byte key. For a read, decodeCipherSaberReply takes the same two bytes
 * back out of a reply, and cipherSaberValueTexts turns them into texts.
 */
#include "tplus/TPlusCipherSaberMessage.h"

#include <cstring>

#include "core/MessageFields.h"
#include "core/TableMessages.h"
#include "core/itoa.h"

namespace {

const int kVersion = 66;
const int kIterations = 67;
const int64_t kMostIterations = 99;

}  // namespace

CipherSaberSettings cipherSaberSettingsFrom(ValueReader& values)
{
    CipherSaberSettings s;
    s.version = static_cast<uint8_t>(fieldBit(values.singleIfDeclared(CIPHER_SABER_VERSION)));
    const int64_t iterations = values.single(CIPHER_SABER_ITERATIONS)->asLong();
    // An iteration count of 0, 100 or -5 becomes 1, while 42 stays 42, so the byte always holds 1
    // to 99.
    s.iterations = static_cast<uint8_t>(iterations >= 1 && iterations <= kMostIterations ? iterations : 1);
    return s;
}

SignedMessage cipherSaberMessage(const CipherSaberSettings& s, const uint8_t* key)
{
    SignedMessage m = tableMessage(key != nullptr ? CIPHER_SABER_WITH_KEY : CIPHER_SABER_SETTINGS,
                                   CIPHER_SABER_MESSAGE_LENGTH);
    if (key != nullptr)
        std::memcpy(m.data() + 2, key, CIPHER_SABER_KEY_LENGTH);
    m.data()[kVersion] = s.version;
    m.data()[kIterations] = s.iterations;
    return m;
}

bool decodeCipherSaberReply(const uint8_t* reply, int length, CipherSaberSettings& out)
{
    // A reply of any other length is refused, and `out` is left untouched.
    if (reply == nullptr || length != CIPHER_SABER_MESSAGE_LENGTH)
        return false;
    out.version = reply[kVersion];
    out.iterations = reply[kIterations];
    return true;
}

ValueTexts cipherSaberValueTexts(const CipherSaberSettings& s, bool withVersion)
{
    ValueTexts out;
    addSingle(out, CIPHER_SABER_ITERATIONS, unsignedText(s.iterations));
    if (withVersion)
        addSingle(out, CIPHER_SABER_VERSION, unsignedText(s.version));
    return out;
}
