#include "t8/T8VBase.h"

#include "core/ByteOrder.h"
#include "core/Password.h"
#include "core/ReceiverSearch.h"
#include "core/ReceiverFactory.h"
#include "core/UdpSocket.h"
#include "core/itoa.h"
#include "t8/T8ModelTable.h"
#include "t8/T8StatusDecoder.h"
#include "t8/T8Transport.h"

// Indexed by ListId.
const T8VBase::ListSpec T8VBase::kLists[LIST_COUNT] = {
    {PID, 1, 16, false, true, "8191"},
    {RAW_FORWARD_FLAG, 1, 16, true, true, "0"},
    {DESTINATION_MASK, 1, 16, false, true, "0"},
    {PID_DESTINATION_IP, 1, 16, false, true, "0.0.0.0"},
    {PID_DESTINATION_PORT, 1, 16, false, true, "0"},
    {PROGRAM_NUMBER, 1, 16, false, true, "0"},
    {CA_PROGRAM_NUMBER, 1, 16, false, true, "0"},
    {FIXED_KEY_PID, 1, 64, false, true, "8191"},
    {FIXED_KEY_SIGN, 1, 64, true, true, "0"},
    {FIXED_KEY, 1, 64, false, true, "0000000000000000"},
    {SOURCE_SOURCE_REMAP, 1, 16, true, true, "0"},
    {ORIGINAL_IP, 1, 16, false, true, "0.0.0.0"},
    {NEW_IP, 1, 16, false, true, "0.0.0.0"},
    {ORIGINAL_PORT, 1, 16, false, true, "0"},
    {NEW_PORT, 1, 16, false, true, "0"},
    {IP_REMAP_MASK, 1, 16, false, true, "0.0.0.0"},
    {IP_REMAP_TTL, 1, 16, false, true, "0"},
    {IP_REMAP_GATEWAY, 1, 16, false, true, "0.0.0.0"},
    {IP_REMAP_ACTION, 1, 16, true, true, "No Action"},
    {VPROGRAM_NUMBER, 1, 16, false, true, "0"},
    {VPROGRAM_TYPE, 1, 16, true, true, "0"},
    {VPROGRAM_ALL_AUDIO_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_TELETEXT_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_PMT_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_SDT_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_NIT_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_CAT_FLAG, 1, 16, true, true, "0"},
    {VPROGRAM_TDT_FLAG, 1, 16, true, true, "0"},
    {PROGRAM_NAME, 1, 16, false, false, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NUMBER, 1, 300, false, false, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NAME, 1, 300, false, false, nullptr},
    {PROGRAM_GUIDE_PROGRAM_TYPE, 1, 300, true, false, nullptr},
    {VPROGRAM_DESTINATION_IP, 1, 16, false, true, "0.0.0.0"},
    {VPROGRAM_DESTINATION_PORT, 1, 16, false, true, "0"},
    {VPROGRAM_DESTINATION_TTL, 1, 16, false, true, "4"},
    {VPROGRAM_PID, 16, 8, false, true, "0"},
    {CA_SYSTEM_ID, 1, 16, true, false, nullptr},
    {CA_PROGRAM_SCRAMBLED_FLAG, 1, 16, true, false, nullptr},
    {PMT_PID, 1, 16, false, false, nullptr},
    {PMT_VERSION, 1, 16, false, false, nullptr},
    {PROGRAM_STREAM_TYPE, 1, 16, true, false, nullptr},
    {DATA_PID, 1, 16, false, false, nullptr},
    {PCR_PID, 1, 16, false, false, nullptr},
    {TELETEXT_PID, 1, 16, false, false, nullptr},
    {TELETEXT_PID_LANGUAGE, 1, 16, false, false, nullptr},
    {AUDIO_PID, 16, 32, false, false, nullptr},
    {AUDIO_PID_LANGUAGE, 16, 32, false, false, nullptr},
    {AUDIO_TYPE, 16, 32, false, false, nullptr},
};

const T8VBase::ListSize T8VBase::kListSizes[] = {
    {SIZE_PID_LIST, "16"},        {SIZE_IP_REMAP_LIST, "16"},     {SIZE_CA_PROGRAM_LIST, "16"},
    {SIZE_DESTINATION_LIST, "16"}, {SIZE_MINI_PAT_LIST, "16"},    {SIZE_FIXED_KEY_LIST, "64"},
    {SIZE_VPROGRAM_LIST, "16"},    {SIZE_VPROGRAM_PID_LIST, "8"}, {SIZE_PROGRAM_GUIDE, "300"},
    {SIZE_AUDIO_PID_LIST, "32"},
};
const int T8VBase::kListSizeCount = sizeof kListSizes / sizeof kListSizes[0];

