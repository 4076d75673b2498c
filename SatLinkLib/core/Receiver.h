// The abstract receiver: the parameter store every model shares (one
// attribute word, current value, pending value and modified flag per
// parameter), the receiver's sockets and last status packet, and the virtual
// operations each receiver family supplies.
//
// Reads never return null: a parameter the model lacks or cannot read, a code
// outside the vocabulary and a table index outside its table give the empty
// value; writes then answer false. Value objects belong to the receiver.
#ifndef SATLINK_CORE_RECEIVER_H
#define SATLINK_CORE_RECEIVER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigGroup.h"
#include "core/Datagram.h"
#include "core/EnumeratedReceiverParameter.h"
#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"
#include "core/TableStore.h"
#include "core/UdpSocket.h"
#include "core/ValueText.h"

class TiXmlDocument;
class ValueReader;
class SignedMessage;
struct NetworkFields;
struct pstruct;

class Receiver {
public:
    static constexpr int STATUS_PACKET_SIZE = MAX_DATAGRAM;

    Receiver();
    // Frees what the store owns. The sockets are RAII owners and close with
    // the object; owners still call disconnect() first.
    virtual ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // ---- Virtual operations, in their fixed order ----

    // True when the receiver answers the family's liveness probe within `ms`
    // milliseconds per try.
    virtual bool connected(int ms) = 0;
    // Base: true, sends nothing. A signing family fills its key block from
    // RECEIVER_MAC and the first 8 characters of `password` and makes one
    // signed exchange.
    virtual bool login(const std::string& password);

    // Single attribute bits of the word of `p` (false outside 0..228).
    virtual bool parameterReadable(ReceiverParameter p) const;
    virtual bool parameterWriteable(ReceiverParameter p) const;
    virtual bool parameterIsIndexed(ReceiverParameter p) const;
    virtual bool parameterIsIdentifier(ReceiverParameter p) const;
    virtual bool parameterIsDefinition(ReceiverParameter p) const;
    virtual bool parameterIsStatus(ReceiverParameter p) const;
    virtual bool parameterIsConfig(ReceiverParameter p) const;
    virtual bool parameterIsEnumerated(ReceiverParameter p) const;

