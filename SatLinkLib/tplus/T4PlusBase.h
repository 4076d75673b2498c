// The T4-plus generation of the TPlus family: the 426-byte status packet
// (tplus/T4PlusStatusDecoder.h), no DVB-S2 bit in the RF message, RF byte 5 =
// 8, the IP remap rules on port 39318. Eight model classes derive from it.
#ifndef SATLINK_TPLUS_T4PLUSBASE_H
#define SATLINK_TPLUS_T4PLUSBASE_H

#include "tplus/TPlusBase.h"

class T4PlusBase : public TPlusBase {
public:
    static const TPlusGeneration kGeneration;

    ~T4PlusBase() override;

    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;

protected:
    T4PlusBase(const TPlusModelInfo& model, uint16_t deviceCode);
    std::string decodeStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
};

#endif
