// The TPlus family: the T6 and T4-plus receivers, driven by signed messages on
// nineteen configuration ports. TPlusBase carries what both generations do;
// T6Base and T4PlusBase add their status layouts and the small differences of
// their messages (TPlusGeneration); the eighteen model classes add only their
// row of the model table (tplus/TPlusModelTable.h).
//
// A TPlus receiver object is made from one of its status packets.
#ifndef SATLINK_TPLUS_TPLUSBASE_H
#define SATLINK_TPLUS_TPLUSBASE_H

#include <functional>
#include <string>

#include "core/ConfigGroup.h"
#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "core/ReceiverFamily.h"
#include "core/SignedLogin.h"
#include "core/StatusPoll.h"
#include "core/TableStore.h"
#include "tplus/TPlusModelTable.h"

// What tells the two generations apart.
struct TPlusGeneration {
    ReceiverFamilyId family;  // its status packet (length, MAC offset)
    uint16_t ipRemapPort;     // the port of CP_IP_REMAP
    bool dvbs2Bit;            // RF control bit 7 from DVB_SIGNAL_TYPE_CONTROL = 2
    uint8_t rfByte5;          // byte 5 of the RF message
};

class TPlusBase : public Receiver {
public:
    // The family's tables (TableStore rules: pending entries for the tables
    // the user changes; clear texts are the free values; the fixed keys are
    // left alone by clear, no configuration carries them). Every table
    // exists in every model, whatever the model declares.
    static const TableSpec kTables[];
    static const int kTableCount;

    // The login: a signed read request of this length (core/SignedLogin.h)
    // on a socket of its own to the PID table's port (CP_PID); an answer of
    // at least this length counts.
    static constexpr int LOGIN_LENGTH = 248;

    // ---- Configuration groups ----
    // apply(ALL_PARAMETERS) sends, in this order, each group that has a
    // modified member and that the model has (the parameter in brackets):
    // the PID table, the CA programs (SIZE_CA_PROGRAM_LIST), the mini-PAT
    // (SIZE_MINI_PAT_LIST), the RF settings, the CAM watchdog
    // (CAM_WATCHDOG_INTERVAL), the fixed keys (SIZE_FIXED_KEY_LIST), the IP
    // remap rules (SIZE_IP_REMAP_LIST), the CipherSaber settings
    // (CIPHER_SABER_ITERATIONS), the CipherSaber server (CS_SERVER_IP) and the
    // network settings; it stops at the first group that fails. A group's
    // message is built from the pending values, else the current ones; when
    // a value it needs was neither read nor written, the group is read first
    // (the RF and network groups take a fresh status), and a failing read, or
    // a value the message must not carry (a PID that is not 0-8191, an
    // address that is not one), fails the group without sending. Once
    // answered, the group is committed: its set pending values become current
    // and its modified flags clear. Read-backs store current values, and the
    // pending values of groups not modified. The CA program, mini-PAT, CAM
    // watchdog and fixed-key groups, and their steps, are the core's (core/
    // TableMessages.h, core/Receiver.h); these are the family's.
    static const ConfigGroup kPidGroup;
    static const ConfigGroup kRfGroup;
    static const ConfigGroup kIpRemapGroup;
    static const ConfigGroup kCipherSaberGroup;
    static const ConfigGroup kCsServerGroup;

    ~TPlusBase() override;

