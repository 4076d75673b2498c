/*
 * Builds the request for one SDT section, found by its index, and parses one reply into L, N and
 * its services. The service loop is parsed only once its stated length is checked against the
 * bytes actually received. The caller signs each request and asks again for the next index until N
 * is reached.
 */
#include "t6v/T6VProgramNames.h"

#include "core/ByteOrder.h"

namespace {

// The service loop starts at byte 25 of the reply: 14 bytes for L and N and what comes before
// them, then the 11-byte section header.
const int kLoopOffset = 25;
// The bytes of L that are not the service loop.
const int kSectionOverhead = SDT_SECTION_HEADER + SDT_SECTION_CRC;
// The shortest service: its 5-byte header.
const int kServiceHeader = 5;

}  // namespace

SignedMessage t6vProgramNamesRequest(uint16_t section)
{
    // The command word carries the SDT table id, and the 2-byte body holds the section index at
    // offset 2.
    SignedMessage m(0x00, static_cast<uint8_t>(SDT_ACTUAL_TABLE_ID), 2);
    putU16be(m.data() + 2, section);
    return m;
}

T6VSdtResult t6vParseSdtReply(const uint8_t* reply, int length, T6VSdtReply& out)
{
    // Fourteen bytes are the least that still hold L (at 8) and N (at 12).
    if (reply == nullptr || length < 14)
        return T6V_SDT_MALFORMED;
    T6VSdtReply r;
    r.sectionLength = getU16be(reply + 8);
    r.sections = getU16be(reply + 12);
    if (r.sectionLength == 0) {
        out = r;
        return T6V_SDT_NO_SECTION;
    }
    // The loop holds L minus the header and CRC bytes, for example L 100 leaves 85 loop bytes,
    // which need a reply of at least 110 bytes; an L below 20 leaves under one service header, so
    // the section counts as parsed with no services.
    const int loopLength = r.sectionLength - kSectionOverhead;
    if (loopLength >= kServiceHeader) {
        if (loopLength > length - kLoopOffset)
            return T6V_SDT_MALFORMED;
        if (!parseServiceLoop(reply + kLoopOffset, static_cast<size_t>(loopLength), r.services))
            return T6V_SDT_MALFORMED;
    }
    out = r;
    return T6V_SDT_SECTION;
}
