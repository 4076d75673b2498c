// What a T6V receiver found in the PMTs of the programs it forwards: the
// stream information read, answered with one record per video program.
#ifndef SATLINK_T6V_T6VSTREAMINFOMESSAGE_H
#define SATLINK_T6V_T6VSTREAMINFOMESSAGE_H

#include <cstdint>

#include "core/ProgramStreams.h"
#include "core/ValueText.h"

const int T6V_STREAM_INFO_REQUEST_LENGTH = 24;
const int T6V_STREAM_INFO_REPLY_LENGTH = 1344;
const int T6V_STREAM_RECORDS = 12;
const int T6V_STREAM_RECORD_LENGTH = 112;
const int T6V_STREAM_AUDIO_ENTRIES = 16;

struct T6VStreamRecord : ProgramStreams {  // T6V_STREAM_AUDIO_ENTRIES audio entries
    uint16_t number = 0;  // the program it describes
};

struct T6VStreamInfo {
    T6VStreamRecord records[T6V_STREAM_RECORDS];
};

// The request is a signed read of 24 bytes (core/SignedLogin.h:
// SignedLogin::request): command word 00 01, random, signature over bytes
// 0-3.
//
// The reply, at least 1344 bytes (bytes beyond are not read): 12 records of
// 112 bytes, record r at 112r (numbers big-endian):
//
//   offset  width  order  field
//   0       2      BE     program number
//   2       2      BE     CA system id
//   4       2      BE     scrambled flag
//   6       2      BE     PMT PID
//   8       2      BE     PMT version
//   10      2      BE     stream type
//   12      2      BE     video (data) PID
//   14      2      BE     PCR PID
//   16+2k   2      BE     audio PID k, k = 0..15
//   48+4k   3      -      audio language k: three characters, ending
//                         earlier at a zero byte
//   51+4k   1      -      audio type k
//
// False for a shorter reply.
bool t6vDecodeStreamInfo(const uint8_t* reply, int length, T6VStreamInfo& out);

// The value texts of the records that describe a program of the slots:
// a record goes to the first slot whose number (`slotNumbers`, the current
// VPROGRAM_NUMBER of each of the 12 slots) is its program number; a record
// no slot has is left out, and of two records for one slot the later counts.
// Every number as unsigned decimal, the audio types as the decimal of their
// byte, the languages as they are.
ValueTexts t6vStreamInfoValueTexts(const T6VStreamInfo& info, const uint16_t* slotNumbers);

#endif
