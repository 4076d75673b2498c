#ifndef SATLINK_T4J_T4V3_H
#define SATLINK_T4J_T4V3_H

#include "t4j/LegacyReceiver.h"

// The T4V3 legacy receiver: marker '3' at byte 32 of its status
// broadcast, DEVICE_TYPE 4 (its row of kLegacyModels).
class T4V3 : public LegacyReceiver {
public:
    explicit T4V3(const unsigned char* packet);
    ~T4V3() override;
};

#endif
