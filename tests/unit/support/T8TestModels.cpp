/*
 * Builds T8 discovery replies carrying the shared test MAC, turns one into a Receiver through
 * ReceiverFactory::Create, and fills key blocks for that MAC.
 */
#include "T8TestModels.h"

#include <cstring>
#include <string>

#include "core/ReceiverFactory.h"

std::vector<unsigned char> t8DiscoveryReply(uint16_t code)
{
    std::vector<unsigned char> r(40, 0);
    r[0] = 0x80;
    r[1] = 0x0C;
    r[2] = static_cast<unsigned char>(code >> 8);
    r[3] = static_cast<unsigned char>(code);
    std::memcpy(r.data() + 20, kT8TestMac.data(), kT8TestMac.size());
    const unsigned char network[] = {127, 0, 0, 9, 255, 0, 0, 0, 0, 0, 0, 0, 0x23, 0x28};
    std::memcpy(r.data() + 26, network, sizeof network);
    return r;
}

std::unique_ptr<Receiver> makeT8Model(uint16_t code)
{
    const std::vector<unsigned char> reply = t8DiscoveryReply(code);
    ReceiverFactory factory;
    return std::unique_ptr<Receiver>(
        factory.Create(reply.data(), static_cast<int>(reply.size()), "127.0.0.9", 0, false));
}

pstruct t8TestKeyBlock(const char* password)
{
    pstruct block;
    clearKeyBlock(&block);
    std::memcpy(block.mac, kT8TestMac.data(), kT8TestMac.size());
    setKeyBlockPassword(&block, password);
    return block;
}
