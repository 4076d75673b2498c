/*
 * Asks a T8 receiver for one section of the actual SDT and parses the reply's service loop into a
 * T8SdtSection. T8SectionTracker records which section numbers have arrived and which one to ask
 * for next.
 */
#include "t8/T8ServiceDescription.h"

#include "core/ByteOrder.h"
#include "t8/T8Command.h"

namespace {

const int kSectionOffset = 16;  // first byte of the section in the reply

}  // namespace

SignedMessage t8ProgramNamesRequest(uint16_t section)
{
    SignedMessage m = t8Request(T8_PROGRAM_NAMES);
    // The table id goes at offset 2, and the wanted section number at offset 4.
    putU16be(m.data() + 2, SDT_ACTUAL_TABLE_ID);
    putU16be(m.data() + 4, section);
    return m;
}

T8SdtResult t8ParseSdtReply(const uint8_t* reply, int length, T8SdtSection& out)
{
    if (!t8IsReplyTo(T8_PROGRAM_NAMES, reply, length, T8_PROGRAM_NAMES_REPLY_LENGTH))
        return T8_SDT_MALFORMED;
    T8SdtSection section;
    section.size = getU16be(reply + 10);
    section.number = getU16be(reply + 12);
    section.lastNumber = getU16be(reply + 14);
    // A size of 0 is reported as no section rather than as malformed, before the numbers are
    // range-checked.
    if (section.size == 0)
        return T8_SDT_NO_SECTION;
    if (section.number >= T8_SDT_SECTIONS || section.lastNumber >= T8_SDT_SECTIONS)
        return T8_SDT_MALFORMED;
    // The size must cover the header and CRC and fit within the reply after offset 16. Otherwise
    // the loop length below would underflow or run past the reply.
    if (section.size < SDT_SECTION_HEADER + SDT_SECTION_CRC || section.size > length - kSectionOffset)
        return T8_SDT_MALFORMED;

    const uint8_t* loop = reply + kSectionOffset + SDT_SECTION_HEADER;
    const size_t loopLength = static_cast<size_t>(section.size) - SDT_SECTION_HEADER - SDT_SECTION_CRC;
    if (!parseServiceLoop(loop, loopLength, section.services))
        return T8_SDT_MALFORMED;
    out = section;
    return T8_SDT_SECTION;
}

// Marks the wanted section as received, then checks sections 0 to lastNumber (capped at
// T8_SDT_SECTIONS). The wanted number moves past each received section it meets in order. For
// example, with wanted 0, lastNumber 2 and only section 1 already held, wanted ends at 2 and the
// result is false.
bool T8SectionTracker::arrived(uint16_t lastNumber)
{
    if (m_wanted < T8_SDT_SECTIONS)
        m_received[m_wanted] = true;
    bool all = true;
    for (int s = 0; s <= lastNumber && s < T8_SDT_SECTIONS; ++s) {
        if (!m_received[s])
            all = false;
        else if (s == m_wanted)
            ++m_wanted;
    }
    return all;
}
