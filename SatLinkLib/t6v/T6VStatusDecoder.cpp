#include "t6v/T6VStatusDecoder.h"

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFactory.h"
#include "core/RfSettings.h"
#include "core/SignalTexts.h"
#include "core/T6StatusBytes.h"
#include "core/itoa.h"
#include "core/timestamp.h"

namespace {

// The u16 status values, by their offset.
const struct {
    ReceiverParameter parameter;
    int offset;
} kWords[] = {
    {UNCORRECTABLES, 8},           {UNICAST_STATUS_PORT, 56},     {SYMBOL_RATE, 60},
    {ETHERNET_TRANSMIT, 82},       {ETHERNET_PACKET_DROPPED, 84}, {ETHERNET_RECEIVE, 86},
    {ETHERNET_RECEIVE_ERROR, 88},  {DVB_SCRAMBLED, 90},           {DVB_ACCEPTED, 92},
    {DVB_CLEAR, 94},               {DATA_SYNC_LOSS, 96},          {BROADCAST_STATUS_PORT, 132},
};

// A number of tenths of MHz with its tenth kept, negative ones too.
std::string signedTenthsText(int tenths)
{
    return tenths < 0 ? "-" + tenthsText(static_cast<unsigned>(-tenths)) : tenthsText(static_cast<unsigned>(tenths));
}

}  // namespace

std::string t6vIdentityText(ReceiverParameter p, const uint8_t* packet)
{
    switch (p) {
    case DSP_VERSION: return unsignedText(packet[33] >> 4);
    case DSP_REVISION: return unsignedText(packet[33] & 0x0F);
    case CAM_VERSION: return unsignedText(packet[58]);
    case CAM_REVISION: return unsignedText(packet[59] >> 4);
    case FPGA_VERSION: return unsignedText(packet[4]);
    case FPGA_REVISION: return unsignedText(packet[5]);
    case RECEIVER_MAC: return ReceiverFactory::MACText(packet + 34);
    default: return std::string();
    }
}

