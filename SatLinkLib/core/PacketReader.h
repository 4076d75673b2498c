// Checked reads of the fields of a received datagram. Every read names its
// offset; a field that does not lie wholly within the bytes received reads as
// 0 and marks the reader, so a decoder never reads past a reply. Multi-byte
// fields are big-endian, as in every receiver message.
#ifndef SATLINK_CORE_PACKETREADER_H
#define SATLINK_CORE_PACKETREADER_H

#include <cstdint>

class PacketReader {
public:
    PacketReader(const uint8_t* data, int length) : m_data(data), m_length(data != nullptr && length > 0 ? length : 0)
    {
    }

    int length() const { return m_length; }
    // True when `width` bytes at `offset` lie within the packet.
    bool has(int offset, int width) const;
    // False once a read fell outside the packet.
    bool ok() const { return m_ok; }

    uint8_t u8(int offset) const;
    int8_t s8(int offset) const;
    uint16_t u16(int offset) const;
    int16_t s16(int offset) const;
    uint32_t u32(int offset) const;
    int32_t s32(int offset) const;

    // 64-bit counters, in the three forms the receivers send them:
    // four 16-bit words, the least significant word first
    // (w0 + w1 * 2^16 + w2 * 2^32 + w3 * 2^48);
    uint64_t counterWordsLowFirst(int offset) const;
    // two 32-bit halves, the less significant half first;
    uint64_t counterHalvesLowFirst(int offset) const;
    // one big-endian 64-bit number.
    uint64_t counterBigEndian(int offset) const;

private:
    const uint8_t* at(int offset, int width) const;

    const uint8_t* m_data;
    int m_length;
    mutable bool m_ok = true;
};

#endif
