/*
 * The T4J receiver, configured through signed messages keyed by the shared family key block.
 * Construction declares the attribute words, stores the identity from a broadcast whose byte 32 is
 * the type code, and defines the PID table once. apply(ALL_PARAMETERS) sends the PID, RF and
 * network groups in that order. Each send gets a builder that reads values through a ValueReader,
 * plus a reread: the PID table reply, or a status poll followed by updateStatus. Status packets
 * count as this receiver's when they come from its own address and pass the family rule with the
 * stored MAC.
 */
#include "t4j/T4J.h"

#include "core/FamilyMessages.h"
#include "core/ReceiverFamily.h"
#include "core/RfSettings.h"
#include "core/Settings.h"
#include "core/SignedLogin.h"
#include "core/StatusPoll.h"
#include "core/ValueReader.h"
#include "core/itoa.h"
#include "t4j/T4JPidMessage.h"
#include "t4j/T4JStatusDecoder.h"

namespace {

// Attribute words (bits: core/ReceiverParameter.h).
const ParameterWord kAttributes[] = {
    // Identity and definition values.
    {DEVICE_TYPE, 0x1A13},
    {DSP_VERSION, 0x1013},
    {DSP_REVISION, 0x1013},
    {RF_FIRMWARE_VERSION, 0x1013},
    {SIZE_PID_LIST, 0x1013},
    {RECEIVER_MAC, 0x080B},
    {MPE, 0x1083},
    {RESET, 0x1083},
    // Status values.
    {STATUS_TIMESTAMP, 0x200B},
    {FRONT_END_LOCK_LOSS, 0x2013},
    {DATA_SYNC_LOSS, 0x2013},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, 0x2013},
    {UNCORRECTABLES, 0x2013},
    {DEMODULATOR_GAIN, 0x2013},
    {AGCA, 0x2013},
    {AGCN, 0x2013},
    {PID_COUNT, 0x2013},
    {DVB_ACCEPTED, 0x2013},
    {VITERBI_RATE, 0x220B},
    {SIGNAL_LOCK, 0x2283},
    {DATA_LOCK, 0x2283},
    {LNB_FAULT, 0x2283},
    {VBER, 0x2043},
    {CARRIER_TO_NOISE, 0x2043},
    {TOTAL_DVB_PACKETS_ACCEPTED, 0x2103},
    {TOTAL_DVB_PACKETS_RX_IN_ERROR, 0x2103},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, 0x2103},
    {TOTAL_ETHERNET_PACKETS_OUT, 0x2103},
    {ETHERNET_TRANSMIT, 0x2023},
    {ETHERNET_RECEIVE, 0x2023},
    {ETHERNET_TRANSMIT_ERROR, 0x2023},
    {ETHERNET_PACKET_DROPPED, 0x2023},
    {ETHERNET_RECEIVE_ERROR, 0x2023},
    // Settings.
    {RECEIVER_IP, 0x480F},
    {SUBNET_MASK, 0x400F},
    {DEFAULT_GATEWAY_IP, 0x400F},
    {UNICAST_STATUS_IP, 0x400F},
    {UNICAST_STATUS_PORT, 0x4017},
    {BROADCAST_STATUS_PORT, 0x4017},
    {IGMP_ENABLE, 0x4287},
    {CARRIER_OVER_LO, 0x4287},
    {LNB_POWER, 0x4287},
    {BAND, 0x4287},
    {POLARITY, 0x4287},
    {HI_VOLTAGE_SWITCH, 0x4287},
    {LONG_LINE_COMPENSATION_SWITCH, 0x4287},
    {LBAND_FREQUENCY, 0x4047},
    {LO_FREQUENCY, 0x4047},
    {SYMBOL_RATE, 0x6047},
    {PID, 0x4417},
    {PASSWORD, 0x000D},
};

// The PID list (TableStore rules; "8191" is a free entry).
const TableSpec kTables[] = {
    {PID, 1, 16, false, TABLE_PENDING, "8191"},
};

const ReceiverParameter kPidParams[] = {PID};
const ReceiverParameter kRfParams[] = {
    LBAND_FREQUENCY,   SYMBOL_RATE,  LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
    LO_FREQUENCY, CARRIER_OVER_LO,
};

