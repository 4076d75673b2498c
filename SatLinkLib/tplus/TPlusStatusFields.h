// The fields that the T6 (424-byte) and T4-plus (426-byte) status packets
// share, decoded once for both. Up to byte 81 they sit at the same offsets;
// from byte 82 on the T4-plus fields sit 2 bytes later.
//
//   offset (T6)  width  order  field                         text
//   33           1      -      DSP version (bits 4-7) and    DSP_VERSION, DSP_REVISION
//                              revision (bits 0-3)
//   34           6      -      MAC address                   RECEIVER_MAC "02-48-17-ab-0c-01"
//   44           4      -      subnet mask                   SUBNET_MASK, dotted
//   48           4      -      default gateway               DEFAULT_GATEWAY_IP
//   52           4      -      unicast status address        UNICAST_STATUS_IP
//   56           2      BE     unicast status port           UNICAST_STATUS_PORT
//   60           2      BE     symbol rate (ksym/s)          SYMBOL_RATE
//   62           2      BE     L-band frequency x 10         LBAND_FREQUENCY, tenth kept ("1234.5")
//   64           1      -      RF control echo, bits 0-6:    LNB_POWER, POLARITY, BAND,
//                              the LNB bits of the RF        HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
//                              message's control byte        POLARITY_SWITCHING_VOLTAGE,
//                                                            BAND_SWITCHING_TONE_FREQUENCY
//   82 (+2)      2      BE     Ethernet packets sent         ETHERNET_TRANSMIT
//   84 (+2)      2      BE     Ethernet packets dropped      ETHERNET_PACKET_DROPPED
//   86 (+2)      2      BE     Ethernet packets received     ETHERNET_RECEIVE
//   88 (+2)      2      BE     Ethernet receive errors       ETHERNET_RECEIVE_ERROR
//   90 (+2)      2      BE     scrambled DVB packets         DVB_SCRAMBLED
//   92 (+2)      2      BE     accepted DVB packets          DVB_ACCEPTED
//   94 (+2)      2      BE     clear DVB packets             DVB_CLEAR
//   96 (+2)      2      BE     data sync losses              DATA_SYNC_LOSS
//   98 (+2)      1      -      bit 2: IGMP                   IGMP_ENABLE
//   99 (+2)      1      -      CAM state                     CAM_STATUS
//   100 (+2)     8      64     DVB packets accepted          TOTAL_DVB_PACKETS_ACCEPTED
//   116 (+2)     8      64     Ethernet packets out          TOTAL_ETHERNET_PACKETS_OUT
//   124 (+2)     8      64     uncorrectable TS packets      TOTAL_UNCORRECTABLE_TS_PACKETS
//   132 (+2)     2      BE     broadcast status port         BROADCAST_STATUS_PORT
//   134 (+2)     2      BE     LO frequency, signed:         LO_FREQUENCY (its magnitude),
//                              negative when the carrier     CARRIER_OVER_LO ("0" when negative)
//                              lies below the LO
//   392 (+2)     32     BE     16 words: CA program states   CA_PROGRAM_STATUS entry 0-15 ("0"
//                                                            for any other index)
//
// "64": a 64-bit counter, four 16-bit words the least significant first, or
// (in the T4-plus packets of DSP byte 0x47 and below) two big-endian 32-bit
// halves the less significant first. Numbers are unsigned decimal texts.
// STATUS_TIMESTAMP is the time of decoding.
#ifndef SATLINK_TPLUS_TPLUSSTATUSFIELDS_H
#define SATLINK_TPLUS_TPLUSSTATUSFIELDS_H

#include <string>

#include "core/PacketReader.h"
#include "core/ReceiverParameter.h"

struct TPlusStatusForm {
    int shift;              // 0 (T6) or 2 (T4-plus): added to the offsets from 82 on
    bool countersInHalves;  // the 64-bit counters as two 32-bit halves
};

// DSP_VERSION, DSP_REVISION or RECEIVER_MAC of a status packet; "" for any
// other parameter.
std::string tplusIdentityText(ReceiverParameter p, const PacketReader& packet);

// The text of a shared field (above, identity included); "" for a parameter
// the shared fields do not give. `index` is read only for
// CA_PROGRAM_STATUS.
std::string tplusSharedStatusText(ReceiverParameter p, const PacketReader& packet, const TPlusStatusForm& form,
                                  int index);

#endif
