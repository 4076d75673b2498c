// What tells one TPlus model from another: its row of the model table
// (DEVICE_TYPE number, type codes, declared parameter sets) on the base of
// its generation (T6Base or T4PlusBase). Each model class is this template
// for its row; the behaviour is all its bases'.
#ifndef SATLINK_TPLUS_TPLUSMODEL_H
#define SATLINK_TPLUS_TPLUSMODEL_H

#include <cstdint>

#include "tplus/TPlusModelTable.h"

template <class Base, TPlusModelId Id>
class TPlusModel : public Base {
public:
    // Attribute words and value objects only: no identity values, no tables.
    TPlusModel() : Base(kTPlusModels[Id], static_cast<uint16_t>(kTPlusModels[Id].typeCode)) { this->initAttributes(); }
    // A complete receiver object from a status packet of the model, made for
    // `deviceCode` (one of the model's codes): words, identity values and
    // tables. When byte 32 holds none of the model's codes, the identity
    // values stay unset.
    TPlusModel(const unsigned char* packet, uint16_t deviceCode) : Base(kTPlusModels[Id], deviceCode)
    {
        this->constructFromPacket(packet);
    }
};

#endif
