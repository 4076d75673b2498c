// The program names of a T6V receiver: the sections of its service
// description table (SDT) asked for one by one by their index, each reply
// carrying one section (core/ServiceDescription.h reads its service loop)
// and the number of sections there are.
#ifndef SATLINK_T6V_T6VPROGRAMNAMES_H
#define SATLINK_T6V_T6VPROGRAMNAMES_H

#include <cstdint>
#include <vector>

#include "core/ServiceDescription.h"
#include "core/SignedMessage.h"

const int T6V_PROGRAM_NAMES_REQUEST_LENGTH = 26;
// A hard bound on the requests of one read, whatever number of sections the
// replies announce.
const int T6V_MAX_SECTION_REQUESTS = 256;

// The request, 26 bytes:
//
//   offset  width  order  field
//   0       2      BE     0x0042, the table id of the SDT
//   2       2      BE     section index, counting from 0
//   4       2      LE     random
//   6       20     -      signature over bytes 0-5
//
// Returned unsigned: the caller signs it with the model's key block.
SignedMessage t6vProgramNamesRequest(uint16_t section);

struct T6VSdtReply {
    uint16_t sectionLength = 0;  // L: bytes of the section; 0 no section
    uint16_t sections = 0;       // N: sections there are
    std::vector<SdtService> services;
};

enum T6VSdtResult {
    T6V_SDT_SECTION,     // a section, parsed (no services when L leaves no
                         // room for one: below 20)
    T6V_SDT_NO_SECTION,  // L 0
    T6V_SDT_MALFORMED,   // too short for L and N, or a length that runs past
                         // the bytes received
};

// The reply, any length up to 1500 bytes:
//
//   offset  width  order  field
//   0       8      -      not read
//   8       2      BE     L, the section's length
//   10      2      -      not read
//   12      2      BE     N, the number of sections
//   14      11     -      the section header (not read)
//   25      L-15   -      the service loop
//   10+L    4      -      CRC-32 (not read)
T6VSdtResult t6vParseSdtReply(const uint8_t* reply, int length, T6VSdtReply& out);

#endif
