// The thirteen T8 models as data: the parameter sets they are built from,
// the attribute word of every parameter of every set, and each model's
// DEVICE_TYPE number, the sets it declares and its constructor. The model
// classes read their row of this table; the device code that goes with the
// DEVICE_TYPE number stands in the factory's table (core/ReceiverFactory).
#ifndef SATLINK_T8_T8MODELTABLE_H
#define SATLINK_T8_T8MODELTABLE_H

#include <cstddef>
#include <cstdint>

#include "core/ReceiverParameter.h"

// The parameter sets, one bit each.
enum T8ParameterSetBits : unsigned {
    T8_SET_COMMON = 1u << 0,
    T8_SET_CAM = 1u << 1,
    T8_SET_PID = 1u << 2,
    T8_SET_IP_REMAP = 1u << 3,
    T8_SET_MIP_REMAP = 1u << 4,
    T8_SET_PROGRAM = 1u << 5,
    T8_SET_VIDEO = 1u << 6,
    T8_SET_DVBS2 = 1u << 7,
    T8_SET_DHCP = 1u << 8,                // DHCP_ENABLE alone
    T8_SET_MCAST_SOURCE_REMAP = 1u << 9,  // MCAST_SOURCE_REMAP alone
};

// One declared parameter: the set it belongs to and its attribute word. A
// parameter has the same word in every model that declares it.
struct T8Declaration {
    unsigned set;
    ReceiverParameter parameter;
    uint16_t word;
};

extern const T8Declaration kT8Declarations[];
extern const size_t kT8DeclarationCount;

enum T8ModelId {
    T8_MODEL_T8,
    T8_MODEL_T8CA,
    T8_MODEL_T8S2,
    T8_MODEL_T8S2CA,
    T8_MODEL_T8V,
    T8_MODEL_T8VCA,
    T8_MODEL_T8VS2,
    T8_MODEL_T8VS2CA,
    T8_MODEL_T8D,
    T8_MODEL_T8E,
    T8_MODEL_T8R,
    T8_MODEL_T8M,
    T8_MODEL_T8MCA,
    T8_MODEL_COUNT
};

class Receiver;

struct T8ModelInfo {
    int deviceType;  // its DEVICE_TYPE number (receiverTypeCode)
    unsigned sets;   // T8ParameterSetBits
    Receiver* (*make)(const unsigned char* reply);
};

extern const T8ModelInfo kT8Models[T8_MODEL_COUNT];

// The device code of a model: bytes 2 and 3 of its discovery reply.
uint16_t t8DeviceCode(T8ModelId id);

#endif
