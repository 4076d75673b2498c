// The PID table of the TPlus receivers: 32 PID entries, each with its kind
// (MPE or raw) and a 16-bit destination mask, and 16 destinations; written
// and read back as one 248-byte table message on CP_PID (the login reads it
// too).
//
//   offset   width  order  field
//   0        2      -      00 02 (write) / 00 01 (read)
//   2+4i     2      BE     PID word of entry i, i = 0..31 (below)
//   4+4i     2      BE     DESTINATION_MASK entry i (0 on a model without
//                          destinations); entry 0 is 0x8000 when the whole
//                          stream goes to the stream destination
//   130+6j   4      -      PID_DESTINATION_IP entry j, j = 0..15, in dotted
//                          order; slot 0 is the stream destination in
//                          forward-all mode
//   134+6j   2      BE     PID_DESTINATION_PORT entry j
//   226      2      LE     random
//   228      20     -      signature over bytes 0-227
//
// The PID word: 0x1FFF for a free entry (PID 8191); otherwise the PID with
// bit 0x2000 set for MPE, clear for a raw PID (models with RAW_FORWARD_FLAG);
// always MPE on the other models. In forward-all mode (models with
// FORWARD_ALL_FLAG, the flag on) the word of entry 0 is its PID with bits
// 0x6000 set when the null packets go too, else with bit 0x8000.
#ifndef SATLINK_TPLUS_TPLUSPIDMESSAGE_H
#define SATLINK_TPLUS_TPLUSPIDMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int TPLUS_PID_ENTRIES = 32;
const int TPLUS_DESTINATIONS = 16;
const int TPLUS_PID_MESSAGE_LENGTH = 248;

const uint16_t PID_WORD_MPE = 0x2000;
const uint16_t PID_WORD_ALL_WITH_NULLS = 0x6000;
const uint16_t PID_WORD_ALL = 0x8000;
// DESTINATION_MASK entry 0 when the stream destination takes slot 0.
const uint16_t STREAM_DESTINATION_MASK = 0x8000;

struct TPlusPidTable {
    uint16_t words[TPLUS_PID_ENTRIES] = {};
    uint16_t masks[TPLUS_PID_ENTRIES] = {};
    uint8_t addresses[TPLUS_DESTINATIONS][4] = {};
    uint16_t ports[TPLUS_DESTINATIONS] = {};
};

// The table to send from the values (pending, else current) of the model of
// `values`. False, with nothing to send, when a PID is not a whole number
// 0-8191 or an address is not one. `streamDestination` tells whether the
// stream destination took slot 0 (forward-all with a stream destination set).
bool tplusPidTableFrom(ValueReader& values, TPlusPidTable& out, bool& streamDestination);
SignedMessage tplusPidMessage(const TPlusPidTable& table);

// The read reply (exactly 248 bytes).
bool decodeTPlusPidReply(const uint8_t* reply, int length, TPlusPidTable& out);
// Its values for the model of `receiver`: PID entries (the word's low 13
// bits); on a model with RAW_FORWARD_FLAG the kind ("1" raw when bit 0x2000
// is clear) and the masks; the destinations; on a model with
// FORWARD_ALL_FLAG the forward-all state of the word of entry 0 and, in
// forward-all mode, the stream destination of slot 0.
ValueTexts tplusPidValueTexts(const TPlusPidTable& table, const Receiver& receiver);

#endif
