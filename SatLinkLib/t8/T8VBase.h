// The T8 family: receivers driven by numbered signed commands on their one
// command port. T8VBase carries everything the family does; the thirteen
// model classes add only their parameter declarations and identity codes.
//
// A T8 receiver object is made from the 40-byte discovery reply (see
// readDiscoveryInfo for its layout).
#ifndef SATLINK_T8_T8VBASE_H
#define SATLINK_T8_T8VBASE_H

#include <string>

#include "core/ConfigGroup.h"
#include "core/Receiver.h"
#include "core/SignedMessage.h"
#include "core/TableStore.h"
#include "t8/T8Command.h"

class T8VBase : public Receiver {
public:
    // The family's tables, in declaration order. Entry i of every video
    // program table, of PROGRAM_NAME and of the stream tables describes video
    // program entry i; entry i of the remap tables describes remap rule i.
    // VIDEO_PID is a second name of DATA_PID. Every table exists in every
    // model, whatever the model declares.
    static const TableSpec kTables[];
    static const int kTableCount;
    // Entries of the CAM menu option table.
    static constexpr int MMI_MENU_OPTIONS = 254;

    // The list sizes stored as definition values for the models that declare
    // the size parameter, in storing order.
    struct ListSize {
        ReceiverParameter parameter;
        const char* text;
    };
    static const ListSize kListSizes[];
    static const int kListSizeCount;

    T8VBase();
    // Does not read `reply`: the model constructor does (constructFromReply).
    explicit T8VBase(const unsigned char* reply);
    ~T8VBase() override;

