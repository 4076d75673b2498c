#include "t8/T8StatusDecoder.h"

#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/SignalTexts.h"
#include "core/itoa.h"
#include "core/timestamp.h"
#include "t8/T8Command.h"

// The status reply, 94 bytes (u16/s16: unsigned/signed 16-bit big-endian
// word; L is the lock word):
//
//   offset  width  order  field
//   0       2      -      0x80 0x02, the command word of the status poll
//   2       2      BE     u16 lock word L: 0 no lock; DVB-S: any other value
//                         signal and data lock; DVB-S2: 1 signal lock, 2 or
//                         more data lock
//   4       2      BE     s16 carrier frequency offset, kHz
//   6       2      BE     u16 locked symbol rate
//   8       2      BE     u16 signal type: 0 DVB-S, otherwise DVB-S2
//   10      2      BE     u16 code rate code
//   12      2      BE     u16 MODCOD code
//   14      2      BE     u16 modulation code
//   16      2      BE     u16 pilot symbols (not 0 = on)
//   18      2      BE     u16 frame length (not 0 = on)
//   20      2      -      not decoded
//   22      2      BE     u16 spectral inversion (not 0 = on)
//   24      2      BE     s16 signal strength, dBm
//   26      2      BE     s16 carrier to noise ratio, tenths of a dB
//   28      4      BE     u32 Viterbi bit error rate times 10^9
//   32      4      BE     u32 LDPC error value, 4 times the rate;
//                         10000000 = not available
//   36      2      -      not decoded
//   38      2      -      byte 39: CAM state
//   40      1      -      bit 7: a CAM menu message is waiting
//   41      1      -      CAM type: 0x00 CI, 0x80 CI+
//   42      2      -      not decoded
//   44      2      BE     s16 LNB state: negative = fault
//   46      8      words  DVB packets accepted
//   54      8      words  uncorrectable transport stream packets
//   62      8      words  MPE packets
//   70      8      words  Ethernet packets sent
//   78      8      words  Ethernet packets received
//   86      8      words  Ethernet receive errors
//
// "words": a 64-bit counter of four big-endian 16-bit words, the least
// significant word first (w0 + w1 * 2^16 + w2 * 2^32 + w3 * 2^48).
std::string decodeT8Status(ReceiverParameter p, const uint8_t* reply, double lbandFrequency)
{
    const PacketReader r(reply, T8_STATUS_REPLY_LENGTH);
    const uint16_t lock = r.u16(2);
    switch (p) {
    case STATUS_TIMESTAMP:
        return timestamp();
    case CARRIER_FREQUENCY: {
        const int offset = r.s16(4);
        char text[64];
        std::snprintf(text, sizeof text, offset > 0 ? "%.1f MHz (+%d kHz)" : "%.1f MHz (%d kHz)", lbandFrequency,
                      offset);
        return text;
    }
    case FREQUENCY_OFFSET:
        return decimalText(r.s16(4));
    case LOCKED_SYMBOL_RATE:
        return decimalText(r.u16(6));
    case DVB_SIGNAL_TYPE:
        return decimalText(r.u16(8));
    case VITERBI_RATE:
        return decimalText(codeRateCode(r.u16(10)));
    case MODCOD:
        return decimalText(modcodCode(r.u16(12)));
    case MODULATION: {
        const uint16_t code = r.u16(14);
        return code <= 3 ? decimalText(code) : std::string();
    }
    case PILOT_SYMBOL_FLAG:
        return flagText(r.u16(16) != 0);
    case FRAME_LENGTH:
        return flagText(r.u16(18) != 0);
    case SPECTRAL_INVERSION_FLAG:
        return flagText(r.u16(22) != 0);
    case SIGNAL_LOCK:
        return flagText(lock != 0);
    case DATA_LOCK:
        return flagText(r.u16(8) != 0 ? lock >= 2 : lock != 0);
    case SIGNAL_STRENGTH_AS_DBM:
        return signalDbmText(lock != 0, r.s16(24));
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentText(lock != 0, r.s16(24));
    case CARRIER_TO_NOISE:
        return carrierToNoiseText(r.s16(26));
    case VBER:
        return errorRateText(r.u32(28), 1e9);
    case LDPC_BER: {
        const uint32_t value = r.u32(32);
        if (value == 10000000)
            return "N/A";
        return errorRateText(value, 4.0, 3);
    }
    case CAM_STATUS:
        return decimalText(r.u8(39));
    case CAM_TYPE:
        if (r.u8(41) == 0x00)
            return "0";
        if (r.u8(41) == 0x80)
            return "1";
        return std::string();
    case MMI_FLAG:
        return flagText((r.u8(40) & 0x80) != 0);
    case LNB_FAULT:
        return flagText(r.s16(44) < 0);
    case TOTAL_DVB_PACKETS_ACCEPTED:
        return unsignedText(r.counterWordsLowFirst(46));
    case TOTAL_UNCORRECTABLE_TS_PACKETS:
        return unsignedText(r.counterWordsLowFirst(54));
    case TOTAL_MPE_PACKETS:
        return unsignedText(r.counterWordsLowFirst(62));
    case TOTAL_ETHERNET_PACKETS_OUT:
        return unsignedText(r.counterWordsLowFirst(70));
    case TOTAL_ETHERNET_PACKETS_IN:
        return unsignedText(r.counterWordsLowFirst(78));
    case TOTAL_ETHERNET_RECEIVE_ERRORS:
        return unsignedText(r.counterWordsLowFirst(86));
    default:
        return std::string();
    }
}