int T8VBase::listIndex(ReceiverParameter p)
{
    if (p == VIDEO_PID)
        p = DATA_PID;
    for (int i = 0; i < LIST_COUNT; ++i) {
        if (kLists[i].parameter == p)
            return i;
    }
    return -1;
}

void T8VBase::List::create(int rows, int entries, bool enumerated, ReceiverParameter p)
{
    m_rows = rows;
    m_entries = entries;
    m_values.clear();
    m_values.reserve(static_cast<size_t>(rows) * static_cast<size_t>(entries));
    for (int i = 0; i < rows * entries; ++i) {
        if (enumerated)
            m_values.push_back(std::make_unique<EnumeratedReceiverParameter>(p));
        else
            m_values.push_back(std::make_unique<ParameterValue>());
    }
}

ParameterValue* T8VBase::List::at(int row, int entry) const
{
    if (row < 0 || row >= m_rows || entry < 0 || entry >= m_entries || m_values.empty())
        return nullptr;
    return m_values[static_cast<size_t>(row) * static_cast<size_t>(m_entries) + static_cast<size_t>(entry)].get();
}

T8VBase::T8VBase() = default;

T8VBase::T8VBase(const unsigned char* reply) { (void)reply; }

T8VBase::~T8VBase() = default;

int T8VBase::typeIDCode() { return 0; }

int T8VBase::receiverTypeCode() { return 1; }

void T8VBase::declareParameters(unsigned sets)
{
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p)
        m_attributes[p] = 0;
    for (size_t i = 0; i < kT8DeclarationCount; ++i) {
        if (kT8Declarations[i].set & sets)
            m_attributes[kT8Declarations[i].parameter] = kT8Declarations[i].word;
    }
    Receiver::initAttributes();
}

void T8VBase::constructFromReply(const unsigned char* reply)
{
    initAttributes();
    setFixedParameters(reply);
    readDiscoveryInfo(reply);
    createIndexedParameters();
}

ParameterValue* T8VBase::listEntry(int list, ParameterSet set, int row, int entry) const
{
    if (list < 0 || list >= LIST_COUNT)
        return nullptr;
    if (set == PENDING_PARAMETERS && kLists[list].pending)
        return m_pendingLists[list].at(row, entry);
    return m_currentLists[list].at(row, entry);
}

void T8VBase::createIndexedParameters()
{
    if (m_currentLists[0].exists())
        return;
    for (int i = 0; i < LIST_COUNT; ++i) {
        const ListSpec& spec = kLists[i];
        m_currentLists[i].create(spec.rows, spec.entries, spec.enumerated, spec.parameter);
        if (spec.pending)
            m_pendingLists[i].create(spec.rows, spec.entries, spec.enumerated, spec.parameter);
    }
    m_mmiMenuOptions = std::make_unique<ParameterValue[]>(MMI_MENU_OPTIONS);
}

// The discovery reply, 40 bytes, answer to the discovery request (whether
// broadcast, sent to the receiver's address or to its command port):
//
//   offset  width  order  field                 parameter (current value, text form)
//   0       1      -      0x80                  -
//   1       1      -      0x0C                  -
//   2       2      BE     device code           - (compared with typeIDCode)
//   4       2      BE     DSP version           DSP_VERSION, decimal
//   6       2      BE     DSP revision          DSP_REVISION, decimal
//   8       2      BE     DSP minor revision    DSP_MINOR_REVISION, decimal
//   10      2      BE     protocol version      PROTOCOL_VERSION, decimal
//   12      2      BE     protocol revision     PROTOCOL_REVISION, decimal
//   14      2      BE     CAM version           CAM_VERSION (CAM models), decimal
//   16      2      BE     CAM revision          CAM_REVISION (CAM models), decimal
//   18      1      -      FPGA version          FPGA_VERSION, decimal
//   19      1      -      FPGA revision         FPGA_REVISION, decimal
//   20      6      -      MAC address           RECEIVER_MAC, "02-48-17-ab-0c-01"
//   26      4      -      IPv4 address          RECEIVER_IP, dotted
//   30      4      -      subnet mask           SUBNET_MASK, dotted
//   34      4      -      default gateway       DEFAULT_GATEWAY_IP, dotted
//   38      2      BE     command port          COMMAND_PORT, decimal 0-65535
//
// fixedParamFromStatus gives the identity texts (offsets 4-25),
// paramFromDiscovery the network texts (offsets 26-39).
std::string T8VBase::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    int offset = -1;
    switch (p) {
    case DSP_VERSION: offset = 4; break;
    case DSP_REVISION: offset = 6; break;
    case DSP_MINOR_REVISION: offset = 8; break;
    case PROTOCOL_VERSION: offset = 10; break;
    case PROTOCOL_REVISION: offset = 12; break;
    case CAM_VERSION: offset = 14; break;
    case CAM_REVISION: offset = 16; break;
    case FPGA_VERSION: return std::to_string(packet[18]);
    case FPGA_REVISION: return std::to_string(packet[19]);
    case RECEIVER_MAC: return ReceiverFactory::MACText(packet + 20);
    default: return "";
    }
    return std::to_string(getU16be(packet + offset));
}

