// The texts of the values in the TJ8 status packet, the 130-byte answer to
// the status poll (and the packet a TJ8 receiver broadcasts).
#ifndef SATLINK_TJ_TJ8STATUSDECODER_H
#define SATLINK_TJ_TJ8STATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

const int TJ8_STATUS_PACKET_LENGTH = 130;
// Where the packet carries the MAC address and the model's type code.
const int TJ8_STATUS_MAC_OFFSET = 4;
const int TJ8_STATUS_TYPE_OFFSET = 32;

// The identity texts of a packet: CAM_VERSION, CAM_REVISION, FPGA_VERSION,
// FPGA_REVISION, DSP_VERSION, DSP_REVISION and RECEIVER_MAC; "" for any
// other parameter. `packet` holds at least 130 bytes.
std::string tj8IdentityText(ReceiverParameter p, const uint8_t* packet);

// The text of parameter `p` decoded from the 130 bytes at `packet`, or ""
// when the packet gives no value for `p` (nothing to store); STATUS_TIMESTAMP
// is the time of the call. The caller passes only an accepted packet.
std::string decodeTJ8Status(ReceiverParameter p, const uint8_t* packet);

#endif
