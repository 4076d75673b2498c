// The TJ models as data: each model's DEVICE_TYPE number, the type code its
// status packets carry at byte 32, the attribute word of every parameter it
// declares, and its constructor. The device code that goes with the
// DEVICE_TYPE number stands in the factory's table (core/ReceiverFactory).
#ifndef SATLINK_TJ_TJMODELTABLE_H
#define SATLINK_TJ_TJMODELTABLE_H

#include <cstddef>
#include <cstdint>

#include "core/ReceiverParameter.h"

class Receiver;

// One declared parameter and its attribute word (bits: core/ReceiverParameter.h).
using TJDeclaration = ParameterWord;

struct TJModelInfo {
    const char* name;
    int deviceType;  // DEVICE_TYPE number (receiverTypeCode)
    int typeCode;    // byte 32 of its status packets (typeIDCode)
    const TJDeclaration* declarations;
    size_t declarationCount;
    Receiver* (*make)(const unsigned char* packet);
};

enum TJModelId { TJ_MODEL_T8N, TJ_MODEL_COUNT };

extern const TJModelInfo kTJModels[TJ_MODEL_COUNT];

#endif
