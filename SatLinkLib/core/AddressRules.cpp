#include "core/AddressRules.h"

namespace {

// The first byte of an address.
uint32_t firstByte(uint32_t address)
{
    return address >> 24;
}

// 224.0.0.0/4 (multicast) and 240.0.0.0/4 (reserved, with the limited
// broadcast address).
bool isMulticastOrReserved(uint32_t address)
{
    return firstByte(address) >= 224;
}

}  // namespace

bool isSubnetMask(uint32_t mask)
{
    const uint32_t hosts = ~mask;
    // Contiguous: the host part is a run of ones from bit 0 up.
    const bool contiguous = (hosts & (hosts + 1)) == 0;
    return contiguous && mask >= 0x80000000u && mask <= 0xFFFFFFFCu;
}

bool isHostAddress(uint32_t address, uint32_t mask)
{
    if (firstByte(address) == 0 || isMulticastOrReserved(address))
        return false;
    const uint32_t host = address & ~mask;
    return host != 0 && host != ~mask;
}

bool isGatewayAddress(uint32_t address)
{
    return !isMulticastOrReserved(address);
}
