// The RF and LNB settings as the receivers take them: the LNB control byte,
// the tuning byte, the signed LO frequency and the DVB-S2 stream selection,
// read from parameter values once for every family, and the two message
// layouts that carry them: the 18-byte settings block of the T8 and TJ8
// families and the 30-byte RF message of the TPlus, T6V and T4J families.
#ifndef SATLINK_CORE_RFSETTINGS_H
#define SATLINK_CORE_RFSETTINGS_H

#include <cstdint>
#include <string>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

// Bits of the LNB control byte.
const uint8_t LNB_POWER_BIT = 0x01;
const uint8_t LNB_POLARITY_BIT = 0x02;
const uint8_t LNB_BAND_BIT = 0x04;
const uint8_t LNB_HI_VOLTAGE_BIT = 0x08;
const uint8_t LNB_LONG_LINE_BIT = 0x10;
const uint8_t LNB_POLARITY_SWITCHING_VOLTAGE_BIT = 0x20;
const uint8_t LNB_BAND_SWITCHING_TONE_BIT = 0x40;
// Bits of the tuning control byte: bit 0 auto symbol rate, bits 1-2 the
// signal type code (0 none, 1 DVB-S, 2 DVB-S2, 3 automatic), bit 3 ISI.
const uint8_t TUNING_AUTO_SYMBOL_RATE = 0x01;
const uint8_t TUNING_ISI_ENABLE = 0x08;
inline int tuningSignalTypeCode(uint8_t tuning) { return (tuning >> 1) & 3; }
// The DVB_SIGNAL_TYPE_CONTROL text of a tuning byte: code 1 "1" (DVB-S), 2
// "2" (DVB-S2), 0 and 3 "0" (automatic).
std::string signalTypeControlText(uint8_t tuning);
// The bit of an LNB switch parameter in the control byte; 0 for any other
// parameter.
uint8_t lnbSwitchBit(ReceiverParameter p);

// The LNB control byte: one bit per LNB switch the model has, each from
// (value != 0); bit 7 is 0.
uint8_t lnbControlByte(ValueReader& values);
// LO_FREQUENCY in MHz as it travels: positive when CARRIER_OVER_LO is on,
// negated when it is off; the low 16 bits of the result.
int16_t signedLoFrequency(ValueReader& values);
// The read-back texts of the LNB switches of a control byte (every switch the
// model has) and of a signed LO frequency (LO_FREQUENCY, CARRIER_OVER_LO).
void addLnbValueTexts(ValueTexts& out, uint8_t control, const Receiver& receiver);
void addLoValueTexts(ValueTexts& out, int16_t lo);
// The two texts of a signed LO frequency: LO_FREQUENCY its magnitude,
// CARRIER_OVER_LO "1" when it is 0 or positive.
std::string loFrequencyText(int16_t lo);
std::string carrierOverLoText(int16_t lo);

// The parameters of the settings block (the RF group of the T8 and TJ8
// families), in the order their commits store them.
const int RF_SETTINGS_PARAMETER_COUNT = 18;
extern const ReceiverParameter kRfSettingsParams[RF_SETTINGS_PARAMETER_COUNT];

// The settings block of the T8 and TJ8 families.
struct RfSettings {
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
RfSettings rfSettingsFrom(ValueReader& values);

// The 18-byte settings block at `out` (numbers big-endian):
//
//   offset  width  order  field
//   0       2      BE     symbol rate (ksym/s)
//   2       2      BE     L-band frequency x 10
//   4       1      -      LNB control (bits above); bit 7 0
//   5       1      -      tuning control: bit 0 auto symbol rate, bits 1-2
//                         signal type code, bit 3 ISI enable; bits 4-7 0
//   6       2      BE     LO frequency, signed: negative when the carrier is
//                         below the LO
//   8       2      BE     gold code bits 16-17 (in bits 0-1)
//   10      2      BE     gold code bits 0-15
//   12      2      BE     input stream identifier
//   14      2      BE     input stream identifier mask
//   16      2      BE     target MODCOD
const int RF_SETTINGS_LENGTH = 18;
void putRfSettings(uint8_t* out, const RfSettings& settings);

// The 30-byte RF message of the TPlus, T6V and T4J families (no command word):
//
//   offset  width  order  field
//   0       2      BE     SYMBOL_RATE (ksym/s)
//   2       2      BE     LBAND_FREQUENCY x 10
//   4       1      -      control: bit 7 DVB-S2 (only where the family sends
//                         it: DVB_SIGNAL_TYPE_CONTROL = 2), bits 0-6 the LNB
//                         control byte
//   5       1      -      the family's constant (0, or 8)
//   6       2      BE     LO frequency, signed (negative: carrier below the LO)
//   8       2      LE     random
//   10      20     -      signature over bytes 0-9
struct Rf30Fields {
    uint16_t symbolRate = 0;
    uint16_t lbandTenths = 0;
    uint8_t control = 0;
    uint8_t byte5 = 0;
    int16_t lo = 0;
};
const int RF30_MESSAGE_LENGTH = 30;
// The fields from the values; `dvbs2Bit`: the family carries the DVB-S2 bit.
Rf30Fields rf30FieldsFrom(ValueReader& values, bool dvbs2Bit, uint8_t byte5);
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage rf30Message(const Rf30Fields& fields);

#endif
