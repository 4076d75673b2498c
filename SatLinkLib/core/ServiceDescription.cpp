/*
 * Reads the service loop of an SDT section into SdtService records and turns them into value
 * texts. parseServiceLoop walks the services, parseDescriptors walks the descriptors of each
 * service, and ParseServiceDescriptor takes the type, provider and name out of a service
 * descriptor, keeping printable characters through printableText. addProgramNames matches one
 * service against the receiver's current program slots. ProgramGuide collects services up to its
 * limit, sorts them and gives the texts of every guide slot.
 */
#include "core/ServiceDescription.h"

#include <algorithm>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/itoa.h"

namespace {

const size_t kServiceHeader = 5;

// Printable characters (0x20-0x7E) of n bytes, at most SERVICE_NAME_MAX.
std::string printableText(const uint8_t* p, size_t n)
{
    std::string text;
    // Non-printable bytes are dropped rather than replaced, and reading stops once 127 characters
    // are kept: 130 printable bytes give the first 127.
    for (size_t k = 0; k < n && text.size() < SERVICE_NAME_MAX; ++k) {
        if (p[k] >= 0x20 && p[k] <= 0x7E)
            text.push_back(static_cast<char>(p[k]));
    }
    return text;
}

// The descriptors of one service, `length` bytes at `p`: false when one of
// them runs past them.
bool parseDescriptors(const uint8_t* p, size_t length, SdtService& service)
{
    size_t at = 0;
    // Bounded: every pass moves on by at least the 2 bytes of a descriptor's
    // tag and length.
    while (at < length) {
        if (length - at < 2)
            return false;
        // The length byte counts only the body, so a length byte of 16 gives an 18-byte
        // descriptor.
        const size_t size = 2u + p[at + 1];
        if (size > length - at)
            return false;
        // Other tags are skipped whole. A later service descriptor overwrites the fields of an
        // earlier one, and a malformed one fails the whole loop.
        if (p[at] == SERVICE_DESCRIPTOR_TAG) {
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

std::string SdtService::programText() const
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
    // The name-length byte must lie inside the descriptor, which also keeps the P provider bytes
    // inside it. With length 10 and P 3 it sits at 7, so the name may take at most 10 - 7 - 1 = 2
    // bytes.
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

bool parseServiceLoop(const uint8_t* loop, size_t length, std::vector<SdtService>& out)
{
    // Services gather here first so that a malformed loop leaves `out` untouched.
    std::vector<SdtService> services;
    size_t at = 0;
    // Bounded: every pass moves on by at least the 5 bytes of a service's header.
    while (at < length) {
        if (length - at < kServiceHeader)
            return false;
        const uint8_t* p = loop + at;
        SdtService service;
        service.id = getU16be(p);
        // Bytes 3-4 of 0x90 0x1A give free_CA_mode set (0x90 & 0x10) and a descriptors loop of
        // 0x01A = 26 bytes.
        service.freeCa = (p[3] & 0x10) != 0;
        const size_t descriptorsLength = static_cast<size_t>(getU16be(p + 3) & 0x0FFFu);
        if (descriptorsLength > length - at - kServiceHeader)
            return false;
        if (!parseDescriptors(p + kServiceHeader, descriptorsLength, service))
            return false;
        services.push_back(service);
        at += kServiceHeader + descriptorsLength;
    }
    out.insert(out.end(), services.begin(), services.end());
    return true;
}

void addProgramNames(ValueTexts& out, const SdtService& service, Receiver& receiver, int slots)
{
    for (int slot = 0; slot < slots; ++slot) {
        // The slot's number is cast to 16 bits unsigned so that it compares with the unsigned
        // service_id. Several slots with the same number each get the name.
        const uint16_t number =
            static_cast<uint16_t>(receiver.getIndexedParameter(VPROGRAM_NUMBER, slot, CURRENT_PARAMETERS)->asShort());
        if (number == service.id)
            addEntry(out, PROGRAM_NAME, slot, service.programText());
    }
}

bool ProgramGuide::add(const SdtService& service)
{
    if (m_entries.size() >= static_cast<size_t>(PROGRAM_GUIDE_ENTRIES))
        return false;
    m_entries.push_back({service.id, service.programText(), service.described ? service.type : uint8_t{0}});
    return true;
}

void ProgramGuide::sort()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
}

ValueTexts ProgramGuide::valueTexts() const
{
    ValueTexts out;
    for (int k = 0; k < PROGRAM_GUIDE_ENTRIES; ++k) {
        const bool filled = k < size();
        addEntry(out, PROGRAM_GUIDE_PROGRAM_NUMBER, k, filled ? unsignedText(entry(k).number) : "0");
        addEntry(out, PROGRAM_GUIDE_PROGRAM_NAME, k, filled ? entry(k).name : "");
        addEntry(out, PROGRAM_GUIDE_PROGRAM_TYPE, k, filled ? unsignedText(entry(k).type) : "");
    }
    return out;
}
