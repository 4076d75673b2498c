#ifndef SATLINK_T4J_T4V21_H
#define SATLINK_T4J_T4V21_H

#include "t4j/LegacyReceiver.h"

// The T4V21 legacy receiver: marker '2' at byte 32 of its status
// broadcast, DEVICE_TYPE 3 (its row of kLegacyModels).
class T4V21 : public LegacyReceiver {
public:
    explicit T4V21(const unsigned char* packet);
    ~T4V21() override;
};

#endif
