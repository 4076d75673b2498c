#ifndef SATLINK_T4J_T4V_H
#define SATLINK_T4J_T4V_H

#include "t4j/LegacyReceiver.h"

// The T4V legacy receiver: marker '4' at byte 32 of its status
// broadcast, DEVICE_TYPE 6 (its row of kLegacyModels).
class T4V : public LegacyReceiver {
public:
    explicit T4V(const unsigned char* packet);
    ~T4V() override;
};

#endif
