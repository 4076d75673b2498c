// What a T8 receiver found in the PMT of one of its video or data programs:
// the T8_STREAM_INFO request and its reply.
#ifndef SATLINK_T8_T8STREAMINFOMESSAGE_H
#define SATLINK_T8_T8STREAMINFOMESSAGE_H

#include <cstdint>
#include <string>

#include "core/MessageFields.h"
#include "core/ProgramStreams.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int T8_STREAM_AUDIO_ENTRIES = 32;
// Bytes of the reply that the layout uses; a shorter reply is not read.
const int T8_STREAM_INFO_USED_LENGTH = 217;

struct T8StreamInfo : ProgramStreams {  // T8_STREAM_AUDIO_ENTRIES audio entries
    uint16_t teletextPid = 0;
    std::string teletextLanguage;
};

// T8_STREAM_INFO, 28 bytes:
//
//   offset  width  order  field
//   0       1      -      0x80
//   1       1      -      0x05
//   2       2      BE     the program's type (130 video, 131 data)
//   4       2      BE     the program number
//   6       2      LE     random
//   8       20     -      signature over bytes 0-7
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8StreamInfoRequest(uint16_t type, uint16_t number);

// The reply, at least 217 bytes (bytes beyond are not read):
//
//   offset  width  order  field
//   0       2      -      0x80 0x05
//   2       4      -      not read
//   6       2      BE     scrambled flag
//   8       2      BE     CA system id
//   10      2      BE     PMT PID
//   12      2      BE     PMT version
//   14      2      BE     stream type
//   16      2      BE     data (video) PID
//   18      2      BE     PCR PID
//   20+2j   2      BE     audio PID j, j = 0..31
//   84+4j   3      -      audio language j: three characters, ending
//                         earlier at a zero byte
//   87+4j   1      -      audio type j
//   212     2      BE     teletext PID
//   214     3      -      teletext language, as the audio languages
//
// False for a shorter reply or another command word.
bool t8DecodeStreamInfo(const uint8_t* reply, int length, T8StreamInfo& out);

// The value texts of video program slot `slot`: every number as unsigned
// decimal, the audio types as the decimal of their byte, the languages as
// they are.
ValueTexts t8StreamInfoValueTexts(const T8StreamInfo& info, int slot);

#endif
