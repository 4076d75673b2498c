/*
 * Decodes into value texts the status-packet fields that the T6 and T4-plus receivers share. A
 * TPlusStatusForm carries the two layout differences: late() adds its shift to offsets from byte
 * 82 on, and counterAt chooses how the 64-bit counters are assembled. tplusSharedStatusText first
 * tries the LNB bits of byte 64, then switches on the parameter, and hands the identity fields to
 * tplusIdentityText.
 */
#include "tplus/TPlusStatusFields.h"

#include "core/MessageFields.h"
#include "core/ReceiverFactory.h"
#include "core/RfSettings.h"
#include "core/itoa.h"
#include "core/timestamp.h"

namespace {

// CA_PROGRAM_STATUS has 16 two-byte entries, starting at T6 offset 392.
const int kCaProgramStates = 16;

// Offset of a field at or after byte 82 (given at its T6 offset).
int late(const TPlusStatusForm& form, int t6Offset) { return t6Offset + form.shift; }

std::string addressAt(const PacketReader& r, int offset)
{
    const uint8_t bytes[4] = {r.u8(offset), r.u8(offset + 1), r.u8(offset + 2), r.u8(offset + 3)};
    return addressText(bytes);
}

uint64_t counterAt(const PacketReader& r, const TPlusStatusForm& form, int t6Offset)
{
    const int offset = late(form, t6Offset);
    return form.countersInHalves ? r.counterHalvesLowFirst(offset) : r.counterWordsLowFirst(offset);
}

}  // namespace

std::string tplusIdentityText(ReceiverParameter p, const PacketReader& r)
{
    switch (p) {
    case DSP_VERSION: return unsignedText(r.u8(33) >> 4);
    case DSP_REVISION: return unsignedText(r.u8(33) & 0x0F);
    case RECEIVER_MAC: {
        uint8_t mac[6];
        for (int k = 0; k < 6; ++k)
            mac[k] = r.u8(34 + k);
        return ReceiverFactory::MACText(mac);
    }
    default: return "";
    }
}

std::string tplusSharedStatusText(ReceiverParameter p, const PacketReader& r, const TPlusStatusForm& form, int index)
{
    // A nonzero bit from lnbSwitchBit means the parameter is answered from byte 64. Zero falls
    // through to the switch.
    const uint8_t lnb = lnbSwitchBit(p);
    if (lnb != 0)
        return flagText(r.u8(64) & lnb);
    switch (p) {
    case DSP_VERSION:
    case DSP_REVISION: return tplusIdentityText(p, r);
    case STATUS_TIMESTAMP: return timestamp();
    case SUBNET_MASK: return addressAt(r, 44);
    case DEFAULT_GATEWAY_IP: return addressAt(r, 48);
    case UNICAST_STATUS_IP: return addressAt(r, 52);
    case UNICAST_STATUS_PORT: return unsignedText(r.u16(56));
    case SYMBOL_RATE: return unsignedText(r.u16(60));
    case LBAND_FREQUENCY: return tenthsText(r.u16(62));
    // On a T4-plus packet (shift 2) this reads bytes 84-85.
    case ETHERNET_TRANSMIT: return unsignedText(r.u16(late(form, 82)));
    case ETHERNET_PACKET_DROPPED: return unsignedText(r.u16(late(form, 84)));
    case ETHERNET_RECEIVE: return unsignedText(r.u16(late(form, 86)));
    case ETHERNET_RECEIVE_ERROR: return unsignedText(r.u16(late(form, 88)));
    case DVB_SCRAMBLED: return unsignedText(r.u16(late(form, 90)));
    case DVB_ACCEPTED: return unsignedText(r.u16(late(form, 92)));
    case DVB_CLEAR: return unsignedText(r.u16(late(form, 94)));
    case DATA_SYNC_LOSS: return unsignedText(r.u16(late(form, 96)));
    case IGMP_ENABLE: return flagText(r.u8(late(form, 98)) & 0x04);
    case CAM_STATUS: return unsignedText(r.u8(late(form, 99)));
    case TOTAL_DVB_PACKETS_ACCEPTED: return unsignedText(counterAt(r, form, 100));
    case TOTAL_ETHERNET_PACKETS_OUT: return unsignedText(counterAt(r, form, 116));
    case TOTAL_UNCORRECTABLE_TS_PACKETS: return unsignedText(counterAt(r, form, 124));
    case BROADCAST_STATUS_PORT: return unsignedText(r.u16(late(form, 132)));
    case LO_FREQUENCY: {
        // A reading of -1500 gives LO_FREQUENCY 1500 and CARRIER_OVER_LO "0". Holding the value in
        // int32_t lets -32768 be negated without overflow.
        const int32_t lo = r.s16(late(form, 134));
        return decimalText(lo < 0 ? -lo : lo);
    }
    case CARRIER_OVER_LO: return flagText(r.s16(late(form, 134)) >= 0);
    case CA_PROGRAM_STATUS:
        // An index outside 0-15 answers "0" and reads nothing beyond the 16 words.
        if (index < 0 || index >= kCaProgramStates)
            return "0";
        return unsignedText(r.u16(late(form, 392) + 2 * index));
    default: return "";
    }
}
