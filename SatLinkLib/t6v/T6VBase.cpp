/*
 * Implements the receiver behaviour shared by the T6V models; each model passes a T6VDescription
 * that supplies its type codes, its own attribute words, its key block and how its carrier word is
 * decoded. Construction sets the attributes, then the identity values from the packet, then the
 * tables. Status packets are accepted by the family status rule for the receiver's MAC and then
 * decoded one parameter at a time. Apply sends the video program, RF and network groups in that
 * order, and like login, reset and password change it signs with the model's key block.
 */
#include "t6v/T6VBase.h"

#include "core/FamilyMessages.h"
#include "core/RfSettings.h"
#include "core/ServiceDescription.h"
#include "core/Settings.h"
#include "core/SignedLogin.h"
#include "core/itoa.h"
#include "t6v/T6VStatusDecoder.h"
#include "t6v/T6VStreamInfoMessage.h"
#include "t6v/T6VVideoProgramMessage.h"

// Every table of the family (TableStore rules: pending entries for the tables
// the user changes; clear texts are the free values). The PID destinations
// are the port scheme's, which no message of these models carries.
const TableSpec T6VBase::kTables[] = {
    {PID_DESTINATION_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {PID_DESTINATION_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {VPROGRAM_NUMBER, 1, T6V_VPROGRAM_SLOTS, false, TABLE_PENDING, "0"},
    {VPROGRAM_DESTINATION_IP, 1, T6V_VPROGRAM_SLOTS, false, TABLE_PENDING, "0.0.0.0"},
    {VPROGRAM_DESTINATION_PORT, 1, T6V_VPROGRAM_SLOTS, false, TABLE_PENDING, "0"},
    // Program names are filled by the name reader; no message carries them.
    {PROGRAM_NAME, 1, T6V_VPROGRAM_SLOTS, false, TABLE_CURRENT_WRITABLE, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NUMBER, 1, PROGRAM_GUIDE_ENTRIES, false, TABLE_CURRENT_FILLED, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NAME, 1, PROGRAM_GUIDE_ENTRIES, false, TABLE_CURRENT_FILLED, nullptr},
    {CA_SYSTEM_ID, 1, T6V_VPROGRAM_SLOTS, true, TABLE_CURRENT, nullptr},
    {CA_PROGRAM_SCRAMBLED_FLAG, 1, T6V_VPROGRAM_SLOTS, true, TABLE_CURRENT, nullptr},
    {PMT_PID, 1, T6V_VPROGRAM_SLOTS, false, TABLE_CURRENT, nullptr},
    {PMT_VERSION, 1, T6V_VPROGRAM_SLOTS, false, TABLE_CURRENT, nullptr},
    {PROGRAM_STREAM_TYPE, 1, T6V_VPROGRAM_SLOTS, true, TABLE_CURRENT, nullptr},
    {DATA_PID, 1, T6V_VPROGRAM_SLOTS, false, TABLE_CURRENT, nullptr},
    {PCR_PID, 1, T6V_VPROGRAM_SLOTS, false, TABLE_CURRENT, nullptr},
    {AUDIO_PID, T6V_VPROGRAM_SLOTS, T6V_STREAM_AUDIO_ENTRIES, false, TABLE_CURRENT, nullptr},
    {AUDIO_PID_LANGUAGE, T6V_VPROGRAM_SLOTS, T6V_STREAM_AUDIO_ENTRIES, false, TABLE_CURRENT, nullptr},
    {AUDIO_TYPE, T6V_VPROGRAM_SLOTS, T6V_STREAM_AUDIO_ENTRIES, false, TABLE_CURRENT, nullptr},
};
// Derived from the array size, so a row added to kTables is counted without further edits.
const int T6VBase::kTableCount = sizeof kTables / sizeof kTables[0];

namespace {

// The video program group joins scalar stream destination and forwarding values to the three
// tables listed in kVProgramTables.
const ReceiverParameter kVProgramParams[] = {
    VPROGRAM_NUMBER,         VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT, STREAM_DESTINATION_IP,
    STREAM_DESTINATION_PORT, FORWARD_ALL_FLAG,        FORWARD_NULLS_FLAG,
};
const ReceiverParameter kVProgramTables[] = {VPROGRAM_NUMBER, VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_PORT};

const ReceiverParameter kRfParams[] = {
    LBAND_FREQUENCY,   SYMBOL_RATE,
    DVB_SIGNAL_TYPE_CONTROL, LNB_POWER,
    BAND,              POLARITY,
    HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
    POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY,
    LO_FREQUENCY,      CARRIER_OVER_LO,
};

// The list sizes stored as definition values, in storing order.
const struct {
    ReceiverParameter parameter;
    int size;
} kListSizes[] = {
    {SIZE_VPROGRAM_LIST, T6V_VPROGRAM_SLOTS},
    {SIZE_PROGRAM_GUIDE, PROGRAM_GUIDE_ENTRIES},
    {SIZE_AUDIO_PID_LIST, T6V_STREAM_AUDIO_ENTRIES},
};

// Only these identity values are copied from the packet at construction; every other status value
// is decoded on demand.
const ReceiverParameter kIdentity[] = {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, FPGA_VERSION, FPGA_REVISION};

// The byte 5 of the RF message of these models.
const uint8_t kRfByte5 = 0;

}  // namespace

// Defined after the arrays it reads; within one file, statics are initialized in order of
// definition.
const ConfigGroup T6VBase::kVProgramGroup = makeGroup(kVProgramParams, kVProgramTables);
const ConfigGroup T6VBase::kRfGroup = makeGroup(kRfParams);

T6VBase::T6VBase(const T6VDescription& model, const unsigned char* packet) : m_model(model)
{
    // Attributes come first, then values, then tables; the qualified calls reach only this class's
    // versions, never a derived override.
    T6VBase::initAttributes();
    T6VBase::setFixedParameters(packet);
    T6VBase::createIndexedParameters();
}

T6VBase::~T6VBase() = default;

void T6VBase::initAttributes()
{
    // Every attribute is zeroed first; the model's own words are written after the shared
    // declarations, so they win for any parameter both set.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p)
        m_attributes[p] = 0;
    for (size_t i = 0; i < kT6VDeclarationCount; ++i)
        m_attributes[kT6VDeclarations[i].parameter] = kT6VDeclarations[i].word;
    for (size_t i = 0; i < m_model.ownCount; ++i)
        m_attributes[m_model.own[i].parameter] = m_model.own[i].word;
    Receiver::initAttributes();
}

void T6VBase::createIndexedParameters()
{
    // A second call leaves the already defined tables unchanged.
    if (m_tables.count() != 0)
        return;
    m_tables.define(kTables, kTableCount);
    // VIDEO_PID is registered as an alias of DATA_PID rather than as a table of its own.
    m_tables.alias(VIDEO_PID, DATA_PID);
}

// ---------------------------------------------------------------------------
// Identity and status

std::string T6VBase::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    // A null packet yields empty text.
    return packet != nullptr ? t6vIdentityText(p, packet) : std::string();
}

void T6VBase::setFixedParameters(const unsigned char* packet)
{
    // A packet whose byte 32 holds another code (for a T6V, anything but 128) leaves DEVICE_TYPE,
    // the identity values and the list sizes unset.
    if (packet == nullptr || packet[32] != typeIDCode())
        return;
    setCurrentParameter(DEVICE_TYPE, decimalText(receiverTypeCode()));
    for (ReceiverParameter p : kIdentity)
        setCurrentParameter(p, fixedParamFromStatus(p, packet));
    for (const auto& list : kListSizes)
        setCurrentParameter(list.parameter, decimalText(list.size));
}

StatusPacketRule T6VBase::statusRule() const { return familyStatusRule(FAMILY_T6V, typeIDCode()); }

bool T6VBase::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    // A packet is taken only when it comes from this receiver's address and the family rule
    // accepts it for the current MAC.
    return isOwnAddress(address) &&
           StatusPoll::accepts(statusRule(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), packet,
                               length);
}

