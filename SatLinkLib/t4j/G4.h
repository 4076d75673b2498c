#ifndef SATLINK_T4J_G4_H
#define SATLINK_T4J_G4_H

#include "t4j/LegacyReceiver.h"

// The G4 legacy receiver: marker 'C' at byte 32 of its status
// broadcast, DEVICE_TYPE 5 (its row of kLegacyModels).
class G4 : public LegacyReceiver {
public:
    explicit G4(const unsigned char* packet);
    ~G4() override;
};

#endif
