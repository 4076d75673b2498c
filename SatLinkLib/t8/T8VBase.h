// The T8 family: receivers driven by numbered signed commands on their one
// command port. T8VBase carries everything the family does; the thirteen
// model classes add only their parameter declarations and identity codes.
//
// A T8 receiver object is made from the 40-byte discovery reply (see
// readDiscoveryInfo for its layout). Every list of the family exists in every
// model, whatever the model declares.
#ifndef SATLINK_T8_T8VBASE_H
#define SATLINK_T8_T8VBASE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Receiver.h"
#include "core/SignedMessage.h"
#include "t8/T8Command.h"
#include "t8/T8MessageFields.h"

class T8VBase : public Receiver {
public:
    // Length of the discovery reply a T8 receiver object is made from.
    static constexpr int DISCOVERY_REPLY_LENGTH = 40;

    // The family's lists, in declaration order. Entry i of every video
    // program list, of PROGRAM_NAME and of the stream lists describes video
    // program entry i; entry i of the remap lists describes remap rule i.
    enum ListId {
        LIST_PID,
        LIST_RAW_FORWARD_FLAG,
        LIST_DESTINATION_MASK,
        LIST_PID_DESTINATION_IP,
        LIST_PID_DESTINATION_PORT,
        LIST_PROGRAM_NUMBER,
        LIST_CA_PROGRAM_NUMBER,
        LIST_FIXED_KEY_PID,
        LIST_FIXED_KEY_SIGN,
        LIST_FIXED_KEY,
        LIST_SOURCE_SOURCE_REMAP,
        LIST_ORIGINAL_IP,
        LIST_NEW_IP,
        LIST_ORIGINAL_PORT,
        LIST_NEW_PORT,
        LIST_IP_REMAP_MASK,
        LIST_IP_REMAP_TTL,
        LIST_IP_REMAP_GATEWAY,
        LIST_IP_REMAP_ACTION,
        LIST_VPROGRAM_NUMBER,
        LIST_VPROGRAM_TYPE,
        LIST_VPROGRAM_ALL_AUDIO_FLAG,
        LIST_VPROGRAM_TELETEXT_FLAG,
        LIST_VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG,
        LIST_VPROGRAM_PMT_FLAG,
        LIST_VPROGRAM_SDT_FLAG,
        LIST_VPROGRAM_NIT_FLAG,
        LIST_VPROGRAM_CAT_FLAG,
        LIST_VPROGRAM_TDT_FLAG,
        LIST_PROGRAM_NAME,
        LIST_PROGRAM_GUIDE_PROGRAM_NUMBER,
        LIST_PROGRAM_GUIDE_PROGRAM_NAME,
        LIST_PROGRAM_GUIDE_PROGRAM_TYPE,
        LIST_VPROGRAM_DESTINATION_IP,
        LIST_VPROGRAM_DESTINATION_PORT,
        LIST_VPROGRAM_DESTINATION_TTL,
        LIST_VPROGRAM_PID,
        LIST_CA_SYSTEM_ID,
        LIST_CA_PROGRAM_SCRAMBLED_FLAG,
        LIST_PMT_PID,
        LIST_PMT_VERSION,
        LIST_PROGRAM_STREAM_TYPE,
        LIST_DATA_PID,  // serves DATA_PID and VIDEO_PID
        LIST_PCR_PID,
        LIST_TELETEXT_PID,
        LIST_TELETEXT_PID_LANGUAGE,
        LIST_AUDIO_PID,
        LIST_AUDIO_PID_LANGUAGE,
        LIST_AUDIO_TYPE,
        LIST_COUNT
    };

