// The ranges of the settings an operator gives a receiver: the commands that
// set them and the configuration files that carry them are held to the same
// limits, so a file never sends what a command would refuse.
#ifndef SATLINK_CORE_SETTINGLIMITS_H
#define SATLINK_CORE_SETTINGLIMITS_H

// An L-band frequency the receivers tune, in MHz: 950 to 2150.
inline bool lbandFrequencyInRange(double mhz)
{
    return mhz >= 950.0 && mhz <= 2150.0;
}

// A fixed symbol rate in megasymbols per second: 0.128 to 45.0. (A model
// with automatic symbol rate also takes 0, which turns it on.)
inline bool symbolRateInRange(double msps)
{
    return msps >= 0.128 && msps <= 45.0;
}

// The largest DVB-S2 gold code.
constexpr long GOLD_CODE_MAX = 262141;
// The largest input stream identifier.
constexpr long INPUT_STREAM_IDENTIFIER_MAX = 255;
// The largest LO frequency in MHz: every family sends it as a signed 16-bit
// number whose sign says whether the carrier lies below the LO.
constexpr long LO_FREQUENCY_MAX_MHZ = 32767;

#endif