std::string T8VBase::paramFromDiscovery(ReceiverParameter p, const unsigned char* reply)
{
    switch (p) {
    case RECEIVER_IP: return formatIPv4(getU32be(reply + 26));
    case SUBNET_MASK: return formatIPv4(getU32be(reply + 30));
    case DEFAULT_GATEWAY_IP: return formatIPv4(getU32be(reply + 34));
    case COMMAND_PORT: return std::to_string(getU16be(reply + 38));
    default: return "";
    }
}

bool T8VBase::deviceCodeMatches(const unsigned char* reply)
{
    const uint16_t code = static_cast<uint16_t>(typeIDCode());
    return getU16be(reply + 2) == code;
}

void T8VBase::setFixedParameters(const unsigned char* reply)
{
    if (!deviceCodeMatches(reply))
        return;
    char number[12];
    setCurrentParameter(DEVICE_TYPE, itoa(receiverTypeCode(), number, 10));
    static const ReceiverParameter kIdentity[] = {RECEIVER_MAC,  PROTOCOL_VERSION,   PROTOCOL_REVISION,
                                                  DSP_VERSION,   DSP_REVISION,       DSP_MINOR_REVISION,
                                                  FPGA_VERSION,  FPGA_REVISION};
    for (ReceiverParameter p : kIdentity)
        setCurrentParameter(p, fixedParamFromStatus(p, reply));
    if (hasParameter(CAM_VERSION)) {
        setCurrentParameter(CAM_VERSION, fixedParamFromStatus(CAM_VERSION, reply));
        setCurrentParameter(CAM_REVISION, fixedParamFromStatus(CAM_REVISION, reply));
    }
    for (int i = 0; i < kListSizeCount; ++i) {
        if (hasParameter(kListSizes[i].parameter))
            setCurrentParameter(kListSizes[i].parameter, kListSizes[i].text);
    }
}

bool T8VBase::readDiscoveryInfo(const unsigned char* reply)
{
    if (!deviceCodeMatches(reply))
        return false;
    static const ReceiverParameter kNetwork[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT};
    for (ReceiverParameter p : kNetwork)
        setCurrentParameter(p, paramFromDiscovery(p, reply));
    return true;
}

bool T8VBase::checkStatusPacket(const std::string& address, const unsigned char* packet)
{
    if (m_receivedLength < DISCOVERY_REPLY_LENGTH)
        return false;
    if (address != getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString() &&
        address != getParameter(RECEIVER_IP, PENDING_PARAMETERS)->asString())
        return false;
    if (packet[32] != typeIDCode())
        return false;
    return matches(RECEIVER_MAC, fixedParamFromStatus(RECEIVER_MAC, packet), CURRENT_PARAMETERS);
}

// ---------------------------------------------------------------------------
// Command transport: the probe, the status poll, login and the two exchange
// primitives every T8 message goes through (T8Transport). Each exchange holds
// the busy counter through a scope guard.

const ReceiverParameter T8VBase::kNetworkParams[T8VBase::NETWORK_PARAM_COUNT] = {
    RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT, IGMP_ENABLE, DHCP_ENABLE};

int T8VBase::numConfigPorts() { return 1; }

uint16_t T8VBase::configPort(int /*index*/, ParameterSet set)
{
    return static_cast<uint16_t>(getParameter(COMMAND_PORT, set)->asShort());
}

bool T8VBase::connected(int ms)
{
    UdpSocket* socket = configSocket(0);
    if (socket == nullptr)
        return false;
    T8Transport::BusyGuard busy(m_busy);
    if (!busy.held())
        return false;
    uint8_t probe[ReceiverSearch::DISCOVERY_REQUEST_LENGTH];
    ReceiverSearch::buildDiscoveryRequest(probe);
    const std::string mac = getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString();
    const int code = typeIDCode();
    const T8Transport::Plan once = {1, ms, false, nullptr};
    uint8_t reply[T8_PROBE_REPLY_LENGTH];
    return T8Transport::exchange(socket, probe, sizeof probe, once,
                                 [&mac, code](const uint8_t* d, int n) { return t8ProbeReplyMatches(d, n, mac, code); },
                                 reply, sizeof reply) >= 0;
}