// The RF message's byte 5 on this model.
const uint8_t kRfByte5 = 8;
// The wait of each try of the status poll that reads the settings again.
const int kStatusReadMs = 2000;

// checkStatusPacket and pollStatus share this rule, so both accept the same packets.
StatusPacketRule statusRule() { return familyStatusRule(FAMILY_T4J, T4J::TYPE_ID_CODE); }

// A take over every member of a group: reads each one's value, so that the
// reader tells whether any was neither read nor written.
void touchMembers(ValueReader& values, const ConfigGroup& group)
{
    // The values themselves are thrown away; each read only serves to clear the reader's complete
    // flag when it finds an unset value.
    for (int k = 0; k < group.memberCount; ++k)
        (void)values.single(group.members[k]);
}

}  // namespace

const ConfigGroup T4J::kPidGroup = makeGroup(kPidParams, kPidParams);
const ConfigGroup T4J::kRfGroup = makeGroup(kRfParams);

// The identity is stored before the PID table is defined. A packet without the type code leaves
// the identity unset, but the table is defined all the same.
T4J::T4J(const unsigned char* packet)
{
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

T4J::~T4J() = default;

void T4J::initAttributes() { declareAttributeWords(kAttributes, sizeof kAttributes / sizeof kAttributes[0]); }

void T4J::createIndexedParameters()
{
    // Guarded by the count, so a second call does not define the table again.
    if (m_tables.count() == 0)
        m_tables.define(kTables, sizeof kTables / sizeof kTables[0]);
}

// Identity and definition values, as current values, only from a packet
// whose byte 32 is the T4J's type code.
void T4J::setFixedParameters(const unsigned char* packet)
{
    if (packet == nullptr || packet[32] != typeIDCode())
        return;
    setCurrentParameter(DEVICE_TYPE, decimalText(receiverTypeCode()));
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION})
        setCurrentParameter(p, fixedParamFromStatus(p, packet));
    // The PID list size comes from T4J_PID_ENTRIES, not from the packet.
    setCurrentParameter(SIZE_PID_LIST, decimalText(T4J_PID_ENTRIES));
}

std::string T4J::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    return decodeT4JIdentity(p, packet);
}

// Only a packet taken as this receiver's since the last decode is decoded.
std::string T4J::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int /*index*/)
{
    // The stored status buffer gives "" unless its recorded length is T4J_STATUS_LENGTH. Any other
    // non-null buffer is passed straight to decodeT4JStatus.
    if (packet == nullptr || (packet == m_statusPacket && m_statusLength != T4J_STATUS_LENGTH))
        return std::string();
    return decodeT4JStatus(p, packet);
}

bool T4J::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    // The address is tested first. The MAC compared is the current RECEIVER_MAC, so a receiver
    // without a stored identity matches no packet through that test.
    return isOwnAddress(address) &&
           StatusPoll::accepts(statusRule(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), packet, length);
}

int T4J::pollStatus(unsigned char* buffer, int ms)
{
    // The poll runs on the CP_STATUS socket, filtered by the same rule and MAC, and fills at most
    // STATUS_PACKET_SIZE bytes of `buffer`.
    return StatusPoll::run(configSocket(CP_STATUS), statusRule(),
                           getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), ms, buffer,
                           STATUS_PACKET_SIZE);
}

bool T4J::connected(int ms) { return statusAnswers(ms); }

int T4J::numConfigPorts() { return m_ports.count(); }

uint16_t T4J::configPort(int index, ParameterSet /*set*/) { return m_ports.port(index); }

bool T4J::login(const std::string& password)
{
    // The login exchange goes to LOGIN_PORT and uses the PID message's request and reply lengths.
    const LoginExchange exchange = {LOGIN_PORT, T4J_PID_REQUEST_LENGTH, T4J_PID_REPLY_LENGTH};
    return SignedLogin::run(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                            password, getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), exchange);
}

