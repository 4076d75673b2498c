#include "tplus/T4PlusStatusDecoder.h"

#include <cmath>
#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFamily.h"
#include "core/SignalTexts.h"
#include "core/T6StatusLayout.h"
#include "core/itoa.h"
#include "tplus/TPlusModelTable.h"

namespace {

// DSP bytes up to this one send their 64-bit counters as two 32-bit halves.
const uint8_t kLastDspWithHalves = 0x47;
// Hz per step of the carrier offset.
const double kOffsetStepHz = 1.46484;
// The FEC rate code whose C/N is worked out from the bit error rate (3/4).
const uint8_t kRateThreeQuarters = 2;

PacketReader reader(const uint8_t* packet)
{
    return PacketReader(packet, receiverFamily(FAMILY_T4PLUS).statusLength);
}

// The bit error rate M / 10^E, held in single precision.
float bitErrorRate(const PacketReader& r)
{
    const uint32_t mantissa = (static_cast<uint32_t>(r.u8(68)) << 16) | r.u16(69);
    return static_cast<float>(mantissa / std::pow(10.0, r.u8(71)));
}

std::string carrierToNoise(const PacketReader& r)
{
    if (r.u8(65) != kRateThreeQuarters)
        return "100.0";
    const float rate = bitErrorRate(r);
    if (rate < 1e-8)
        return "50.0";
    if (rate > 0.01)
        return "0.0";
    const float cn = static_cast<float>(-0.625 * std::log10(static_cast<double>(rate)) + 4.0);
    return formattedNumber("%f", cn);
}

// The carrier offset in whole Hz (toward zero).
int offsetHz(const PacketReader& r) { return static_cast<int>(r.s16(76) * kOffsetStepHz); }

std::string carrierFrequency(const PacketReader& r)
{
    const int whole = r.u16(62) / 10;
    const int hz = offsetHz(r);
    char text[48];
    std::snprintf(text, sizeof text, r.s16(76) > 0 ? "%d MHz (+%d Hz)" : "%d MHz (%d Hz)", whole, hz);
    return text;
}

std::string signalPercentage(const PacketReader& r, int deviceType)
{
    const uint8_t agc = r.u8(67);
    const bool signalLock = (r.u8(66) & 0x01) != 0;
    const bool dataLock = (r.u8(66) & 0x10) != 0;
    double percent = agc == 255 && !signalLock ? 0.0 : 140.0 - agc / 2.0;
    if (deviceType == D4OZADE_DEVICE_TYPE) {
        if (percent > 30)
            percent *= 1.25;
        if (percent > 100)
            percent = 100;
        if (percent < 8 && dataLock)
            percent = 12;
    }
    return formattedNumber("%f", percent);
}

}  // namespace

// The T4-plus status packet, 426 bytes: the T6 layout without its
// demodulator and versions (core/T6StatusLayout.h; from byte 82 on its
// fields sit 2 bytes later), and these of its own:
//
//   offset  width  order  field                              text
//   32      1      -      model type code                    (acceptance)
//   33      1      -      DSP byte; above 0x47 the 64-bit counters are four words,
//                         up to 0x47 two 32-bit halves
//   58      2      BE     RF firmware version; byte 58 also  RF_FIRMWARE_VERSION; CAM_VERSION and
//                         the CAM and FPGA version, bits 4-7 FPGA_VERSION; CAM_REVISION and
//                         of byte 59 their revision          FPGA_REVISION
//   64      1      -      bit 7: LNB fault                   LNB_FAULT
//   65      1      -      FEC rate code                      VITERBI_RATE (core/SignalTexts.h:
//                                                            0 1 2 4 6 -> 1 2 3 5 7, else 0)
//   66      1      -      bit 0 signal lock, bit 4 data lock SIGNAL_LOCK, DATA_LOCK
//   67      1      -      AGC level A                        AGCA
//   68      3      BE     bit error rate mantissa M          VBER = M / 10^E in single precision,
//   71      1      -      its decimal exponent E             "%.2e"
//   72      1      -      uncorrectable block count          UNCORRECTABLES
//   73      1      -      demodulator gain                   DEMODULATOR_GAIN, AGCN
//   74      1      -      noise estimate                     NEST
//   75      1      -      clock offset                       CLOCK_OFFSET
//   76      2      BE     signed carrier offset, 1.46484 Hz  FREQUENCY_ERROR (whole Hz toward
//                         steps                              zero), CARRIER_FREQUENCY "%d MHz
//                                                            (+%d Hz)"
//   78      1      -      ADC mid level                      ADC_MID
//   79      1      -      ADC clip count                     ADC_CLIP
//   80      1      -      digital gain                       DIGITAL_GAIN; bits 4-5 GNYQA,
//                                                            bits 0-3 GFARA
//   81      1      -      anti-alias clamp                   AA_CLAMP
//
// CARRIER_TO_NOISE: "100.0" unless the rate code is 2 (3/4); then "50.0" for a
// rate below 1e-8, "0.0" above 0.01, else -0.625 log10(rate) + 4 in single
// precision, "%f". SIGNAL_STRENGTH_AS_PERCENTAGE: 0 when A is 255 without
// signal lock, else 140 - A / 2; on D4OZADE above 30 times 1.25, at most 100,
// and 12 below 8 with data lock; "%f".
std::string decodeT4PlusIdentity(ReceiverParameter p, const uint8_t* packet)
{
    const PacketReader r = reader(packet);
    switch (p) {
    case RF_FIRMWARE_VERSION: return unsignedText(r.u16(58));
    case CAM_VERSION:
    case FPGA_VERSION: return unsignedText(r.u8(58));
    case CAM_REVISION:
    case FPGA_REVISION: return unsignedText(r.u8(59) >> 4);
    default: return t6IdentityText(p, packet, r.length());
    }
}

std::string decodeT4PlusStatus(ReceiverParameter p, const uint8_t* packet, int index, int deviceType)
{
    const PacketReader r = reader(packet);
    switch (p) {
    case CARRIER_FREQUENCY: return carrierFrequency(r);
    case VITERBI_RATE: return decimalText(codeRateCode(r.u8(65)));
    case SIGNAL_STRENGTH_AS_PERCENTAGE: return signalPercentage(r, deviceType);
    case SIGNAL_LOCK: return flagText(r.u8(66) & 0x01);
    case DATA_LOCK: return flagText(r.u8(66) & 0x10);
    case LNB_FAULT: return flagText(r.u8(64) & 0x80);
    case VBER: return formattedNumber("%.2e", bitErrorRate(r));
    case UNCORRECTABLES: return unsignedText(r.u8(72));
    case CARRIER_TO_NOISE: return carrierToNoise(r);
    case DEMODULATOR_GAIN:
    case AGCN: return unsignedText(r.u8(73));
    case AGCA: return unsignedText(r.u8(67));
    case GNYQA: return unsignedText((r.u8(80) >> 4) & 0x03);
    case GFARA: return unsignedText(r.u8(80) & 0x0F);
    case NEST: return unsignedText(r.u8(74));
    case CLOCK_OFFSET: return unsignedText(r.u8(75));
    case FREQUENCY_ERROR: return decimalText(offsetHz(r));
    case ADC_MID: return unsignedText(r.u8(78));
    case ADC_CLIP: return unsignedText(r.u8(79));
    case DIGITAL_GAIN: return unsignedText(r.u8(80));
    case AA_CLAMP: return unsignedText(r.u8(81));
    default: {
        const T6StatusForm form = {2, r.u8(33) <= kLastDspWithHalves};
        return t6LayoutText(p, packet, r.length(), form, index);
    }
    }
}
