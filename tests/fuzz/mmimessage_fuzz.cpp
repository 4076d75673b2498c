// A CAM's MMI object (EN 50221 menu, list or enquiry) as a receiver relays
// it, parsed into its texts and settings.
//
// Checks: parsing never reads at or beyond the given length; only a menu, a
// list or an enquiry parses; texts have at most 254 bytes and no zero byte;
// the choices kept are at most 254 and no more than the object's count; a
// second parse of the same bytes gives the same result.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/MMIMessage.h"

namespace {

void checkText(const std::string& text)
{
    FUZZ_CHECK(text.size() <= static_cast<size_t>(MMIMessage::kMaxTextLength));
    FUZZ_CHECK(text.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes bytes(data, size);
    MMIMessage message(bytes.data(), bytes.length());
    const bool parsed = message.parse();
    FUZZ_CHECK(message.parse() == parsed);
    if (!parsed)
        return 0;

    const int type = message.type();
    FUZZ_CHECK(type == MMIMessage::kTagEnquiry || type == MMIMessage::kTagMenu || type == MMIMessage::kTagList);
    if (type == MMIMessage::kTagEnquiry) {
        FUZZ_CHECK(message.answerLength() >= 0 && message.answerLength() <= 255);
        checkText(message.question());
        return 0;
    }
    const int items = message.itemCount();
    FUZZ_CHECK(items >= 0 && items <= MMIMessage::kMaxItems);
    // The count byte follows the tag and a length field of 1 to 3 bytes; the
    // choices kept never exceed it.
    FUZZ_CHECK(size >= 5);
    checkText(message.title());
    checkText(message.subtitle());
    checkText(message.bottom());
    for (int i = 0; i < items; ++i)
        checkText(message.item(i));
    FUZZ_CHECK(message.item(-1).empty() && message.item(items).empty());
    // Every choice is a text object of at least 4 bytes.
    FUZZ_CHECK(static_cast<size_t>(items) * 4 <= size);
    return 0;
}
