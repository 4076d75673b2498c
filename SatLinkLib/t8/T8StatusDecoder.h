// The texts of the status values in the T8 status reply, the 94-byte answer
// to the signed status poll.
#ifndef SATLINK_T8_T8STATUSDECODER_H
#define SATLINK_T8_T8STATUSDECODER_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

// The text of status parameter `p` decoded from the 94 bytes at `reply`, or
// "" when the reply gives no value for `p` (nothing to store).
// `lbandFrequency` is the current LBAND_FREQUENCY in MHz, which
// CARRIER_FREQUENCY combines with the frequency offset; STATUS_TIMESTAMP is
// the time of the moment. The caller passes only an accepted reply (exactly
// T8_STATUS_REPLY_LENGTH bytes).
std::string decodeT8Status(ReceiverParameter p, const uint8_t* reply, double lbandFrequency);

#endif
