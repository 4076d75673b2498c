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
#include <memory>
#include <string>
#include <vector>

#include "core/EnumeratedReceiverParameter.h"
#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"
#include "core/UdpSocket.h"

class Receiver {
public:
    static constexpr int STATUS_PACKET_SIZE = 1500;
    static constexpr int MMI_MENU_OPTIONS = 254;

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
    // family has no such table or the index lies outside it.
    virtual bool setIndexedParameter(ReceiverParameter p, int index, const std::string& text) = 0;
    // The value object of `p`; never null (see the class comment).
    virtual ParameterValue* getParameter(ReceiverParameter p, ParameterSet set);
    // Entry `index` of the table for `p`: the pending entry while it is set
    // when PENDING_PARAMETERS is asked for, else the current entry; the empty
    // value for a missing table or an index outside it. Never null.
    virtual ParameterValue* getIndexedParameter(ReceiverParameter p, int index, ParameterSet set) = 0;
    // Two-index tables (entry j of row i). Base: the empty value / false.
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
    // Stores `packet` (STATUS_PACKET_SIZE bytes) as the status packet when
    // checkStatusPacket accepts it.
    virtual bool acceptStatus(const std::string& address, const unsigned char* packet);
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
    virtual bool getCAMProductInfo() = 0;
    virtual bool getMMIMenu() = 0;
    virtual bool closeMMI() = 0;
    virtual bool getMMIMessage() = 0;
    virtual bool sendMMIMenuOption(int option) = 0;
    virtual bool sendMMIListOption(int option) = 0;
    virtual bool sendMMICancel() = 0;
    virtual bool sendMMIAnswer(const std::string& answer) = 0;
    // Asks for one status packet into `buffer` (STATUS_PACKET_SIZE bytes),
    // waiting `ms` per try. Base: false, nothing sent.
    virtual bool pollStatus(unsigned char* buffer, int ms);
    // Stores `text` as the current value of an existing parameter; the index
    // is not used and the modified flag is not touched.
    virtual bool setCurrentParameter(ReceiverParameter p, const std::string& text, int index = 0);
    // A model sets its attribute words and ends by calling the base body,
    // which creates the value objects.
    virtual void initAttributes() = 0;
    virtual void setFixedParameters(const unsigned char* packet) = 0;
    virtual void createIndexedParameters() = 0;
    virtual void cancelIndexedParameters() = 0;
    virtual void clearIndexedParameters() = 0;
    virtual bool checkStatusPacket(const std::string& address, const unsigned char* packet) = 0;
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
    bool updateStatus();
    bool sendConfig(int index, const unsigned char* message, int length);
    bool getConfig(int index, const unsigned char* request, unsigned char* reply, int requestLength,
                   int replyLength);

protected:
    // The attribute word of `p`; 0 for a code outside 0..228.
    uint16_t attributeWord(int p) const { return isParameterCode(p) ? m_attributes[p] : 0; }
    // The empty value, reset to its fresh state before it is handed out.
    ParameterValue* emptyValue();

    uint16_t m_attributes[MAX_RECEIVER_PARAM] = {};
    std::unique_ptr<ParameterValue> m_pendingValues[MAX_RECEIVER_PARAM];
    std::unique_ptr<ParameterValue> m_currentValues[MAX_RECEIVER_PARAM];
    bool m_modified[MAX_RECEIVER_PARAM] = {};
    unsigned char m_statusPacket[STATUS_PACKET_SIZE] = {};
    UdpSocket m_statusSocket;
    std::vector<UdpSocket> m_configSockets;  // empty while disconnected
    bool m_remote = false;
    // CAM menu option texts (MMI_MENU_OPTIONS entries); T8 family only.
    std::unique_ptr<ParameterValue[]> m_mmiMenuOptions;
    ParameterValue m_emptyValue;
};

#endif
