// The frame of every signed configuration message, for every receiver family.
//
//   offset       width       order   field
//   0            2 or 0      -       command word (optional): byte 0, byte 1
//   0 or 2       p           -       payload, laid out by the family
//   n-22         2           LE      random: a 16-bit random number
//   n-20         20          -       signature: digitalsignature over bytes 0..n-21
//
// The one message without `random` ends with the payload followed directly by
// the signature (n-20) over everything before it.
#ifndef SATLINK_CORE_SIGNEDMESSAGE_H
#define SATLINK_CORE_SIGNEDMESSAGE_H

#include <cstddef>
#include <cstdint>

#include "core/Password.h"

const size_t RANDOM_LENGTH = 2;
const size_t SIGNATURE_LENGTH = DIGEST_LENGTH;
const size_t COMMAND_WORD_LENGTH = 2;
// Longest frame: the longest signed run plus its signature.
const size_t MAX_SIGNED_MESSAGE_LENGTH = MAX_SIGNED_LENGTH + SIGNATURE_LENGTH;

// The `random` of a new message: seeds the standard generator with the
// current time in whole seconds and takes the low 16 bits of one rand().
uint16_t messageRandom();

// Completes, in place, a frame of `length` bytes whose command word and
// payload the caller has filled: stores a fresh `random` at length-22 (low
// byte first) and the signature of bytes 0..length-21 at length-20.
void signMessage(pstruct* block, uint8_t* message, size_t length);
// The same with a given `random` value.
void signMessage(pstruct* block, uint8_t* message, size_t length, uint16_t random);
// The frame without `random`: the signature of bytes 0..length-21 at length-20.
void signMessageWithoutRandom(pstruct* block, uint8_t* message, size_t length);

// A zero-filled frame of fixed layout, built in one place for every family.
//   SignedMessage m(0x80, 0x0B, 0);     // T8 reset: command word, no payload, 24 bytes
//   SignedMessage m(28);                // no command word, 28 payload bytes, 50 bytes
//   fill m.payload()[...]; m.sign(&block); send(m.data(), m.size());
class SignedMessage {
public:
    enum RandomField { WITH_RANDOM, WITHOUT_RANDOM };

    // No command word.
    explicit SignedMessage(size_t payloadLength, RandomField random = WITH_RANDOM);
    // With the command word `first`, `second` at bytes 0 and 1.
    SignedMessage(uint8_t first, uint8_t second, size_t payloadLength, RandomField random = WITH_RANDOM);

    uint8_t* payload() { return m_bytes + m_payloadOffset; }
    const uint8_t* payload() const { return m_bytes + m_payloadOffset; }
    size_t payloadLength() const { return m_payloadLength; }
    size_t payloadOffset() const { return m_payloadOffset; }

    // The whole frame; offsets in the family's layout tables index this.
    uint8_t* data() { return m_bytes; }
    const uint8_t* data() const { return m_bytes; }
    size_t size() const { return m_length; }

    size_t signatureOffset() const { return m_length - SIGNATURE_LENGTH; }
    bool hasRandom() const { return m_withRandom; }

    // Stores a fresh `random` (when the frame has one) and the signature.
    void sign(pstruct* block);
    // The same with a given `random` value (ignored without a random field).
    void sign(pstruct* block, uint16_t random);
    // True when the signature matches the bytes before it under `block`.
    bool verify(pstruct* block) const;

private:
    void init(size_t payloadLength);

    uint8_t m_bytes[MAX_SIGNED_MESSAGE_LENGTH];
    size_t m_payloadOffset;
    size_t m_payloadLength = 0;
    size_t m_length = 0;
    bool m_withRandom;
};

#endif
