// The texts of the values in the T4-plus status packet, the 426-byte answer to
// the status poll. Pure functions of the packet; the caller passes only an
// accepted packet (exactly the T4-plus family's length).
#ifndef SATLINK_TPLUS_T4PLUSSTATUSDECODER_H
#define SATLINK_TPLUS_T4PLUSSTATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

// The text of an identity or version value (DSP_VERSION, DSP_REVISION,
// RF_FIRMWARE_VERSION, CAM_VERSION, CAM_REVISION, FPGA_VERSION,
// FPGA_REVISION, RECEIVER_MAC), or "" for any other parameter.
std::string decodeT4PlusIdentity(ReceiverParameter p, const uint8_t* packet);

// The text of status or configuration value `p`, or "" when the packet gives
// no value for it. `index` is read only for CA_PROGRAM_STATUS; `deviceType`
// (the receiver's DEVICE_TYPE number) only for the signal strength
// percentage, which the D4OZADE model scales.
std::string decodeT4PlusStatus(ReceiverParameter p, const uint8_t* packet, int index, int deviceType);

#endif
