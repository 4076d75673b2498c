#ifndef SATLINK_T4J_G4V_H
#define SATLINK_T4J_G4V_H

#include "t4j/LegacyReceiver.h"

// The G4V legacy receiver: marker 'D' at byte 32 of its status
// broadcast, DEVICE_TYPE 8 (its row of kLegacyModels).
class G4V : public LegacyReceiver {
public:
    explicit G4V(const unsigned char* packet);
    ~G4V() override;
};

#endif
