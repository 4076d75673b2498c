/*
 * Turns raw status readings into the texts stored as parameter values: signal level in dBm and
 * percent, carrier-to-noise and error rate. It also decodes the demodulator state byte into flags
 * and maps FEC codes to rate and MODCOD numbers.
 */
#include "core/StatusTexts.h"

#include <cstdio>

#include "core/itoa.h"

namespace {

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string signalStrengthDbmText(bool locked, int dbm)
{
    if (!locked)
        return "-100";
    return decimalText(dbm >= 5 ? 100 : dbm);
}

std::string signalStrengthPercentText(bool locked, int dbm)
{
    if (!locked)
        return "0.0";
    int percent;
    // For example, -50 dBm gives (-50 + 75) × 2 = 50, shown as "50.000000". At or below -75 the
    // result is 0, and above -25 it jumps to 101.
    if (dbm <= -75)
        percent = 0;
    else if (dbm <= -25)
        percent = (dbm + 75) * 2;
    else
        percent = 101;
    return format("%f", percent);
}

std::string carrierToNoiseText(int raw, int unitsPerDb)
{
    // A raw 125 at 10 units per dB gives "12.500000". Zero units per dB gives "0.000000" instead
    // of dividing.
    return format("%f", unitsPerDb != 0 ? raw / static_cast<double>(unitsPerDb) : 0.0);
}

std::string errorRateText(double rate) { return format("%.2e", rate); }

DemodulatorState demodulatorState(uint8_t state, bool marked)
{
    DemodulatorState s;
    if (marked) {
        s.locked = (state & 0x01) != 0;
        s.spectralInversion = (state & 0x02) != 0;
        s.lnbFault = (state & 0x04) != 0;
    } else {
        // Unmarked 0x13 reads as locked (bits 0 and 1 both set) with spectral inversion (bit 4).
        // 0x01 alone is not locked.
        s.locked = (state & 0x03) == 0x03;
        s.spectralInversion = (state & 0x10) != 0;
        s.lnbFault = (state & 0x20) != 0;
    }
    s.pilot = (state & 0x04) != 0;
    s.frameLength = (state & 0x08) != 0;
    return s;
}

int fecViterbiRate(uint8_t code)
{
    switch (code) {
    case 13: return 1;
    case 18: return 2;
    case 21: return 3;
    case 24: return 5;
    case 25: return 6;
    case 26: return 7;
    default: return 0;
    }
}

int fecModcod(uint8_t code)
{
    if (code >= 1 && code <= 17)
        return code;
    if (code == 30)
        return 29;
    if (code == 31)
        return 30;
    return 0;
}
