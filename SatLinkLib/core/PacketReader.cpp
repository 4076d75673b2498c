/*
 * Provides bounds-checked big-endian reads over a received buffer. Every getter goes through at(),
 * which returns null and clears the sticky ok flag when the field does not fit, and the getter
 * then yields 0. Signed getters reinterpret the unsigned read.
 */
#include "core/PacketReader.h"

#include "core/ByteOrder.h"

bool PacketReader::has(int offset, int width) const
{
    // Width is compared with the bytes left instead of being added to offset, so offset + width
    // cannot overflow. Length 10 allows width 2 at offset 8 but not width 4.
    return offset >= 0 && width >= 0 && offset <= m_length && width <= m_length - offset;
}

const uint8_t* PacketReader::at(int offset, int width) const
{
    if (!has(offset, width)) {
        // m_ok is mutable so that const getters can record the failure. Nothing sets it back to
        // true.
        m_ok = false;
        return nullptr;
    }
    return m_data + offset;
}

uint8_t PacketReader::u8(int offset) const
{
    const uint8_t* p = at(offset, 1);
    return p != nullptr ? p[0] : 0;
}

int8_t PacketReader::s8(int offset) const { return static_cast<int8_t>(u8(offset)); }

uint16_t PacketReader::u16(int offset) const
{
    const uint8_t* p = at(offset, 2);
    return p != nullptr ? getU16be(p) : 0;
}

int16_t PacketReader::s16(int offset) const { return static_cast<int16_t>(u16(offset)); }

uint32_t PacketReader::u32(int offset) const
{
    const uint8_t* p = at(offset, 4);
    return p != nullptr ? getU32be(p) : 0;
}

int32_t PacketReader::s32(int offset) const { return static_cast<int32_t>(u32(offset)); }

uint64_t PacketReader::counterWordsLowFirst(int offset) const
{
    const uint8_t* p = at(offset, 8);
    if (p == nullptr)
        return 0;
    uint64_t value = 0;
    // Word 3 is shifted in first, so it ends in the top 16 bits.
    for (int word = 3; word >= 0; --word)
        value = (value << 16) | getU16be(p + 2 * word);
    return value;
}

uint64_t PacketReader::counterHalvesLowFirst(int offset) const
{
    const uint8_t* p = at(offset, 8);
    if (p == nullptr)
        return 0;
    // The second half, at p + 4, is the more significant one.
    return (static_cast<uint64_t>(getU32be(p + 4)) << 32) | getU32be(p);
}

uint64_t PacketReader::counterBigEndian(int offset) const
{
    const uint8_t* p = at(offset, 8);
    if (p == nullptr)
        return 0;
    return (static_cast<uint64_t>(getU32be(p)) << 32) | getU32be(p + 4);
}
