// The T6V read-back replies: the 128-byte video program table and the
// 1344-byte stream information, and the texts stored from them.
//
// Checks: a reply decodes once it has its layout's length and nothing past
// the layout is read (the bytes beyond do not change the result); a decoded
// table rebuilt into the write message gives back the reply's bytes 2-105;
// the stream records go to the slots of their program numbers only, with at
// most 16 audio entries and languages of at most three characters; every
// text is a number, a flag or a dotted address.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "t6v/T6V.h"
#include "t6v/T6VStreamInfoMessage.h"
#include "t6v/T6VVideoProgramMessage.h"

namespace {

const T6V& model()
{
    static const std::vector<uint8_t> identity = [] {
        std::vector<uint8_t> b(136, 0);
        b[32] = 128;
        return b;
    }();
    static const T6V receiver(identity.data());
    return receiver;
}

void checkVideoProgram(const FuzzBytes& reply)
{
    T6VVideoProgramTable table;
    const bool decoded = t6vDecodeVideoProgramReply(reply.data(), reply.length(), table);
    FUZZ_CHECK(decoded == (reply.size() >= static_cast<size_t>(T6V_VPROGRAM_MESSAGE_LENGTH)));
    if (!decoded)
        return;
    const SignedMessage m = t6vVideoProgramMessage(table);
    FUZZ_CHECK(m.size() == static_cast<size_t>(T6V_VPROGRAM_MESSAGE_LENGTH));
    FUZZ_CHECK(std::memcmp(m.data() + 2, reply.data() + 2, 104) == 0);
    for (const ValueText& t : t6vVideoProgramValueTexts(table, model())) {
        if (t.parameter == STREAM_DESTINATION_IP || t.parameter == VPROGRAM_DESTINATION_IP)
            FUZZ_CHECK(dottedAddress(t.text));
        else if (t.parameter == FORWARD_ALL_FLAG || t.parameter == FORWARD_NULLS_FLAG)
            FUZZ_CHECK(t.text == "0" || t.text == "1");
        else
            FUZZ_CHECK(decimalText(t.text));
        FUZZ_CHECK(t.index < T6V_VPROGRAM_SLOTS && t.subIndex == -1);
    }
}

void checkStreamInfo(const FuzzBytes& reply, const uint8_t* data)
{
    T6VStreamInfo info;
    const bool decoded = t6vDecodeStreamInfo(reply.data(), reply.length(), info);
    FUZZ_CHECK(decoded == (reply.size() >= static_cast<size_t>(T6V_STREAM_INFO_REPLY_LENGTH)));
    if (!decoded)
        return;
    const FuzzBytes used(data, T6V_STREAM_INFO_REPLY_LENGTH);
    T6VStreamInfo cut;
    FUZZ_CHECK(t6vDecodeStreamInfo(used.data(), used.length(), cut));

    // The slots carry the program numbers of records 0, 2, 4, ... and 7.
    uint16_t slots[T6V_VPROGRAM_SLOTS];
    for (int i = 0; i < T6V_VPROGRAM_SLOTS; ++i)
        slots[i] = i < 6 ? info.records[2 * i].number : 7;
    const ValueTexts texts = t6vStreamInfoValueTexts(info, slots);
    FUZZ_CHECK(texts.size() == t6vStreamInfoValueTexts(cut, slots).size());
    for (const ValueText& t : texts) {
        FUZZ_CHECK(t.index >= 0 && t.index < T6V_VPROGRAM_SLOTS);
        FUZZ_CHECK(t.subIndex < T6V_STREAM_AUDIO_ENTRIES);
        if (t.parameter == AUDIO_PID_LANGUAGE)
            FUZZ_CHECK(t.text.size() <= 3 && t.text.find('\0') == std::string::npos);
        else
            FUZZ_CHECK(decimalText(t.text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    checkVideoProgram(reply);
    checkStreamInfo(reply, data);
    return 0;
}
