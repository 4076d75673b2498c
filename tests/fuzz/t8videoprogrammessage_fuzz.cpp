// The T8_VPROGRAM_READ reply: the forwarding table a T8 receiver reports (16
// program entries and the whole-stream setting), and the value texts each T8
// model stores from it (program lists or the flat PID list).
//
// Checks: only 490 bytes with the command word 0x80 0x07 decode; the table
// rebuilt into a T8_VPROGRAM_CONFIG request gives back the reply's bytes
// (program flags kept to their 8 bits); the texts are short, in the tables'
// bounds and in the model's parameters.
#include <cstdint>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8VideoProgramMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T8VideoProgramTable table;
    // Entry i starts at 10 + 30 i; its flags word at +2 keeps its low byte.
    auto mask = [](int i) -> uint8_t { return i >= 10 && (i - 10) % 30 == 2 ? 0x00 : 0xFF; };
    if (decodesLikeItsRequest(reply, T8_VPROGRAM_REPLY_LENGTH, 0x07, t8DecodeVideoProgramReply, t8VideoProgramRequest,
                              mask, table))
        checkModelTexts(table, t8VideoProgramValueTexts, T8_VPROGRAM_ENTRIES, T8_VPROGRAM_PIDS, 15);
    return 0;
}