    // ---- Receiver operations ----
    // connected: one status poll (up to 4 tries of `ms`); the packet is
    // thrown away. login: the signed login (LOGIN_LENGTH) with the family's shared
    // key block (core/FamilyMessages.h), which keeps the MAC and password
    // whatever the answer.
    bool connected(int ms) override;
    bool login(const std::string& password) override;
    // ALL_PARAMETERS: every modified group in the family's order, the network
    // last; the first group that fails ends the apply (false) and the later
    // ones stay modified. CAM_WATCHDOG_INTERVAL: that group alone (true with
    // nothing sent on a model without it). Any other parameter: false.
    bool apply(ReceiverParameter p) override;
    // Every writeable pending value "0" and modified (the network values
    // only when `withNetwork`), the tables to their free values; the fixed
    // keys and the CipherSaber key file are neither changed nor marked.
    void clear(bool withNetwork) override;
    // The 26-byte reset message (core/FamilyMessages.h) on CP_RESET, only for
    // a model with RESET; true when the receiver answered.
    bool reset() override;
    // Every table and setting the model has, in the order of the groups;
    // every read runs, whatever the ones before it gave; true when all did.
    bool readCurrentSettings() override;
    // The 38-byte password change (core/FamilyMessages.h) on CP_PASSWORD:
    // the shared key block takes the new password whatever the answer.
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    // The status poll (core/StatusPoll.h) on CP_STATUS: only a packet of the
    // generation's exact length with the receiver's MAC and one of the
    // model's type codes is taken into `buffer`.
    int pollStatus(unsigned char* buffer, int ms) override;
    // The model's words and value objects.
    void initAttributes() override;
    // Identity and definition values of the packet and of the model, as
    // current values; nothing when byte 32 is not one of the model's type
    // codes.
    void setFixedParameters(const unsigned char* packet) override;
    void createIndexedParameters() override;
    // A status packet heard from the dotted `address` is this receiver's when
    // it came from its current or pending address, has the generation's
    // exact length, one of the model's type codes and its MAC address.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    // The generation's decoder; "" for the receiver's own status packet
    // while it holds no accepted packet of the generation's length.
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int index, ParameterSet set) override;

    // ---- Added by the family ----
    // The type code the object was made for: byte 32 of its status packets.
    int typeIDCode() const { return m_typeCode; }
    // The model's DEVICE_TYPE number.
    int receiverTypeCode() const { return m_model.deviceType; }

    // The group steps of apply, each true when nothing of it is modified.
    // The RF message (30 bytes, CP_RF) and the network message (46 bytes,
    // CP_NETWORK), after which the receiver must be reached at its old or new
    // address before the group commits.
    bool applyPIDConfig();
    bool applyCAConfig();
    bool applyPATConfig();
    bool applyRFConfig();
    bool applyCAMWatchdogInterval();
    // Only when all 64 pending entries of the three tables were set by the
    // caller (no read-back bytes are enciphered again as keys).
    bool applyFixedKeys();
    bool applyIPRemapRules();
    // A key file named in CIPHER_SABER_KEY_FILE (modified, not empty) is read
    // and checked (tplus/CipherSaberKeyFile.h) and sent with 00 01; else the
    // settings alone go with 00 02. A key file that cannot be read, or whose
    // digest does not match, fails the group without sending.
    bool applyCipherSaber();
    bool applyCSServer();
    bool applyNetworkConfig();

    // The reads of readCurrentSettings; each false, changing nothing, when no
    // reply of the table's length came.
    bool readPIDTable();
    bool readPATTable();
    bool readCATable();
    bool readCAMWatchdogInterval();
    // Current values only: the bytes may be enciphered.
    bool readFixedKeys();
    bool readIPRemapRules();
    bool readCipherSaber();
    bool readCSServer();

protected:
    TPlusBase(const TPlusGeneration& generation, const TPlusModelInfo& model, uint16_t deviceCode);

    // The model constructor's steps: initAttributes, setFixedParameters,
    // createIndexedParameters.
    void constructFromPacket(const unsigned char* packet);
    // The generation's decoder of an accepted packet.
    virtual std::string decodeStatus(ReceiverParameter p, const unsigned char* packet, int index) = 0;

    // What makes a status packet this receiver's (length, MAC, type codes).
    StatusPacketRule statusRule() const;
    // A fresh status decoded into current values.
    bool refreshStatus();

private:
    const TPlusGeneration& m_generation;
    const TPlusModelInfo& m_model;
    ConfigPortTable m_ports;
    int m_typeCode;
    int m_altTypeCode;
};

#endif
