// The texts of the values in the T4J status packet, the 180-byte answer to
// the status poll: the identity fields the object is made from and every
// status and setting value the packet reports, the signal strength in
// percent included.
#ifndef SATLINK_T4J_T4JSTATUSDECODER_H
#define SATLINK_T4J_T4JSTATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

// Exact length of a T4J status packet.
const int T4J_STATUS_LENGTH = 180;
// The T4J's type code at byte 32 of its status packet.
const int T4J_TYPE_CODE = 85;

// The text of identity value `p` (RECEIVER_MAC, DSP_VERSION, DSP_REVISION,
// RF_FIRMWARE_VERSION) of the 180 bytes at `packet`; "" for any other
// parameter.
std::string decodeT4JIdentity(ReceiverParameter p, const uint8_t* packet);

// The text of status value `p` decoded from the 180 bytes at `packet`, or ""
// when the packet gives no value for `p` (nothing to store).
// STATUS_TIMESTAMP is the time of the moment. The caller passes only an
// accepted packet.
std::string decodeT4JStatus(ReceiverParameter p, const uint8_t* packet);

#endif
