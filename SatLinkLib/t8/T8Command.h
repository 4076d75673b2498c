// The command vocabulary of the T8 family and the frames of its requests and
// replies.
//
// Every request starts with a command word: byte 0 the group, byte 1 the
// command number. A reply starts with the same two bytes as the request it
// answers; nothing else in a reply ties it to its request. Every request but
// the connection probe is a SignedMessage (core/SignedMessage.h) signed with
// the family's key block, so a request of n bytes carries `random` (low byte
// first) at n-22 and the signature at n-20; a request without payload is 24
// bytes long. The probe is the discovery request: its last 20 bytes are the
// plain SHA-1 digest of its first four.
//
// Fields of T8 payloads are big-endian unless a layout says otherwise.
#ifndef SATLINK_T8_T8COMMAND_H
#define SATLINK_T8_T8COMMAND_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Datagram.h"
#include "core/Password.h"
#include "core/SignedMessage.h"

const uint8_t T8_GROUP_CONFIG = 0x80;  // configuration, status and identity commands
const uint8_t T8_GROUP_CAM = 0x00;     // commands for the CAM in the common interface slot

// The commands, in table order (kT8Commands). The numbers of the
// configuration group equal the enumerators of the first fifteen.
enum T8Command {
    T8_RF_CONFIG,
    T8_NETWORK_CONFIG,
    T8_STATUS_POLL,
    T8_CHANGE_PASSWORD,
    T8_FACTORY_RESET,
    T8_STREAM_INFO,
    T8_VPROGRAM_CONFIG,
    T8_VPROGRAM_READ,
    T8_PROGRAM_NAMES,
    T8_REMAP_RULES,
    T8_REMAP_READ,
    T8_RESET,
    T8_PROBE,
    T8_RF_READ,
    T8_NETWORK_READ,
    T8_CAM_READ_MMI,
    T8_CAM_SEND_MMI,
    T8_CAM_PRODUCT_INFO,
    T8_COMMAND_COUNT
};

// How a command's reply is recognised (replyLength of T8CommandInfo).
const int T8_REPLY_ECHO = -1;  // any reply of at least 2 bytes repeating the command word (sendConfig)
const int T8_REPLY_ANY = 0;    // a reply of 2 to T8_MAX_DATAGRAM bytes repeating the command word (getConfig)

// The largest datagram any exchange looks at.
const int T8_MAX_DATAGRAM = MAX_DATAGRAM;
// Length of a request without payload, and of the probe.
const int T8_SHORT_REQUEST_LENGTH = 24;

struct T8CommandInfo {
    uint8_t group;
    uint8_t number;
    int requestLength;     // bytes, whole frame
    int replyLength;       // exact reply length, T8_REPLY_ECHO or T8_REPLY_ANY
    int altRequestLength;  // the second form (multicast remap rules), else 0
    int altReplyLength;    // reply to the second form, else 0
    bool signedRequest;    // false only for the probe
};

// Indexed by T8Command.
extern const T8CommandInfo kT8Commands[T8_COMMAND_COUNT];

const T8CommandInfo& t8CommandInfo(T8Command command);

// The family's key block: one for every T8 receiver of the program. A login
// fills it; a successful password change replaces it; every signed request
// reads it.
pstruct* t8KeyBlock();

// A zero-filled request of `command` with its command word and room for its
// payload: `requestLength` bytes, or the table's length when 0. The caller
// fills the payload and signs it (sign(t8KeyBlock())).
SignedMessage t8Request(T8Command command, int requestLength = 0);

// A request without payload (status poll, reset, factory reset and the read
// requests of 24 bytes), signed with `block` and carrying `random`:
//
//   offset  width  order  field
//   0       1      -      group
//   1       1      -      command number
//   2       2      LE     random
//   4       20     -      signature over bytes 0-3
SignedMessage t8ShortRequest(T8Command command, pstruct* block, uint16_t random);

// The probe is the discovery request, built by
// ReceiverSearch::buildDiscoveryRequest (24 bytes, unsigned).

// The password change (40 bytes):
//
//   offset  width  order  field                                       enciphered
//   0       1      -      0x80                                        no
//   1       1      -      0x03                                        no
//   2       6      -      MAC address, in the order of its text       TEA block 1
//   8       2      -      zero                                        TEA block 1
//   10      8      -      new password: first 8 characters, 0-padded  TEA block 2
//   18      2      LE     random                                      no
//   20      20     -      signature over bytes 0-19 before            no
//                         enciphering, keyed with the MAC address
//                         and the new password
//
// Blocks 1 and 2 are enciphered in place with TEA under the 16-byte `key`.
// `working` comes in as a copy of the family's key block; its `mac` is read
// from `macText` and its `password` set to the new one, and it signs the
// request. It becomes the family's block once the receiver has echoed the
// request; the caller wipes it when done.
SignedMessage t8ChangePasswordRequest(const char* macText, const char* newPassword, const uint8_t* key,
                                      uint16_t random, pstruct* working);

// True when `length` bytes at `reply` start with the command word of the
// request at `request` (at least 2 bytes).
bool t8RepliesTo(const uint8_t* request, const uint8_t* reply, int length);
// The reply test of a data request: the command word repeated and, unless
// `replyLength` is T8_REPLY_ANY, exactly `replyLength` bytes; never longer
// than T8_MAX_DATAGRAM.
bool t8ReplyMatches(const uint8_t* request, const uint8_t* reply, int length, int replyLength);

// True when `length` bytes at `reply` are a reply to `command`: they start
// with its command word and are exactly `expectedLength` bytes long (at least
// that many when `orLonger`).
bool t8IsReplyTo(T8Command command, const uint8_t* reply, int length, int expectedLength, bool orLonger = false);

// Length of the status reply.
const int T8_STATUS_REPLY_LENGTH = 94;
// True for a status reply: exactly 94 bytes beginning 0x80 0x02.
bool t8StatusReplyAccepted(const uint8_t* reply, int length);

// Length of the discovery reply that answers the probe.
const int T8_PROBE_REPLY_LENGTH = DISCOVERY_REPLY_LENGTH;
// True for the probe reply of the receiver whose current RECEIVER_MAC text
// is `macText` and whose device code is `deviceCode`, tested in this order:
// exactly 40 bytes, bytes 0x80 0x0C, the MAC at bytes 20-25 written
// "%02x-%02x-%02x-%02x-%02x-%02x" equal to `macText`, and the big-endian
// device code at bytes 2-3.
bool t8ProbeReplyMatches(const uint8_t* reply, int length, const std::string& macText, int deviceCode);

#endif
