/*
 * Answers parameter texts from a T6-layout status packet in three groups: identity, demodulator
 * and the rest. Every field read goes through a PacketReader over the packet and its length. The
 * T6StatusForm passed to t6LayoutText moves the offsets from 82 on and picks how the 64-bit
 * counters are read, which lets the T4-plus layout share this code.
 */
#include "core/T6StatusLayout.h"

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFactory.h"
#include "core/RfSettings.h"
#include "core/SignalTexts.h"
#include "core/T6StatusBytes.h"
#include "core/itoa.h"
#include "core/timestamp.h"

namespace {

const int kCaProgramStates = 16;

// The unsigned words of the table at their T6 offsets: those before 82 stay,
// the later ones move with the form.
const struct {
    ReceiverParameter parameter;
    int offset;
} kWords[] = {
    {UNICAST_STATUS_PORT, 56},
    {SYMBOL_RATE, 60},
    {ETHERNET_TRANSMIT, 82},
    {ETHERNET_PACKET_DROPPED, 84},
    {ETHERNET_RECEIVE, 86},
    {ETHERNET_RECEIVE_ERROR, 88},
    {DVB_SCRAMBLED, 90},
    {DVB_ACCEPTED, 92},
    {DVB_CLEAR, 94},
    {DATA_SYNC_LOSS, 96},
    {BROADCAST_STATUS_PORT, 132},
};

const int kFirstShifted = 82;

int at(const T6StatusForm& form, int t6Offset)
{
    // With shift 2, ETHERNET_TRANSMIT at T6 offset 82 is read at 84, while SYMBOL_RATE at 60 stays
    // at 60.
    return t6Offset < kFirstShifted ? t6Offset : t6Offset + form.shift;
}

std::string addressAt(const PacketReader& r, int offset)
{
    const uint8_t bytes[4] = {r.u8(offset), r.u8(offset + 1), r.u8(offset + 2), r.u8(offset + 3)};
    return addressText(bytes);
}

std::string counterText(const PacketReader& r, const T6StatusForm& form, int t6Offset)
{
    const int offset = at(form, t6Offset);
    // The form alone picks the counter reader, and both readers start at the shifted offset. For
    // example, TOTAL_DVB_PACKETS_ACCEPTED with shift 2 is read from byte 102.
    return unsignedText(form.countersInHalves ? r.counterHalvesLowFirst(offset) : r.counterWordsLowFirst(offset));
}

}  // namespace

std::string t6IdentityText(ReceiverParameter p, const uint8_t* packet, int length)
{
    const PacketReader r(packet, length);
    switch (p) {
    // A byte 33 of 0x47 gives DSP version "4" and revision "7".
    case DSP_VERSION: return unsignedText(r.u8(33) >> 4);
    case DSP_REVISION: return unsignedText(r.u8(33) & 0x0F);
    case CAM_VERSION: return unsignedText(r.u8(58));
    case CAM_REVISION: return unsignedText(r.u8(59) >> 4);
    case FPGA_VERSION: return unsignedText(r.u8(4));
    case FPGA_REVISION: return unsignedText(r.u8(5));
    case RECEIVER_MAC: {
        uint8_t mac[6];
        for (int k = 0; k < 6; ++k)
            mac[k] = r.u8(34 + k);
        return ReceiverFactory::MACText(mac);
    }
    default: return "";
    }
}

