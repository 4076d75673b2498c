// The T8_NETWORK_READ reply: the LAN settings a T8 receiver reports, and the
// value texts each T8 model stores from them.
//
// Checks: only 18 bytes with the command word 0x80 0x0E decode; the settings
// rebuilt into a T8_NETWORK_CONFIG request give back the reply's bytes (flags
// other than IGMP and DHCP dropped); the texts are dotted addresses and
// numbers in the model's parameters.
#include <cstdint>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8NetworkMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T8NetworkSettings settings;
    auto mask = [](int i) -> uint8_t { return i == 16 ? 0x00 : i == 17 ? T8_NET_IGMP | T8_NET_DHCP : 0xFF; };
    if (decodesLikeItsRequest(reply, T8_NETWORK_REPLY_LENGTH, 0x0E, t8DecodeNetworkReply, t8NetworkRequest, mask,
                              settings))
        checkModelTexts(settings, t8NetworkValueTexts, 0, 0, 15);
    return 0;
}
