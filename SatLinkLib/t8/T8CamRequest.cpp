/*
 * Builds the requests for the CAM in a T8 receiver and decodes the CAM's replies. Every request
 * starts from t8Request's zero-filled frame, gets its APDU length and bytes, and is returned for
 * the caller to sign. The fixed APDUs go out through sendApdu as T8_CAM_SEND_MMI. A reply is first
 * checked by camReplyOf for its exact length and command word, then read from byte 5 on.
 * t8MmiValueTexts turns a parsed MMI object into value texts.
 */
#include "t8/T8CamRequest.h"

#include <cassert>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/MMIMessage.h"
#include "core/itoa.h"

namespace {

const int kDataOffset = 5;

// A zero-terminated text from `p`, at most `available` bytes away and at most
// T8_CAM_TEXT_MAX characters; `used` is the bytes up to and including its
// terminating zero (all `available` when there is none).
std::string boundedText(const uint8_t* p, size_t available, size_t& used)
{
    size_t n = 0;
    while (n < available && p[n] != 0)
        ++n;
    // Counting the terminator lets the next text start right after it: for "AB\0CD\0", n is 2 and
    // used is 3, so the second text begins at byte 3. With no terminator, used is all of
    // available, which leaves nothing for a following text.
    used = n < available ? n + 1 : available;
    return std::string(reinterpret_cast<const char*>(p), n < T8_CAM_TEXT_MAX ? n : T8_CAM_TEXT_MAX);
}

bool camReplyOf(T8Command command, const uint8_t* reply, int length)
{
    // orLonger stays false, so only a reply of exactly 1028 bytes passes.
    return t8IsReplyTo(command, reply, length, T8_CAM_REPLY_LENGTH);
}

SignedMessage sendApdu(const uint8_t* apdu, size_t length) { return t8CamRequest(T8_CAM_SEND_MMI, apdu, length); }

}  // namespace

SignedMessage t8CamRequest(T8Command command, const uint8_t* apdu, size_t length)
{
    assert(length <= T8_CAM_APDU_MAX);
    SignedMessage m = t8Request(command);
    putU16be(m.data() + 2, static_cast<uint16_t>(length));
    // Commands 5 and 7 carry no APDU, so apdu is not touched and the frame stays zero-filled.
    if (length > 0)
        std::memcpy(m.data() + 4, apdu, length);
    return m;
}

SignedMessage t8CamCloseMmi()
{
    const uint8_t apdu[] = {0x9F, 0x88, 0x00, 0x00};
    return sendApdu(apdu, sizeof apdu);
}

SignedMessage t8CamEnterMenu()
{
    const uint8_t apdu[] = {0x9F, 0x80, 0x22, 0x00};
    return sendApdu(apdu, sizeof apdu);
}

SignedMessage t8CamMenuAnswer(int choice)
{
    // Only the low 8 bits of choice are sent, so 257 goes out as 1.
    const uint8_t apdu[] = {0x9F, 0x88, 0x0B, 0x01, static_cast<uint8_t>(static_cast<unsigned>(choice) & 0xFFu)};
    return sendApdu(apdu, sizeof apdu);
}

bool t8CamAnswer(const std::string& text, SignedMessage& out)
{
    if (text.size() > T8_CAM_ANSWER_MAX)
        return false;
    uint8_t apdu[5 + T8_CAM_ANSWER_MAX];
    apdu[0] = 0x9F;
    apdu[1] = 0x88;
    apdu[2] = 0x08;
    // For "1234" the length byte is 5, because it also counts the answ_id byte 01, and the whole
    // APDU is 9 bytes.
    apdu[3] = static_cast<uint8_t>(text.size() + 1);
    apdu[4] = 0x01;
    std::memcpy(apdu + 5, text.data(), text.size());
    out = sendApdu(apdu, 5 + text.size());
    return true;
}

bool t8DecodeCamProductInfo(const uint8_t* reply, int length, std::string& manufacturer, std::string& product)
{
    if (!camReplyOf(T8_CAM_PRODUCT_INFO, reply, length))
        return false;
    // The exact-length check leaves 1023 data bytes here.
    const size_t available = static_cast<size_t>(length - kDataOffset);
    size_t used = 0;
    std::string first = boundedText(reply + kDataOffset, available, used);
    size_t unused = 0;
    std::string second = boundedText(reply + kDataOffset + used, available - used, unused);
    // The outputs are written only after both texts have been read.
    manufacturer = first;
    product = second;
    return true;
}

bool t8CamMmiObject(const uint8_t* reply, int length, const uint8_t** object, int* objectLength)
{
    if (!camReplyOf(T8_CAM_READ_MMI, reply, length))
        return false;
    const int size = getU16be(reply + 2);
    // The object must fit in the 1023 data bytes; on failure both outputs stay untouched.
    if (size < 4 || size > length - kDataOffset)
        return false;
    *object = reply + kDataOffset;
    *objectLength = size;
    return true;
}

ValueTexts t8MmiValueTexts(const MMIMessage& message)
{
    ValueTexts out;
    const int type = message.type();
    if (type == MMIMessage::kTagEnquiry) {
        addSingle(out, MMI_MESSAGE_TYPE, "3");
        addSingle(out, MMI_ANSWER_BLIND, flagText(message.blind()));
        addSingle(out, MMI_ANSWER_LENGTH, unsignedText(static_cast<unsigned>(message.answerLength())));
        addSingle(out, MMI_ENQUIRY_TEXT, message.question());
        return out;
    }
    if (type != MMIMessage::kTagMenu && type != MMIMessage::kTagList)
        return out;
    int items = message.itemCount();
    // The count is clamped to 0..254, so the option count matches the entries added below.
    if (items > T8_CAM_MENU_OPTIONS)
        items = T8_CAM_MENU_OPTIONS;
    if (items < 0)
        items = 0;
    addSingle(out, MMI_MESSAGE_TYPE, type == MMIMessage::kTagMenu ? "1" : "2");
    addSingle(out, MMI_NUMBER_OF_OPTIONS, unsignedText(static_cast<unsigned>(items)));
    addSingle(out, MMI_MENU_TITLE_TEXT, message.title());
    addSingle(out, MMI_MENU_SUBTITLE_TEXT, message.subtitle());
    addSingle(out, MMI_MENU_BOTTOM_TEXT, message.bottom());
    for (int j = 0; j < items; ++j)
        addEntry(out, MMI_MENU_OPTION, j, message.item(j));
    return out;
}
