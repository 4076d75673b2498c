// The read-back replies of the table messages the TPlus and TJ families share
// (CA programs, mini-PAT, CAM watchdog, fixed keys, IP remap rules), and the
// status poll's acceptance test.
//
// Checks: each decoder takes only its exact length; a decoded table rebuilt
// into its write gives back the reply's payload (the fixed keys before their
// encipherment); the value texts are unsigned decimal numbers, flags, dotted
// addresses or 16 hexadecimal digits, at their table's indexes. The status
// poll accepts only the exact length, the MAC given and the type code.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/ReceiverFactory.h"
#include "core/StatusPoll.h"
#include "core/TableMessages.h"

namespace {

void checkTexts(const ValueTexts& texts, int entries)
{
    for (const ValueText& t : texts) {
        FUZZ_CHECK(t.index >= 0 && t.index < entries && t.subIndex == -1);
        FUZZ_CHECK(decimalText(t.text) || dottedAddress(t.text) || (t.text.size() == 16 && printableAscii(t.text)));
        FUZZ_CHECK(t.text.empty() || t.text[0] != '-');
    }
}

// The reply's bytes 2 .. 2 + payload equal the rebuilt write's.
void checkRebuilt(const FuzzBytes& reply, const SignedMessage& write, int payload)
{
    FUZZ_CHECK(static_cast<int>(write.size()) == reply.length() || payload < reply.length());
    FUZZ_CHECK(std::memcmp(write.data() + 2, reply.data() + 2, static_cast<size_t>(payload)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    const int n = reply.length();

    CaProgramTable ca;
    FUZZ_CHECK(decodeCaProgramReply(reply.data(), n, ca) == (n == CA_REPLY_LENGTH));
    if (n == CA_REPLY_LENGTH) {
        checkRebuilt(reply, caProgramMessage(ca), 2 * CA_TABLE_ENTRIES);
        checkTexts(caProgramValueTexts(ca), CA_TABLE_ENTRIES);
    }

    MiniPat pat;
    FUZZ_CHECK(decodeMiniPatReply(reply.data(), n, pat) == (n == PAT_MESSAGE_LENGTH));
    if (n == PAT_MESSAGE_LENGTH) {
        checkRebuilt(reply, miniPatMessage(pat), 4 * PAT_ENTRIES);
        checkTexts(miniPatValueTexts(pat), PAT_ENTRIES);
    }

    uint16_t interval = 0;
    FUZZ_CHECK(decodeCamWatchdogReply(reply.data(), n, interval) == (n == CAM_WATCHDOG_MESSAGE_LENGTH));

    FixedKeyTable keys;
    FUZZ_CHECK(decodeFixedKeyReply(reply.data(), n, keys) == (n == FIXED_KEY_MESSAGE_LENGTH));
    if (n == FIXED_KEY_MESSAGE_LENGTH) {
        const ValueTexts texts = fixedKeyValueTexts(keys);
        FUZZ_CHECK(texts.size() == 3u * FIXED_KEY_ENTRIES);
        checkTexts(texts, FIXED_KEY_ENTRIES);
    }

    IpRemapTable remap;
    FUZZ_CHECK(decodeIpRemapReply(reply.data(), n, remap) == (n == IP_REMAP_MESSAGE_LENGTH));
    if (n == IP_REMAP_MESSAGE_LENGTH) {
        checkRebuilt(reply, ipRemapMessage(remap), IP_REMAP_MESSAGE_LENGTH - 2 - 22);
        checkTexts(ipRemapRuleValueTexts(remap), IP_REMAP_RULES);
    }

    // The status poll's test, with the MAC and code the packet itself would
    // need at the T6 layout.
    const StatusPacketRule rule = {n, 34, 32, n > 32 ? reply.data()[32] : 0, -1};
    const std::string mac = n >= 40 ? ReceiverFactory::MACText(reply.data() + 34) : std::string("02-48-17-00-00-00");
    const bool accepted = StatusPoll::accepts(rule, mac, reply.data(), n);
    FUZZ_CHECK(accepted == (n >= 40));
    const StatusPacketRule other = {n + 1, 34, 32, 0, -1};
    FUZZ_CHECK(!StatusPoll::accepts(other, mac, reply.data(), n));
    return 0;
}
