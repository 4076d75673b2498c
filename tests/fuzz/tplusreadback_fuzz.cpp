// The read-back replies of the TPlus family's own messages: the PID table
// (248 bytes), the CipherSaber settings (90) and the CipherSaber server (30).
//
// Checks: each decoder takes only its exact length; a decoded PID table or
// server rebuilt into its write gives back the reply's payload; the value
// texts are decimal numbers, flags or dotted addresses, at their tables'
// indexes, and only of parameters the model (T6, R6UVE) declares.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "core/Receiver.h"
#include "tplus/R6UVE.h"
#include "tplus/T6.h"
#include "tplus/TPlusCipherSaberMessage.h"
#include "tplus/TPlusCsServerMessage.h"
#include "tplus/TPlusPidMessage.h"

namespace {

// A T6 (PIDs and destinations only) and an R6UVE (kinds, masks, forward-all).
const std::vector<std::unique_ptr<Receiver>>& models()
{
    static std::vector<std::unique_ptr<Receiver>> all;
    if (all.empty()) {
        std::vector<uint8_t> packet(1500, 0);
        packet[32] = 112;
        all.emplace_back(new T6(packet.data(), 112));
        packet[32] = 113;
        all.emplace_back(new R6UVE(packet.data(), 113));
    }
    return all;
}

void checkTexts(const ValueTexts& texts, const Receiver& rx)
{
    for (const ValueText& t : texts) {
        FUZZ_CHECK(t.subIndex == -1);
        FUZZ_CHECK(t.index < (t.parameter == PID || t.parameter == RAW_FORWARD_FLAG || t.parameter == DESTINATION_MASK
                                  ? TPLUS_PID_ENTRIES
                                  : TPLUS_DESTINATIONS));
        FUZZ_CHECK(t.index >= 0 || rx.hasParameter(t.parameter));
        FUZZ_CHECK(decimalText(t.text) || dottedAddress(t.text));
        FUZZ_CHECK(t.text[0] != '-');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    const int n = reply.length();

    TPlusPidTable pid;
    FUZZ_CHECK(decodeTPlusPidReply(reply.data(), n, pid) == (n == TPLUS_PID_MESSAGE_LENGTH));
    if (n == TPLUS_PID_MESSAGE_LENGTH) {
        const SignedMessage write = tplusPidMessage(pid);
        FUZZ_CHECK(std::memcmp(write.data() + 2, reply.data() + 2, TPLUS_PID_MESSAGE_LENGTH - 24) == 0);
        for (const std::unique_ptr<Receiver>& rx : models())
            checkTexts(tplusPidValueTexts(pid, *rx), *rx);
    }

    CipherSaberSettings saber;
    FUZZ_CHECK(decodeCipherSaberReply(reply.data(), n, saber) == (n == CIPHER_SABER_MESSAGE_LENGTH));
    if (n == CIPHER_SABER_MESSAGE_LENGTH) {
        for (const ValueText& t : cipherSaberValueTexts(saber, true))
            FUZZ_CHECK(t.index == -1 && decimalText(t.text) && t.text.size() <= 3);
    }

    CsServer server;
    FUZZ_CHECK(decodeCsServerReply(reply.data(), n, server) == (n == CS_SERVER_MESSAGE_LENGTH));
    if (n == CS_SERVER_MESSAGE_LENGTH) {
        const SignedMessage write = csServerMessage(server);
        FUZZ_CHECK(std::memcmp(write.data() + 2, reply.data() + 2, 6) == 0);
        const ValueTexts texts = csServerValueTexts(server);
        FUZZ_CHECK(texts.size() == 2u && dottedAddress(texts[0].text) && decimalText(texts[1].text));
    }
    return 0;
}
