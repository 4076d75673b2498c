// What tells one T8 model from another: its row of the model table (device
// code, DEVICE_TYPE number, declared parameter sets). Each model class is
// this template for its row; the behaviour is all T8VBase's.
#ifndef SATLINK_T8_T8MODEL_H
#define SATLINK_T8_T8MODEL_H

#include "t8/T8ModelTable.h"
#include "t8/T8VBase.h"

template <T8ModelId Id>
class T8Model : public T8VBase {
public:
    // Attribute words and value objects only: no identity values, no lists.
    T8Model() { T8Model::initAttributes(); }
    // A complete receiver object from its discovery reply (40 bytes): words,
    // identity, network values and lists. When bytes 2 and 3 hold another
    // code, the identity and network values stay unset.
    explicit T8Model(const unsigned char* reply) : T8VBase(reply) { constructFromReply(reply); }

    void initAttributes() override { declareParameters(kT8Models[Id].sets); }
    int typeIDCode() override { return t8DeviceCode(Id); }
    int receiverTypeCode() override { return kT8Models[Id].deviceType; }
};

#endif