    // ---- Receiver operations, in their fixed order ----
    // apply and readCurrentSettings: T8VBaseConfig.cpp; readStreamInfo and
    // readProgramNames: T8VBasePrograms.cpp; the CAM operations:
    // T8VBaseCam.cpp. T8VBase.cpp holds the command transport (connected, login,
    // pollStatus, numConfigPorts, configPort; the exchange itself is
    // T8Transport, the frames T8Command), reset, factory reset and password
    // change, status decoding (T8StatusDecoder) and the indexed parameters.
    // connected: one probe, awaited `ms`; only a 40-byte reply with the
    // receiver's MAC and device code counts. login: fills the family's key
    // block from RECEIVER_MAC and the first 8 characters of `password`;
    // true when the signed status poll (4 tries of 2 s) was answered, whose
    // status is then decoded. pollStatus: up to 4 tries of `ms`, each with a
    // freshly signed request; only an exactly 94-byte reply beginning
    // 0x80 0x02 is taken into `buffer`.
    bool connected(int ms) override;
    bool login(const std::string& password) override;
    ParameterValue* getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set) override;
    bool setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text) override;
    bool apply(ReceiverParameter p) override;
    void clear(bool withNetwork) override;
    bool reset() override;
    bool factoryReset() override;
    bool readCurrentSettings() override;
    bool readStreamInfo() override;
    bool readProgramNames() override;
    bool changePassword(const char* newPassword, const unsigned char* key) override;
    bool getCAMProductInfo() override;
    bool getMMIMenu() override;
    bool closeMMI() override;
    bool getMMIMessage() override;
    bool sendMMIMenuOption(int option) override;
    bool sendMMIListOption(int option) override;
    bool sendMMICancel() override;
    bool sendMMIAnswer(const std::string& answer) override;
    int pollStatus(unsigned char* buffer, int ms) override;
    // Identity and definition values of the reply and of the model, as
    // current values; nothing when the reply's device code is not the model's.
    void setFixedParameters(const unsigned char* reply) override;
    // Every table, with unset entries. Once per object.
    void createIndexedParameters() override;
    // Whether a packet heard from the dotted `address` is this receiver's:
    // sender (current or pending RECEIVER_IP), byte 32 equal to the device
    // code and the MAC at bytes 20-25, in that order; a packet shorter than
    // a discovery reply never is.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) override;
    // The text of an identity value of the discovery reply at `packet`; "".
    std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) override;
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override;
    uint16_t configPort(int index, ParameterSet set) override;

    // ---- Added by the family ----
    virtual int typeIDCode();        // the model's device code; 0 here
    virtual int receiverTypeCode();  // the model's DEVICE_TYPE number; 1 here

    // RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP and COMMAND_PORT from the
    // reply as current values; false, storing nothing, when the device code
    // is not the model's.
    bool readDiscoveryInfo(const unsigned char* reply);
    // The text of one of those four reply fields; "" for any other parameter.
    std::string paramFromDiscovery(ReceiverParameter p, const unsigned char* reply);

    // True when bytes 2 and 3 of `reply` hold the model's device code.
    bool deviceCodeMatches(const unsigned char* reply);

    // ---- Command transport ----
    // Every T8 message goes through these on the one command socket (index
    // 0), waiting 1 second for each of 4 tries; a datagram that does not
    // match is dropped and the try's wait goes on to its deadline (see
    // T8Transport). They fail without sending while disconnected.
    //
    // Sends `message` and waits for a reply that repeats its command word.
    bool sendConfig(int socketIndex, const unsigned char* message, int length);
    // Sends `request` and takes into `reply` the reply that repeats its
    // command word and has exactly `replyLength` bytes (2 to 1500 when 0;
    // `reply` then needs room for 1500). `reply` is untouched on failure.
    bool getConfig(int socketIndex, const unsigned char* request, unsigned char* reply, int requestLength,
                   int replyLength);
    // getConfig giving the length of the reply taken, or -1.
    int getConfigReply(int socketIndex, const unsigned char* request, unsigned char* reply, int requestLength,
                       int replyLength);
    // Signs `request` (fresh `random`) with the family's key block and sends
    // it with sendConfig / getConfigReply on socket 0.
    bool sendCommand(SignedMessage& request);
    int getCommandReply(SignedMessage& request, unsigned char* reply, int replyLength);

    // The settings of the network message, which clear(false) leaves alone.
    static const ConfigGroup kNetworkGroup;

    // The wait of each try of the login's status poll.
    static constexpr int LOGIN_POLL_WAIT_MS = 2000;

    // ---- Configuration groups ----
    // apply(ALL_PARAMETERS) sends, in this order, the video program table,
    // the RF/LNB settings, the remap rules and the network settings, each
    // only when a member of its group is modified, and stops at the first
    // group the receiver does not answer (T8VBaseConfig.cpp, T8VBaseTables.cpp).
    // A group's message is built from the pending values, else the current
    // ones; when a value it needs was neither read nor written, the group is
    // read first, and a failing read fails the group without sending. Once
    // answered, the group's pending values become current and its modified
    // flags clear. Read-backs store current values and the pending values of
    // members not modified.
    static const ConfigGroup kRfGroup;
    // The video program group commits the program tables on a model with
    // programs, the PID table on a flat-PID model; the remap group the five
    // tables of the IP form or all nine of the multicast form.
    static const ConfigGroup kProgramTableGroup;
    static const ConfigGroup kFlatPidGroup;
    static const ConfigGroup kIpRemapGroup;
    static const ConfigGroup kMipRemapGroup;

    bool applyRFConfig();
    bool readRFConfig();
    // After the receiver's answer it is probed (2 s) where the socket now
    // points (closed first when the command port changed); unanswered, the
    // socket is opened on the pending address and port and probed again.
    // Only an answered probe commits the group.
    bool applyNetworkConfig();
    bool readNetworkConfig();
    bool applyVProgramConfig();
    // Also reads the stream information of the video and data programs.
    bool readVProgramList();
    bool applyIPRemapRules();
    bool applyMIPRemapRules();
    bool readIPRemapRules();
    bool readMIPRemapRules();

protected:
    // The body of a model's initAttributes: every word 0, then the words of
    // the declared sets (T8ParameterSetBits), then the value objects.
    void declareParameters(unsigned sets);
    // The model constructor's steps after the T8VBase part: initAttributes,
    // setFixedParameters, readDiscoveryInfo, createIndexedParameters.
    void constructFromReply(const unsigned char* reply);

    // A 24-byte read request of `command`; true for a reply of exactly
    // `replyLength` bytes in `reply`.
    bool readReply(T8Command command, unsigned char* reply, int replyLength);
    bool applyRemapRules(bool mip);
    bool readRemapRules(bool mip);

    int m_busy = 0;                   // 0 between exchanges
};

#endif
