// The T6V status packet: the acceptance test of a polled or heard datagram
// and the texts decoded from an accepted one, directly and through a T6V and
// a T6VCA.
//
// Checks: only a datagram of exactly 136 bytes with the receiver's MAC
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
#include "t6v/T6V.h"
#include "t6v/T6VCA.h"
#include "t6v/T6VStatusDecoder.h"

namespace {

const char kAddress[] = "127.0.0.9";

// A T6V (or T6VCA) of a fixed MAC address; an input carrying it and the
// type code is its status packet.
T6VBase& receiver(bool ca)
{
    static T6VBase* models[2] = {nullptr, nullptr};
    T6VBase*& r = models[ca ? 1 : 0];
    if (r == nullptr) {
        std::vector<uint8_t> identity(T6V_STATUS_LENGTH, 0);
        const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x09};
        for (int i = 0; i < 6; ++i)
            identity[static_cast<size_t>(34 + i)] = mac[i];
        identity[32] = ca ? 130 : 128;
        r = ca ? static_cast<T6VBase*>(new T6VCA(identity.data())) : new T6V(identity.data());
        r->setCurrentParameter(RECEIVER_IP, kAddress);
    }
    return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes packet(data, size);
    for (bool ca : {false, true}) {
        T6VBase& rx = receiver(ca);
        const std::string mac = rx.getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString();
        const bool accepted =
            StatusPoll::accepts(familyStatusRule(FAMILY_T6V, rx.typeIDCode()), mac, packet.data(), packet.length());
        FUZZ_CHECK(accepted == rx.checkStatusPacket(kAddress, packet.data(), packet.length()));
        FUZZ_CHECK(!accepted || (packet.size() == static_cast<size_t>(T6V_STATUS_LENGTH) &&
                                 packet.data()[32] == rx.typeIDCode()));
    }
    if (packet.size() != static_cast<size_t>(T6V_STATUS_LENGTH)) {
        FUZZ_CHECK(decodeT6VStatus(SYMBOL_RATE, packet.data(), packet.length(), false).empty());
        return 0;
    }

    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        for (bool signedWord : {false, true}) {
            const std::string text = decodeT6VStatus(p, packet.data(), packet.length(), signedWord);
            checkStatusText(p, text);
            if (p != STATUS_TIMESTAMP)
                FUZZ_CHECK(text == decodeT6VStatus(p, packet.data(), packet.length(), signedWord));
        }
        const std::string identity = t6vIdentityText(p, packet.data());
        if (!identity.empty())
            checkStatusText(p, identity);
        if (receiver(true).hasParameter(p))
            FUZZ_CHECK(receiver(true).dynamicParamFromStatus(p, packet.data(), 0).size() < 64);
    }
    return 0;
}
