// The T6V program-name replies: one SDT section each, with its length and
// the number of sections, walked into the program guide as a program-name
// read does. The input is a run of replies, each preceded by its length as a
// big-endian 16-bit number (a reply longer than the rest of the input is cut
// to it).
//
// Checks: no read past a reply; a section is read only within the bytes
// received; names are printable and at most 127 characters; the walk makes
// at most 256 requests and the guide keeps at most 300 entries in the order
// the services came.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "t6v/T6VProgramNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramGuide guide;
    size_t at = 0;
    int requests = 0;
    uint16_t index = 0;
    int added = 0;
    while (requests < T6V_MAX_SECTION_REQUESTS && at + 2 <= size) {
        ++requests;
        const size_t announced = (static_cast<size_t>(data[at]) << 8) | data[at + 1];
        at += 2;
        const size_t n = std::min(announced, size - at);
        const FuzzBytes reply(data + at, n);
        at += n;
        T6VSdtReply section;
        const T6VSdtResult result = t6vParseSdtReply(reply.data(), reply.length(), section);
        if (reply.size() < 14)
            FUZZ_CHECK(result == T6V_SDT_MALFORMED);
        if (result == T6V_SDT_MALFORMED)
            break;
        FUZZ_CHECK(result == T6V_SDT_SECTION || section.services.empty());
        // Each service takes at least 5 bytes of a loop within the reply.
        FUZZ_CHECK(section.services.size() * 5 + 25 <= std::max<size_t>(reply.size(), 25));
        for (const SdtService& service : section.services) {
            FUZZ_CHECK(service.provider.size() <= SERVICE_NAME_MAX && printableAscii(service.provider));
            FUZZ_CHECK(service.name.size() <= SERVICE_NAME_MAX && printableAscii(service.name));
            const int before = guide.size();
            FUZZ_CHECK(guide.add(service) == (before < PROGRAM_GUIDE_ENTRIES));
            if (before < PROGRAM_GUIDE_ENTRIES) {
                FUZZ_CHECK(guide.entry(before).number == service.id);
                ++added;
            }
        }
        ++index;
        if (index >= section.sections)
            break;
    }
    FUZZ_CHECK(requests <= T6V_MAX_SECTION_REQUESTS);
    FUZZ_CHECK(guide.size() == added && guide.size() <= PROGRAM_GUIDE_ENTRIES);
    for (const ValueText& t : guide.valueTexts())
        FUZZ_CHECK(t.index >= 0 && t.index < PROGRAM_GUIDE_ENTRIES && printableAscii(t.text));
    return 0;
}
