// Turns one datagram heard from a receiver (a discovery reply or a status
// packet) into an object of the receiver's model class: the table here maps
// every device code to its model's DEVICE_TYPE number and family, whose
// constructor (core/ReceiverFamily.h) makes the object.
#ifndef SATLINK_CORE_RECEIVERFACTORY_H
#define SATLINK_CORE_RECEIVERFACTORY_H

#include <cstdint>
#include <string>

#include "core/Datagram.h"
#include "core/ReceiverFamily.h"

class Receiver;

class ReceiverFactory {
public:
    // Which rows of a shared device code a datagram picks by its byte 33.
    enum Byte33Rule { BYTE33_ANY, BYTE33_HIGH_NIBBLE_5, BYTE33_OTHER };

    // One device code: the model it names and that model's family.
    struct Model {
        uint16_t code;  // device code: byte 32 of a status packet, bytes 2-3 (BE) of a discovery reply
        Byte33Rule byte33;
        int deviceType;  // the DEVICE_TYPE number of the model
        const char* className;
        ReceiverFamilyId family;
    };

    // Every status layout reaches at least this far (the MAC of the legacy
    // models ends at byte 53).
    static constexpr int MIN_STATUS_LENGTH = 54;

    ReceiverFactory() = default;
    ~ReceiverFactory() = default;

    // A new receiver (the caller's to delete) of the model named by the
    // datagram's device code, or null: for a code not in the table, a family
    // not built yet, or a datagram shorter than the layout the code names
    // (40 bytes for a discovery reply, the family's status length for a
    // status packet, 54 for the legacy models either way). The constructor
    // reads a copy of the datagram padded with zeros, never past its end.
    // A non-empty `address` becomes the current RECEIVER_IP; a non-zero
    // `port` the current BROADCAST_STATUS_PORT. A receiver made without a
    // port, or whose model does not keep the port, is marked remote: its
    // status is polled.
    Receiver* Create(const unsigned char* datagram, int length, const std::string& address, int port,
                     bool isStatus);

    // The MAC text of a status packet: bytes 48-53, else 34-39, else 4-9,
    // the first that carries the maker's prefix; "" when none does or the
    // packet is shorter than MIN_STATUS_LENGTH.
    std::string MACFromStatus(const unsigned char* packet, int length);
    // The MAC text of bytes 20-25 of a discovery reply when it carries the
    // maker's prefix; "" otherwise or when shorter than a reply.
    std::string MACFromDiscovery(const unsigned char* reply, int length);

    // Six bytes as "02-48-17-ab-0c-01" (lower-case, two digits each).
    static std::string MACText(const unsigned char* six);
    // True when a MAC text begins with the maker's prefix "02-48-17".
    static bool hasMakerPrefix(const std::string& macText);

    // The table row for a device code (byte 33 decides the shared code
    // 105), or null for a code not in the table.
    static const Model* lookup(uint16_t code, uint8_t byte33);
    // The shortest datagram of that model that Create accepts.
    static int minimumLength(const Model& model, bool isStatus);
    // Length of a family's status packet.
    static int statusLength(ReceiverFamilyId family);
    // True when the model's family is built, so Create makes it.
    static bool buildable(const Model& model);

    static const Model kModels[];
    static const int kModelCount;
};

#endif
