// The PID table of a T4J receiver: the signed message that sets its 16
// entries, the request that reads them back and the reply to it. All travel
// on the PID port (CP_PID).
#ifndef SATLINK_T4J_T4JPIDMESSAGE_H
#define SATLINK_T4J_T4JPIDMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int T4J_PID_ENTRIES = 16;
const int T4J_PID_MESSAGE_LENGTH = 56;
const int T4J_PID_REQUEST_LENGTH = 24;
const int T4J_PID_REPLY_LENGTH = 56;
// The value of a free entry.
const uint16_t T4J_FREE_PID = 8191;

struct T4JPidTable {
    uint16_t pids[T4J_PID_ENTRIES] = {};  // 0-8191; 8191 free
};

// The entries to send: each PID entry's pending text, else its current one.
// False when an entry is not a whole number 0-8191 (nothing may be sent);
// complete() of the reader turns false for an entry set in neither set.
bool t4jPidTableFrom(ValueReader& values, T4JPidTable& out);

// The PID table message, 56 bytes:
//
//   offset  width  order  field
//   0       2      -      command word 00 02 (write)
//   2+2i    2      BE     entry i (i = 0-15): 0x1FFF for a free entry,
//                         otherwise the PID with bit 0x2000 set (in use)
//   34      2      LE     random
//   36      20     -      signature over bytes 0-35
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t4jPidMessage(const T4JPidTable& table);

// The read request, 24 bytes: command word 00 01 (read), random (LE) at
// bytes 2-3, signature over bytes 0-3. Returned unsigned.
SignedMessage t4jPidReadRequest();

// The reply to the read request: at least 56 bytes; entry i is the
// big-endian word at bytes 2+2i, whose low 13 bits are the PID (a free entry
// reads 8191). No other byte is read. False, leaving `out` alone, for a
// reply shorter than 56 bytes.
bool t4jDecodePidReply(const uint8_t* reply, int length, T4JPidTable& out);

// The PID entries of a read-back, in decimal.
ValueTexts t4jPidValueTexts(const T4JPidTable& table);

#endif
