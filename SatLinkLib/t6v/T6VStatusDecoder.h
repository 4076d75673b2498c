// The texts of the values in the status packet of the T6V and T6VCA
// receivers, the 136-byte answer to the status poll (the first 136 bytes of
// the T6 layout).
#ifndef SATLINK_T6V_T6VSTATUSDECODER_H
#define SATLINK_T6V_T6VSTATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

const int T6V_STATUS_LENGTH = 136;

// The text of an identity value of the packet (DSP_VERSION, DSP_REVISION,
// CAM_VERSION, CAM_REVISION, FPGA_VERSION, FPGA_REVISION, RECEIVER_MAC);
// "" for any other parameter. `packet` holds at least 136 bytes.
std::string t6vIdentityText(ReceiverParameter p, const uint8_t* packet);

// The text of parameter `p` decoded from the `length` bytes at `packet`, or
// "" when the packet gives no value for `p` (nothing to store) or is not 136
// bytes long. `signedCarrierWord`: the model reads the L-band word of
// CARRIER_FREQUENCY as signed. STATUS_TIMESTAMP is the time of the moment.
std::string decodeT6VStatus(ReceiverParameter p, const uint8_t* packet, int length, bool signedCarrierWord);

#endif