std::string t6DemodulatorText(ReceiverParameter p, const uint8_t* packet, int length)
{
    const PacketReader r(packet, length);
    // The marker bytes are read straight from the packet rather than through the reader, so the
    // packet must reach byte 81.
    const bool marked = statusMarked(packet);
    const DemodulatorState state = demodulatorState(r.u8(67), marked);
    // This function takes no form, so its offsets stay fixed for every family that calls it.
    const bool s2 = (r.u8(64) & 0x80) != 0;
    switch (p) {
    case UNCORRECTABLES: return unsignedText(r.u16(8));
    case DVB_SIGNAL_TYPE: return flagText(s2);
    case DVB_SIGNAL_TYPE_CONTROL: return s2 ? "2" : "1";
    case VITERBI_RATE: return decimalText(fecViterbiRate(r.u8(66)));
    case MODCOD: return decimalText(fecModcod(r.u8(66)));
    case SIGNAL_LOCK:
    // SIGNAL_LOCK and DATA_LOCK report the same decoded lock.
    case DATA_LOCK: return flagText(state.locked);
    case LNB_FAULT: return flagText(state.lnbFault);
    case SPECTRAL_INVERSION_FLAG: return flagText(state.spectralInversion);
    case PILOT_SYMBOL_FLAG: return flagText(state.pilot);
    case FRAME_LENGTH: return flagText(state.frameLength);
    case FREQUENCY_OFFSET: return decimalText(r.s16(68));
    case SIGNAL_STRENGTH_AS_DBM: return signalDbmText(state.locked, r.s16(70));
    case SIGNAL_STRENGTH_AS_PERCENTAGE: return signalPercentText(state.locked, r.s16(70));
    // A raw 1234 reads "123.400000" when marked and "12.340000" when not.
    case CARRIER_TO_NOISE: return carrierToNoiseText(r.s16(72), marked ? 10 : 100);
    case VBER: return errorRateText(r.u16(74), 1e7);
    case PER: return errorRateText(r.u16(74), 1e6);
    default: return "";
    }
}

std::string t6LayoutText(ReceiverParameter p, const uint8_t* packet, int length, const T6StatusForm& form, int index)
{
    const PacketReader r(packet, length);
    // The table words are tried first, then the LNB switch bits of byte 64, then the switch below.
    for (const auto& w : kWords) {
        if (w.parameter == p)
            return unsignedText(r.u16(at(form, w.offset)));
    }
    const uint8_t lnbBit = lnbSwitchBit(p);
    // lnbSwitchBit returns 0 for a parameter that is not an LNB switch, so such a parameter falls
    // through to the switch.
    if (lnbBit != 0)
        return flagText((r.u8(64) & lnbBit) != 0);
    switch (p) {
    case DSP_VERSION:
    case DSP_REVISION: return t6IdentityText(p, packet, length);
    case STATUS_TIMESTAMP: return timestamp();
    case SUBNET_MASK: return addressAt(r, 44);
    case DEFAULT_GATEWAY_IP: return addressAt(r, 48);
    case UNICAST_STATUS_IP: return addressAt(r, 52);
    case LBAND_FREQUENCY: return tenthsText(r.u16(62));
    case IGMP_ENABLE: return flagText((r.u8(at(form, 98)) & 0x04) != 0);
    case CAM_STATUS: return unsignedText(r.u8(at(form, 99)));
    case TOTAL_DVB_PACKETS_ACCEPTED: return counterText(r, form, 100);
    case TOTAL_ETHERNET_PACKETS_OUT: return counterText(r, form, 116);
    case TOTAL_UNCORRECTABLE_TS_PACKETS: return counterText(r, form, 124);
    case LO_FREQUENCY: return loFrequencyText(r.s16(at(form, 134)));
    case CARRIER_OVER_LO: return carrierOverLoText(r.s16(at(form, 134)));
    case CA_PROGRAM_STATUS: {
        const int first = at(form, 392);
        // A packet too short to hold all 16 words, such as a 136-byte one, gives "" for every
        // index. With shift 2 the words start at 394, and a 426-byte packet holds them exactly.
        if (!r.has(first, 2 * kCaProgramStates))
            return "";
        if (index < 0 || index >= kCaProgramStates)
            return "0";
        // On a T6 packet, index 3 reads bytes 398-399.
        return unsignedText(r.u16(first + 2 * index));
    }
    default: return "";
    }
}
