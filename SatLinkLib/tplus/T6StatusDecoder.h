// The texts of the values in the T6 status packet, the 424-byte answer to the
// status poll. Pure functions of the packet; the caller passes only an
// accepted packet (exactly the T6 family's length).
#ifndef SATLINK_TPLUS_T6STATUSDECODER_H
#define SATLINK_TPLUS_T6STATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

// The text of an identity or version value (DSP_VERSION, DSP_REVISION,
// CAM_VERSION, CAM_REVISION, FPGA_VERSION, FPGA_REVISION, RECEIVER_MAC), or
// "" for any other parameter.
std::string decodeT6Identity(ReceiverParameter p, const uint8_t* packet);

// The text of status or configuration value `p`, or "" when the packet gives
// no value for it (nothing to store). `index` is read only for
// CA_PROGRAM_STATUS.
std::string decodeT6Status(ReceiverParameter p, const uint8_t* packet, int index);

#endif
