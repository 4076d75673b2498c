// The status poll of the families that poll a status port: the 6-byte
// request "GGHHII", up to 4 tries of the caller's wait, and a reply accepted
// only when it has the family's exact length, carries the receiver's MAC
// address and, at its type byte, the model's type code. A rejected datagram
// never reaches the caller's buffer.
#ifndef SATLINK_CORE_STATUSPOLL_H
#define SATLINK_CORE_STATUSPOLL_H

#include <cstdint>
#include <string>

#include "core/ReceiverFamily.h"
#include "core/UdpSocket.h"

// What makes a status packet this receiver's.
struct StatusPacketRule {
    int length;        // exact length of the family's status packet
    int macOffset;     // six MAC bytes, compared as "02-48-17-ab-0c-01"
    int typeOffset;    // the model's one-byte type code
    int typeCode;      // the model's code
    int altTypeCode;   // a second code the model also reports; -1: none
};

// The rule of a family's status packet (its length and MAC offset from the
// family table, the type code at byte 32) for a model of `typeCode`.
StatusPacketRule familyStatusRule(ReceiverFamilyId family, int typeCode, int altTypeCode = -1);

class StatusPoll {
public:
    static constexpr int TRIES = 4;
    static constexpr int REQUEST_LENGTH = 6;
    // The status poll request, sent unsigned on the status port:
    //
    //   offset  width  field
    //   0       6      the ASCII bytes "GGHHII", no terminator
    static const uint8_t REQUEST[REQUEST_LENGTH];

    // True when `length` bytes at `packet` are the status packet of the
    // receiver whose current RECEIVER_MAC text is `macText`, tested in this
    // order: exact length, MAC, type code.
    static bool accepts(const StatusPacketRule& rule, const std::string& macText, const uint8_t* packet, int length);

    // Polls on `socket` (up to TRIES tries, `waitMs` each, one deadline per
    // try, queued datagrams dropped first) and copies the accepted packet
    // into `buffer` (room for `capacity` bytes). The packet's length, or 0
    // when no try brought one or the socket is closed.
    static int run(UdpSocket* socket, const StatusPacketRule& rule, const std::string& macText, int waitMs,
                   uint8_t* buffer, int capacity);
};

#endif
