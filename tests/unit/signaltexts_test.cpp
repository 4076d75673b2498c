// The status texts the T8 and TJ8 families decode alike, and the RF texts
// they share: code rate and MODCOD codes, signal strength, C/N, error rates,
// the signal type selection, the LNB switch bits and the signed LO frequency.
#include <gtest/gtest.h>

#include "core/RfSettings.h"
#include "core/SignalTexts.h"

TEST(SignalTexts, CodesAndTexts)
{
    const int rates[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 0}, {6, 7}, {7, 0}, {65535, 0}};
    for (const auto& r : rates)
        EXPECT_EQ(codeRateCode(static_cast<unsigned>(r[0])), r[1]) << r[0];
    const int modcods[][2] = {{0, 0}, {1, 1}, {28, 28}, {29, 0}, {65535, 0}};
    for (const auto& m : modcods)
        EXPECT_EQ(modcodCode(static_cast<unsigned>(m[0])), m[1]) << m[0];

    EXPECT_EQ(signalDbmText(false, -45), "-100");
    EXPECT_EQ(signalDbmText(true, 4), "4");
    EXPECT_EQ(signalDbmText(true, 5), "100");
    EXPECT_EQ(signalPercentText(false, -45), "0.0");
    EXPECT_EQ(signalPercentText(true, -75), "0.000000");
    EXPECT_EQ(signalPercentText(true, -74), "2.000000");
    EXPECT_EQ(signalPercentText(true, -25), "100.000000");
    EXPECT_EQ(signalPercentText(true, -24), "101.000000");
    EXPECT_EQ(carrierToNoiseText(-15), "-1.500000");
    EXPECT_EQ(errorRateText(1234, 1e6), "1.23e-03");
    EXPECT_EQ(errorRateText(1234, 1e9), "1.23e-06");
    EXPECT_EQ(errorRateText(0, 1e6), "0.00e+00");
    EXPECT_EQ(errorRateText(1234, 4.0, 3), "3.085e+02");
}

TEST(RfSettingsTexts, SignalTypeLnbBitsAndLo)
{
    EXPECT_EQ(signalTypeControlText(0x00), "0");
    EXPECT_EQ(signalTypeControlText(0x02), "1");
    EXPECT_EQ(signalTypeControlText(0x0D), "2");
    EXPECT_EQ(signalTypeControlText(0x06), "0");
    EXPECT_EQ(lnbSwitchBit(LNB_POWER), LNB_POWER_BIT);
    EXPECT_EQ(lnbSwitchBit(BAND_SWITCHING_TONE_FREQUENCY), LNB_BAND_SWITCHING_TONE_BIT);
    EXPECT_EQ(lnbSwitchBit(SYMBOL_RATE), 0);
    EXPECT_EQ(loFrequencyText(-10600), "10600");
    EXPECT_EQ(carrierOverLoText(-10600), "0");
    EXPECT_EQ(loFrequencyText(-32768), "32768");
    EXPECT_EQ(carrierOverLoText(0), "1");
}
