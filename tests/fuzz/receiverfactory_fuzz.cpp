// Datagrams heard while finding receivers: the discovery reply test, the MAC
// texts of discovery replies and status packets, the receiver the factory
// makes from either (as the local search and the remote search do), and the
// T8 probe reply match.
//
// Checks: nothing reads past the datagram; a MAC text is "02-48-17-xx-xx-xx"
// or empty; a receiver is made only for a model of the table with a
// constructor and a datagram as long as its layout; a receiver made from a
// discovery reply holds the model's DEVICE_TYPE, the reply's MAC and the
// sender's address; every value of a new receiver reads back as text.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "core/ReceiverSearch.h"
#include "t8/T8Command.h"

namespace {

const char kSender[] = "127.0.0.9";

void checkMac(const std::string& mac)
{
    if (mac.empty())
        return;
    FUZZ_CHECK(mac.size() == 17 && mac.compare(0, 8, "02-48-17") == 0);
    FUZZ_CHECK(mac.find_first_not_of("0123456789abcdef-") == std::string::npos);
}

void checkReceiver(Receiver& rx, const FuzzBytes& datagram, bool isStatus)
{
    const uint16_t code =
        isStatus ? datagram.data()[32] : static_cast<uint16_t>(datagram.data()[2] << 8 | datagram.data()[3]);
    const ReceiverFactory::Model* model = ReceiverFactory::lookup(code, datagram.data()[33]);
    FUZZ_CHECK(model != nullptr && ReceiverFactory::buildable(*model));
    FUZZ_CHECK(datagram.length() >= ReceiverFactory::minimumLength(*model, isStatus));
    FUZZ_CHECK(rx.isRemote() == !isStatus || !rx.hasParameter(BROADCAST_STATUS_PORT));
    FUZZ_CHECK(rx.getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString() == kSender);

    if (!isStatus && model->family == FAMILY_T8) {
        FUZZ_CHECK(rx.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asShort() == model->deviceType);
        const std::string mac = ReceiverFactory::MACText(datagram.data() + 20);
        FUZZ_CHECK(rx.getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString() == mac);
        const bool probe = t8ProbeReplyMatches(datagram.data(), datagram.length(), mac, model->code);
        FUZZ_CHECK(probe == (datagram.length() == T8_PROBE_REPLY_LENGTH && datagram.data()[0] == 0x80 &&
                             datagram.data()[1] == 0x0C));
    }
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        for (ParameterSet set : {CURRENT_PARAMETERS, PENDING_PARAMETERS}) {
            const std::string text = rx.getParameter(p, set)->asString();
            FUZZ_CHECK(text.size() <= static_cast<size_t>(MAX_DATAGRAM));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes datagram(data, size);
    const int length = datagram.length();

    const bool reply = ReceiverSearch::isDiscoveryReply(datagram.data(), length);
    FUZZ_CHECK(reply == (length >= DISCOVERY_REPLY_LENGTH && length <= MAX_DATAGRAM &&
                         data[0] == 0x80 && data[1] == 0x0C));

    ReceiverFactory factory;
    const std::string discoveryMac = factory.MACFromDiscovery(datagram.data(), length);
    checkMac(discoveryMac);
    FUZZ_CHECK(discoveryMac.empty() || length >= DISCOVERY_REPLY_LENGTH);
    const std::string statusMac = factory.MACFromStatus(datagram.data(), length);
    checkMac(statusMac);
    FUZZ_CHECK(statusMac.empty() || length >= ReceiverFactory::MIN_STATUS_LENGTH);

    // The remote search makes a receiver from any reply of the asked kind; the
    // local search from a discovery reply (no port) or a status packet heard on
    // a status port.
    for (bool isStatus : {false, true}) {
        const int port = isStatus ? ReceiverSearch::autoDetectPort(0) : 0;
        std::unique_ptr<Receiver> rx(factory.Create(datagram.data(), length, kSender, port, isStatus));
        if (rx)
            checkReceiver(*rx, datagram, isStatus);
    }
    return 0;
}
