// The service description table (SDT, EN 300 468) as a T8 receiver hands it
// out one section at a time: the T8_PROGRAM_NAMES request and reply, the
// services of a section, the walk over the sections and the program guide
// built from them.
//
// Every read is bounded by the bytes of the reply and of the section: a
// length that runs past its container makes the whole reply malformed.
#ifndef SATLINK_T8_T8SERVICEDESCRIPTION_H
#define SATLINK_T8_T8SERVICEDESCRIPTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int T8_PROGRAM_NAMES_REPLY_LENGTH = 1048;
const uint16_t T8_SDT_ACTUAL_TABLE_ID = 0x42;  // SDT of the actual transport stream
const int T8_PROGRAM_GUIDE_ENTRIES = 300;
const int T8_SDT_SECTIONS = 256;               // section numbers are 8 bits
const size_t T8_SERVICE_NAME_MAX = 127;        // characters kept of a provider or service name
const uint8_t T8_SERVICE_DESCRIPTOR_TAG = 0x48;

// T8_PROGRAM_NAMES, 28 bytes:
//
//   offset  width  order  field
//   0       1      -      0x80
//   1       1      -      0x08
//   2       2      BE     table id 0x0042
//   4       2      BE     wanted section number
//   6       2      LE     random
//   8       20     -      signature over bytes 0-7
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8ProgramNamesRequest(uint16_t section);

// One service of a section's service loop.
struct T8Service {
    uint16_t id = 0;           // service_id, the program number
    bool freeCa = false;       // free_CA_mode: scrambled
    bool described = false;    // a service descriptor was found
    uint8_t type = 0;          // service_type of the descriptor
    std::string provider;      // printable characters only, at most 127
    std::string name;          // printable characters only, at most 127

    // provider " - " name, and " (CA)" when scrambled.
    std::string programText() const;
};

struct T8SdtSection {
    uint16_t size = 0;         // bytes of the whole section, header and CRC included
    uint16_t number = 0;
    uint16_t lastNumber = 0;
    std::vector<T8Service> services;
};

enum T8SdtResult {
    T8_SDT_SECTION,     // a section, parsed
    T8_SDT_NO_SECTION,  // section size 0
    T8_SDT_MALFORMED,   // wrong length or command word, a section number or
                        // last section number above 255, or a length that
                        // runs past its container
};

// The T8_PROGRAM_NAMES reply, exactly 1048 bytes:
//
//   offset  width  order  field
//   0       2      -      0x80 0x08
//   2       8      -      not read
//   10      2      BE     section size: the section's bytes from 16 on; 0 no section
//   12      2      BE     section number (0-255)
//   14      2      BE     last section number (0-255)
//   16      11     -      the section header, table_id to the reserved byte
//                         after original_network_id (not read)
//   27      n      -      the service loop, n = section size - 15
//   27+n    4      -      CRC-32 (not read)
//
// A service in the loop (EN 300 468):
//
//   offset  width  order  field
//   0       2      BE     service_id
//   2       1      -      EIT flags (not read)
//   3       2      BE     bits 15-13 running_status (not read), bit 12
//                         free_CA_mode, bits 11-0 descriptors_loop_length
//   5       d      -      descriptors: tag (1), length (1), body
T8SdtResult t8ParseSdtReply(const uint8_t* reply, int length, T8SdtSection& out);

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

// The walk over the sections of one table: the section to ask for next and
// the sections that arrived.
class T8SectionTracker {
public:
    // The section to ask for: the first one not yet arrived.
    uint16_t wanted() const { return m_wanted; }
    // Notes the arrival of the wanted section, of a table whose last section
    // number is `lastNumber` (0-255). True when every section from 0 to
    // `lastNumber` has arrived.
    bool arrived(uint16_t lastNumber);

private:
    bool m_received[T8_SDT_SECTIONS] = {};
    uint16_t m_wanted = 0;
};

// The program guide: at most 300 services in the order they were added,
// sortable by program number.
class T8ProgramGuide {
public:
    struct Entry {
        uint16_t number;
        std::string name;
        uint8_t type;  // 0 for a service without a service descriptor
    };

    // False, storing nothing, when the guide is full.
    bool add(const T8Service& service);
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
