// The forwarding table of a T6V receiver: 12 video program slots, each
// forwarded to a destination of its own, and the whole-stream forwarding
// setting, set with the video program message and reported in the same
// layout by the read-back.
#ifndef SATLINK_T6V_T6VVIDEOPROGRAMMESSAGE_H
#define SATLINK_T6V_T6VVIDEOPROGRAMMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

const int T6V_VPROGRAM_SLOTS = 12;
const int T6V_VPROGRAM_MESSAGE_LENGTH = 128;

// Whole-stream forwarding modes.
const uint16_t T6V_STREAM_NONE = 0;
const uint16_t T6V_STREAM_WITH_NULLS = 1;
const uint16_t T6V_STREAM_WITHOUT_NULLS = 2;

struct T6VVideoProgramSlot {
    uint16_t number = 0;
    uint8_t destination[4] = {};
    uint16_t port = 0;
};

struct T6VVideoProgramTable {
    uint16_t mode = T6V_STREAM_NONE;
    uint8_t streamAddress[4] = {};
    uint16_t streamPort = 0;
    T6VVideoProgramSlot slots[T6V_VPROGRAM_SLOTS];
};

// The table to send, from every entry's pending value, else its current one
// (single values likewise). The stream destination is sent only while
// FORWARD_ALL_FLAG is on and STREAM_DESTINATION_IP holds a value. Addresses
// must be four decimal numbers 0-255 ("0" and an unset value give 0.0.0.0):
// false, with nothing to send, for any other text. complete() of the reader
// turns false when a value used is set in neither value set.
bool t6vVideoProgramTableFrom(ValueReader& values, T6VVideoProgramTable& out);

// The video program message, 128 bytes (numbers big-endian, addresses in
// dotted order):
//
//   offset    width  order  field
//   0         2      -      command word: 00 02 write (00 01 read: the read
//                           request, bytes 2-105 zero, which is also the login)
//   2         2      BE     stream mode: 0 none, 1 whole stream with null
//                           packets, 2 whole stream without them
//   4         4      -      stream destination address
//   8         2      BE     stream destination port
//   10+8i     2      BE     slot i (i = 0..11): program number
//   12+8i     4      -      slot i: destination address
//   16+8i     2      BE     slot i: destination port
//   106       2      LE     random
//   108       20     -      signature over bytes 0-105
//
// Returned unsigned: the caller signs it with the model's key block.
SignedMessage t6vVideoProgramMessage(const T6VVideoProgramTable& table);

// The receiver's answer to the read request: at least 128 bytes, bytes 2-105
// laid out as above (nothing else is read). False for a shorter one.
bool t6vDecodeVideoProgramReply(const uint8_t* reply, int length, T6VVideoProgramTable& out);

// The value texts of a read-back: FORWARD_ALL_FLAG and FORWARD_NULLS_FLAG
// (mode 1: "1" "1", mode 2: "1" "0", else "0" "0"), STREAM_DESTINATION_IP,
// STREAM_DESTINATION_PORT (core/StreamForwarding.h), and every slot's
// VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP and VPROGRAM_DESTINATION_PORT
// (numbers unsigned).
ValueTexts t6vVideoProgramValueTexts(const T6VVideoProgramTable& table, const Receiver& receiver);

#endif
