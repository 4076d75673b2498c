// The TJ read-back replies: the 64-byte PID table and the enable word of the
// 282-byte IP remap rules, and the texts a T8N stores from them.
//
// Checks: only a reply of exactly its length decodes; a decoded PID table
// rebuilt into the write message gives back the reply's fields (PIDs as
// their low 13 bits); every text is a number, a flag or a dotted address.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/ByteOrder.h"
#include "core/TableMessages.h"
#include "tj/T8N.h"
#include "tj/TJPidMessage.h"
#include "tj/TJRemapEnable.h"

namespace {

const T8N& model()
{
    static const std::vector<uint8_t> identity = [] {
        std::vector<uint8_t> b(130, 0);
        b[32] = 144;
        b[33] = 0x2A;
        return b;
    }();
    static const T8N receiver(identity.data());
    return receiver;
}

void checkTexts(const ValueTexts& texts)
{
    for (const ValueText& t : texts) {
        FUZZ_CHECK(printableAscii(t.text));
        if (t.parameter == STREAM_DESTINATION_IP || t.parameter == ORIGINAL_IP || t.parameter == NEW_IP ||
            t.parameter == IP_REMAP_MASK)
            FUZZ_CHECK(dottedAddress(t.text));
        else if (t.parameter == FORWARD_ALL_FLAG || t.parameter == FORWARD_NULLS_FLAG ||
                 t.parameter == IP_REMAP_ENABLE || t.parameter == MCAST_SOURCE_REMAP)
            FUZZ_CHECK(t.text == "0" || t.text == "1");
        else
            FUZZ_CHECK(decimalText(t.text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);

    TJPidTable pid;
    const bool pidDecoded = decodeTJPidReply(reply.data(), reply.length(), pid);
    FUZZ_CHECK(pidDecoded == (reply.size() == static_cast<size_t>(TJ_PID_MESSAGE_LENGTH)));
    if (pidDecoded) {
        const SignedMessage m = tjPidMessage(pid);
        FUZZ_CHECK(std::memcmp(m.data() + 2, reply.data() + 2, 8) == 0);
        for (int i = 0; i < TJ_PID_ENTRIES; ++i)
            FUZZ_CHECK(getU16be(m.data() + 10 + 2 * i) == (getU16be(reply.data() + 10 + 2 * i) & 0x1FFF));
        checkTexts(tjPidValueTexts(pid, model()));
    }

    IpRemapTable remap;
    if (decodeIpRemapReply(reply.data(), reply.length(), remap)) {
        ValueTexts texts = ipRemapRuleValueTexts(remap);
        addTJRemapEnableTexts(texts, remap.enable);
        checkTexts(texts);
    }
    return 0;
}
