// The TJ8 model T8N: its row of the TJ model table (parameters, DEVICE_TYPE
// 29, type code 144); the behaviour is TJBase's and TJ8Base's.
#ifndef SATLINK_TJ_T8N_H
#define SATLINK_TJ_T8N_H

#include "tj/TJ8Base.h"

class T8N : public TJ8Base {
public:
    // Attribute words and value objects only: no identity values, no tables.
    T8N();
    // A complete receiver object from one of its status packets: words,
    // identity and definition values, tables. When byte 32 holds another
    // code, the identity and definition values stay unset.
    explicit T8N(const unsigned char* packet);
    ~T8N() override;

    void initAttributes() override;
    int typeIDCode() override;
    int receiverTypeCode() override;
};

#endif
