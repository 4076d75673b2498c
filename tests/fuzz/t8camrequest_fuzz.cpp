// The replies of the CAM in a T8 receiver's common interface slot: the
// product texts, and the pending MMI object with the value texts stored from
// it. The same bytes, as text, are also tried as an enquiry answer typed by
// the user.
//
// Checks: only 1028 bytes with the command word of the request decode; the
// product texts have at most 254 characters and no zero byte; the MMI object
// lies within the reply's data, and parses alike from an exact copy (no read
// past its length); the value texts keep at most 254 options; an answer is
// built only for a text of at most 126 characters, with its length field
// below 128.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "core/MMIMessage.h"
#include "t8/T8CamRequest.h"

namespace {

void checkProductInfo(const FuzzBytes& reply)
{
    std::string manufacturer = "m";
    std::string product = "p";
    const bool decoded = t8DecodeCamProductInfo(reply.data(), reply.length(), manufacturer, product);
    FUZZ_CHECK(decoded == t8ReplyShape(reply, T8_CAM_REPLY_LENGTH, 0x00, 0x07));
    if (!decoded) {
        FUZZ_CHECK(manufacturer == "m" && product == "p");
        return;
    }
    for (const std::string* text : {&manufacturer, &product})
        FUZZ_CHECK(text->size() <= T8_CAM_TEXT_MAX && text->find('\0') == std::string::npos);
}

void checkMmiObject(const FuzzBytes& reply)
{
    const uint8_t* object = nullptr;
    int objectLength = 0;
    if (!t8CamMmiObject(reply.data(), reply.length(), &object, &objectLength))
        return;
    FUZZ_CHECK(t8ReplyShape(reply, T8_CAM_REPLY_LENGTH, 0x00, 0x05));
    FUZZ_CHECK(object == reply.data() + 5);
    FUZZ_CHECK(objectLength >= 4 && objectLength <= T8_CAM_REPLY_DATA);

    MMIMessage inReply(object, objectLength);
    const FuzzBytes copy(object, static_cast<size_t>(objectLength));
    MMIMessage alone(copy.data(), copy.length());
    const bool parsed = inReply.parse();
    FUZZ_CHECK(alone.parse() == parsed);
    if (!parsed)
        return;
    const ValueTexts texts = t8MmiValueTexts(inReply);
    const ValueTexts aloneTexts = t8MmiValueTexts(alone);
    FUZZ_CHECK(texts.size() == aloneTexts.size());
    int options = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        FUZZ_CHECK(texts[i].text == aloneTexts[i].text);
        if (texts[i].parameter == MMI_MENU_OPTION) {
            FUZZ_CHECK(texts[i].index == options);
            ++options;
        }
    }
    FUZZ_CHECK(options <= T8_CAM_MENU_OPTIONS);
    if (inReply.type() != MMIMessage::kTagEnquiry)
        FUZZ_CHECK(options == inReply.itemCount());
}

void checkAnswer(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SignedMessage message = t8CamCloseMmi();
    const bool built = t8CamAnswer(text, message);
    FUZZ_CHECK(built == (size <= T8_CAM_ANSWER_MAX));
    if (!built)
        return;
    const uint8_t* apdu = message.data() + 4;
    FUZZ_CHECK(message.data()[2] == 0 && message.data()[3] == 5 + size);
    FUZZ_CHECK(apdu[3] == size + 1 && apdu[3] < 0x80);
    FUZZ_CHECK(size == 0 || std::memcmp(apdu + 5, data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    checkProductInfo(reply);
    checkMmiObject(reply);
    checkAnswer(data, size);
    return 0;
}
