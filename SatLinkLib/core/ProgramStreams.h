// What a receiver reports it found in the PMT of a program it forwards (its
// stream information), as the T8 and T6V families decode it from their
// replies, and the texts a video program slot stores from it.
#ifndef SATLINK_CORE_PROGRAMSTREAMS_H
#define SATLINK_CORE_PROGRAMSTREAMS_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/ValueText.h"

struct StreamAudio {
    uint16_t pid = 0;
    std::string language;  // up to three characters
    uint8_t type = 0;
};

struct ProgramStreams {
    uint16_t scrambled = 0;
    uint16_t caSystem = 0;
    uint16_t pmtPid = 0;
    uint16_t pmtVersion = 0;
    uint16_t streamType = 0;
    uint16_t dataPid = 0;  // the video PID of a video program
    uint16_t pcrPid = 0;
    std::vector<StreamAudio> audio;
};

// The audio entries of a stream information reply, `count` of them from `at`:
//
//   offset       width  order  field
//   2k           2      BE     audio PID k
//   2n+4k        3      -      its language: three characters, ending
//                              earlier at a zero byte (n = `count`)
//   2n+4k+3      1      -      its type
std::vector<StreamAudio> streamAudioAt(const uint8_t* at, int count);

// The texts of video program slot `slot`: CA_PROGRAM_SCRAMBLED_FLAG,
// CA_SYSTEM_ID, PMT_PID, PMT_VERSION, PROGRAM_STREAM_TYPE, DATA_PID and
// PCR_PID as unsigned decimals, then AUDIO_PID, AUDIO_PID_LANGUAGE (as it
// is) and AUDIO_TYPE (the decimal of its byte) of every audio entry.
void addProgramStreamTexts(ValueTexts& out, const ProgramStreams& streams, int slot);

#endif
