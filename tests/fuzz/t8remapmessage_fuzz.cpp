// The T8_REMAP_READ reply in both forms (IP rules of 16 bytes, MIP rules of
// 26), and the value texts each T8 model stores from it.
//
// Checks: only 260 bytes (IP) or 420 bytes (MIP) with the command word 0x80
// 0x0A decode; the table rebuilt into a T8_REMAP_RULES request gives back the
// reply's bytes exactly; the texts are dotted addresses and numbers within the
// 16 rules and in the model's parameters.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8RemapMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    for (bool mip : {false, true}) {
        const int length = mip ? T8_MIP_REMAP_REPLY_LENGTH : T8_IP_REMAP_REPLY_LENGTH;
        T8RemapTable table;
        const bool decoded = t8DecodeRemapReply(reply.data(), reply.length(), mip, table);
        FUZZ_CHECK(decoded == (size == static_cast<size_t>(length) && data[0] == 0x80 && data[1] == 0x0A));
        if (!decoded)
            continue;
        FUZZ_CHECK(table.mip == mip);

        const SignedMessage request = t8RemapRequest(table);
        FUZZ_CHECK(sameBytes(request.data(), reply.data(), 2, length, [](int) -> uint8_t { return 0xFF; }));

        for (const std::unique_ptr<Receiver>& rx : t8ModelReceivers()) {
            const T8ValueTexts texts = t8RemapValueTexts(table, *rx);
            checkValueTexts(texts, *rx, T8_REMAP_RULE_COUNT, 0, 15);
            for (const T8ValueText& t : texts)
                FUZZ_CHECK(dottedAddress(t.text) || decimalText(t.text));
        }
    }
    return 0;
}
