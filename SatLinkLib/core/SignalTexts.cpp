/*
 * Turns decoded status numbers into the texts of the code rate, MODCOD, signal strength,
 * carrier-to-noise ratio and error rates.
 */
#include "core/SignalTexts.h"

#include <cstdio>

#include "core/MessageFields.h"
#include "core/itoa.h"

int codeRateCode(unsigned receiverCode)
{
    // Codes 0, 1, 2, 4 and 6 are rates; 3, 5 and above 6 are not.
    const bool rate = receiverCode <= 6 && receiverCode != 3 && receiverCode != 5;
    // A rate code maps to itself plus one: 4 gives 5.
    return rate ? static_cast<int>(receiverCode) + 1 : 0;
}

int modcodCode(unsigned code) { return code >= 1 && code <= 28 ? static_cast<int>(code) : 0; }

std::string signalDbmText(bool locked, int dbm)
{
    if (!locked)
        return "-100";
    return decimalText(dbm >= 5 ? 100 : dbm);
}

std::string signalPercentText(bool locked, int dbm)
{
    if (!locked)
        return "0.0";
    int percent;
    if (dbm <= -75)
        percent = 0;
    else if (dbm <= -25)
        percent = (dbm + 75) * 2;
    else
        percent = 101;
    return formattedNumber("%f", percent);
}

std::string carrierToNoiseText(int count, int unitsPerDb)
{
    return formattedNumber("%f", unitsPerDb != 0 ? count / static_cast<double>(unitsPerDb) : 0.0);
}

std::string errorRateText(uint32_t count, double divisor, int digits)
{
    // The quotient is rounded to float before formatting, so the text shows single precision.
    const float rate = static_cast<float>(count / divisor);
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits, static_cast<double>(rate));
    return text;
}
