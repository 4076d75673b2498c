// The TJ family: receivers configured by signed table messages on the 19
// configuration ports shared with the TPlus family (a PID list of 16 with
// whole-stream forwarding, CA programs, mini-PAT, CAM watchdog, fixed keys,
// IP remap rules with multicast source remapping), logged in with a signed
// read on port 6519. TJBase holds what every TJ receiver shares; TJ8Base adds
// the TJ8 generation's status packet and its RF, network and reset messages;
// the models declare their parameters (TJModelTable).
//
// A TJ receiver object is made from one of its status packets (the factory
// hands the constructor the datagram; identity values are stored only when
// byte 32 is the model's type code).
#ifndef SATLINK_TJ_TJBASE_H
#define SATLINK_TJ_TJBASE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ConfigGroup.h"
#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "core/SignedLogin.h"
#include "core/SignedMessage.h"
#include "core/StatusPoll.h"
#include "core/TableStore.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"
#include "tj/TJModelTable.h"

class TJBase : public Receiver {
public:
    // The family's tables: 16 entries each (64 for the three fixed-key
    // tables), made for every model whatever it declares. CA_PROGRAM_STATUS
    // holds current entries only (status). Clearing gives every pending entry
    // its free value, except the fixed keys, which no configuration file
    // carries and which are sent only once the caller set all 64 entries.
    static const TableSpec kTables[];
    static const int kTableCount;

    // The login: a 64-byte signed read on port 6519 (the PID port), answered
    // by at least 64 bytes.
    static const LoginExchange kLogin;

    // ---- Configuration groups ----
    // apply(ALL_PARAMETERS) sends, in this order, the PID table, the CA
    // programs (models with SIZE_CA_PROGRAM_LIST), the mini-PAT
    // (SIZE_MINI_PAT_LIST), the RF settings, the CAM watchdog interval
    // (CAM_WATCHDOG_INTERVAL), the fixed keys (SIZE_FIXED_KEY_LIST), the IP
    // remap rules (SIZE_IP_REMAP_LIST) and the network settings, each only
    // when a member of its group is modified, and stops at the first group
    // the receiver does not answer; the groups after it stay modified. A
    // message is built from the pending values and entries, else the current
    // ones; when one of them was neither read nor written, the group's table
    // is read first, and a failing read fails the group without sending. A
    // value that must not be sent (a PID outside 0-8191, a text that is not
    // an address) fails the group without sending. Once answered, the
    // group's set pending values become current and its flags clear. The CA
    // program, mini-PAT, CAM watchdog and fixed-key groups, and their steps,
    // are the core's (core/TableMessages.h, core/Receiver.h).
    static const ConfigGroup kPidGroup;
    static const ConfigGroup kIpRemapGroup;

    TJBase();
    // Does not read `packet`: the model constructor does (constructFromPacket).
    explicit TJBase(const unsigned char* packet);
    ~TJBase() override;

    // ---- Receiver operations ----
    // connected: one status poll (up to 4 tries of `ms`); the packet is
    // thrown away.
    bool connected(int ms) override;
    // Fills the shared key block (core/FamilyMessages.h) with RECEIVER_MAC
    // and the first 8 characters of `password`; true when the signed login
    // read was answered (kLogin).
    bool login(const std::string& password) override;
    // ALL_PARAMETERS: every group in the order above. CAM_WATCHDOG_INTERVAL:
    // the watchdog group alone (true without traffic on a model without it).
    // Any other parameter: false, nothing sent.
    bool apply(ReceiverParameter p) override;
    // Reads, in this order and each even after one failed: the PID table, the
    // mini-PAT, the CA programs and the CAM watchdog interval, the fixed keys
    // and the IP remap rules (each only on a model with it). True when every
    // read made succeeded. A read stores current values, and the pending ones
    // of a group that is not modified; the fixed keys are stored as current
    // entries only.
    bool readCurrentSettings() override;
    // The 38-byte password message (core/FamilyMessages.h) on CP_PASSWORD;
    // the shared key block keeps the new password whatever the answer.
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    // Identity and definition values of the status packet and of the model,
    // as current values; nothing when byte 32 is not the model's type code.
    // A T8N with DSP firmware before 2.10 loses MCAST_SOURCE_REMAP.
    void setFixedParameters(const unsigned char* packet) override;
    // Every table, with unset entries. Once per object.
    void createIndexedParameters() override;
    // Whether a packet heard from the dotted `address` (the current or the
    // pending RECEIVER_IP) is this receiver's status packet: exact length,
    // MAC and type code.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    int numConfigPorts() override;
    uint16_t configPort(int index, ParameterSet set) override;

    // ---- Added by the family ----
    virtual int typeIDCode();        // the type code at byte 32 of the status packet; 0 here
    virtual int receiverTypeCode();  // the model's DEVICE_TYPE number; 1 here
    virtual bool applyNetworkConfig() = 0;
    virtual bool applyRFConfig() = 0;

    // The group messages and their reads (ports: core/ConfigPortTable.h).
    bool applyPIDConfig();
    bool readPIDTable();
    bool applyCAConfig();
    bool readCATable();
    bool applyPATConfig();
    bool readPATTable();
    bool applyCAMWatchdogInterval();
    bool readCAMWatchdogInterval();
    // Sent only when all 64 pending entries of its three tables are set (a
    // read-back never sets them: the bytes the receiver returns may be
    // enciphered).
    bool applyFixedKeys();
    bool readFixedKeys();
    bool applyIPRemapRules();
    bool readIPRemapRules();

protected:
    // What makes a status packet this receiver's (the generation's layout).
    virtual StatusPacketRule statusRule() = 0;
    // The body of a model's initAttributes: every word 0, then the words of
    // `model`, then the value objects.
    void declareParameters(const TJModelInfo& model);
    // The model constructor's steps after the TJBase part: initAttributes,
    // setFixedParameters, createIndexedParameters.
    void constructFromPacket(const unsigned char* packet);
    // The core's table group steps (core/Receiver.h) with the family's key
    // block. When `group` is due: its message from `build` (after `read` when
    // a value was neither read nor written), sent on `portIndex` and, once
    // answered, committed. True when the group was not due or was answered.
    bool sendTableGroup(const ConfigGroup& group, int portIndex, const MessageBuilder& build,
                        const std::function<bool()>& read);
    // The read request on `portIndex`, its reply decoded and stored as a
    // read-back of `group`.
    bool readTableGroup(const ConfigGroup& group, int portIndex, int length, int replyLength,
                        const ReplyDecoder& decode);

    ConfigPortTable m_ports;
};

#endif
