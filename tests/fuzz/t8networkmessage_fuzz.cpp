// The T8_NETWORK_READ reply: the LAN settings a T8 receiver reports, and the
// value texts each T8 model stores from them.
//
// Checks: only 18 bytes with the command word 0x80 0x0E decode; the settings
// rebuilt into a T8_NETWORK_CONFIG request give back the reply's bytes (flags
// other than IGMP and DHCP dropped); the texts are dotted addresses and
// numbers in the model's parameters.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8NetworkMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T8NetworkSettings settings;
    const bool decoded = t8DecodeNetworkReply(reply.data(), reply.length(), settings);
    FUZZ_CHECK(decoded == (size == static_cast<size_t>(T8_NETWORK_REPLY_LENGTH) && data[0] == 0x80 && data[1] == 0x0E));
    if (!decoded)
        return 0;

    const SignedMessage request = t8NetworkRequest(settings);
    FUZZ_CHECK(sameBytes(request.data(), reply.data(), 2, T8_NETWORK_REPLY_LENGTH, [](int i) -> uint8_t {
        return i == 16 ? 0x00 : i == 17 ? T8_NET_IGMP | T8_NET_DHCP : 0xFF;
    }));

    for (const std::unique_ptr<Receiver>& rx : t8ModelReceivers()) {
        const T8ValueTexts texts = t8NetworkValueTexts(settings, *rx);
        checkValueTexts(texts, *rx, 0, 0, 15);
        for (const T8ValueText& t : texts)
            FUZZ_CHECK(dottedAddress(t.text) || decimalText(t.text));
    }
    return 0;
}
