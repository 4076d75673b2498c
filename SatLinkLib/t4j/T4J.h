// The T4J receiver (device code 85, DEVICE_TYPE 9): a receiver of the
// nineteen-port scheme that keeps one 16-entry PID list, takes signed PID,
// RF, network, reset and password messages, and reports its state in a
// 180-byte status packet (T4JStatusDecoder). It signs with the key block it
// shares with the TPlus and TJ families.
//
// Its RF and LAN settings are read from that status packet: a message is
// built from values the receiver reported or the user wrote, and when one
// was neither, the status is polled first (nothing is sent when that fails).
#ifndef SATLINK_T4J_T4J_H
#define SATLINK_T4J_T4J_H

#include <string>

#include "core/ConfigGroup.h"
#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "t4j/T4JStatusDecoder.h"

class T4J : public Receiver {
public:
    static const int TYPE_ID_CODE = T4J_TYPE_CODE;
    static const int RECEIVER_TYPE_CODE = 9;
    // The login: a signed read request of 24 bytes on a socket of its own to
    // port 6519; an answer of at least 56 bytes accepts it.
    static const uint16_t LOGIN_PORT = 6519;

    // A complete receiver object from a status packet (the caller's copy of
    // at least 180 bytes): attribute words, identity values (only when byte
    // 32 is 85) and the PID list.
    explicit T4J(const unsigned char* packet);
    ~T4J() override;

    // ---- Receiver operations ----
    // connected: one status poll (up to 4 tries of `ms`), the packet thrown
    // away.
    bool connected(int ms) override;
    // The signed login (LOGIN_PORT); fills the shared key block from
    // RECEIVER_MAC and the first 8 characters of `password`.
    bool login(const std::string& password) override;
    // PID list, RF and LNB settings, LAN settings, in this order, each only
    // when modified; stops at the first that fails (ALL_PARAMETERS only).
    bool apply(ReceiverParameter p) override;
    void clear(bool withNetwork) override;
    // The reset message; true when the receiver answered it.
    bool reset() override;
    // Reads the PID list back.
    bool readCurrentSettings() override;
    // The 36-byte password message (no random field), signed with the new
    // password, which the shared key block keeps whatever the answer.
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    // Up to 4 polls of `ms` on the status port; only an exactly 180-byte
    // reply with the receiver's MAC and type code 85 is taken.
    int pollStatus(unsigned char* buffer, int ms) override;
    void initAttributes() override;
    void setFixedParameters(const unsigned char* packet) override;
    void createIndexedParameters() override;
    // A packet of this receiver: from its current or pending address, exactly
    // 180 bytes, its MAC and type code 85.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int index, ParameterSet set) override;

    int typeIDCode() const { return TYPE_ID_CODE; }
    int receiverTypeCode() const { return RECEIVER_TYPE_CODE; }

    // ---- Configuration groups ----
    static const ConfigGroup kPidGroup;
    static const ConfigGroup kRfGroup;

    bool applyPIDConfig();
    bool readPIDTable();
    bool applyRFConfig();
    bool applyNetworkConfig();

private:
    // The settings the status packet reports, read again: true when a
    // status packet of this receiver was taken and decoded.
    bool readStatusSettings();

    ConfigPortTable m_ports;
};

#endif
