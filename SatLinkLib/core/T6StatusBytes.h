// The bytes of the T6 status layout that the families reporting it decode
// alike (the T6 receivers and, in the first 136 bytes, the T6V and T6VCA):
// the layout marker, the demodulator state byte and the FEC code.
#ifndef SATLINK_CORE_T6STATUSBYTES_H
#define SATLINK_CORE_T6STATUSBYTES_H

#include <cstdint>

// The layout marker: bytes 80 and 81 both 0x55. It decides the meaning of
// the demodulator state byte and the scale of the carrier-to-noise word
// (tenths of a dB when marked, hundredths when not).
const int STATUS_MARKER_OFFSET = 80;
const uint8_t STATUS_MARKER_BYTE = 0x55;
inline bool statusMarked(const uint8_t* packet)
{
    return packet[STATUS_MARKER_OFFSET] == STATUS_MARKER_BYTE && packet[STATUS_MARKER_OFFSET + 1] == STATUS_MARKER_BYTE;
}

// The demodulator state byte (byte 67):
//
//   bit  marked packet                      unmarked packet
//   0    locked                             locked, together with bit 1
//   1    spectral inversion                 locked, together with bit 0
//   2    LNB fault and pilot symbols        pilot symbols
//   3    frame length                       frame length
//   4    -                                  spectral inversion
//   5    -                                  LNB fault
struct DemodulatorState {
    bool locked = false;
    bool spectralInversion = false;
    bool lnbFault = false;
    bool pilot = false;
    bool frameLength = false;
};
DemodulatorState demodulatorState(uint8_t state, bool marked);

// The FEC code (byte 66) as the code of VITERBI_RATE (13 1/2, 18 2/3, 21 3/4,
// 24 5/6, 25 6/7, 26 7/8; 0 otherwise) and of MODCOD (1-17 the same number,
// 30 -> 29 1/3 BPSK, 31 -> 30 1/4 BPSK; 0 otherwise). Both apply to every
// packet, whatever its signal type.
int fecViterbiRate(uint8_t code);
int fecModcod(uint8_t code);

#endif
