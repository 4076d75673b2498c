// The T6V video receiver: type code 128, DEVICE_TYPE 26. All its behaviour is
// T6VBase's; it signs with a key block of its own.
#ifndef SATLINK_T6V_T6V_H
#define SATLINK_T6V_T6V_H

#include "t6v/T6VBase.h"

class T6V final : public T6VBase {
public:
    // A receiver object from the packet it was found by (a status packet of
    // 136 bytes). When byte 32 holds another code, the identity values stay
    // unset.
    explicit T6V(const unsigned char* packet);
    ~T6V() override;

    static const T6VDescription& description();
};

#endif
