// The texts of enumerated parameter values (lock states, switch positions,
// modulations and code rates, CAM states, CA systems, stream types, receiver
// models) and their parsing, for any receiver. The Receiver adds the model
// test on top of these.
#ifndef SATLINK_CORE_VALUETEXTS_H
#define SATLINK_CORE_VALUETEXTS_H

#include <string>

#include "core/ReceiverParameter.h"

// The text of `value` for parameter `p`: the listed text, else the parameter's
// text for other values ("Unknown", "0x%04x", "" ...); "" for a parameter
// without value texts. `highVoltage` makes POLARITY_SWITCHING_VOLTAGE 0 read
// "12-20V" instead of "13-18V".
std::string valueText(ReceiverParameter p, int value, bool highVoltage = false);

// The value of `text` for parameter `p` (exact comparison), or -1 when the
// text names no value or `p` has no parsable texts.
int valueCode(ReceiverParameter p, const std::string& text);

// The "R_" name of receiver model number `deviceType` (1 to 42), or "".
std::string deviceTypeRName(int deviceType);

#endif
