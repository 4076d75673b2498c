#include "t6v/T6VStatusDecoder.h"

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/T6StatusLayout.h"
#include "core/itoa.h"

namespace {

// A number of tenths of MHz with its tenth kept, negative ones too.
std::string signedTenthsText(int tenths)
{
    return tenths < 0 ? "-" + tenthsText(static_cast<unsigned>(-tenths)) : tenthsText(static_cast<unsigned>(tenths));
}

const T6StatusForm kT6VForm = {0, false};

}  // namespace

std::string t6vIdentityText(ReceiverParameter p, const uint8_t* packet)
{
    return t6IdentityText(p, packet, T6V_STATUS_LENGTH);
}

// The status packet, 136 bytes, the first 136 of the T6 layout, decoded by
// the core (core/T6StatusLayout.h) but for CARRIER_FREQUENCY (u16/s16:
// unsigned/signed 16-bit big-endian word; addresses four bytes in dotted
// order):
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
    if (p == CARRIER_FREQUENCY) {
        const PacketReader r(packet, length);
        const int offset = r.s16(68);
        const int tenths = signedCarrierWord ? r.s16(62) : r.u16(62);
        return signedTenthsText(tenths) + " MHz (" + (offset > 0 ? "+" : "") + decimalText(offset) + " kHz)";
    }
    const std::string text = t6DemodulatorText(p, packet, length);
    return !text.empty() ? text : t6LayoutText(p, packet, length, kT6VForm, 0);
}
