// Status texts that the T8 and TJ8 families decode alike from their status
// packets: the code rate and MODCOD codes, the signal strength in dBm and as
// a percentage, the carrier-to-noise ratio and the error rates. Each family
// decoder reads its own fields and hands the numbers to these.
#ifndef SATLINK_CORE_SIGNALTEXTS_H
#define SATLINK_CORE_SIGNALTEXTS_H

#include <cstdint>
#include <string>

// The VITERBI_RATE code of a receiver's code rate code: 0 1/2, 1 2/3, 2 3/4,
// 4 5/6 and 6 7/8 give 1, 2, 3, 5 and 7; 3, 5 and anything above 6 give 0.
int codeRateCode(unsigned receiverCode);
// The MODCOD code: 1 to 28 as they are, anything else 0.
int modcodCode(unsigned code);
// SIGNAL_STRENGTH_AS_DBM: "-100" without lock; "100" from 5 dBm up; else the
// level in decimal.
std::string signalDbmText(bool locked, int dbm);
// SIGNAL_STRENGTH_AS_PERCENTAGE: "0.0" without lock; else 0 up to -75 dBm,
// (dBm + 75) x 2 up to -25 dBm, 101 above, formatted "%f".
std::string signalPercentText(bool locked, int dbm);
// CARRIER_TO_NOISE from tenths of a dB, formatted "%f" (-15 gives -1.500000).
std::string carrierToNoiseText(int tenths);
// An error rate: `count` / `divisor` as a single-precision number, formatted
// "%.Ne" with N = `digits` (1234 / 1e6 gives 1.23e-03).
std::string errorRateText(uint32_t count, double divisor, int digits = 2);

#endif
