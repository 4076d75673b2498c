// The PID table of a TJ receiver: the 64-byte message that sets its 16 PIDs,
// its forwarding mode and its stream destination, the read request, and the
// reply that reports them.
#ifndef SATLINK_TJ_TJPIDMESSAGE_H
#define SATLINK_TJ_TJPIDMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

// Write, read request and reply, 64 bytes:
//
//   offset  width  order  field
//   0       2      -      00 02 (write) / 00 01 (read)
//   2       2      BE     forwarding mode: 1 the listed PIDs, 2 the whole
//                         stream with its null packets, 3 the whole stream
//                         without them (0 in a read)
//   4       4      -      STREAM_DESTINATION_IP, in dotted order
//   8       2      BE     STREAM_DESTINATION_PORT
//   10+2i   2      BE     PID entry i, i = 0..15, without flag bits (8191:
//                         free entry); a reply's word is read as its low 13
//                         bits
//   42      2      LE     random
//   44      20     -      signature over bytes 0-43
const int TJ_PID_ENTRIES = 16;
const int TJ_PID_MESSAGE_LENGTH = 64;

const uint16_t TJ_FORWARD_LISTED = 1;
const uint16_t TJ_FORWARD_ALL_WITH_NULLS = 2;
const uint16_t TJ_FORWARD_ALL_WITHOUT_NULLS = 3;

struct TJPidTable {
    uint16_t mode = TJ_FORWARD_LISTED;
    uint8_t destination[4] = {};
    uint16_t port = 0;
    uint16_t pids[TJ_PID_ENTRIES] = {};
};

// The table to send. The whole stream is forwarded only on a model with
// FORWARD_ALL_FLAG, when it is on: with the null packets while
// FORWARD_NULLS_FLAG is on. False when a PID is not a whole number 0-8191 or
// the stream destination is not an address (unset, and the "0" that
// clearing leaves, go out as 0.0.0.0).
bool tjPidTableFrom(ValueReader& values, TJPidTable& out);
SignedMessage tjPidMessage(const TJPidTable& table);
// False for a reply of any other length.
bool decodeTJPidReply(const uint8_t* reply, int length, TJPidTable& out);
// The PID entries; FORWARD_ALL_FLAG (mode 2 or more) and FORWARD_NULLS_FLAG
// (mode 2), STREAM_DESTINATION_IP and STREAM_DESTINATION_PORT for the
// models that have them.
ValueTexts tjPidValueTexts(const TJPidTable& table, const Receiver& receiver);

#endif
