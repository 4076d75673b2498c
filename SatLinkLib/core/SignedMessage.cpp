/*
 * Builds and signs the fixed frames. SignedMessage sizes a zeroed buffer from its command word,
 * payload and trailer, and sign() hands it to signMessage or signMessageWithoutRandom, which place
 * the random and the signature at the end of the frame.
 */
#include "core/SignedMessage.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/ByteOrder.h"

uint16_t messageRandom()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return static_cast<uint16_t>(std::rand() & 0xFFFF);
}

void signMessage(pstruct* block, uint8_t* message, size_t length)
{
    signMessage(block, message, length, messageRandom());
}

void signMessage(pstruct* block, uint8_t* message, size_t length, uint16_t random)
{
    assert(length >= RANDOM_LENGTH + SIGNATURE_LENGTH && length <= MAX_SIGNED_MESSAGE_LENGTH);
    // A length outside the frame's limits leaves the message unchanged.
    if (length < RANDOM_LENGTH + SIGNATURE_LENGTH || length > MAX_SIGNED_MESSAGE_LENGTH)
        return;
    putU16le(message + length - SIGNATURE_LENGTH - RANDOM_LENGTH, random);
    signMessageWithoutRandom(block, message, length);
}

void signMessageWithoutRandom(pstruct* block, uint8_t* message, size_t length)
{
    assert(length >= SIGNATURE_LENGTH && length <= MAX_SIGNED_MESSAGE_LENGTH);
    if (length < SIGNATURE_LENGTH || length > MAX_SIGNED_MESSAGE_LENGTH)
        return;
    const size_t signedLength = length - SIGNATURE_LENGTH;
    digitalsignature(block, message, static_cast<unsigned>(signedLength));
    // digitalsignature runs over every byte before the signature field, and the digest it leaves
    // in the block becomes the last 20 bytes.
    std::memcpy(message + signedLength, block->digest, SIGNATURE_LENGTH);
}

SignedMessage::SignedMessage(size_t payloadLength, RandomField random)
    : m_payloadOffset(0), m_withRandom(random == WITH_RANDOM)
{
    init(payloadLength);
}

SignedMessage::SignedMessage(uint8_t first, uint8_t second, size_t payloadLength, RandomField random)
    : m_payloadOffset(COMMAND_WORD_LENGTH), m_withRandom(random == WITH_RANDOM)
{
    init(payloadLength);
    m_bytes[0] = first;
    m_bytes[1] = second;
}

void SignedMessage::init(size_t payloadLength)
{
    // The trailer is the random (2 bytes, when present) plus the 20-byte signature.
    const size_t trailer = (m_withRandom ? RANDOM_LENGTH : 0) + SIGNATURE_LENGTH;
    // Our own layouts are fixed and all far below the limit.
    assert(payloadLength <= MAX_SIGNED_MESSAGE_LENGTH - trailer - m_payloadOffset);
    if (payloadLength > MAX_SIGNED_MESSAGE_LENGTH - trailer - m_payloadOffset)
        payloadLength = MAX_SIGNED_MESSAGE_LENGTH - trailer - m_payloadOffset;
    std::memset(m_bytes, 0, sizeof(m_bytes));
    m_payloadLength = payloadLength;
    // Command word 0x80 0x0B with no payload gives 2 + 0 + 22 = 24 bytes; 28 payload bytes without
    // a command word give 50.
    m_length = m_payloadOffset + payloadLength + trailer;
}

void SignedMessage::sign(pstruct* block)
{
    // The 0 passed for a frame without a random field is never written.
    sign(block, m_withRandom ? messageRandom() : 0);
}

void SignedMessage::sign(pstruct* block, uint16_t random)
{
    if (m_withRandom)
        signMessage(block, m_bytes, m_length, random);
    else
        signMessageWithoutRandom(block, m_bytes, m_length);
}

bool SignedMessage::verify(pstruct* block) const
{
    // Passes the whole frame, signature included, to messageauthentication.
    return messageauthentication(block, m_bytes, static_cast<unsigned>(m_length));
}
