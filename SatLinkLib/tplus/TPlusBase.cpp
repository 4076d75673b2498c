/*
 * Implements what both TPlus generations share: building the object from a status packet,
 * accepting and polling status packets, login, reset and clear. A model's constructor runs
 * constructFromPacket, which fills the attribute words from the model's declaration sets, stores
 * identity, list-size and capability values from an accepted packet, then defines the family's
 * tables. Packets are matched through statusRule, which joins the generation's family with the
 * object's two type codes. Decoding is left to the generation's decodeStatus and
 * fixedParamFromStatus.
 */
#include "tplus/TPlusBase.h"

#include "core/FamilyMessages.h"
#include "core/Settings.h"
#include "core/SignedLogin.h"
#include "core/TableMessages.h"
#include "core/itoa.h"
#include "tplus/TPlusPidMessage.h"

// Seventeen tables; the last field is the text a cleared entry takes, and the CA states and fixed
// keys have none.
const TableSpec TPlusBase::kTables[] = {
    {PID, 1, TPLUS_PID_ENTRIES, false, TABLE_PENDING, "8191"},
    {RAW_FORWARD_FLAG, 1, TPLUS_PID_ENTRIES, true, TABLE_PENDING, "0"},
    {DESTINATION_MASK, 1, TPLUS_PID_ENTRIES, false, TABLE_PENDING, "0"},
    {PID_DESTINATION_IP, 1, TPLUS_DESTINATIONS, false, TABLE_PENDING, "0.0.0.0"},
    {PID_DESTINATION_PORT, 1, TPLUS_DESTINATIONS, false, TABLE_PENDING, "0"},
    {PROGRAM_NUMBER, 1, PAT_ENTRIES, false, TABLE_PENDING, "0"},
    {PMT_PID, 1, PAT_ENTRIES, false, TABLE_PENDING, "0"},
    {CA_PROGRAM_NUMBER, 1, CA_TABLE_ENTRIES, false, TABLE_PENDING, "0"},
    // Program states come with the status and the CA table's read.
    {CA_PROGRAM_STATUS, 1, CA_TABLE_ENTRIES, true, TABLE_CURRENT_WRITABLE, nullptr},
    {FIXED_KEY_PID, 1, FIXED_KEY_ENTRIES, false, TABLE_PENDING, nullptr},
    {FIXED_KEY_SIGN, 1, FIXED_KEY_ENTRIES, true, TABLE_PENDING, nullptr},
    {FIXED_KEY, 1, FIXED_KEY_ENTRIES, false, TABLE_PENDING, nullptr},
    {ORIGINAL_IP, 1, IP_REMAP_RULES, false, TABLE_PENDING, "0.0.0.0"},
    {NEW_IP, 1, IP_REMAP_RULES, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_MASK, 1, IP_REMAP_RULES, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_TTL, 1, IP_REMAP_RULES, false, TABLE_PENDING, "0"},
    {IP_REMAP_ACTION, 1, IP_REMAP_RULES, true, TABLE_PENDING, "No Action"},
};
// Counted by sizeof, so a row added to kTables needs no other change.
const int TPlusBase::kTableCount = sizeof kTables / sizeof kTables[0];

namespace {

// The list sizes stored as definition values for the models that declare
// the size parameter.
const struct {
    ReceiverParameter parameter;
    int entries;
} kListSizes[] = {
    {SIZE_PID_LIST, TPLUS_PID_ENTRIES},          {SIZE_IP_REMAP_LIST, IP_REMAP_RULES},
    {SIZE_CA_PROGRAM_LIST, CA_TABLE_ENTRIES},    {SIZE_DESTINATION_LIST, TPLUS_DESTINATIONS},
    {SIZE_MINI_PAT_LIST, PAT_ENTRIES},           {SIZE_FIXED_KEY_LIST, FIXED_KEY_ENTRIES},
};

// Capability flags a model shows as "Supported" (those it declares and
// cannot be written).
const ReceiverParameter kCapabilities[] = {MPE, CODE_DOWNLOAD, NETWORK_CODE_DOWNLOAD, FACTORY_RESET,
                                           AUTO_SYMBOL_RATE, AUTO_DVBS_TYPE};

// Values a clear leaves as they are: no configuration carries them.
const ReceiverParameter kNotCleared[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN, CIPHER_SABER_KEY_FILE};

}  // namespace

// Generation and model are held by reference, so both must outlive the object.
TPlusBase::TPlusBase(const TPlusGeneration& generation, const TPlusModelInfo& model, uint16_t deviceCode)
    : m_generation(generation), m_model(model), m_ports(generation.ipRemapPort)
{
    // Made for the second code of a model, the object takes that code as its
    // type code and still accepts the first.
    const bool second = model.altTypeCode >= 0 && deviceCode == model.altTypeCode;
    // Example: typeCode 0x21, altTypeCode 0x22, deviceCode 0x22 gives m_typeCode 0x22 and
    // m_altTypeCode 0x21; any other deviceCode, or a negative altTypeCode, keeps the model's
    // order.
    m_typeCode = second ? model.altTypeCode : model.typeCode;
    m_altTypeCode = second ? model.typeCode : model.altTypeCode;
}

TPlusBase::~TPlusBase() = default;