    // Shape of one list.
    struct ListSpec {
        ReceiverParameter parameter;
        int rows;               // 1, or 16 for a two-level list (one row per video program entry)
        int entries;            // entries per row
        bool enumerated;        // entries render as the parameter's value texts
        bool pending;           // a current and a pending list; false: one list for both value sets
        const char* clearText;  // text of a pending entry after clearing; nullptr: not cleared
    };
    static const ListSpec kLists[LIST_COUNT];
    // The list that serves `p`, or -1.
    static int listIndex(ReceiverParameter p);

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
    bool setIndexedParameter(ReceiverParameter p, int index, const std::string& text) override;
    ParameterValue* getIndexedParameter(ReceiverParameter p, int index, ParameterSet set) override;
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
    bool pollStatus(unsigned char* buffer, int ms) override;
    // Identity and definition values of the reply and of the model, as
    // current values; nothing when the reply's device code is not the model's.
    void setFixedParameters(const unsigned char* reply) override;
    // Every list, with unset entries, and the CAM menu options. Once per object.
    void createIndexedParameters() override;
    void cancelIndexedParameters() override;
    void clearIndexedParameters() override;
    // Whether a packet heard from the dotted `address` is this receiver's:
    // sender (current or pending RECEIVER_IP), byte 32 equal to the device
    // code and the MAC at bytes 20-25, in that order; a packet shorter than
    // a discovery reply never is.
    bool checkStatusPacket(const std::string& address, const unsigned char* packet) override;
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
    static constexpr int NETWORK_PARAM_COUNT = 6;
    static const ReceiverParameter kNetworkParams[NETWORK_PARAM_COUNT];
    static bool isNetworkParameter(ReceiverParameter p);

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
    static constexpr int RF_PARAM_COUNT = 18;
    static const ReceiverParameter kRfParams[RF_PARAM_COUNT];
    static constexpr int VPROGRAM_PARAM_COUNT = 19;
    static const ReceiverParameter kVProgramParams[VPROGRAM_PARAM_COUNT];
    static constexpr int IP_REMAP_PARAM_COUNT = 11;
    static const ReceiverParameter kIpRemapParams[IP_REMAP_PARAM_COUNT];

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
    // One list of value objects: `rows` rows of `entries` entries.
    class List {
    public:
        void create(int rows, int entries, bool enumerated, ReceiverParameter p);
        bool exists() const { return !m_values.empty(); }
        // Entry `entry` of row `row`; null outside the list or before create.
        ParameterValue* at(int row, int entry) const;

    private:
        int m_rows = 0;
        int m_entries = 0;
        std::vector<std::unique_ptr<ParameterValue>> m_values;
    };

    // The body of a model's initAttributes: every word 0, then the words of
    // the declared sets (T8ParameterSetBits), then the value objects.
    void declareParameters(unsigned sets);
    // The model constructor's steps after the T8VBase part: initAttributes,
    // setFixedParameters, readDiscoveryInfo, createIndexedParameters.
    void constructFromReply(const unsigned char* reply);

    // Entry of list `list`: the pending list for PENDING_PARAMETERS when the
    // list has one, else the current (or only) list; null outside it.
    ParameterValue* listEntry(int list, ParameterSet set, int row, int entry) const;

    // True when a member of the group is modified.
    bool groupDue(const ReceiverParameter* group, int count) const;
    // Runs `take` over the values of a message; when a value it read was set
    // in neither value set, runs `read` (the group's read-back) and `take`
    // again. True once `take` saw only set values.
    bool valuesComplete(const std::function<void(T8ValueReader&)>& take, bool (T8VBase::*read)());
    // The commit of an answered group: every set pending entry of `lists`
    // becomes the current entry; every member's pending (else current) value
    // becomes its current value, an enumerated one as its decimal code; the
    // members' modified flags clear.
    void commitGroup(const ReceiverParameter* group, int count, const ListId* lists, int listCount);
    // Stores read values: current values, list entries and menu options, and
    // the pending value or entry too while its parameter is not modified.
    void storeValues(const T8ValueTexts& texts);
    // A 24-byte read request of `command`; true for a reply of exactly
    // `replyLength` bytes in `reply`.
    bool readReply(T8Command command, unsigned char* reply, int replyLength);
    bool applyRemapRules(bool mip);
    bool readRemapRules(bool mip);

    List m_currentLists[LIST_COUNT];
    List m_pendingLists[LIST_COUNT];  // only for lists with `pending`
    int m_busy = 0;                   // 0 between exchanges
};

#endif
