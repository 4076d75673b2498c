// The T6V family: video receivers that forward up to 12 programs, each to a
// destination of its own, or the whole transport stream, and report stream
// information, program names and a program guide. They use the port scheme
// of the families after T8 (core/ConfigPortTable.h): one signed message per
// configuration group on its own port, the status polled on port 8209.
//
// T6VBase carries everything the family does; the two model classes (T6V,
// T6VCA) hand it their description (t6v/T6VModelTable.h), and each signs with
// a key block of its own.
#ifndef SATLINK_T6V_T6VBASE_H
#define SATLINK_T6V_T6VBASE_H

#include <string>

#include "core/ConfigGroup.h"
#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "core/StatusPoll.h"
#include "t6v/T6VModelTable.h"

class T6VBase : public Receiver {
public:
    // The family's tables. Entry i of the video program tables, of
    // PROGRAM_NAME and of the stream tables, and row i of the audio tables,
    // belong to video program slot i; VIDEO_PID is a second name of DATA_PID.
    // The program guide hands out only the entries a read filled.
    static const TableSpec kTables[];
    static const int kTableCount;

    // The port of the login, the video program port.
    static constexpr uint16_t LOGIN_PORT = 39315;
    // The wait of each try of the status read before a message built from
    // status values, and after a LAN change.
    static constexpr int STATUS_WAIT_MS = 2000;

    ~T6VBase() override;

    // ---- Receiver operations, in their fixed order ----
    // T6VBase.cpp holds construction, identity, tables, the status poll,
    // login, reset, factory reset, password change, apply and the RF and
    // network groups; T6VBasePrograms.cpp the video programs, stream
    // information and program names.

    // The status poll into a scratch buffer (4 tries of `ms`).
    bool connected(int ms) override;
    // Fills the model's key block from RECEIVER_MAC and the first 8
    // characters of `password`, and sends the signed 128-byte read request
    // on a socket of its own to LOGIN_PORT: true when an answer of 128 bytes
    // or more came (4 tries of 1 second).
    bool login(const std::string& password) override;
    // ALL_PARAMETERS only: the video programs, the RF settings and the
    // network settings, in this order, each when a member of its group is
    // modified; the first that fails ends the apply.
    bool apply(ReceiverParameter p) override;
    void clear(bool withNetwork) override;
    // The command code messages (core/FamilyMessages.h): the reset code on
    // CP_RESET, the factory reset code on CP_FACTORY_RESET; true when echoed.
    bool reset() override;
    bool factoryReset() override;
    // The video program read (which also reads the program names).
    bool readCurrentSettings() override;
    // The stream information of the video program slots, then the program
    // names: true when the 1344-byte reply came.
    bool readStreamInfo() override;
    // The SDT sections from index 0 while the replies announce more (at most
    // 256 requests): every slot whose program a service carries gets its
    // name, and the guide lists the services in the order they came. False
    // when a request got no answer or a reply was malformed; what came before
    // is kept.
    bool readProgramNames() override;
    // The password message (core/FamilyMessages.h) on CP_PASSWORD; the key
    // block keeps the new password whatever the receiver answers.
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    // The core's status poll on CP_STATUS: exactly 136 bytes, the
    // receiver's MAC address, the model's type code.
    int pollStatus(unsigned char* buffer, int ms) override;
    // Every word 0, then the family's words and the model's own.
    void initAttributes() override;
    // Identity and definition values of the packet and of the model, as
    // current values; nothing when byte 32 is not the model's type code.
    void setFixedParameters(const unsigned char* packet) override;
    // Every table, with unset entries. Once per object.
    void createIndexedParameters() override;
    // Whether a packet heard from the dotted `address` is this receiver's:
    // sender (current or pending RECEIVER_IP), exact length, MAC and type code.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;
    // Only a packet of the status layout's length is decoded.
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int index, ParameterSet set) override;

    // ---- Added by the family ----
    int typeIDCode() const { return m_model.typeCode; }
    int receiverTypeCode() const { return m_model.deviceType; }
    // The key block this model signs with.
    pstruct* keyBlock() const { return m_model.keyBlock; }

    // ---- Configuration groups ----
    // A group's message is built from the pending values, else the current
    // ones; when a value it needs was neither read nor written, the group is
    // read first (the video programs from the receiver's table, the RF
    // settings from its status), and a failing read fails the group without
    // sending. Once answered, the group's pending values become current and
    // its modified flags clear.
    static const ConfigGroup kVProgramGroup;
    static const ConfigGroup kRfGroup;

    bool applyVProgramConfig();
    // Stores the table read back (pending values too, unless the group is
    // modified), then reads the program names.
    bool readVProgramList();
    bool applyRFConfig();
    // The LAN settings; the receiver must be reached afterwards, where the
    // sockets point or at the pending address, before they are current.
    bool applyNetworkConfig();

protected:
    // The whole construction: attribute words, identity values when byte 32
    // of `packet` (136 bytes) is the model's type code, tables.
    T6VBase(const T6VDescription& model, const unsigned char* packet);

private:
    StatusPacketRule statusRule() const;
    // The current VPROGRAM_NUMBER of every slot, taken unsigned.
    void slotNumbers(uint16_t* numbers);

    const T6VDescription& m_model;
    const ConfigPortTable m_ports;
};

#endif
