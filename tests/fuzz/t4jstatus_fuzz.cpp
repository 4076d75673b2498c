// The status datagrams of the T4J and legacy receivers: which are taken as a
// receiver's own (the T4J's poll reply and broadcast, a legacy model's
// broadcast), and the texts decoded from a T4J status packet, directly and
// through the receiver's status refresh.
//
// Checks: a T4J takes exactly 180 bytes with its MAC and type code 85 from
// its address, a legacy model at least 54 bytes with its marker and MAC from
// its current address; nothing reads past the datagram; flags are "0" or
// "1", counts decimal, addresses dotted, the signal strength a percentage
// 0-100; the same bytes always give the same text; a datagram not taken
// changes no value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "StatusTexts.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "t4j/LegacyReceiver.h"
#include "t4j/T4J.h"
#include "t4j/T4JStatusDecoder.h"

namespace {

const char kAddress[] = "127.0.0.9";

// A status packet of the receiver the datagram would have to come from: its
// MAC address and type code at their places.
std::unique_ptr<T4J> t4jFor(const FuzzBytes& d)
{
    unsigned char packet[T4J_STATUS_LENGTH] = {};
    packet[32] = T4J_TYPE_CODE;
    if (d.length() >= 40)
        std::memcpy(packet + 34, d.data() + 34, 6);
    std::unique_ptr<T4J> rx(new T4J(packet));
    rx->setCurrentParameter(RECEIVER_IP, kAddress);
    return rx;
}

void checkT4J(const FuzzBytes& d)
{
    const int n = d.length();
    std::unique_ptr<T4J> rx = t4jFor(d);
    const bool own = n == T4J_STATUS_LENGTH && d.data()[32] == T4J_TYPE_CODE;
    FUZZ_CHECK(rx->checkStatusPacket(kAddress, d.data(), n) == own);
    FUZZ_CHECK(!rx->checkStatusPacket("127.0.0.10", d.data(), n));
    FUZZ_CHECK(rx->acceptStatus(kAddress, d.data(), n) == own);
    rx->updateStatus();
    if (!own) {
        FUZZ_CHECK(!rx->getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->isSet());
        return;
    }
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        const std::string text = decodeT4JStatus(p, d.data());
        checkStatusText(p, text);
        if (p != STATUS_TIMESTAMP)
            FUZZ_CHECK(text == decodeT4JStatus(p, d.data()));
        checkStatusText(p, decodeT4JIdentity(p, d.data()));
        if (rx->parameterIsStatus(p) && p != STATUS_TIMESTAMP && p != PID_COUNT)
            FUZZ_CHECK(rx->getParameter(p, CURRENT_PARAMETERS)->asString() == text ||
                       rx->parameterIsEnumerated(p));
    }
}

void checkLegacy(const FuzzBytes& d)
{
    const int n = d.length();
    const unsigned char* mac = n >= 54 ? d.data() + 48 : nullptr;
    for (const LegacyModelInfo& model : kLegacyModels) {
        unsigned char packet[LegacyReceiver::STATUS_LENGTH] = {};
        packet[32] = model.marker;
        if (mac != nullptr)
            std::memcpy(packet + 48, mac, 6);
        std::unique_ptr<Receiver> rx(model.make(packet));
        rx->setCurrentParameter(RECEIVER_IP, kAddress);
        const bool own = n >= LegacyReceiver::STATUS_LENGTH && d.data()[32] == model.marker;
        FUZZ_CHECK(rx->checkStatusPacket(kAddress, d.data(), n) == own);
        if (own) {
            const std::string frequency = rx->dynamicParamFromStatus(CARRIER_FREQUENCY, d.data(), 0);
            FUZZ_CHECK(frequency.empty() == !model.carrierFrequency);
            FUZZ_CHECK(frequency.empty() || numberText(frequency));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes datagram(data, size);
    checkT4J(datagram);
    checkLegacy(datagram);
    return 0;
}