bool T4J::reset()
{
    // RESET is declared in kAttributes, so this test passes on a T4J. It guards against a model
    // that lacks it.
    if (!hasParameter(RESET))
        return false;
    SignedMessage message = commandCodeMessage(reset_command_code());
    return sendSigned(message, sharedFamilyKeyBlock(), CP_RESET);
}

bool T4J::changePassword(const char* newPassword, const unsigned char* key)
{
    // A null key fails before any message is built.
    if (key == nullptr)
        return false;
    SignedMessage message =
        passwordChangeMessage(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                              newPassword, key, SignedMessage::WITHOUT_RANDOM);
    const bool answered = sendConfig(CP_PASSWORD, message.data(), static_cast<int>(message.size()));
    // The message carries the password, so it is wiped after the send whether or not the receiver
    // answered.
    secureWipe(message.data(), message.size());
    return answered;
}

// The network group is cleared only when withNetwork is true.
void T4J::clear(bool withNetwork) { clearPendingValues(withNetwork, kFamilyNetworkGroup); }

// ---- Configuration groups ----

bool T4J::apply(ReceiverParameter p)
{
    // Single parameters are never applied on their own; only ALL_PARAMETERS sends anything.
    if (p != ALL_PARAMETERS)
        return false;
    // The network last; the first group that fails ends the apply, and the
    // groups after it stay modified for the next one.
    return applyPIDConfig() && applyRFConfig() && applyNetworkConfig();
}

// Only the PID table has a reply to read. The RF and network values come back through the status
// poll instead.
bool T4J::readCurrentSettings() { return readPIDTable(); }

// updateStatus runs only after a successful poll, and both must succeed.
bool T4J::readStatusSettings() { return pollInto(kStatusReadMs) && updateStatus(); }

bool T4J::applyPIDConfig()
{
    return sendBuiltGroup(
        kPidGroup, sharedFamilyKeyBlock(), CP_PID,
        [](ValueReader& v, SignedMessage& m) {
            T4JPidTable table;
            // A table that cannot be built from the reader makes the builder fail, so no PID
            // message is built.
            if (!t4jPidTableFrom(v, table))
                return false;
            m = t4jPidMessage(table);
            return true;
        },
        [this] { return readPIDTable(); });
}

bool T4J::readPIDTable()
{
    return readTableGroup(kPidGroup, sharedFamilyKeyBlock(), CP_PID, T4J_PID_REQUEST_LENGTH, T4J_PID_REPLY_LENGTH,
                          [](const uint8_t* reply, int length, ValueTexts& out) {
                              T4JPidTable table;
                              if (!t4jDecodePidReply(reply, length, table))
                                  return false;
                              // The decoded table becomes value texts, which readTableGroup is
                              // given to store.
                              out = t4jPidValueTexts(table);
                              return true;
                          });
}

bool T4J::applyRFConfig()
{
    return sendBuiltGroup(
        kRfGroup, sharedFamilyKeyBlock(), CP_RF,
        [](ValueReader& v, SignedMessage& m) {
            // The RF builder always succeeds. rf30FieldsFrom takes false and this model's byte-5
            // value.
            m = rf30Message(rf30FieldsFrom(v, false, kRfByte5));
            return true;
        },
        [this] { return readStatusSettings(); });
}

bool T4J::applyNetworkConfig()
{
    // A network group that is not due counts as applied, so apply still returns true.
    if (!groupDue(kFamilyNetworkGroup))
        return true;
    // Every network member is touched through a ValueReader, with the status reread passed
    // alongside. A false result ends the apply before any network message is sent.
    if (!valuesComplete([](ValueReader& v) { touchMembers(v, kFamilyNetworkGroup); },
                        [this] { return readStatusSettings(); }))
        return false;
    return applyNetworkGroup(kFamilyNetworkGroup, sharedFamilyKeyBlock(), CP_NETWORK, t4jNetworkMessage);
}

Receiver* makeT4JReceiver(int deviceType, uint16_t /*deviceCode*/, const unsigned char* packet)
{
    // Only RECEIVER_TYPE_CODE builds a T4J; the device code is ignored and any other type gives
    // nullptr.
    return deviceType == T4J::RECEIVER_TYPE_CODE ? new T4J(packet) : nullptr;
}
