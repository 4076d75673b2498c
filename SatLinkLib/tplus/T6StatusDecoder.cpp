#include "tplus/T6StatusDecoder.h"

#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFamily.h"
#include "core/itoa.h"
#include "tplus/TPlusStatusFields.h"

namespace {

const TPlusStatusForm kT6Form = {0, false};

PacketReader reader(const uint8_t* packet) { return PacketReader(packet, receiverFamily(FAMILY_T6).statusLength); }

// The format marker: bytes 80 and 81 both 0x55.
bool markerPresent(const PacketReader& r) { return r.u8(80) == 0x55 && r.u8(81) == 0x55; }

// The demodulator state bits of byte 67, by the format marker.
struct DemodulatorState {
    bool locked;
    bool lnbFault;
    bool spectralInversion;
    bool pilots;
    bool longFrames;
};

DemodulatorState demodulatorState(const PacketReader& r)
{
    const uint8_t s = r.u8(67);
    if (markerPresent(r))
        return {(s & 0x01) != 0, (s & 0x04) != 0, (s & 0x02) != 0, (s & 0x04) != 0, (s & 0x08) != 0};
    return {(s & 0x03) == 0x03, (s & 0x20) != 0, (s & 0x10) != 0, (s & 0x04) != 0, (s & 0x08) != 0};
}

// Byte 66 as a VITERBI_RATE code.
int viterbiRate(uint8_t rate)
{
    switch (rate) {
    case 13: return 1;
    case 18: return 2;
    case 21: return 3;
    case 24: return 5;
    case 25: return 6;
    case 26: return 7;
    default: return 0;
    }
}

// Byte 66 as a MODCOD code.
int modcod(uint8_t rate)
{
    if (rate >= 1 && rate <= 17)
        return rate;
    if (rate == 30)
        return 29;
    if (rate == 31)
        return 30;
    return 0;
}

std::string signalPercentage(bool locked, int level)
{
    if (!locked)
        return "0.0";
    double percent = 0;
    if (level > -25)
        percent = 101;
    else if (level > -75)
        percent = (level + 75) * 2;
    return formattedNumber("%f", percent);
}

std::string carrierFrequency(const PacketReader& r)
{
    const int whole = r.u16(62) / 10;
    const int offset = r.s16(68);
    char text[48];
    std::snprintf(text, sizeof text, offset > 0 ? "%d MHz (+%d kHz)" : "%d MHz (%d kHz)", whole, offset);
    return text;
}

}  // namespace

