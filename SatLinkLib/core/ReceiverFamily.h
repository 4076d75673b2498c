// The receiver families as the factory sees them: the layout of each family's
// status packet (defined here once for every part of the library) and the
// constructor each built family exports. A family folder defines its
// constructor (declared below) and looks its models up in its own model
// table; the core includes no family header.
#ifndef SATLINK_CORE_RECEIVERFAMILY_H
#define SATLINK_CORE_RECEIVERFAMILY_H

#include <cstdint>

class Receiver;

enum ReceiverFamilyId {
    FAMILY_T8,
    FAMILY_T6,
    FAMILY_T4PLUS,
    FAMILY_TJ8,
    FAMILY_T6V,
    FAMILY_T4J,
    FAMILY_LEGACY,
    FAMILY_COUNT
};

// A new receiver of the model with this DEVICE_TYPE number, made from the
// datagram that named `deviceCode` (a copy padded with zeros to
// MAX_DATAGRAM bytes), or null for a model the family does not have.
using ModelConstructor = Receiver* (*)(int deviceType, uint16_t deviceCode, const unsigned char* packet);

struct ReceiverFamily {
    ReceiverFamilyId id;
    const char* name;
    int statusLength;     // exact length of the family's status packet
    int statusMacOffset;  // where its status packet carries the MAC address; -1: it does not
    ModelConstructor make;  // null while the family is not built: its codes yield no receiver
};

// Indexed by ReceiverFamilyId.
const ReceiverFamily& receiverFamily(ReceiverFamilyId id);

// The constructors of the families (each defined in its folder; the family
// table names those that are built).
Receiver* makeT8Receiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);
Receiver* makeTPlusReceiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);
Receiver* makeTJReceiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);
Receiver* makeT6VReceiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);
Receiver* makeT4JReceiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);
Receiver* makeLegacyReceiver(int deviceType, uint16_t deviceCode, const unsigned char* packet);

#endif