bool T8VBase::pollStatus(unsigned char* buffer, int ms)
{
    T8Transport::BusyGuard busy(m_busy);
    if (!busy.held() || buffer == nullptr)
        return false;
    // A fresh `random` and signature for every try.
    SignedMessage request = t8Request(T8_STATUS_POLL);
    const T8Transport::Plan plan = {T8Transport::TRIES, ms, false, [&request] { request.sign(t8KeyBlock()); }};
    const int n = T8Transport::exchange(configSocket(0), request.data(), request.size(), plan, t8StatusReplyAccepted,
                                        buffer, STATUS_PACKET_SIZE);
    if (n < 0)
        return false;
    m_receivedLength = n;
    return true;
}

bool T8VBase::login(const std::string& password)
{
    pstruct* block = t8KeyBlock();
    clearKeyBlock(block);
    setKeyBlockMac(block, getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString().c_str());
    setKeyBlockPassword(block, password.c_str());
    if (!pollInto(LOGIN_POLL_WAIT_MS))
        return false;
    updateStatus();
    return true;
}

bool T8VBase::sendConfig(int socketIndex, const unsigned char* message, int length)
{
    T8Transport::BusyGuard busy(m_busy);
    if (!busy.held() || message == nullptr || length < 2)
        return false;
    return T8Transport::sendForEcho(configSocket(socketIndex), message, static_cast<size_t>(length));
}

bool T8VBase::getConfig(int socketIndex, const unsigned char* request, unsigned char* reply, int requestLength,
                        int replyLength)
{
    return getConfigReply(socketIndex, request, reply, requestLength, replyLength) >= 0;
}

int T8VBase::getConfigReply(int socketIndex, const unsigned char* request, unsigned char* reply, int requestLength,
                            int replyLength)
{
    T8Transport::BusyGuard busy(m_busy);
    if (!busy.held() || request == nullptr || reply == nullptr || requestLength < 2)
        return -1;
    return T8Transport::getReply(configSocket(socketIndex), request, static_cast<size_t>(requestLength), reply,
                                 replyLength);
}

bool T8VBase::sendCommand(SignedMessage& request)
{
    request.sign(t8KeyBlock());
    return sendConfig(0, request.data(), static_cast<int>(request.size()));
}

int T8VBase::getCommandReply(SignedMessage& request, unsigned char* reply, int replyLength)
{
    request.sign(t8KeyBlock());
    return getConfigReply(0, request.data(), reply, static_cast<int>(request.size()), replyLength);
}

// ---------------------------------------------------------------------------
// Reset, factory reset and password change: one echoed command each.

bool T8VBase::reset()
{
    if (!hasParameter(RESET))
        return false;
    SignedMessage request = t8Request(T8_RESET);
    return sendCommand(request);
}

bool T8VBase::factoryReset()
{
    SignedMessage request = t8Request(T8_FACTORY_RESET);
    return sendCommand(request);
}

// Signed with the MAC and the new password, the MAC and password blocks
// enciphered under `key`; the family's key block takes the new password only
// once the receiver has echoed the request.
bool T8VBase::changePassword(const char* newPassword, const unsigned char* key)
{
    if (key == nullptr)
        return false;
    pstruct working = *t8KeyBlock();
    const std::string mac = getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString();
    SignedMessage request = t8ChangePasswordRequest(mac.c_str(), newPassword, key, messageRandom(), &working);
    const bool echoed = sendConfig(0, request.data(), static_cast<int>(request.size()));
    if (echoed)
        *t8KeyBlock() = working;
    secureWipe(&working, sizeof working);
    secureWipe(request.data(), request.size());
    return echoed;
}

// ---------------------------------------------------------------------------
// Status: the 94-byte reply of an accepted poll only.

std::string T8VBase::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int /*index*/)
{
    if (packet == nullptr || (packet == m_statusPacket && m_statusLength != T8_STATUS_REPLY_LENGTH))
        return std::string();
    const double lband = p == CARRIER_FREQUENCY ? getParameter(LBAND_FREQUENCY, CURRENT_PARAMETERS)->asFloat() : 0.0;
    return decodeT8Status(p, packet, lband);
}

