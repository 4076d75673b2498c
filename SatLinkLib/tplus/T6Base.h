// The T6 generation of the TPlus family: the 424-byte status packet
// (tplus/T6StatusDecoder.h), the DVB-S2 bit of the RF message (set when
// DVB_SIGNAL_TYPE_CONTROL is 2), RF byte 5 = 0, the IP remap rules on port
// 39316. Ten model classes derive from it.
#ifndef SATLINK_TPLUS_T6BASE_H
#define SATLINK_TPLUS_T6BASE_H

#include "tplus/TPlusBase.h"

class T6Base : public TPlusBase {
public:
    static const TPlusGeneration kGeneration;

    ~T6Base() override;

    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;

protected:
    T6Base(const TPlusModelInfo& model, uint16_t deviceCode);
    std::string decodeStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
};

#endif
