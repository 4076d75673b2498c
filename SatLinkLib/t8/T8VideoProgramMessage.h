// The forwarding table of a T8 receiver: 16 program entries and the
// whole-stream forwarding setting, set with T8_VPROGRAM_CONFIG and reported
// by the T8_VPROGRAM_READ reply.
//
// Program-table models (SIZE_VPROGRAM_LIST) fill the entries from their video
// program lists; the flat PID table models send each entry of their PID list
// as an MPE program for that PID.
#ifndef SATLINK_T8_T8VIDEOPROGRAMMESSAGE_H
#define SATLINK_T8_T8VIDEOPROGRAMMESSAGE_H

#include <cstdint>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

const int T8_VPROGRAM_ENTRIES = 16;
const int T8_VPROGRAM_PIDS = 8;
const int T8_VPROGRAM_REPLY_LENGTH = 490;

// Forwarding modes.
const uint16_t T8_FORWARD_NONE = 1;
const uint16_t T8_FORWARD_ALL_WITH_NULLS = 2;
const uint16_t T8_FORWARD_ALL_WITHOUT_NULLS = 3;

// Program types: 0 a free entry, then MPE, raw PIDs, video and data programs.
const uint16_t T8_PROGRAM_FREE = 0;
const uint16_t T8_PROGRAM_MPE = 128;
const uint16_t T8_PROGRAM_PID = 129;
const uint16_t T8_PROGRAM_VIDEO = 130;
const uint16_t T8_PROGRAM_DATA = 131;
// The type sent and stored: a known type, else 0.
inline uint16_t t8KnownProgramType(uint16_t type)
{
    return type == T8_PROGRAM_FREE || (type >= T8_PROGRAM_MPE && type <= T8_PROGRAM_DATA) ? type : 0;
}

// The eight program flags by their bit in the flags word, bit 0 first. CAT
// is bit 5 and NIT bit 6.
extern const ReceiverParameter kT8ProgramFlagBits[8];

struct T8VideoProgramEntry {
    uint16_t type = 0;
    uint16_t flags = 0;
    uint16_t number = 0;  // program number; for a flat PID table the PID
    uint8_t destination[4] = {};
    uint16_t port = 0;
    uint16_t ttl = 0;
    uint16_t pids[T8_VPROGRAM_PIDS] = {};
};

struct T8VideoProgramTable {
    uint16_t mode = T8_FORWARD_NONE;
    uint8_t streamAddress[4] = {};
    uint16_t streamPort = 0;
    T8VideoProgramEntry entries[T8_VPROGRAM_ENTRIES];
};

// The table to send, from every entry's pending value, else its current one
// (single values likewise). complete() of the reader turns false when a value
// used is set in neither value set.
T8VideoProgramTable t8VideoProgramTableFrom(ValueReader& values);

// T8_VPROGRAM_CONFIG, 512 bytes (numbers big-endian, addresses in dotted
// order):
//
//   offset    width  order  field
//   0         1      -      0x80
//   1         1      -      0x06
//   2         2      BE     forwarding mode: 1 none, 2 whole stream with
//                           null packets, 3 whole stream without them
//   4         4      -      stream destination address
//   8         2      BE     stream destination port
//   10+30i    30     -      program entry i, i = 0..15:
//     +0      2      BE       type: 0, 128 MPE, 129 PID, 130 video, 131 data
//     +2      2      BE       flags: bit 0 all audio, 1 teletext, 2 remove CA
//                             descriptors, 3 PMT, 4 SDT, 5 CAT, 6 NIT, 7 TDT
//     +4      2      BE       program number (flat PID table: the PID)
//     +6      4      -        destination address
//     +10     2      BE       destination port
//     +12     2      BE       TTL
//     +14+2j  2      BE       PID j, j = 0..7
//   490       2      LE     random
//   492       20     -      signature over bytes 0-491
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8VideoProgramRequest(const T8VideoProgramTable& table);

// T8_VPROGRAM_READ reply, exactly 490 bytes: bytes 0-1 0x80 0x07, bytes
// 2-489 laid out as bytes 2-489 of T8_VPROGRAM_CONFIG. False for any other
// length or command word.
bool t8DecodeVideoProgramReply(const uint8_t* reply, int length, T8VideoProgramTable& out);

// The value texts of a read-back: FORWARD_ALL_FLAG and FORWARD_NULLS_FLAG
// (mode 2: "1" "1", mode 3: "1" "0", else "0" "0"), STREAM_DESTINATION_IP
// and STREAM_DESTINATION_PORT, each for a model that declares it; then the
// entries: for a program-table model (VPROGRAM_NUMBER) every video program
// list (a type outside the known ones as "0", a TTL of 0 as "4"), for the
// others the PID list (the number of an MPE entry, else "8191").
ValueTexts t8VideoProgramValueTexts(const T8VideoProgramTable& table, const Receiver& receiver);

#endif
