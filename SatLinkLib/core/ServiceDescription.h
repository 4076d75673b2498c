// The service description table (SDT, EN 300 468) as the receivers hand it
// out, one section at a time: the services of a section's service loop with
// the names of their service descriptors, the program names of the video
// program slots and the program guide built from them. Each family has its
// own request and reply around the section; the loop is read here.
//
// Every read is bounded by the bytes given: a length that runs past its
// container makes the loop malformed.
#ifndef SATLINK_CORE_SERVICEDESCRIPTION_H
#define SATLINK_CORE_SERVICEDESCRIPTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ValueText.h"

class Receiver;

const uint16_t SDT_ACTUAL_TABLE_ID = 0x42;    // SDT of the actual transport stream
const int PROGRAM_GUIDE_ENTRIES = 300;
const size_t SERVICE_NAME_MAX = 127;          // characters kept of a provider or service name
const uint8_t SERVICE_DESCRIPTOR_TAG = 0x48;
// Bytes of an SDT section around its service loop: the header from table_id
// to the reserved byte after original_network_id (11), and the CRC-32 (4).
const int SDT_SECTION_HEADER = 11;
const int SDT_SECTION_CRC = 4;

// One service of a section's service loop.
struct SdtService {
    uint16_t id = 0;           // service_id, the program number
    bool freeCa = false;       // free_CA_mode: scrambled
    bool described = false;    // a service descriptor was found
    uint8_t type = 0;          // service_type of the descriptor
    std::string provider;      // printable characters only, at most 127
    std::string name;          // printable characters only, at most 127

    // provider " - " name, and " (CA)" when scrambled.
    std::string programText() const;
};

// A service loop of `length` bytes at `loop` (EN 300 468), each service:
//
//   offset  width  order  field
//   0       2      BE     service_id
//   2       1      -      EIT flags (not read)
//   3       2      BE     bits 15-13 running_status (not read), bit 12
//                         free_CA_mode, bits 11-0 descriptors_loop_length
//   5       d      -      descriptors: tag (1), length (1), body
//
// The services are appended to `out` once the whole loop was read; false,
// appending nothing, when a service or descriptor runs past the loop. When a
// service has several service descriptors the last one counts.
bool parseServiceLoop(const uint8_t* loop, size_t length, std::vector<SdtService>& out);

// One service descriptor (tag 0x48) of `length` bytes, tag and length byte
// included:
//
//   offset   width  field
//   0        1      tag 0x48
//   1        1      descriptor length (the bytes after it)
//   2        1      service_type
//   3        1      service_provider_name_length P
//   4        P      provider name
//   4+P      1      service_name_length N
//   5+P      N      service name
//
// Of the names only printable characters (0x20-0x7E) are kept, at most 127
// of each. False, changing nothing, when the fields run past the
// descriptor's bytes.
bool ParseServiceDescriptor(std::string& provider, std::string& name, int& type, const uint8_t* descriptor,
                            size_t length);

// The PROGRAM_NAME entries the service names: every one of the first
// `slots` video program slots of `receiver` whose current VPROGRAM_NUMBER,
// taken unsigned, is the service's number.
void addProgramNames(ValueTexts& out, const SdtService& service, Receiver& receiver, int slots);

// The program guide: at most 300 services in the order they were added,
// sortable by program number.
class ProgramGuide {
public:
    struct Entry {
        uint16_t number;
        std::string name;
        uint8_t type;  // 0 for a service without a service descriptor
    };

    // False, storing nothing, when the guide is full.
    bool add(const SdtService& service);
    // Ascending by program number, taken unsigned; equal numbers keep their order.
    void sort();
    void clear() { m_entries.clear(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    const Entry& entry(int i) const { return m_entries[static_cast<size_t>(i)]; }

    // The texts of all 300 guide entries: PROGRAM_GUIDE_PROGRAM_NUMBER, _NAME
    // and _TYPE of each filled entry, then "0", "" and "" for the rest.
    ValueTexts valueTexts() const;

private:
    std::vector<Entry> m_entries;
};

#endif
