// The RF and LNB settings of a T8 receiver: the T8_RF_CONFIG request that
// sets them and the T8_RF_READ reply that reports them.
#ifndef SATLINK_T8_T8RFMESSAGE_H
#define SATLINK_T8_T8RFMESSAGE_H

#include <cstdint>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

const int T8_RF_REPLY_LENGTH = 20;

// Bits of the LNB control byte.
const uint8_t T8_LNB_POWER = 0x01;
const uint8_t T8_LNB_POLARITY = 0x02;
const uint8_t T8_LNB_BAND = 0x04;
const uint8_t T8_LNB_HI_VOLTAGE = 0x08;
const uint8_t T8_LNB_LONG_LINE = 0x10;
const uint8_t T8_LNB_POLARITY_SWITCHING_VOLTAGE = 0x20;
const uint8_t T8_LNB_BAND_SWITCHING_TONE = 0x40;
// Bits of the tuning control byte: bit 0 auto symbol rate, bits 1-2 the
// signal type code (0 none, 1 DVB-S, 2 DVB-S2, 3 automatic), bit 3 ISI.
const uint8_t T8_TUNING_AUTO_SYMBOL_RATE = 0x01;
const uint8_t T8_TUNING_ISI_ENABLE = 0x08;
inline int t8SignalTypeCode(uint8_t tuning) { return (tuning >> 1) & 3; }

// The settings as they travel.
struct T8RfSettings {
    uint16_t symbolRate = 0;   // kilosymbols per second
    uint16_t lbandTenths = 0;  // L-band frequency in tenths of MHz
    uint8_t lnbControl = 0;
    uint8_t tuningControl = 0;
    int16_t lo = 0;            // LO frequency in MHz; negative: carrier below the LO
    uint32_t goldCode = 0;     // 18 bits
    uint16_t isi = 0;
    uint16_t isiMask = 0;
    uint16_t targetModcod = 0;
};

// The settings to send: every member's pending value, else its current one.
// complete() of the reader turns false when a value the model declares is
// set in neither value set.
T8RfSettings t8RfSettingsFrom(ValueReader& values);

// T8_RF_CONFIG, 42 bytes (numbers big-endian):
//
//   offset  width  order  field
//   0       1      -      0x80
//   1       1      -      0x00
//   2       2      BE     symbol rate (ksym/s)
//   4       2      BE     L-band frequency x 10
//   6       1      -      LNB control: bit 0 power, 1 polarity, 2 band,
//                         3 high voltage, 4 long line compensation,
//                         5 polarity switching voltage, 6 band switching
//                         tone; bit 7 0
//   7       1      -      tuning control: bit 0 auto symbol rate, bits 1-2
//                         signal type code, bit 3 ISI enable; bits 4-7 0
//   8       2      BE     LO frequency, signed: negative when the carrier is
//                         below the LO
//   10      2      BE     gold code bits 16-17 (in bits 0-1)
//   12      2      BE     gold code bits 0-15
//   14      2      BE     input stream identifier
//   16      2      BE     input stream identifier mask
//   18      2      BE     target MODCOD
//   20      2      LE     random
//   22      20     -      signature over bytes 0-21
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8RfRequest(const T8RfSettings& settings);

// T8_RF_READ reply, exactly 20 bytes: bytes 0-1 0x80 0x0D, bytes 2-19 laid
// out as bytes 2-19 of T8_RF_CONFIG, except that only bits 0-1 of byte 11,
// byte 15 and byte 17 are read (input stream identifier and its mask travel
// back as their low bytes). False for any other length or command word.
bool t8DecodeRfReply(const uint8_t* reply, int length, T8RfSettings& out);

// The value texts of a read-back: SYMBOL_RATE, LBAND_FREQUENCY ("%4.1f"
// MHz), the seven LNB switches, AUTO_SYMBOL_RATE, CARRIER_OVER_LO and
// LO_FREQUENCY for every model; DVB_SIGNAL_TYPE_CONTROL (code 1 "1", 2 "2",
// else "0"), ISI_ENABLE, GOLD_CODE, INPUT_STREAM_IDENTIFIER,
// INPUT_STREAM_IDENTIFIER_MASK and TARGET_MODCOD for models that declare them.
ValueTexts t8RfValueTexts(const T8RfSettings& settings, const Receiver& receiver);

#endif