void TPlusBase::initAttributes()
{
    // Every word starts at 0, so a parameter no matching declaration covers stays at 0.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p)
        m_attributes[p] = 0;
    for (size_t i = 0; i < kTPlusDeclarationCount; ++i) {
        // A declaration applies when its set bits share any bit with the model's sets; a later
        // match for the same parameter overwrites an earlier one.
        if (kTPlusDeclarations[i].set & m_model.sets)
            m_attributes[kTPlusDeclarations[i].parameter] = kTPlusDeclarations[i].word;
    }
    Receiver::initAttributes();
}

void TPlusBase::constructFromPacket(const unsigned char* packet)
{
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

void TPlusBase::createIndexedParameters()
{
    // Tables are defined only while none exist, so a repeated call keeps their entries.
    if (m_tables.count() == 0)
        m_tables.define(kTables, kTableCount);
}

StatusPacketRule TPlusBase::statusRule() const
{
    return familyStatusRule(m_generation.family, m_typeCode, m_altTypeCode);
}

void TPlusBase::setFixedParameters(const unsigned char* packet)
{
    const StatusPacketRule rule = statusRule();
    // A null packet or a type byte matching neither code stores nothing at all, not even
    // DEVICE_TYPE.
    if (packet == nullptr || (packet[rule.typeOffset] != rule.typeCode && packet[rule.typeOffset] != rule.altTypeCode))
        return;
    setCurrentParameter(DEVICE_TYPE, decimalText(receiverTypeCode()));
    static const ReceiverParameter kIdentity[] = {RECEIVER_MAC,  DSP_VERSION,   DSP_REVISION, RF_FIRMWARE_VERSION,
                                                  FPGA_VERSION,  FPGA_REVISION, CAM_VERSION,  CAM_REVISION};
    // A value the generation does not decode, such as RF_FIRMWARE_VERSION on T6, comes back as ""
    // and is passed on as that.
    for (ReceiverParameter p : kIdentity)
        setCurrentParameter(p, fixedParamFromStatus(p, packet));
    for (const auto& size : kListSizes)
        setCurrentParameter(size.parameter, decimalText(size.entries));
    for (ReceiverParameter p : kCapabilities) {
        // Only a capability that is not writeable gets the text Supported.
        if (!parameterWriteable(p))
            setCurrentParameter(p, "Supported");
    }
}

bool TPlusBase::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    // The address check short-circuits the rest; the MAC compared is the current RECEIVER_MAC,
    // which setFixedParameters took from the object's first packet.
    return isOwnAddress(address) &&
           StatusPoll::accepts(statusRule(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), packet,
                               length);
}

int TPlusBase::pollStatus(unsigned char* buffer, int ms)
{
    // The buffer must hold STATUS_PACKET_SIZE bytes.
    return StatusPoll::run(configSocket(CP_STATUS), statusRule(),
                           getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), ms, buffer, STATUS_PACKET_SIZE);
}

std::string TPlusBase::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index)
{
    // Only the object's own stored packet is length-checked here; any other non-null packet goes
    // to the decoder as given, so it must already be accepted.
    if (packet == nullptr || (packet == m_statusPacket && m_statusLength != statusRule().length))
        return std::string();
    return decodeStatus(p, packet, index);
}

// updateStatus runs only after getStatus succeeds.
bool TPlusBase::refreshStatus() { return getStatus() && updateStatus(); }

bool TPlusBase::connected(int ms) { return statusAnswers(ms); }

bool TPlusBase::login(const std::string& password)
{
    const LoginExchange exchange = {configPort(CP_PID, CURRENT_PARAMETERS), LOGIN_LENGTH, LOGIN_LENGTH};
    return SignedLogin::run(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                            password, getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), exchange);
}

int TPlusBase::numConfigPorts() { return m_ports.count(); }

// The set is ignored: current and pending settings share one port table.
uint16_t TPlusBase::configPort(int index, ParameterSet /*set*/) { return m_ports.port(index); }

void TPlusBase::clear(bool withNetwork)
{
    const size_t count = sizeof kNotCleared / sizeof kNotCleared[0];
    ParameterValue kept[count];
    bool keptModified[count];
    // The four kNotCleared values and their modified flags are saved here and written back after
    // the clear, so the clear neither changes nor marks them.
    for (size_t k = 0; k < count; ++k) {
        const ReceiverParameter p = kNotCleared[k];
        if (m_pendingValues[p])
            kept[k] = *m_pendingValues[p];
        keptModified[k] = m_modified[p];
    }
    clearPendingValues(withNetwork, kFamilyNetworkGroup);
    for (size_t k = 0; k < count; ++k) {
        const ReceiverParameter p = kNotCleared[k];
        if (m_pendingValues[p]) {
            m_pendingValues[p]->setM_value(kept[k].getM_value());
            m_pendingValues[p]->setM_isSet(kept[k].isSet());
        }
        m_modified[p] = keptModified[k];
    }
}

bool TPlusBase::reset()
{
    // Without RESET nothing is sent and the result is false.
    if (!hasParameter(RESET))
        return false;
    SignedMessage message = commandCodeMessage(reset_command_code());
    return sendSigned(message, sharedFamilyKeyBlock(), CP_RESET);
}
