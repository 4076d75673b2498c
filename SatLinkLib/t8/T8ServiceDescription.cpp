#include "t8/T8ServiceDescription.h"

#include <algorithm>

#include "core/ByteOrder.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

namespace {

const int kSectionOffset = 16;     // first byte of the section in the reply
const int kSectionHeader = 11;     // table_id to the reserved byte
const int kSectionCrc = 4;
const int kServiceHeader = 5;

// Printable characters (0x20-0x7E) of n bytes, at most T8_SERVICE_NAME_MAX.
std::string printableText(const uint8_t* p, size_t n)
{
    std::string text;
    for (size_t k = 0; k < n && text.size() < T8_SERVICE_NAME_MAX; ++k) {
        if (p[k] >= 0x20 && p[k] <= 0x7E)
            text.push_back(static_cast<char>(p[k]));
    }
    return text;
}

// The descriptors of one service, `length` bytes at `p`: false when one of
// them runs past them.
bool parseDescriptors(const uint8_t* p, size_t length, T8Service& service)
{
    size_t at = 0;
    // Bounded: every pass moves on by at least the 2 bytes of a descriptor's
    // tag and length.
    while (at < length) {
        if (length - at < 2)
            return false;
        const size_t size = 2u + p[at + 1];
        if (size > length - at)
            return false;
        if (p[at] == T8_SERVICE_DESCRIPTOR_TAG) {
            int type = 0;
            if (!ParseServiceDescriptor(service.provider, service.name, type, p + at, size))
                return false;
            service.type = static_cast<uint8_t>(type);
            service.described = true;
        }
        at += size;
    }
    return true;
}

}  // namespace

SignedMessage t8ProgramNamesRequest(uint16_t section)
{
    SignedMessage m = t8Request(T8_PROGRAM_NAMES);
    putU16be(m.data() + 2, T8_SDT_ACTUAL_TABLE_ID);
    putU16be(m.data() + 4, section);
    return m;
}

std::string T8Service::programText() const
{
    std::string text = provider + " - " + name;
    if (freeCa)
        text += " (CA)";
    return text;
}

bool ParseServiceDescriptor(std::string& provider, std::string& name, int& type, const uint8_t* descriptor,
                            size_t length)
{
    // tag, length, service_type and the provider name's length
    if (length < 4)
        return false;
    const size_t providerLength = descriptor[3];
    const size_t nameLengthAt = 4 + providerLength;
    if (nameLengthAt >= length)
        return false;
    const size_t nameLength = descriptor[nameLengthAt];
    if (nameLength > length - nameLengthAt - 1)
        return false;
    type = descriptor[2];
    provider = printableText(descriptor + 4, providerLength);
    name = printableText(descriptor + nameLengthAt + 1, nameLength);
    return true;
}

T8SdtResult t8ParseSdtReply(const uint8_t* reply, int length, T8SdtSection& out)
{
    if (!t8IsReplyTo(T8_PROGRAM_NAMES, reply, length, T8_PROGRAM_NAMES_REPLY_LENGTH))
        return T8_SDT_MALFORMED;
    T8SdtSection section;
    section.size = getU16be(reply + 10);
    section.number = getU16be(reply + 12);
    section.lastNumber = getU16be(reply + 14);
    if (section.size == 0)
        return T8_SDT_NO_SECTION;
    if (section.number >= T8_SDT_SECTIONS || section.lastNumber >= T8_SDT_SECTIONS)
        return T8_SDT_MALFORMED;
    if (section.size < kSectionHeader + kSectionCrc || section.size > length - kSectionOffset)
        return T8_SDT_MALFORMED;

    const uint8_t* loop = reply + kSectionOffset + kSectionHeader;
    const size_t loopLength = static_cast<size_t>(section.size) - kSectionHeader - kSectionCrc;
    size_t at = 0;
    // Bounded: every pass moves on by at least the 5 bytes of a service's header.
    while (at < loopLength) {
        if (loopLength - at < kServiceHeader)
            return T8_SDT_MALFORMED;
        const uint8_t* p = loop + at;
        T8Service service;
        service.id = getU16be(p);
        service.freeCa = (p[3] & 0x10) != 0;
        const size_t descriptorsLength = static_cast<size_t>(getU16be(p + 3) & 0x0FFFu);
        if (descriptorsLength > loopLength - at - kServiceHeader)
            return T8_SDT_MALFORMED;
        if (!parseDescriptors(p + kServiceHeader, descriptorsLength, service))
            return T8_SDT_MALFORMED;
        section.services.push_back(service);
        at += kServiceHeader + descriptorsLength;
    }
    out = section;
    return T8_SDT_SECTION;
}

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

bool T8ProgramGuide::add(const T8Service& service)
{
    if (m_entries.size() >= static_cast<size_t>(T8_PROGRAM_GUIDE_ENTRIES))
        return false;
    m_entries.push_back({service.id, service.programText(), service.described ? service.type : uint8_t{0}});
    return true;
}

void T8ProgramGuide::sort()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
}

ValueTexts T8ProgramGuide::valueTexts() const
{
    ValueTexts out;
    for (int k = 0; k < T8_PROGRAM_GUIDE_ENTRIES; ++k) {
        const bool filled = k < size();
        addEntry(out, PROGRAM_GUIDE_PROGRAM_NUMBER, k, filled ? unsignedText(entry(k).number) : "0");
        addEntry(out, PROGRAM_GUIDE_PROGRAM_NAME, k, filled ? entry(k).name : "");
        addEntry(out, PROGRAM_GUIDE_PROGRAM_TYPE, k, filled ? unsignedText(entry(k).type) : "");
    }
    return out;
}
