// The datagram a receiver of a model sends that the factory makes its object
// from: a discovery reply for the T8 family, a status packet of the family's
// length for the others, with the model's code (and a byte 33 that picks the
// row) and the MAC address given. Shared by the model suite and the
// construction benchmark.
#ifndef RXMT_TESTS_IDENTITYDATAGRAM_H
#define RXMT_TESTS_IDENTITYDATAGRAM_H

#include <cstdint>
#include <vector>

#include "core/ReceiverFactory.h"

inline std::vector<uint8_t> identityDatagram(const ReceiverFactory::Model& m, const uint8_t mac[6], bool& isStatus)
{
    const ReceiverFamily& family = receiverFamily(m.family);
    isStatus = m.family != FAMILY_T8;
    std::vector<uint8_t> d(isStatus ? static_cast<size_t>(family.statusLength) : DISCOVERY_REPLY_LENGTH, 0);
    if (!isStatus) {
        d[0] = 0x80;
        d[1] = 0x0C;
        d[2] = static_cast<uint8_t>(m.code >> 8);
        d[3] = static_cast<uint8_t>(m.code);
        for (int i = 0; i < 6; ++i)
            d[20 + static_cast<size_t>(i)] = mac[i];
        return d;
    }
    d[32] = static_cast<uint8_t>(m.code);
    d[33] = m.byte33 == ReceiverFactory::BYTE33_HIGH_NIBBLE_5 ? 0x57 : 0x21;
    for (int i = 0; i < 6; ++i)
        d[static_cast<size_t>(family.statusMacOffset + i)] = mac[i];
    return d;
}

#endif
