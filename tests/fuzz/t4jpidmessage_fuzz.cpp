// The reply to the T4J's PID table read.
//
// Checks: a reply of 56 bytes or more is decoded (only its first 56 bytes
// are read), a shorter one leaves the table alone; every entry is a PID
// 0-8191 and its text the decimal number at its index; the table written back
// carries each entry as 0x1FFF (free) or the PID with bit 0x2000.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/ByteOrder.h"
#include "t4j/T4JPidMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T4JPidTable table;
    table.pids[0] = 4242;
    const bool decoded = t4jDecodePidReply(reply.data(), reply.length(), table);
    FUZZ_CHECK(decoded == (reply.length() >= T4J_PID_REPLY_LENGTH));
    if (!decoded) {
        FUZZ_CHECK(table.pids[0] == 4242);
        return 0;
    }
    const ValueTexts texts = t4jPidValueTexts(table);
    FUZZ_CHECK(texts.size() == static_cast<size_t>(T4J_PID_ENTRIES));
    const SignedMessage write = t4jPidMessage(table);
    FUZZ_CHECK(write.size() == static_cast<size_t>(T4J_PID_MESSAGE_LENGTH));
    for (int i = 0; i < T4J_PID_ENTRIES; ++i) {
        const uint16_t pid = table.pids[i];
        FUZZ_CHECK(pid <= T4J_FREE_PID);
        FUZZ_CHECK(pid == (getU16be(reply.data() + 2 + 2 * i) & 0x1FFF));
        FUZZ_CHECK(texts[static_cast<size_t>(i)].index == i && texts[static_cast<size_t>(i)].parameter == PID);
        FUZZ_CHECK(texts[static_cast<size_t>(i)].text == std::to_string(pid));
        const uint16_t word = getU16be(write.data() + 2 + 2 * i);
        FUZZ_CHECK(word == (pid == T4J_FREE_PID ? 0x1FFF : (pid | 0x2000)));
    }
    return 0;
}