// ---------------------------------------------------------------------------
// Indexed parameters. One-index operations serve the lists of one row; the
// two-index operations the program PID rows and the audio rows. An index
// outside a list reads the empty value and makes a write answer false.

namespace {

bool isGuide(ReceiverParameter p)
{
    return p == PROGRAM_GUIDE_PROGRAM_NUMBER || p == PROGRAM_GUIDE_PROGRAM_NAME || p == PROGRAM_GUIDE_PROGRAM_TYPE;
}

}  // namespace

ParameterValue* T8VBase::getIndexedParameter(ReceiverParameter p, int index, ParameterSet set)
{
    if (p == MMI_MENU_OPTION) {
        if (!m_mmiMenuOptions || index < 0 || index >= MMI_MENU_OPTIONS)
            return emptyValue();
        return &m_mmiMenuOptions[index];
    }
    const int list = listIndex(p);
    if (list < 0 || kLists[list].rows != 1)
        return emptyValue();
    ParameterValue* current = m_currentLists[list].at(0, index);
    if (current == nullptr)
        return emptyValue();
    if (isGuide(p))
        return current->isSet() ? current : emptyValue();
    if (set == PENDING_PARAMETERS && kLists[list].pending) {
        ParameterValue* pending = m_pendingLists[list].at(0, index);
        if (pending != nullptr && pending->isSet())
            return pending;
    }
    return current;
}

bool T8VBase::setIndexedParameter(ReceiverParameter p, int index, const std::string& text)
{
    const int list = listIndex(p);
    if (list < 0 || kLists[list].rows != 1)
        return false;
    if (kLists[list].pending) {
        ParameterValue* pending = m_pendingLists[list].at(0, index);
        if (pending == nullptr)
            return false;
        pending->setM_value(text);
        m_modified[p] = true;
        return true;
    }
    // Program names are filled by the name reader; no message carries them.
    if (p != PROGRAM_NAME)
        return false;
    ParameterValue* entry = m_currentLists[list].at(0, index);
    if (entry == nullptr)
        return false;
    entry->setM_value(text);
    return true;
}

ParameterValue* T8VBase::getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set)
{
    const int list = listIndex(p);
    if (list < 0 || kLists[list].rows == 1)
        return emptyValue();
    // No fall-back to the current entry here: a pending read gives the
    // pending entry, set or not.
    ParameterValue* entry = listEntry(list, set, i, j);
    return entry != nullptr ? entry : emptyValue();
}

bool T8VBase::setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text)
{
    if (p != VPROGRAM_PID)
        return false;
    ParameterValue* entry = m_pendingLists[listIndex(p)].at(i, j);
    if (entry == nullptr)
        return false;
    entry->setM_value(text);
    m_modified[p] = true;
    return true;
}

void T8VBase::cancelIndexedParameters()
{
    for (int list = 0; list < LIST_COUNT; ++list) {
        const ListSpec& spec = kLists[list];
        if (!spec.pending)
            continue;
        for (int row = 0; row < spec.rows; ++row) {
            for (int entry = 0; entry < spec.entries; ++entry) {
                const ParameterValue* current = m_currentLists[list].at(row, entry);
                ParameterValue* pending = m_pendingLists[list].at(row, entry);
                if (current == nullptr || pending == nullptr)
                    continue;
                if (current->isSet())
                    pending->setM_value(current->getM_value());
                else
                    pending->setM_isSet(false);
            }
        }
    }
}

void T8VBase::clearIndexedParameters()
{
    for (int list = 0; list < LIST_COUNT; ++list) {
        const ListSpec& spec = kLists[list];
        if (!spec.pending || spec.clearText == nullptr)
            continue;
        for (int row = 0; row < spec.rows; ++row) {
            for (int entry = 0; entry < spec.entries; ++entry) {
                ParameterValue* pending = m_pendingLists[list].at(row, entry);
                if (pending != nullptr)
                    pending->setM_value(spec.clearText);
            }
        }
    }
}

void T8VBase::clear(bool withNetwork)
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        const uint16_t word = attributeWord(code);
        if (!(word & PARAM_EXISTS) || !(word & PARAM_WRITEABLE) || !m_pendingValues[code])
            continue;
        if (!withNetwork && isNetworkParameter(p))
            continue;
        m_pendingValues[code]->setM_value("0");
        m_modified[code] = true;
    }
    clearIndexedParameters();
}

bool T8VBase::isNetworkParameter(ReceiverParameter p)
{
    for (ReceiverParameter n : kNetworkParams) {
        if (n == p)
            return true;
    }
    return false;
}