// The T6 status packet, 424 bytes, beside the fields it shares with the
// T4-plus packet (tplus/TPlusStatusFields.h):
//
//   offset  width  order  field                              text
//   4       1      -      FPGA version                       FPGA_VERSION
//   5       1      -      FPGA revision                      FPGA_REVISION
//   8       2      BE     uncorrectable block count          UNCORRECTABLES
//   12      2      BE     bit 0: RSA                         RSA_FLAG
//   14      2      BE     bit 0: CS                          CS_FLAG
//   32      1      -      model type code                    (acceptance)
//   58      1      -      CAM version                        CAM_VERSION
//   59      1      -      bits 4-7: CAM revision             CAM_REVISION
//   64      1      -      bit 7: DVB-S2                      DVB_SIGNAL_TYPE "1"/"0",
//                                                            DVB_SIGNAL_TYPE_CONTROL 2/1
//   66      1      -      demodulator rate code              VITERBI_RATE (13 18 21 24 25 26 ->
//                                                            1 2 3 5 6 7, else 0), MODCOD (1-17
//                                                            the same, 30 -> 29, 31 -> 30, else 0)
//   67      1      -      demodulator state bits (below)     SIGNAL_LOCK, DATA_LOCK, LNB_FAULT,
//                                                            SPECTRAL_INVERSION_FLAG,
//                                                            PILOT_SYMBOL_FLAG, FRAME_LENGTH
//   68      2      BE     signed carrier offset, kHz         FREQUENCY_OFFSET, CARRIER_FREQUENCY
//                                                            "%d MHz (+%d kHz)" with the whole
//                                                            MHz of the L-band frequency
//   70      2      BE     signed signal level L, dBm         SIGNAL_STRENGTH_AS_DBM: -100 unlocked,
//                                                            100 for L >= 5, else L;
//                                                            SIGNAL_STRENGTH_AS_PERCENTAGE: "0.0"
//                                                            unlocked; 0 for L <= -75, 101 for
//                                                            L > -25, else (L + 75) x 2; "%f"
//   72      2      BE     signed C/N, tenths of a dB with    CARRIER_TO_NOISE "%f"
//                         the marker, else hundredths
//   74      2      BE     error rate                         VBER (/ 1e7), PER (/ 1e6), "%.2e"
//   80      2      -      format marker: 0x55 0x55
//
// Byte 67 (locked: SIGNAL_LOCK, DATA_LOCK and both signal strengths):
//
//   meaning                  marker present   marker absent
//   locked                   bit 0            bits 0 and 1
//   LNB_FAULT                bit 2            bit 5
//   SPECTRAL_INVERSION_FLAG  bit 1            bit 4
//   PILOT_SYMBOL_FLAG        bit 2            bit 2
//   FRAME_LENGTH             bit 3            bit 3
std::string decodeT6Identity(ReceiverParameter p, const uint8_t* packet)
{
    const PacketReader r = reader(packet);
    switch (p) {
    case CAM_VERSION: return unsignedText(r.u8(58));
    case CAM_REVISION: return unsignedText(r.u8(59) >> 4);
    case FPGA_VERSION: return unsignedText(r.u8(4));
    case FPGA_REVISION: return unsignedText(r.u8(5));
    default: return tplusIdentityText(p, r);
    }
}

std::string decodeT6Status(ReceiverParameter p, const uint8_t* packet, int index)
{
    const PacketReader r = reader(packet);
    const DemodulatorState state = demodulatorState(r);
    switch (p) {
    case CARRIER_FREQUENCY: return carrierFrequency(r);
    case DVB_SIGNAL_TYPE: return flagText(r.u8(64) & 0x80);
    case DVB_SIGNAL_TYPE_CONTROL: return decimalText((r.u8(64) & 0x80) != 0 ? 2 : 1);
    case VITERBI_RATE: return decimalText(viterbiRate(r.u8(66)));
    case MODCOD: return decimalText(modcod(r.u8(66)));
    case SIGNAL_STRENGTH_AS_DBM: {
        const int level = r.s16(70);
        return decimalText(!state.locked ? -100 : level >= 5 ? 100 : level);
    }
    case SIGNAL_STRENGTH_AS_PERCENTAGE: return signalPercentage(state.locked, r.s16(70));
    case SIGNAL_LOCK:
    case DATA_LOCK: return flagText(state.locked);
    case LNB_FAULT: return flagText(state.lnbFault);
    case SPECTRAL_INVERSION_FLAG: return flagText(state.spectralInversion);
    case PILOT_SYMBOL_FLAG: return flagText(state.pilots);
    case FRAME_LENGTH: return flagText(state.longFrames);
    case VBER: return formattedNumber("%.2e", r.u16(74) / 10000000.0);
    case PER: return formattedNumber("%.2e", r.u16(74) / 1000000.0);
    case UNCORRECTABLES: return unsignedText(r.u16(8));
    case CARRIER_TO_NOISE: return formattedNumber("%f", r.s16(72) / (markerPresent(r) ? 10.0 : 100.0));
    case FREQUENCY_OFFSET: return decimalText(r.s16(68));
    case RSA_FLAG: return flagText(r.u16(12) & 0x0001);
    case CS_FLAG: return flagText(r.u16(14) & 0x0001);
    default: return tplusSharedStatusText(p, r, kT6Form, index);
    }
}
