// The T8_STREAM_INFO reply: what a T8 receiver found in the PMT of one of its
// video or data programs, and the value texts stored for a program slot.
//
// Checks: a reply decodes when it has at least 217 bytes and the command word
// 0x80 0x05, and nothing past byte 216 is read (the bytes beyond do not change
// the result); languages have at most three characters and no zero byte; the
// texts stay in the slot given and the 32 audio entries.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8StreamInfoMessage.h"
#include "t8/T8VideoProgramMessage.h"

namespace {

void checkLanguage(const std::string& language)
{
    FUZZ_CHECK(language.size() <= 3);
    FUZZ_CHECK(language.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    T8StreamInfo info;
    const bool decoded = t8DecodeStreamInfo(reply.data(), reply.length(), info);
    FUZZ_CHECK(decoded == t8ReplyShape(reply, T8_STREAM_INFO_USED_LENGTH, 0x80, 0x05, true));
    if (!decoded)
        return 0;

    // Only the bytes of the layout count: the same reply cut to them decodes
    // to the same texts.
    const FuzzBytes used(data, T8_STREAM_INFO_USED_LENGTH);
    T8StreamInfo cut;
    FUZZ_CHECK(t8DecodeStreamInfo(used.data(), used.length(), cut));

    checkLanguage(info.teletextLanguage);
    for (const T8StreamAudio& audio : info.audio)
        checkLanguage(audio.language);

    const int slot = data[2] % T8_VPROGRAM_ENTRIES;
    const ValueTexts texts = t8StreamInfoValueTexts(info, slot);
    const ValueTexts cutTexts = t8StreamInfoValueTexts(cut, slot);
    FUZZ_CHECK(texts.size() == cutTexts.size());
    const Receiver& rx = *t8ModelReceivers().front();
    checkValueTexts(texts, rx, T8_VPROGRAM_ENTRIES, T8_STREAM_AUDIO_ENTRIES, 5);
    for (size_t i = 0; i < texts.size(); ++i) {
        FUZZ_CHECK(texts[i].index == slot);
        FUZZ_CHECK(texts[i].parameter == cutTexts[i].parameter && texts[i].text == cutTexts[i].text);
    }
    return 0;
}
