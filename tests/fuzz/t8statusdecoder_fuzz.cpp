// The T8 status reply: the acceptance test of a polled datagram and the texts
// decoded from an accepted one, directly and through a receiver of each T8
// model.
//
// Checks: only an accepted reply (exactly 94 bytes, command word 0x80 0x02) is
// decoded; no text reads past the reply; every text is short printable ASCII,
// and the same bytes always give the same text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StatusTexts.h"
#include "T8FuzzSupport.h"
#include "core/Receiver.h"
#include "t8/T8Command.h"
#include "t8/T8StatusDecoder.h"

namespace {

// L-band frequencies a receiver may hold (a configuration file can set any
// number).
const double kLbands[] = {0.0, 1234.5, -1.0e300, 1.0e300};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    const bool accepted = t8StatusReplyAccepted(reply.data(), reply.length());
    FUZZ_CHECK(accepted == t8ReplyShape(reply, T8_STATUS_REPLY_LENGTH, 0x80, 0x02));
    if (!accepted)
        return 0;

    for (int code = 0; code <= MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        for (double lband : kLbands) {
            const std::string text = decodeT8Status(p, reply.data(), lband);
            checkStatusText(p, text);
            if (p != STATUS_TIMESTAMP)
                FUZZ_CHECK(text == decodeT8Status(p, reply.data(), lband));
        }
    }
    for (const std::unique_ptr<Receiver>& rx : t8ModelReceivers()) {
        for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
            const ReceiverParameter p = static_cast<ReceiverParameter>(code);
            if (rx->parameterIsStatus(p))
                checkStatusText(p, rx->dynamicParamFromStatus(p, reply.data(), 0));
        }
    }
    return 0;
}
