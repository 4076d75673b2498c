/*
 * Decodes the T6 demodulator state byte into flags, reading its bits according to the layout
 * marker. It also maps the FEC code byte to VITERBI_RATE and MODCOD codes, with any unknown code
 * giving 0.
 */
#include "core/T6StatusBytes.h"

DemodulatorState demodulatorState(uint8_t state, bool marked)
{
    DemodulatorState s;
    if (marked) {
        s.locked = (state & 0x01) != 0;
        s.spectralInversion = (state & 0x02) != 0;
        s.lnbFault = (state & 0x04) != 0;
    } else {
        s.locked = (state & 0x03) == 0x03;
        s.spectralInversion = (state & 0x10) != 0;
        s.lnbFault = (state & 0x20) != 0;
    }
    // In a marked packet, bit 2 sets both lnbFault and pilot, so 0x05 reads as locked, LNB fault
    // and pilot.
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
