// The TPlus status packets (424 bytes T6, 426 bytes T4-plus): which receiver
// object takes a datagram heard from its address, and the texts decoded from
// an accepted one, through a receiver of each of the eighteen models.
//
// Checks: a model takes only a datagram of its generation's exact length,
// with its MAC address and one of its type codes, from its address; no text
// reads past the packet; every text is short printable ASCII, flags are "0"
// or "1", counts and codes decimal numbers (when the packet gives them); the same bytes always give the
// same text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StatusTexts.h"
#include "core/Receiver.h"
#include "core/ReceiverFamily.h"
#include "tplus/T6Base.h"
#include "tplus/TPlusModelTable.h"

namespace {

const char kAddress[] = "127.0.0.5";
const uint8_t kMac[6] = {0x02, 0x48, 0x17, 0xAB, 0x0C, 0x09};

struct Model {
    std::unique_ptr<Receiver> rx;
    int length;          // its generation's status length
    int codes[2];        // its type codes (-1: none)
};

// One receiver of every model and type code, made once from a status packet.
const std::vector<Model>& models()
{
    static std::vector<Model> all;
    if (!all.empty())
        return all;
    for (const TPlusModelInfo& m : kTPlusModels) {
        for (int code : {m.typeCode, m.altTypeCode}) {
            if (code < 0)
                continue;
            Model entry;
            std::vector<uint8_t> packet(1500, 0);
            packet[32] = static_cast<uint8_t>(code);
            std::memcpy(packet.data() + 34, kMac, sizeof kMac);
            entry.rx.reset(makeTPlusReceiver(m.deviceType, static_cast<uint16_t>(code), packet.data()));
            FUZZ_CHECK(entry.rx != nullptr);
            entry.rx->setCurrentParameter(RECEIVER_IP, kAddress);
            const bool t6 = dynamic_cast<T6Base*>(entry.rx.get()) != nullptr;
            entry.length = receiverFamily(t6 ? FAMILY_T6 : FAMILY_T4PLUS).statusLength;
            entry.codes[0] = m.typeCode;
            entry.codes[1] = m.altTypeCode;
            all.push_back(std::move(entry));
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes packet(data, size);
    const int n = packet.length();
    for (const Model& m : models()) {
        Receiver& rx = *m.rx;
        const bool accepted = rx.checkStatusPacket(kAddress, packet.data(), n);
        const bool own = n == m.length && std::memcmp(packet.data() + 34, kMac, sizeof kMac) == 0 &&
                         (packet.data()[32] == m.codes[0] || packet.data()[32] == m.codes[1]);
        FUZZ_CHECK(accepted == own);
        FUZZ_CHECK(!rx.checkStatusPacket("127.0.0.6", packet.data(), n));
        if (!accepted)
            continue;
        for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
            const ReceiverParameter p = static_cast<ReceiverParameter>(code);
            const std::string text = rx.dynamicParamFromStatus(p, packet.data(), 0);
            checkStatusText(p, text);
            if (p != STATUS_TIMESTAMP)
                FUZZ_CHECK(text == rx.dynamicParamFromStatus(p, packet.data(), 0));
            checkStatusText(p, rx.fixedParamFromStatus(p, packet.data()));
        }
        for (int index : {-1, 0, 15, 16})
            FUZZ_CHECK(decimalText(rx.dynamicParamFromStatus(CA_PROGRAM_STATUS, packet.data(), index)));
    }
    return 0;
}
