// The RF and LNB settings of a T8 receiver: the T8_RF_CONFIG request that
// sets them and the T8_RF_READ reply that reports them.
#ifndef SATLINK_T8_T8RFMESSAGE_H
#define SATLINK_T8_T8RFMESSAGE_H

#include <cstdint>

#include "core/RfSettings.h"
#include "core/SignedMessage.h"
#include "core/ValueText.h"

class Receiver;

const int T8_RF_REPLY_LENGTH = 20;

// T8_RF_CONFIG, 42 bytes:
//
//   offset  width  order  field
//   0       1      -      0x80
//   1       1      -      0x00
//   2       18     -      the RF settings block (core/RfSettings.h)
//   20      2      LE     random
//   22      20     -      signature over bytes 0-21
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8RfRequest(const RfSettings& settings);

// T8_RF_READ reply, exactly 20 bytes: bytes 0-1 0x80 0x0D, bytes 2-19 laid
// out as bytes 2-19 of T8_RF_CONFIG, except that only bits 0-1 of byte 11,
// byte 15 and byte 17 are read (input stream identifier and its mask travel
// back as their low bytes). False for any other length or command word.
bool t8DecodeRfReply(const uint8_t* reply, int length, RfSettings& out);

// The value texts of a read-back: SYMBOL_RATE, LBAND_FREQUENCY ("%4.1f"
// MHz), the seven LNB switches, AUTO_SYMBOL_RATE, CARRIER_OVER_LO and
// LO_FREQUENCY for every model; DVB_SIGNAL_TYPE_CONTROL (code 1 "1", 2 "2",
// else "0"), ISI_ENABLE, GOLD_CODE, INPUT_STREAM_IDENTIFIER,
// INPUT_STREAM_IDENTIFIER_MASK and TARGET_MODCOD for models that declare them.
ValueTexts t8RfValueTexts(const RfSettings& settings, const Receiver& receiver);

#endif
