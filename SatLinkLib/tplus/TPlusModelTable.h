// The eighteen TPlus models (ten T6, eight T4-plus) as data: the parameter
// sets they are built from, the attribute word of every parameter of every
// set, and each model's DEVICE_TYPE number, status type codes, generation and
// the sets it declares. The model classes read their row of this table; the
// device codes that name them stand in the factory's table
// (core/ReceiverFactory).
#ifndef SATLINK_TPLUS_TPLUSMODELTABLE_H
#define SATLINK_TPLUS_TPLUSMODELTABLE_H

#include <cstddef>
#include <cstdint>

#include "core/ReceiverParameter.h"

// The parameter sets, one bit each.
enum TPlusParameterSetBits : unsigned {
    TPLUS_SET_CORE = 1u << 0,                   // every model
    TPLUS_SET_T6 = 1u << 1,                     // the T6 generation
    TPLUS_SET_T4PLUS = 1u << 2,                 // the T4-plus generation
    TPLUS_SET_CAPABILITIES = 1u << 3,           // MPE, code download, reset
    TPLUS_SET_FPGA = 1u << 4,
    TPLUS_SET_NETWORK_CODE_DOWNLOAD = 1u << 5,
    TPLUS_SET_RF_FIRMWARE = 1u << 6,
    TPLUS_SET_CA = 1u << 7,                     // CA programs, CAM watchdog
    TPLUS_SET_DESTINATIONS = 1u << 8,           // raw PIDs, destinations, mini-PAT
    TPLUS_SET_FORWARD_ALL = 1u << 9,
    TPLUS_SET_IP_REMAP = 1u << 10,
    TPLUS_SET_FIXED_KEYS = 1u << 11,
    TPLUS_SET_CIPHER_SABER = 1u << 12,
    TPLUS_SET_CIPHER_SABER_VERSION = 1u << 13,
    TPLUS_SET_CS_SERVER = 1u << 14,             // RSA and CS flags, CS server
};

// One declared parameter: the set it belongs to and its attribute word. A
// parameter has the same word in every set that declares it.
struct TPlusDeclaration {
    unsigned set;
    ReceiverParameter parameter;
    uint16_t word;
};

extern const TPlusDeclaration kTPlusDeclarations[];
extern const size_t kTPlusDeclarationCount;

enum TPlusModelId {
    TPLUS_MODEL_T6,
    TPLUS_MODEL_R6UVE,
    TPLUS_MODEL_T6CA,
    TPLUS_MODEL_R6IDERO,
    TPLUS_MODEL_Z6IRODAZU,
    TPLUS_MODEL_Z6ARUVAVE2,
    TPLUS_MODEL_Z6UDOVORADUZ,
    TPLUS_MODEL_T6FK,
    TPLUS_MODEL_D6ODURO,
    TPLUS_MODEL_T6J,
    TPLUS_MODEL_T4CA,
    TPLUS_MODEL_D4IROVI,
    TPLUS_MODEL_T4FK,
    TPLUS_MODEL_Z4IZIZO,
    TPLUS_MODEL_T4IPREMAP,
    TPLUS_MODEL_D4OZADE,
    TPLUS_MODEL_T4PLUS,
    TPLUS_MODEL_D4OZEZEVI,
    TPLUS_MODEL_COUNT
};

class Receiver;

struct TPlusModelInfo {
    int deviceType;    // its DEVICE_TYPE number (receiverTypeCode)
    int typeCode;      // byte 32 of its status packets
    int altTypeCode;   // a second device code it is made for and reports; -1: none
    unsigned sets;     // TPlusParameterSetBits
    // A new receiver from the datagram that named `deviceCode`.
    Receiver* (*make)(const unsigned char* packet, uint16_t deviceCode);
};

// Indexed by TPlusModelId.
extern const TPlusModelInfo kTPlusModels[TPLUS_MODEL_COUNT];

// The DEVICE_TYPE number of the model whose signal strength percentage is
// scaled and capped (D4OZADE).
const int D4OZADE_DEVICE_TYPE = 10;

#endif
