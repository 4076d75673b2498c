// The T8_REMAP_READ reply in both forms (IP rules of 16 bytes, MIP rules of
// 26), and the value texts each T8 model stores from it.
//
// Checks: only 260 bytes (IP) or 420 bytes (MIP) with the command word 0x80
// 0x0A decode; the table rebuilt into a T8_REMAP_RULES request gives back the
// reply's bytes exactly; the texts are dotted addresses and numbers within the
// 16 rules and in the model's parameters.
#include <cstdint>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8RemapMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    for (bool mip : {false, true}) {
        T8RemapTable table;
        auto decode = [mip](const uint8_t* bytes, int length, T8RemapTable& out) {
            return t8DecodeRemapReply(bytes, length, mip, out);
        };
        auto same = [](int) -> uint8_t { return 0xFF; };
        const int length = mip ? T8_MIP_REMAP_REPLY_LENGTH : T8_IP_REMAP_REPLY_LENGTH;
        if (!decodesLikeItsRequest(reply, length, 0x0A, decode, t8RemapRequest, same, table))
            continue;
        FUZZ_CHECK(table.mip == mip);
        checkModelTexts(table, t8RemapValueTexts, T8_REMAP_RULE_COUNT, 0, 15);
    }
    return 0;
}
