#include "tj/TJ8StatusDecoder.h"

#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFactory.h"
#include "core/RfSettings.h"
#include "core/SignalTexts.h"
#include "core/itoa.h"
#include "core/timestamp.h"

// The status packet, 130 bytes (u16/s16: unsigned/signed 16-bit big-endian
// word):
//
//   offset  width  order  field
//   0       1      -      CAM version
//   1       1      -      bits 4-7: CAM revision
//   2       1      -      FPGA version
//   3       1      -      FPGA revision
//   4       6      -      MAC address
//   10      4      -      not decoded
//   14      4      -      subnet mask
//   18      4      -      default gateway
//   22      4      -      unicast status address
//   26      2      BE     u16 unicast status port
//   28      2      BE     u16 broadcast status port
//   30      2      BE     u16 L-band frequency, tenths of MHz
//   32      1      -      the model's type code
//   33      1      -      bits 4-7 DSP version, bits 0-3 DSP revision
//   34      2      BE     s16 LO frequency, MHz; negative: carrier below the LO
//   36      2      BE     u16 symbol rate, ksym/s
//   38      1      -      LNB control byte (core/RfSettings.h)
//   39      1      -      tuning byte: bit 0 auto symbol rate, bits 1-2 signal
//                         type selection, bit 3 input stream selection
//   40      1      -      not decoded
//   41      3      -      gold code: bits 0-1 of byte 41 are bits 16-17
//   44      2      BE     input stream identifier (low byte read)
//   46      2      BE     input stream identifier mask (low byte read)
//   48      2      BE     u16 target MODCOD
//   50      2      -      not decoded
//   52      2      BE     s16 LNB state: negative = fault
//   54      2      BE     u16 lock word: 0 = not locked
//   56      2      BE     s16 carrier frequency offset, kHz
//   58      2      BE     u16 locked symbol rate
//   60      2      -      not decoded
//   62      2      BE     u16 signal type in use
//   64      2      BE     u16 code rate code
//   66      2      BE     u16 MODCOD code
//   68      2      -      not decoded
//   70      2      BE     u16 pilot symbols (not 0 = on)
//   72      2      BE     u16 frame length (not 0 = on)
//   74      2      -      not decoded
//   76      2      BE     u16 spectral inversion (not 0 = on)
//   78      2      BE     s16 signal strength, dBm
//   80      2      BE     s16 carrier to noise ratio, tenths of a dB
//   82      4      BE     u32 error count per 1 000 000 (high word first)
//   86      2      BE     u16 Ethernet packets transmitted
//   88      2      BE     u16 Ethernet packets dropped
//   90      2      BE     u16 Ethernet packets received
//   92      2      BE     u16 Ethernet receive errors
//   94      2      BE     u16 DVB packets accepted
//   96      2      BE     u16 data synchronisation losses
//   98      2      BE     u16 uncorrectable packets
//   100     2      BE     u16 clear packets
//   102     2      BE     u16 scrambled packets
//   104     1      -      bit 2: IGMP filtering on
//   105     1      -      CAM status
//   106     8      words  total DVB packets accepted
//   114     8      words  total Ethernet packets sent
//   122     8      words  total uncorrectable transport stream packets
//
// "words": a 64-bit counter of four big-endian 16-bit words, the least
// significant word first (w0 + w1 * 2^16 + w2 * 2^32 + w3 * 2^48).

std::string tj8IdentityText(ReceiverParameter p, const uint8_t* packet)
{
    if (packet == nullptr)
        return std::string();
    const PacketReader r(packet, TJ8_STATUS_PACKET_LENGTH);
    switch (p) {
    case CAM_VERSION:
        return decimalText(r.u8(0));
    case CAM_REVISION:
        return decimalText(r.u8(1) >> 4);
    case FPGA_VERSION:
        return decimalText(r.u8(2));
    case FPGA_REVISION:
        return decimalText(r.u8(3));
    case DSP_VERSION:
        return decimalText(r.u8(33) >> 4);
    case DSP_REVISION:
        return decimalText(r.u8(33) & 0x0F);
    case RECEIVER_MAC:
        return ReceiverFactory::MACText(packet + TJ8_STATUS_MAC_OFFSET);
    default:
        return std::string();
    }
}

namespace {

std::string carrierFrequencyText(unsigned lbandTenths, int offsetKhz)
{
    char text[48];
    std::snprintf(text, sizeof text, offsetKhz > 0 ? "%u MHz (+%d kHz)" : "%u MHz (%d kHz)", lbandTenths / 10,
                  offsetKhz);
    return text;
}

}  // namespace

