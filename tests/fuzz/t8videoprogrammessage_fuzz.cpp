// The T8_VPROGRAM_READ reply: the forwarding table a T8 receiver reports (16
// program entries and the whole-stream setting), and the value texts each T8
// model stores from it (program lists or the flat PID list).
//
// Checks: only 490 bytes with the command word 0x80 0x07 decode; the table
// rebuilt into a T8_VPROGRAM_CONFIG request gives back the reply's bytes
// (program flags kept to their 8 bits); the texts are short, in the tables'
// bounds and in the model's parameters.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8VideoProgramMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T8VideoProgramTable table;
    const bool decoded = t8DecodeVideoProgramReply(reply.data(), reply.length(), table);
    FUZZ_CHECK(decoded ==
               (size == static_cast<size_t>(T8_VPROGRAM_REPLY_LENGTH) && data[0] == 0x80 && data[1] == 0x07));
    if (!decoded)
        return 0;

    // Entry i starts at 10 + 30 i; its flags word at +2 keeps its low byte.
    const SignedMessage request = t8VideoProgramRequest(table);
    FUZZ_CHECK(sameBytes(request.data(), reply.data(), 2, T8_VPROGRAM_REPLY_LENGTH,
                         [](int i) -> uint8_t { return i >= 10 && (i - 10) % 30 == 2 ? 0x00 : 0xFF; }));

    for (const std::unique_ptr<Receiver>& rx : t8ModelReceivers()) {
        const T8ValueTexts texts = t8VideoProgramValueTexts(table, *rx);
        checkValueTexts(texts, *rx, T8_VPROGRAM_ENTRIES, T8_VPROGRAM_PIDS, 15);
        for (const T8ValueText& t : texts)
            FUZZ_CHECK(dottedAddress(t.text) || decimalText(t.text));
    }
    return 0;
}
