// The T6VCA video receiver: type code 130, DEVICE_TYPE 27, and the CAM state
// (CAM_STATUS) that only it reports. All its behaviour is T6VBase's; it signs
// with a key block of its own.
#ifndef SATLINK_T6V_T6VCA_H
#define SATLINK_T6V_T6VCA_H

#include "t6v/T6VBase.h"

class T6VCA final : public T6VBase {
public:
    // A receiver object from the packet it was found by (a status packet of
    // 136 bytes). When byte 32 holds another code, the identity values stay
    // unset.
    explicit T6VCA(const unsigned char* packet);
    ~T6VCA() override;

    static const T6VDescription& description();
};

#endif
