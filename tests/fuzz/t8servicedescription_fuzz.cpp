// The T8_PROGRAM_NAMES replies: SDT sections with their service loops and
// service descriptors, walked section by section into the program guide as a
// program-name read does. The input is a run of replies of 1048 bytes (the
// last one may be shorter, and is then refused).
//
// Checks: no read past a reply; a section's numbers stay within 0-255 and its
// size within the reply; names are printable and at most 127 characters; a
// descriptor that is refused changes nothing; the walk asks only for sections
// 0-256 and the guide keeps at most 300 entries, sorted by program number.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8ServiceDescription.h"

namespace {

void checkService(const T8Service& service)
{
    FUZZ_CHECK(service.provider.size() <= T8_SERVICE_NAME_MAX && printableAscii(service.provider));
    FUZZ_CHECK(service.name.size() <= T8_SERVICE_NAME_MAX && printableAscii(service.name));
    FUZZ_CHECK(service.described || (service.provider.empty() && service.name.empty() && service.type == 0));
    const std::string text = service.programText();
    FUZZ_CHECK(text.size() <= 2 * T8_SERVICE_NAME_MAX + 8);
}

// The whole input as one service descriptor: a refused one leaves the
// outputs as they were.
void checkDescriptor(const uint8_t* data, size_t size)
{
    const FuzzBytes descriptor(data, size);
    std::string provider = "p";
    std::string name = "n";
    int type = -1;
    if (!ParseServiceDescriptor(provider, name, type, descriptor.data(), descriptor.size())) {
        FUZZ_CHECK(provider == "p" && name == "n" && type == -1);
        return;
    }
    FUZZ_CHECK(type >= 0 && type <= 255);
    FUZZ_CHECK(provider.size() <= T8_SERVICE_NAME_MAX && printableAscii(provider));
    FUZZ_CHECK(name.size() <= T8_SERVICE_NAME_MAX && printableAscii(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkDescriptor(data, size);

    T8SectionTracker sections;
    T8ProgramGuide guide;
    for (size_t at = 0; at < size; at += T8_PROGRAM_NAMES_REPLY_LENGTH) {
        const size_t n = std::min(size - at, static_cast<size_t>(T8_PROGRAM_NAMES_REPLY_LENGTH));
        const FuzzBytes reply(data + at, n);
        T8SdtSection section;
        const T8SdtResult result = t8ParseSdtReply(reply.data(), reply.length(), section);
        if (!t8ReplyShape(reply, T8_PROGRAM_NAMES_REPLY_LENGTH, 0x80, 0x08))
            FUZZ_CHECK(result == T8_SDT_MALFORMED);
        if (result != T8_SDT_SECTION)
            break;
        FUZZ_CHECK(section.number < T8_SDT_SECTIONS && section.lastNumber < T8_SDT_SECTIONS);
        FUZZ_CHECK(section.size >= 15 && section.size <= T8_PROGRAM_NAMES_REPLY_LENGTH - 16);
        // Each service takes at least 5 bytes of the loop.
        FUZZ_CHECK(section.services.size() * 5 <= static_cast<size_t>(section.size - 15));
        for (const T8Service& service : section.services)
            checkService(service);

        if (section.number != sections.wanted())
            continue;
        const bool done = sections.arrived(section.lastNumber);
        FUZZ_CHECK(sections.wanted() <= T8_SDT_SECTIONS);
        for (const T8Service& service : section.services) {
            const int before = guide.size();
            const bool added = guide.add(service);
            FUZZ_CHECK(added == (before < T8_PROGRAM_GUIDE_ENTRIES));
            FUZZ_CHECK(guide.size() == before + (added ? 1 : 0));
        }
        if (done)
            break;
    }
    guide.sort();
    FUZZ_CHECK(guide.size() <= T8_PROGRAM_GUIDE_ENTRIES);
    for (int i = 1; i < guide.size(); ++i)
        FUZZ_CHECK(guide.entry(i - 1).number <= guide.entry(i).number);
    const ValueTexts texts = guide.valueTexts();
    FUZZ_CHECK(texts.size() == 3u * T8_PROGRAM_GUIDE_ENTRIES);
    for (const ValueText& t : texts)
        FUZZ_CHECK(t.index >= 0 && t.index < T8_PROGRAM_GUIDE_ENTRIES && printableAscii(t.text));
    return 0;
}