    // Stores `text` as the pending value of an existing writeable parameter
    // and marks it modified; false otherwise.
    virtual bool setParameter(ReceiverParameter p, const std::string& text);
    // Pending entry `index` of the family's table for `p`; false when the
    // family has no such table or the index lies outside it. Base: the
    // one-level tables of m_tables; a write of a table the user changes
    // marks its parameter modified.
    virtual bool setIndexedParameter(ReceiverParameter p, int index, const std::string& text);
    // The value object of `p`; never null (see the class comment).
    virtual ParameterValue* getParameter(ReceiverParameter p, ParameterSet set);
    // Entry `index` of the table for `p`: the pending entry while it is set
    // when PENDING_PARAMETERS is asked for, else the current entry; the empty
    // value for a missing table or an index outside it (and for an entry of
    // a TABLE_CURRENT_FILLED table never filled). Never null. Base: the
    // one-level tables of m_tables.
    virtual ParameterValue* getIndexedParameter(ReceiverParameter p, int index, ParameterSet set);
    // Two-index tables (entry j of row i), with the same rules. Base: the
    // two-level tables of m_tables.
    virtual ParameterValue* getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set);
    virtual bool setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text);
    // Sends every modified configuration group (ALL_PARAMETERS).
    virtual bool apply(ReceiverParameter p) = 0;
    // Pending values back to the current ones (tables through
    // cancelIndexedParameters); modified flags clear.
    virtual void cancel();
    virtual bool cancelParameter(ReceiverParameter p);
    // Every writeable pending value "0" and modified (network parameters
    // only when `withNetwork`), then clearIndexedParameters().
    virtual void clear(bool withNetwork) = 0;
    virtual bool reset() = 0;
    virtual bool factoryReset();  // base: false
    // Parameter names (p = ALL_PARAMETERS) or the value texts of `p`.
    virtual std::string enumToString(ReceiverParameter p, int value);
    // The inverse; -1 when nothing matches.
    virtual int stringToEnum(ReceiverParameter p, const std::string& text);
    // Fetches one status packet of this receiver into m_statusPacket.
    virtual bool getStatus();
    // Stores the `length` bytes at `packet` as the status packet when
    // checkStatusPacket accepts them.
    virtual bool acceptStatus(const std::string& address, const unsigned char* packet, int length);
    virtual bool readCurrentSettings() = 0;
    virtual bool readStreamInfo();    // base: false
    virtual bool readProgramNames();  // base: false
    // True when `text` equals the asString() of the current value
    // (CURRENT_PARAMETERS) or of the pending value object (PENDING_PARAMETERS,
    // no fallback) exactly; false when the model lacks `p` or has no such
    // value object.
    virtual bool matches(ReceiverParameter p, const std::string& text, ParameterSet set);
    // The first 8 characters of `newPassword`, enciphered under the 16-byte
    // TEA `key`.
    virtual bool changePassword(const char* newPassword, const unsigned char* key) = 0;
    // The CAM menu operations. Base: false, nothing sent (a model without
    // a CAM menu).
    virtual bool getCAMProductInfo();
    virtual bool getMMIMenu();
    virtual bool closeMMI();
    virtual bool getMMIMessage();
    virtual bool sendMMIMenuOption(int option);
    virtual bool sendMMIListOption(int option);
    virtual bool sendMMICancel();
    virtual bool sendMMIAnswer(const std::string& answer);
    // Asks for one status packet into `buffer` (STATUS_PACKET_SIZE bytes),
    // waiting `ms` per try. The length of the packet accepted, 0 when none
    // was (so the result reads as false). Base: 0, nothing sent.
    virtual int pollStatus(unsigned char* buffer, int ms);
    // Stores `text` as the current value of an existing parameter; the index
    // is not used and the modified flag is not touched.
    virtual bool setCurrentParameter(ReceiverParameter p, const std::string& text, int index = 0);
    // A model sets its attribute words and ends by calling the base body,
    // which creates the value objects.
    virtual void initAttributes() = 0;
    virtual void setFixedParameters(const unsigned char* packet) = 0;
    // Base: nothing (a family defines m_tables here).
    virtual void createIndexedParameters();
    // Base: every pending entry of m_tables back to its current entry.
    virtual void cancelIndexedParameters();
    // Base: every pending entry of m_tables to its table's clear text.
    virtual void clearIndexedParameters();
    // Whether the `length` bytes at `packet`, heard from the dotted
    // `address`, are this receiver's status packet.
    virtual bool checkStatusPacket(const std::string& address, const unsigned char* packet, int length) = 0;
    virtual std::string fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet) = 0;
    // "" when the family decodes no such value (nothing to store).
    virtual std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) = 0;
    virtual int numConfigPorts() = 0;
    // 0 means no socket for that index.
    virtual uint16_t configPort(int index, ParameterSet set) = 0;

    // ---- Non-virtual store operations ----

    bool hasParameter(ReceiverParameter p) const;
    // Recounts PID_COUNT or VPROGRAM_COUNT over the table of `set` into the
    // current value; nothing for any other parameter.
    void countParameter(ReceiverParameter p, ParameterSet set);
    void setRemote() { m_remote = true; }
    bool isRemote() const { return m_remote; }

    // ---- Link: sockets, status and configuration exchange ----

    bool connect(int ms, KAVIX_ERRORS& error, bool statusOnly);
    bool _connect(int ms, KAVIX_ERRORS& error, ParameterSet set, bool statusOnly);
    void disconnect();
    // What the last connect learned of the receiver's status: a model with a
    // status port fetches its first status when its sockets open.
    enum ConnectStatus {
        CONNECT_STATUS_NONE,      // nothing fetched: no status port, or the connect failed
        CONNECT_STATUS_ACCEPTED,  // a status packet was accepted and decoded
        CONNECT_STATUS_MISSING    // no status packet was accepted
    };
    ConnectStatus connectStatus() const { return m_connectStatus; }
    bool updateStatus();
    bool sendConfig(int index, const unsigned char* message, int length);
    bool getConfig(int index, const unsigned char* request, unsigned char* reply, int requestLength,
                   int replyLength);
    // getConfig giving the length of the answer taken (at most the bytes
    // copied into `reply`: `replyLength`, or 1500 when it is 0), or -1.
    int getConfigLength(int index, const unsigned char* request, unsigned char* reply, int requestLength,
                        int replyLength);

    // ---- XML documents (SatLinkLib/xml) ----

    // Writes the configuration file of the current values: 0 when saved,
    // else a ConfigSaveResult code (xml/ConfigFileResult.h); a failed save
    // leaves an existing file untouched.
    int saveConfigToXML(const std::string& fileName);
    // Reads a configuration file into the pending values: 0 when the whole
    // file was read, else a ConfigLoadResult code. A failed load leaves
    // nothing pending (every pending change is cancelled).
    int loadConfigFromXML(const std::string& fileName, bool withNetwork);
    // The parameter documents of the current values, each in three forms:
    // saved under a file name (0 when saved), appended to `document`, and
    // printed to `stream` (0 when printed).
    int statusToXML(const std::string& fileName);
    void statusToXML(TiXmlDocument& document);
    int statusToXML(std::FILE* stream);
    int definitionToXML(const std::string& fileName);
    void definitionToXML(TiXmlDocument& document);
    int definitionToXML(std::FILE* stream);
    int configToXML(const std::string& fileName);
    void configToXML(TiXmlDocument& document);
    int configToXML(std::FILE* stream);
    int toXML(const std::string& fileName);
    void toXML(TiXmlDocument& document);
    int toXML(std::FILE* stream);

