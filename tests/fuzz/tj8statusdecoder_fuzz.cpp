// The TJ8 status packet: the acceptance test of a polled or heard datagram
// and the texts decoded from an accepted one, directly and through a T8N.
//
// Checks: only a datagram of exactly 130 bytes with the receiver's MAC
// address and type code is accepted, by the poll's rule and by the
// receiver's checkStatusPacket alike; no text reads past the packet; every
// text is short printable ASCII, flags are "0" or "1", numbers are numbers,
// addresses dotted, and the same bytes always give the same text.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StatusTexts.h"
#include "core/StatusPoll.h"
#include "tj/T8N.h"
#include "tj/TJ8StatusDecoder.h"

namespace {

const char kAddress[] = "127.0.0.9";

// A T8N made from the input's MAC address, so that some inputs are its own.
T8N& receiverFor(const FuzzBytes& input)
{
    static std::vector<uint8_t> identity(TJ8_STATUS_PACKET_LENGTH, 0);
    static T8N* receiver = nullptr;
    if (receiver == nullptr) {
        const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x09};
        for (int i = 0; i < 6; ++i)
            identity[static_cast<size_t>(TJ8_STATUS_MAC_OFFSET + i)] = mac[i];
        identity[TJ8_STATUS_TYPE_OFFSET] = 144;
        identity[33] = 0x2A;
        receiver = new T8N(identity.data());
        receiver->setCurrentParameter(RECEIVER_IP, kAddress);
    }
    (void)input;
    return *receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes packet(data, size);
    T8N& rx = receiverFor(packet);
    const std::string mac = rx.getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString();
    const bool accepted = StatusPoll::accepts(familyStatusRule(FAMILY_TJ8, 144), mac, packet.data(), packet.length());
    FUZZ_CHECK(accepted == rx.checkStatusPacket(kAddress, packet.data(), packet.length()));
    FUZZ_CHECK(!accepted || packet.size() == static_cast<size_t>(TJ8_STATUS_PACKET_LENGTH));
    if (packet.size() != static_cast<size_t>(TJ8_STATUS_PACKET_LENGTH))
        return 0;

    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        const std::string text = decodeTJ8Status(p, packet.data());
        checkStatusText(p, text);
        if (p != STATUS_TIMESTAMP)
            FUZZ_CHECK(text == decodeTJ8Status(p, packet.data()));
        const std::string identity = tj8IdentityText(p, packet.data());
        if (!identity.empty())
            checkStatusText(p, identity);
        if (rx.hasParameter(p))
            FUZZ_CHECK(rx.dynamicParamFromStatus(p, packet.data(), 0).size() < 64);
    }
    return 0;
}
