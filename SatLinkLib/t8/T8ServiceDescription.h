// The program names of a T8 receiver: the T8_PROGRAM_NAMES request and its
// reply, which carries one section of the service description table (SDT,
// core/ServiceDescription.h), and the walk over the sections.
//
// Every read is bounded by the bytes of the reply and of the section: a
// length that runs past its container makes the whole reply malformed.
#ifndef SATLINK_T8_T8SERVICEDESCRIPTION_H
#define SATLINK_T8_T8SERVICEDESCRIPTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ServiceDescription.h"
#include "core/SignedMessage.h"

const int T8_PROGRAM_NAMES_REPLY_LENGTH = 1048;
const int T8_SDT_SECTIONS = 256;  // section numbers are 8 bits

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

struct T8SdtSection {
    uint16_t size = 0;         // bytes of the whole section, header and CRC included
    uint16_t number = 0;
    uint16_t lastNumber = 0;
    std::vector<SdtService> services;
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
// The service loop is read by parseServiceLoop (core/ServiceDescription.h).
T8SdtResult t8ParseSdtReply(const uint8_t* reply, int length, T8SdtSection& out);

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

#endif
