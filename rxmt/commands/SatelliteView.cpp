/*
 * Builds a SatelliteView from the receiver's current parameter set. Each value is read once, and
 * the DVB-S or DVB-S2 branch, the symbol-rate and C/N forms and the uncorrectable threshold are
 * chosen here. satelliteViewSettings gives statusChecks the setting list these reads rely on.
 */
#include "commands/SatelliteView.h"

#include "commands/CommandText.h"
#include "core/Receiver.h"

namespace {

// The uncorrectable rate from this many per second on is shown as ">255".
constexpr int32_t kUncorrectableLimit = 254;
// A carrier-to-noise value from this on is shown as "> 20dB".
constexpr float kCarrierToNoiseLimit = 100.0f;

ParameterValue* current(Receiver& rx, ReceiverParameter p)
{
    return rx.getParameter(p, CURRENT_PARAMETERS);
}

std::string text(Receiver& rx, ReceiverParameter p)
{
    return printable(current(rx, p)->asString());
}

// These are the settings readSatelliteView reads besides status. They reach statusChecks through
// satelliteViewSettings.
const ReceiverParameter kSettings[] = {
    DVB_SIGNAL_TYPE_CONTROL, LBAND_FREQUENCY, AUTO_SYMBOL_RATE, SYMBOL_RATE,
    TARGET_MODCOD,           GOLD_CODE,       ISI_ENABLE,       INPUT_STREAM_IDENTIFIER,
};

// Twice the uncorrectables count, taken as a signed 32-bit number.
int32_t uncorrectableRate(int64_t uncorrectables)
{
    // The product keeps only its low 32 bits before being read as signed. For example, 100 gives
    // 200, and 127 gives 254, the first value at the limit.
    const uint32_t twice = static_cast<uint32_t>(static_cast<uint64_t>(uncorrectables) * 2u);
    return static_cast<int32_t>(twice);
}

}  // namespace

SatelliteView readSatelliteView(Receiver& rx)
{
    SatelliteView v;
    v.signalLock = current(rx, SIGNAL_LOCK)->asFlag();
    v.dataLock = current(rx, DATA_LOCK)->asFlag();
    const int16_t control = current(rx, DVB_SIGNAL_TYPE_CONTROL)->asShort();
    // When locked, the actual signal type decides; otherwise the mode setting decides, where the
    // value 2 selects the DVB-S2 items.
    v.s2 = v.signalLock ? current(rx, DVB_SIGNAL_TYPE)->asShort() != 0 : control == 2;

    v.mac = text(rx, RECEIVER_MAC);
    if (v.signalLock) {
        v.mode = text(rx, DVB_SIGNAL_TYPE);
        // Auto is shown only for a locked signal on a model with AUTO_DVBS_TYPE whose mode setting
        // is 0; unlocked, the setting's own text is shown instead.
        v.modeAuto = rx.hasParameter(AUTO_DVBS_TYPE) && control == 0;
    } else {
        v.mode = text(rx, DVB_SIGNAL_TYPE_CONTROL);
    }

    v.frequencyMHz = current(rx, LBAND_FREQUENCY)->asFloat();
    if (rx.hasParameter(AUTO_SYMBOL_RATE) && current(rx, AUTO_SYMBOL_RATE)->asShort() != 0) {
        if (v.dataLock) {
            v.symbolRateForm = SatelliteView::SYMBOL_RATE_LOCKED_AUTO;
            // Dividing by 1000 turns a reading of 27500 into 27.5. Without data lock, no rate is
            // kept and the form alone says AUTO.
            v.symbolRateMsps = current(rx, LOCKED_SYMBOL_RATE)->asFloat() / 1000;
        } else {
            v.symbolRateForm = SatelliteView::SYMBOL_RATE_AUTO;
        }
    } else {
        v.symbolRateForm = SatelliteView::SYMBOL_RATE_FIXED;
        v.symbolRateMsps = current(rx, SYMBOL_RATE)->asFloat() / 1000;
    }

    if (v.s2) {
        if (rx.hasParameter(TARGET_MODCOD) && current(rx, TARGET_MODCOD)->asShort() != 0) {
            v.modcod = text(rx, TARGET_MODCOD);
        } else {
            v.modcod = text(rx, MODCOD);
            // With a target of 0 the modcod in use is shown, marked ANY on models that have the
            // target setting.
            v.modcodAny = rx.hasParameter(TARGET_MODCOD);
        }
        v.goldCode = text(rx, GOLD_CODE);
        if (rx.hasParameter(ISI_ENABLE)) {
            v.hasInputStream = true;
            v.inputStreamFilter = current(rx, ISI_ENABLE)->asFlag();
            v.inputStreamId = current(rx, INPUT_STREAM_IDENTIFIER)->asShort();
        }
        v.errorRate = current(rx, PER)->asFloat();
    } else {
        v.viterbiRate = text(rx, VITERBI_RATE);
        v.errorRate = current(rx, VBER)->asFloat();
    }

    v.uncorrectableRate = uncorrectableRate(current(rx, UNCORRECTABLES)->asLong());
    v.uncorrectableAboveLimit = v.uncorrectableRate >= kUncorrectableLimit;

    if (rx.hasParameter(CARRIER_TO_NOISE)) {
        if (!v.signalLock) {
            // Without signal lock the C/N value is not read; models lacking the parameter keep
            // CN_NONE and print no C/N line.
            v.carrierToNoiseForm = SatelliteView::CN_NOT_AVAILABLE;
        } else {
            const float c = static_cast<float>(current(rx, CARRIER_TO_NOISE)->asFloat());
            v.carrierToNoiseForm = c >= kCarrierToNoiseLimit ? SatelliteView::CN_ABOVE_LIMIT : SatelliteView::CN_VALUE;
            v.carrierToNoise = c;
        }
    }

    v.strengthInDbm = rx.hasParameter(SIGNAL_STRENGTH_AS_DBM);
    v.signalStrength = static_cast<long long>(
        current(rx, v.strengthInDbm ? SIGNAL_STRENGTH_AS_DBM : SIGNAL_STRENGTH_AS_PERCENTAGE)->asLong());
    return v;
}

ParameterList satelliteViewSettings()
{
    return ParameterList(kSettings);
}