int T6VBase::pollStatus(unsigned char* buffer, int ms)
{
    // At most STATUS_PACKET_SIZE bytes go into buffer.
    return StatusPoll::run(configSocket(CP_STATUS), statusRule(),
                           getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), ms, buffer,
                           STATUS_PACKET_SIZE);
}

bool T6VBase::connected(int ms) { return statusAnswers(ms); }

std::string T6VBase::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int /*index*/)
{
    // The stored packet's recorded length is used because it may differ from T6V_STATUS_LENGTH;
    // any other buffer is assumed to be full length.
    const int length = packet == m_statusPacket ? m_statusLength : T6V_STATUS_LENGTH;
    // The model's signedCarrierWord flag is passed through so the decoder reads the carrier word
    // as that model reports it.
    return decodeT6VStatus(p, packet, length, m_model.signedCarrierWord);
}

int T6VBase::numConfigPorts() { return m_ports.count(); }

uint16_t T6VBase::configPort(int index, ParameterSet /*set*/) { return m_ports.port(index); }

// ---------------------------------------------------------------------------
// Login, reset, factory reset and password change

bool T6VBase::login(const std::string& password)
{
    // Both lengths of the exchange are the video program message length.
    const LoginExchange exchange = {LOGIN_PORT, T6V_VPROGRAM_MESSAGE_LENGTH, T6V_VPROGRAM_MESSAGE_LENGTH};
    return SignedLogin::run(keyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), password,
                            getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), exchange);
}

