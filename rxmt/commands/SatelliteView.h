// The satellite interface as the satellite screen and its CSV form show it:
// every decision (DVB-S or DVB-S2, automatic mode and symbol rate, ModCod,
// thresholds of the uncorrectable rate and of C/N, signal strength unit) is
// made here once, from the receiver's current values; the two forms only
// print it.
#ifndef RXMT_COMMANDS_SATELLITEVIEW_H
#define RXMT_COMMANDS_SATELLITEVIEW_H

#include <cstdint>
#include <string>

#include "commands/CommonSteps.h"

class Receiver;

struct SatelliteView {
    enum SymbolRateForm { SYMBOL_RATE_LOCKED_AUTO, SYMBOL_RATE_AUTO, SYMBOL_RATE_FIXED };
    enum CarrierToNoiseForm { CN_NONE, CN_ABOVE_LIMIT, CN_VALUE, CN_NOT_AVAILABLE };

    bool s2 = false;                  // DVB-S2 items instead of the DVB-S ones
    std::string mac;
    std::string mode;                 // the receiver mode text
    bool modeAuto = false;            // shown with " (Auto)"
    double frequencyMHz = 0;
    SymbolRateForm symbolRateForm = SYMBOL_RATE_FIXED;
    double symbolRateMsps = 0;        // for the locked-auto and fixed forms
    std::string modcod;               // DVB-S2
    bool modcodAny = false;           // shown with " (ANY)"
    std::string goldCode;             // DVB-S2
    bool hasInputStream = false;      // DVB-S2 and the model has ISI_ENABLE
    bool inputStreamFilter = false;
    int inputStreamId = 0;
    std::string viterbiRate;          // DVB-S
    bool signalLock = false;
    bool dataLock = false;
    bool uncorrectableAboveLimit = false;
    int32_t uncorrectableRate = 0;    // per second, when not above the limit
    double errorRate = 0;             // PER (DVB-S2) or VBER (DVB-S)
    CarrierToNoiseForm carrierToNoiseForm = CN_NONE;
    double carrierToNoise = 0;        // dB, for CN_VALUE
    bool strengthInDbm = false;       // else percent
    long long signalStrength = 0;
};

// Reads the view from the receiver's current values (texts made printable).
SatelliteView readSatelliteView(Receiver& receiver);

// The settings the view shows (the rest is status): what the receiver's
// settings must hold before the view is shown (statusChecks).
ParameterList satelliteViewSettings();

#endif