std::string decodeTJ8Status(ReceiverParameter p, const uint8_t* packet)
{
    if (packet == nullptr)
        return std::string();
    const PacketReader r(packet, TJ8_STATUS_PACKET_LENGTH);
    const bool locked = r.u16(54) != 0;
    switch (p) {
    case STATUS_TIMESTAMP:
        return timestamp();
    case DSP_VERSION:
    case DSP_REVISION:
        return tj8IdentityText(p, packet);
    case SUBNET_MASK:
        return addressText(packet + 14);
    case DEFAULT_GATEWAY_IP:
        return addressText(packet + 18);
    case UNICAST_STATUS_IP:
        return addressText(packet + 22);
    case UNICAST_STATUS_PORT:
        return unsignedText(r.u16(26));
    case BROADCAST_STATUS_PORT:
        return unsignedText(r.u16(28));
    case LBAND_FREQUENCY:
        return tenthsText(r.u16(30));
    case LO_FREQUENCY:
        return loFrequencyText(r.s16(34));
    case CARRIER_OVER_LO:
        return carrierOverLoText(r.s16(34));
    case SYMBOL_RATE:
        return unsignedText(r.u16(36));
    case LNB_POWER:
    case POLARITY:
    case BAND:
    case HI_VOLTAGE_SWITCH:
    case LONG_LINE_COMPENSATION_SWITCH:
    case POLARITY_SWITCHING_VOLTAGE:
    case BAND_SWITCHING_TONE_FREQUENCY:
        return flagText((r.u8(38) & lnbSwitchBit(p)) != 0);
    case AUTO_SYMBOL_RATE:
        return flagText((r.u8(39) & TUNING_AUTO_SYMBOL_RATE) != 0);
    case ISI_ENABLE:
        return flagText((r.u8(39) & TUNING_ISI_ENABLE) != 0);
    case DVB_SIGNAL_TYPE_CONTROL:
        return signalTypeControlText(r.u8(39));
    case GOLD_CODE:
        return unsignedText((static_cast<uint32_t>(r.u8(41) & 3u) << 16) | r.u16(42));
    case INPUT_STREAM_IDENTIFIER:
        return unsignedText(r.u8(45));
    case INPUT_STREAM_IDENTIFIER_MASK:
        return unsignedText(r.u8(47));
    case TARGET_MODCOD:
        return unsignedText(r.u16(48));
    case LNB_FAULT:
        return flagText(r.s16(52) < 0);
    case SIGNAL_LOCK:
    case DATA_LOCK:
        return flagText(locked);
    case SIGNAL_STRENGTH_AS_DBM:
        return signalDbmText(locked, r.s16(78));
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentText(locked, r.s16(78));
    case FREQUENCY_OFFSET:
        return decimalText(static_cast<long long>(r.s16(56)) * 1000);
    case CARRIER_FREQUENCY:
        return carrierFrequencyText(r.u16(30), r.s16(56));
    case LOCKED_SYMBOL_RATE:
        return unsignedText(r.u16(58));
    case DVB_SIGNAL_TYPE:
        return unsignedText(r.u16(62));
    case VITERBI_RATE:
        return decimalText(codeRateCode(r.u16(64)));
    case MODCOD:
        return decimalText(modcodCode(r.u16(66)));
    case PILOT_SYMBOL_FLAG:
        return flagText(r.u16(70) != 0);
    case FRAME_LENGTH:
        return flagText(r.u16(72) != 0);
    case SPECTRAL_INVERSION_FLAG:
        return flagText(r.u16(76) != 0);
    case CARRIER_TO_NOISE:
        return carrierToNoiseText(r.s16(80));
    case VBER:
    case PER:
        return errorRateText(r.u32(82), 1e6);
    case ETHERNET_TRANSMIT:
        return unsignedText(r.u16(86));
    case ETHERNET_PACKET_DROPPED:
        return unsignedText(r.u16(88));
    case ETHERNET_RECEIVE:
        return unsignedText(r.u16(90));
    case ETHERNET_RECEIVE_ERROR:
        return unsignedText(r.u16(92));
    case DVB_ACCEPTED:
        return unsignedText(r.u16(94));
    case DATA_SYNC_LOSS:
        return unsignedText(r.u16(96));
    case UNCORRECTABLES:
        return unsignedText(r.u16(98));
    case DVB_CLEAR:
        return unsignedText(r.u16(100));
    case DVB_SCRAMBLED:
        return unsignedText(r.u16(102));
    case IGMP_ENABLE:
        return flagText((r.u8(104) & 0x04) != 0);
    case CAM_STATUS:
        return unsignedText(r.u8(105));
    case TOTAL_DVB_PACKETS_ACCEPTED:
        return unsignedText(r.counterWordsLowFirst(106));
    case TOTAL_ETHERNET_PACKETS_OUT:
        return unsignedText(r.counterWordsLowFirst(114));
    case TOTAL_UNCORRECTABLE_TS_PACKETS:
        return unsignedText(r.counterWordsLowFirst(122));
    default:
        return std::string();
    }
}