bool T6VBase::reset()
{
    // Models that do not declare RESET get false, and nothing is sent.
    if (!hasParameter(RESET))
        return false;
    SignedMessage message = commandCodeMessage(reset_command_code());
    return sendSigned(message, keyBlock(), CP_RESET);
}

bool T6VBase::factoryReset()
{
    // Unlike reset, no parameter check guards this message.
    SignedMessage message = commandCodeMessage(factory_reset_command_code());
    return sendSigned(message, keyBlock(), CP_FACTORY_RESET);
}

bool T6VBase::changePassword(const char* newPassword, const unsigned char* key)
{
    // A null key returns false before anything is built or sent.
    if (key == nullptr)
        return false;
    SignedMessage message = passwordChangeMessage(keyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                                                  newPassword, key, SignedMessage::WITH_RANDOM);
    const bool echoed = sendConfig(CP_PASSWORD, message.data(), static_cast<int>(message.size()));
    // The message, built from the new password and key, is wiped whether or not the receiver
    // echoed it.
    secureWipe(message.data(), message.size());
    return echoed;
}

// ---------------------------------------------------------------------------
// Apply and read order, clearing, and the RF and network groups

bool T6VBase::apply(ReceiverParameter p)
{
    // Only a whole apply is supported; any single parameter returns false.
    if (p != ALL_PARAMETERS)
        return false;
    // In this order, the network last; the first group that fails ends the
    // apply, and the groups after it stay modified for the next one.
    return applyVProgramConfig() && applyRFConfig() && applyNetworkConfig();
}

// Without SIZE_VPROGRAM_LIST there is no list to read, and the read counts as done.
bool T6VBase::readCurrentSettings() { return hasParameter(SIZE_VPROGRAM_LIST) ? readVProgramList() : true; }

void T6VBase::clear(bool withNetwork) { clearPendingValues(withNetwork, kFamilyNetworkGroup); }

bool T6VBase::applyRFConfig()
{
    // An unchanged group returns true without sending, so apply goes on to the next group.
    if (!groupDue(kRfGroup))
        return true;
    // These receivers report their RF settings in their status only.
    Rf30Fields fields;
    // Fields come from pending or current values; the second callback polls the status and
    // refreshes the current values from it. When valuesComplete is false, no RF message is sent
    // and apply stops here.
    if (!valuesComplete([&fields](ValueReader& v) { fields = rf30FieldsFrom(v, true, kRfByte5); },
                        [this] { return pollInto(STATUS_WAIT_MS) && updateStatus(); }))
        return false;
    SignedMessage message = rf30Message(fields);
    // Sent signed on the RF port through the group's send path.
    return sendGroup(kRfGroup, message, keyBlock(), CP_RF);
}

bool T6VBase::applyNetworkConfig()
{
    // The family's shared network group and message builder, signed with this model's key block.
    return applyNetworkGroup(kFamilyNetworkGroup, keyBlock(), CP_NETWORK, networkMessage);
}
