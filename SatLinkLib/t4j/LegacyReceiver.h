// The legacy receivers G4, G4V, T4V, T4V21 and T4V3: older models that are
// only recognised from the status packets they broadcast and show their
// identity; nothing can be configured, polled or logged in to. One
// implementation serves all five; a row of kLegacyModels holds what tells
// them apart, and each model class only names its row.
//
// The status broadcast as these models are read (bytes not listed are not
// read; a broadcast is at least 54 bytes):
//
//   offset  width  order  field
//   0       2      LE     carrier frequency (read by T4V and T4V3 only)
//   32      1      -      the model's marker (its device code)
//   48      6      -      MAC address
#ifndef SATLINK_T4J_LEGACYRECEIVER_H
#define SATLINK_T4J_LEGACYRECEIVER_H

#include <cstdint>
#include <string>

#include "core/Receiver.h"

enum LegacyModelId { LEGACY_G4, LEGACY_G4V, LEGACY_T4V, LEGACY_T4V21, LEGACY_T4V3, LEGACY_MODEL_COUNT };

struct LegacyModelInfo {
    uint8_t marker;         // byte 32 of its status broadcast
    int deviceType;         // its DEVICE_TYPE number
    int pidListSize;        // SIZE_PID_LIST
    bool carrierFrequency;  // its decoder gives CARRIER_FREQUENCY (not declared, so never stored)
    Receiver* (*make)(const unsigned char* packet);
};

// Indexed by LegacyModelId.
extern const LegacyModelInfo kLegacyModels[LEGACY_MODEL_COUNT];

class LegacyReceiver : public Receiver {
public:
    // Length of a legacy status broadcast up to the MAC address.
    static const int STATUS_LENGTH = 54;

    // The receiver of `model`'s row made from a status broadcast (the
    // caller's copy of at least 54 bytes): attribute words, and the identity
    // values only when byte 32 is the model's marker.
    LegacyReceiver(LegacyModelId model, const unsigned char* packet);
    ~LegacyReceiver() override;

    // No exchange of any kind: false at once.
    bool connected(int ms) override;
    // False: there is no login exchange, so no password is ever accepted.
    bool login(const std::string& password) override;
    bool apply(ReceiverParameter p) override;  // false, nothing sent
    // Every writeable parameter (the four network ones) "0" and modified,
    // whatever `withNetwork` says; never sent.
    void clear(bool withNetwork) override;
    bool reset() override;                // false
    bool readCurrentSettings() override;  // false
    bool changePassword(const char* newPassword, const unsigned char* key) override;  // false
    void initAttributes() override;
    void setFixedParameters(const unsigned char* packet) override;
    // A broadcast of this receiver: from its current address (the pending
    // one does not count), at least 54 bytes, its marker and its MAC.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    // RECEIVER_MAC of bytes 48-53; "" for every other parameter.
    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;
    // CARRIER_FREQUENCY for the models whose row says so; "" otherwise.
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override;                           // 0: no configuration socket
    uint16_t configPort(int index, ParameterSet set) override;  // 0

    const LegacyModelInfo& model() const { return m_model; }

private:
    const LegacyModelInfo& m_model;
};

#endif
