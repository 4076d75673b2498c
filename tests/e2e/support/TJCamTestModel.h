// A TJ8 model for the tests alone: T8N's parameters and codes plus the CA
// programs, mini-PAT, CAM watchdog and fixed keys that T8N lacks, so that
// the family's dormant steps run against the simulated T8N.
#ifndef RXMT_E2E_TJCAMTESTMODEL_H
#define RXMT_E2E_TJCAMTESTMODEL_H

#include "tj/T8N.h"

class TJCamTestModel : public T8N {
public:
    explicit TJCamTestModel(const unsigned char* packet);
    void initAttributes() override;

    static Receiver* make(const unsigned char* packet) { return new TJCamTestModel(packet); }
};

#endif