// The status packet, 136 bytes (u16/s16: unsigned/signed 16-bit big-endian
// word; addresses four bytes in dotted order):
//
//   offset  width  order  field
//   0       4      -      not read
//   4       1      -      FPGA version
//   5       1      -      FPGA revision
//   6       2      -      not read
//   8       2      BE     u16 uncorrectable transport packets
//   10      22     -      not read
//   32      1      -      type code: 128 T6V, 130 T6VCA
//   33      1      -      DSP version (bits 7-4), DSP revision (bits 3-0)
//   34      6      -      MAC address
//   40      4      -      not read
//   44      4      -      subnet mask
//   48      4      -      default gateway
//   52      4      -      unicast status address
//   56      2      BE     u16 unicast status port
//   58      1      -      CAM version
//   59      1      -      CAM revision (bits 7-4)
//   60      2      BE     u16 symbol rate, ksym/s
//   62      2      BE     u16 L-band frequency in tenths of MHz (T6VCA's
//                         CARRIER_FREQUENCY reads it as s16)
//   64      1      -      RF control echo: bits 0-6 the LNB control byte
//                         (core/RfSettings.h), bit 7 DVB-S2
//   65      1      -      not read
//   66      1      -      FEC code (core/T6StatusBytes.h)
//   67      1      -      demodulator state (core/T6StatusBytes.h)
//   68      2      BE     s16 carrier frequency offset, kHz
//   70      2      BE     s16 signal level, dBm
//   72      2      BE     s16 carrier to noise: tenths of a dB when marked,
//                         hundredths when not
//   74      2      BE     u16 error count: VBER = count / 10^7, PER = count / 10^6
//   76      4      -      not read
//   80      2      -      layout marker: 0x55 0x55 = marked
//   82      2      BE     u16 Ethernet packets transmitted
//   84      2      BE     u16 Ethernet packets dropped
//   86      2      BE     u16 Ethernet packets received
//   88      2      BE     u16 Ethernet receive errors
//   90      2      BE     u16 scrambled transport packets
//   92      2      BE     u16 accepted transport packets
//   94      2      BE     u16 clear transport packets
//   96      2      BE     u16 data sync losses
//   98      1      -      bit 2: IGMP filtering on
//   99      1      -      CAM state
//   100     8      words  total accepted transport packets
//   108     8      -      not read
//   116     8      words  total Ethernet packets sent
//   124     8      words  total uncorrectable transport packets
//   132     2      BE     u16 broadcast status port
//   134     2      BE     s16 LO frequency, MHz; negative when the carrier
//                         lies below the LO
//
// "words": a 64-bit counter of four big-endian 16-bit words, the least
// significant word first (w0 + w1 * 2^16 + w2 * 2^32 + w3 * 2^48).
std::string decodeT6VStatus(ReceiverParameter p, const uint8_t* packet, int length, bool signedCarrierWord)
{
    if (packet == nullptr || length != T6V_STATUS_LENGTH)
        return std::string();
    const PacketReader r(packet, length);
    for (const auto& w : kWords) {
        if (w.parameter == p)
            return unsignedText(r.u16(w.offset));
    }
    const uint8_t control = r.u8(64);
    const uint8_t lnbBit = lnbSwitchBit(p);
    if (lnbBit != 0)
        return flagText((control & lnbBit) != 0);

    const bool marked = statusMarked(packet);
    const DemodulatorState state = demodulatorState(r.u8(67), marked);
    switch (p) {
    case DSP_VERSION:
    case DSP_REVISION:
        return t6vIdentityText(p, packet);
    case STATUS_TIMESTAMP:
        return timestamp();
    case FREQUENCY_OFFSET:
        return decimalText(r.s16(68));
    case SUBNET_MASK:
        return addressText(packet + 44);
    case DEFAULT_GATEWAY_IP:
        return addressText(packet + 48);
    case UNICAST_STATUS_IP:
        return addressText(packet + 52);
    case LO_FREQUENCY:
        return loFrequencyText(r.s16(134));
    case CARRIER_OVER_LO:
        return carrierOverLoText(r.s16(134));
    case LBAND_FREQUENCY:
        return tenthsText(r.u16(62));
    case CARRIER_FREQUENCY: {
        const int offset = r.s16(68);
        const int tenths = signedCarrierWord ? r.s16(62) : r.u16(62);
        return signedTenthsText(tenths) + " MHz (" + (offset > 0 ? "+" : "") + decimalText(offset) + " kHz)";
    }
    case DVB_SIGNAL_TYPE:
        return flagText((control & 0x80) != 0);
    case DVB_SIGNAL_TYPE_CONTROL:
        return (control & 0x80) != 0 ? "2" : "1";
    case IGMP_ENABLE:
        return flagText((r.u8(98) & 0x04) != 0);
    case SIGNAL_LOCK:
    case DATA_LOCK:
        return flagText(state.locked);
    case LNB_FAULT:
        return flagText(state.lnbFault);
    case SPECTRAL_INVERSION_FLAG:
        return flagText(state.spectralInversion);
    case PILOT_SYMBOL_FLAG:
        return flagText(state.pilot);
    case FRAME_LENGTH:
        return flagText(state.frameLength);
    case VITERBI_RATE:
        return decimalText(fecViterbiRate(r.u8(66)));
    case MODCOD:
        return decimalText(fecModcod(r.u8(66)));
    case CAM_STATUS:
        return unsignedText(r.u8(99));
    case SIGNAL_STRENGTH_AS_DBM:
        return signalDbmText(state.locked, r.s16(70));
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return signalPercentText(state.locked, r.s16(70));
    case CARRIER_TO_NOISE:
        return carrierToNoiseText(r.s16(72), marked ? 10 : 100);
    case VBER:
        return errorRateText(r.u16(74), 1e7);
    case PER:
        return errorRateText(r.u16(74), 1e6);
    case TOTAL_DVB_PACKETS_ACCEPTED:
        return unsignedText(r.counterWordsLowFirst(100));
    case TOTAL_ETHERNET_PACKETS_OUT:
        return unsignedText(r.counterWordsLowFirst(116));
    case TOTAL_UNCORRECTABLE_TS_PACKETS:
        return unsignedText(r.counterWordsLowFirst(124));
    default:
        return std::string();
    }
}