protected:
    // The body of the initAttributes of a model with one table of words:
    // every word 0, then the `count` words of `words`, then the value objects
    // (Receiver::initAttributes).
    void declareAttributeWords(const ParameterWord* words, size_t count);
    // The attribute word of `p`; 0 for a code outside 0..228.
    uint16_t attributeWord(int p) const { return isParameterCode(p) ? m_attributes[p] : 0; }
    // The empty value, reset to its fresh state before it is handed out.
    ParameterValue* emptyValue();
    // Makes `length` bytes of an accepted status packet the receiver's status
    // packet (the rest of the buffer zeroed) and marks it for the next
    // updateStatus.
    void storeStatus(const unsigned char* packet, int length);
    // pollStatus into a scratch buffer; an accepted reply is stored.
    bool pollInto(int ms);
    // Configuration socket `index` when it is open, else null.
    UdpSocket* configSocket(int index);

    // ---- Configuration groups (core/ConfigGroup.h) ----

    // True when a member of the group is modified.
    bool groupDue(const ConfigGroup& group) const;
    // The commit of an answered group: every set pending entry of its tables
    // becomes the current entry; every member's pending value, when set,
    // becomes its current value (an enumerated one as its decimal code); the
    // members' modified flags clear.
    void commitGroup(const ConfigGroup& group);
    // Stores values read back from the receiver as current values and
    // entries; the pending value or entry too, so that a later change starts
    // from the receiver's state, but only while neither the parameter nor
    // `group` is modified.
    void storeReadBack(const ValueTexts& texts, const ConfigGroup& group);
    // Runs `take` over the values of a message; when a value it read was set
    // in neither value set, runs `read` (the group's read-back) and `take`
    // again, so that a message is never built from values nobody read or
    // wrote. True once `take` saw only set values; false (send nothing) when
    // the read fails or still leaves a value unset.
    bool valuesComplete(const std::function<void(ValueReader&)>& take, const std::function<bool()>& read);
    // ---- Shared steps of the families' messages (core/ReceiverMessages.cpp) ----

    // True when `address` (dotted) is the receiver's current address or the
    // pending one (a change sent but not committed yet).
    bool isOwnAddress(const std::string& address);
    // True when pollStatus brings a status packet within `ms` per try; the
    // packet is thrown away, so no value changes (the liveness test of the
    // families that poll their status).
    bool statusAnswers(int ms);
    // After the receiver took new LAN settings: true when it answers where
    // the sockets point, or, reconnected with the pending address and ports,
    // answers there (`ms` per try of each test).
    bool reachAfterNetworkChange(int ms);
    // Signs `message` with `block` and sends it on configuration socket
    // `portIndex`: true when the receiver answered.
    bool sendSigned(SignedMessage& message, pstruct* block, int portIndex);
    // sendSigned, and once the receiver answered, the commit of `group`.
    bool sendGroup(const ConfigGroup& group, SignedMessage& message, pstruct* block, int portIndex);
    // Makes a group's message from the values it reads; false when a value
    // must not be sent.
    using MessageBuilder = std::function<bool(ValueReader&, SignedMessage&)>;
    // Decodes a read-back reply into value texts; false when it is not one.
    using ReplyDecoder = std::function<bool(const uint8_t*, int, ValueTexts&)>;
    // When `group` is due: its message from `build` (after `read` when a
    // value was neither read nor written; nothing is sent when that read
    // fails or `build` refuses a value), signed with `block`, sent on
    // configuration socket `portIndex` and, once answered, committed; the
    // message is wiped once sent (it may carry keys). True when the group
    // was not due or was answered.
    bool sendBuiltGroup(const ConfigGroup& group, pstruct* block, int portIndex, const MessageBuilder& build,
                        const std::function<bool()>& read);
    // A table read request of `length` bytes (command word 00 `command`,
    // 00 01 unless a message reads with another, core/TableMessages.h)
    // signed with `block` on configuration socket `portIndex`; true for an
    // answer of at least `replyLength` bytes, of which `replyLength` land in
    // `reply`.
    bool readTableReply(pstruct* block, int portIndex, int length, unsigned char* reply, int replyLength,
                        uint8_t command = 0x01 /* TABLE_READ */);
    // readTableReply, the reply decoded and stored as a read-back of `group`.
    bool readTableGroup(const ConfigGroup& group, pstruct* block, int portIndex, int length, int replyLength,
                        const ReplyDecoder& decode, uint8_t command = 0x01 /* TABLE_READ */);
    // The steps of the table groups the TPlus and TJ families share
    // (core/TableMessages.h), on their configuration sockets (core/
    // ConfigPortTable.h), signed with `block`. The sends are sendBuiltGroup
    // (a value neither read nor written is first read back with the group's
    // read); the fixed keys go from the pending entries alone, once all are
    // set, and nothing is read for them. The IP remap rules of `group` take
    // the enable word as ipRemapTableFrom does with `multicastSourceRemap`.
    bool sendCaProgramGroup(pstruct* block);
    bool sendMiniPatGroup(pstruct* block);
    bool sendCamWatchdogGroup(pstruct* block);
    bool sendFixedKeyGroup(pstruct* block);
    bool sendIpRemapGroup(const ConfigGroup& group, pstruct* block, bool multicastSourceRemap,
                          const std::function<bool()>& read);
    // The read-backs of the first three (readTableGroup).
    bool readCaProgramGroup(pstruct* block);
    bool readMiniPatGroup(pstruct* block);
    bool readCamWatchdogGroup(pstruct* block);
    // The fixed-key read stores current entries only: the bytes may be
    // enciphered and must never be sent back as keys.
    bool readFixedKeyEntries(pstruct* block);
    // The network step of the families after T8: when `group` is due, the
    // LAN settings in the family's `layout` (refused without sending when an
    // address is not one), signed with `block`, on socket `portIndex`; then
    // the receiver must be reached again (reachAfterNetworkChange, 2000 ms)
    // before the group is committed.
    bool applyNetworkGroup(const ConfigGroup& group, pstruct* block, int portIndex,
                           SignedMessage (*layout)(const NetworkFields&));

    // The body of clear(): every existing writeable parameter's pending
    // value "0" and modified, except the members of `network` when
    // `withNetwork` is false; then clearIndexedParameters().
    void clearPendingValues(bool withNetwork, const ConfigGroup& network);

    uint16_t m_attributes[MAX_RECEIVER_PARAM] = {};
    std::unique_ptr<ParameterValue> m_pendingValues[MAX_RECEIVER_PARAM];
    std::unique_ptr<ParameterValue> m_currentValues[MAX_RECEIVER_PARAM];
    bool m_modified[MAX_RECEIVER_PARAM] = {};
    // The indexed tables of the model (core/TableStore.h).
    TableStore m_tables;
    unsigned char m_statusPacket[STATUS_PACKET_SIZE] = {};
    UdpSocket m_statusSocket;
    std::vector<UdpSocket> m_configSockets;  // empty while disconnected
    bool m_remote = false;
    // Bytes of the accepted packet in m_statusPacket, and whether it arrived
    // since the last updateStatus (which decodes only such a packet).
    int m_statusLength = 0;
    bool m_statusFresh = false;
    ConnectStatus m_connectStatus = CONNECT_STATUS_NONE;
    ParameterValue m_emptyValue;
};

#endif
