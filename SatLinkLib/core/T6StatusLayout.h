// The texts of the T6 status layout, which three families report: the T6
// receivers (424 bytes), the T6V and T6VCA (its first 136 bytes) and, with a
// demodulator of their own in bytes 65-81 and the fields from byte 82 on 2
// bytes later, the T4-plus receivers (426 bytes). Each family decoder
// answers its own values first and hands the rest to these.
//
//   offset (T6)  width  order  field                         text
//   4            1      -      FPGA version                  FPGA_VERSION (identity)
//   5            1      -      FPGA revision                 FPGA_REVISION (identity)
//   8            2      BE     uncorrectable block count     UNCORRECTABLES (demodulator)
//   33           1      -      DSP version (bits 4-7) and    DSP_VERSION, DSP_REVISION
//                              revision (bits 0-3)
//   34           6      -      MAC address                   RECEIVER_MAC "02-48-17-ab-0c-01"
//   44           4      -      subnet mask                   SUBNET_MASK, dotted
//   48           4      -      default gateway               DEFAULT_GATEWAY_IP
//   52           4      -      unicast status address        UNICAST_STATUS_IP
//   56           2      BE     unicast status port           UNICAST_STATUS_PORT
//   58           1      -      CAM version                   CAM_VERSION (identity)
//   59           1      -      bits 4-7: CAM revision        CAM_REVISION (identity)
//   60           2      BE     symbol rate (ksym/s)          SYMBOL_RATE
//   62           2      BE     L-band frequency x 10         LBAND_FREQUENCY, tenth kept ("1234.5")
//   64           1      -      RF control echo: bits 0-6     the LNB switches (core/RfSettings.h);
//                              the LNB control byte, bit 7   DVB_SIGNAL_TYPE "1"/"0" and
//                              DVB-S2 (demodulator)          DVB_SIGNAL_TYPE_CONTROL 2/1
//   66           1      -      FEC code                      VITERBI_RATE, MODCOD (core/T6StatusBytes.h)
//   67           1      -      demodulator state             SIGNAL_LOCK, DATA_LOCK, LNB_FAULT,
//                                                            SPECTRAL_INVERSION_FLAG, PILOT_SYMBOL_FLAG,
//                                                            FRAME_LENGTH (core/T6StatusBytes.h)
//   68           2      BE     signed carrier offset, kHz    FREQUENCY_OFFSET
//   70           2      BE     signed signal level, dBm      SIGNAL_STRENGTH_AS_DBM and _AS_PERCENTAGE
//                                                            (core/SignalTexts.h)
//   72           2      BE     signed C/N: tenths of a dB    CARRIER_TO_NOISE "%f"
//                              when marked, else hundredths
//   74           2      BE     error count                   VBER (/ 1e7), PER (/ 1e6), "%.2e"
//   80           2      -      layout marker 0x55 0x55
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
//                              (424-byte packets only)       for any other index)
//
// "64": a 64-bit counter, four 16-bit words the least significant first, or
// two big-endian 32-bit halves the less significant first (the T4-plus
// packets of DSP byte 0x47 and below). Numbers are unsigned decimal texts;
// STATUS_TIMESTAMP is the time of decoding. The packet is `length` bytes
// (at least 136): the CA program states of a packet that ends before them
// give "" (no value).
#ifndef SATLINK_CORE_T6STATUSLAYOUT_H
#define SATLINK_CORE_T6STATUSLAYOUT_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

struct T6StatusForm {
    int shift;              // added to the offsets from 82 on: 0, or 2 (T4-plus)
    bool countersInHalves;  // the 64-bit counters as two 32-bit halves
};

// DSP_VERSION, DSP_REVISION, RECEIVER_MAC, and the CAM (58-59) and FPGA
// (4-5) versions; "" for any other parameter.
std::string t6IdentityText(ReceiverParameter p, const uint8_t* packet, int length);

// The demodulator values of bytes 8 and 64-81 (UNCORRECTABLES to PER in the
// table); "" for any other parameter.
std::string t6DemodulatorText(ReceiverParameter p, const uint8_t* packet, int length);

// The other fields of the table (DSP version and revision included, not the
// identity and demodulator values); "" for any other parameter. `index` is
// read only for CA_PROGRAM_STATUS.
std::string t6LayoutText(ReceiverParameter p, const uint8_t* packet, int length, const T6StatusForm& form, int index);

#endif
