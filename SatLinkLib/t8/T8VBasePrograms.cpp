// What a T8 receiver reports about the programs it receives: stream
// information per video program slot, and the program names and guide from
// the SDT sections it hands out.
#include "t8/T8VBase.h"

#include <unistd.h>

#include "core/UdpSocket.h"
#include "t8/T8Command.h"
#include "t8/T8ServiceDescription.h"
#include "t8/T8StreamInfoMessage.h"
#include "t8/T8VideoProgramMessage.h"

namespace {

// Sections that do not come are asked for again until this long after the
// start, with a short pause before each request.
const int64_t kSectionLimitMs = 5000;
const useconds_t kSectionPauseUs = 100 * 1000;
// A hard bound on the requests of one read: every section (256) plus the
// repeats that fit in the limit.
const int kMaxSectionRequests = 256 + 64;

}  // namespace

bool T8VBase::readStreamInfo()
{
    if (!hasParameter(VPROGRAM_NUMBER))
        return false;
    for (int slot = 0; slot < T8_VPROGRAM_ENTRIES; ++slot) {
        const uint16_t type = fieldWord(getIndexedParameter(VPROGRAM_TYPE, slot, CURRENT_PARAMETERS));
        if (type != T8_PROGRAM_VIDEO && type != T8_PROGRAM_DATA)
            continue;
        const uint16_t number = fieldWord(getIndexedParameter(VPROGRAM_NUMBER, slot, CURRENT_PARAMETERS));
        SignedMessage request = t8StreamInfoRequest(type, number);
        uint8_t reply[T8_MAX_DATAGRAM] = {};
        const int length = getCommandReply(request, reply, T8_REPLY_ANY);
        T8StreamInfo info;
        // A failed exchange, or a reply shorter than the layout, leaves the slot as it was.
        if (length > 0 && t8DecodeStreamInfo(reply, length, info))
            storeReadBack(t8StreamInfoValueTexts(info, slot), kNoGroup);
    }
    return true;
}

bool T8VBase::readProgramNames()
{
    if (!hasParameter(VPROGRAM_NUMBER))
        return false;
    T8SectionTracker sections;
    ProgramGuide guide;
    const int64_t start = monotonicMs();
    bool result = true;
    for (int requests = 0; requests < kMaxSectionRequests; ++requests) {
        SignedMessage request = t8ProgramNamesRequest(sections.wanted());
        uint8_t reply[T8_PROGRAM_NAMES_REPLY_LENGTH] = {};
        T8SdtSection section;
        const int length = getCommandReply(request, reply, T8_PROGRAM_NAMES_REPLY_LENGTH);
        if (t8ParseSdtReply(reply, length, section) != T8_SDT_SECTION) {
            result = false;
            guide.clear();
            break;
        }
        if (section.number != sections.wanted()) {
            if (monotonicMs() - start > kSectionLimitMs)
                break;
            ::usleep(kSectionPauseUs);
            continue;
        }
        const bool done = sections.arrived(section.lastNumber);
        for (const SdtService& service : section.services) {
            ValueTexts names;
            addProgramNames(names, service, *this, T8_VPROGRAM_ENTRIES);
            storeReadBack(names, kNoGroup);
            guide.add(service);
        }
        if (done)
            break;
    }
    guide.sort();
    storeReadBack(guide.valueTexts(), kNoGroup);
    return result;
}
