#include "t8/T8VBase.h"

#include "core/ByteOrder.h"
#include "core/Password.h"
#include "core/ReceiverFactory.h"
#include "core/ReceiverSearch.h"
#include "core/UdpSocket.h"
#include "core/itoa.h"
#include "t8/T8ModelTable.h"
#include "t8/T8StatusDecoder.h"
#include "t8/T8Transport.h"

// Every table of the family (TableStore rules: pending entries for the tables
// the user changes; clear texts are the free values).
const TableSpec T8VBase::kTables[] = {
    {PID, 1, 16, false, TABLE_PENDING, "8191"},
    {RAW_FORWARD_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {DESTINATION_MASK, 1, 16, false, TABLE_PENDING, "0"},
    {PID_DESTINATION_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {PID_DESTINATION_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {PROGRAM_NUMBER, 1, 16, false, TABLE_PENDING, "0"},
    {CA_PROGRAM_NUMBER, 1, 16, false, TABLE_PENDING, "0"},
    {FIXED_KEY_PID, 1, 64, false, TABLE_PENDING, "8191"},
    {FIXED_KEY_SIGN, 1, 64, true, TABLE_PENDING, "0"},
    {FIXED_KEY, 1, 64, false, TABLE_PENDING, "0000000000000000"},
    {SOURCE_SOURCE_REMAP, 1, 16, true, TABLE_PENDING, "0"},
    {ORIGINAL_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {NEW_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {ORIGINAL_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {NEW_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {IP_REMAP_MASK, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_TTL, 1, 16, false, TABLE_PENDING, "0"},
    {IP_REMAP_GATEWAY, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_ACTION, 1, 16, true, TABLE_PENDING, "No Action"},
    {VPROGRAM_NUMBER, 1, 16, false, TABLE_PENDING, "0"},
    {VPROGRAM_TYPE, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_ALL_AUDIO_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_TELETEXT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_PMT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_SDT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_NIT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_CAT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {VPROGRAM_TDT_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    // Program names are filled by the name reader; no message carries them.
    {PROGRAM_NAME, 1, 16, false, TABLE_CURRENT_WRITABLE, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NUMBER, 1, 300, false, TABLE_CURRENT_FILLED, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NAME, 1, 300, false, TABLE_CURRENT_FILLED, nullptr},
    {PROGRAM_GUIDE_PROGRAM_TYPE, 1, 300, true, TABLE_CURRENT_FILLED, nullptr},
    {VPROGRAM_DESTINATION_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {VPROGRAM_DESTINATION_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {VPROGRAM_DESTINATION_TTL, 1, 16, false, TABLE_PENDING, "4"},
    {VPROGRAM_PID, 16, 8, false, TABLE_PENDING, "0"},
    {CA_SYSTEM_ID, 1, 16, true, TABLE_CURRENT, nullptr},
    {CA_PROGRAM_SCRAMBLED_FLAG, 1, 16, true, TABLE_CURRENT, nullptr},
    {PMT_PID, 1, 16, false, TABLE_CURRENT, nullptr},
    {PMT_VERSION, 1, 16, false, TABLE_CURRENT, nullptr},
    {PROGRAM_STREAM_TYPE, 1, 16, true, TABLE_CURRENT, nullptr},
    {DATA_PID, 1, 16, false, TABLE_CURRENT, nullptr},
    {PCR_PID, 1, 16, false, TABLE_CURRENT, nullptr},
    {TELETEXT_PID, 1, 16, false, TABLE_CURRENT, nullptr},
    {TELETEXT_PID_LANGUAGE, 1, 16, false, TABLE_CURRENT, nullptr},
    {AUDIO_PID, 16, 32, false, TABLE_CURRENT, nullptr},
    {AUDIO_PID_LANGUAGE, 16, 32, false, TABLE_CURRENT, nullptr},
    {AUDIO_TYPE, 16, 32, false, TABLE_CURRENT, nullptr},
    {MMI_MENU_OPTION, 1, MMI_MENU_OPTIONS, false, TABLE_CURRENT, nullptr},
};
const int T8VBase::kTableCount = sizeof kTables / sizeof kTables[0];

const T8VBase::ListSize T8VBase::kListSizes[] = {
    {SIZE_PID_LIST, "16"},        {SIZE_IP_REMAP_LIST, "16"},     {SIZE_CA_PROGRAM_LIST, "16"},
    {SIZE_DESTINATION_LIST, "16"}, {SIZE_MINI_PAT_LIST, "16"},    {SIZE_FIXED_KEY_LIST, "64"},
    {SIZE_VPROGRAM_LIST, "16"},    {SIZE_VPROGRAM_PID_LIST, "8"}, {SIZE_PROGRAM_GUIDE, "300"},
    {SIZE_AUDIO_PID_LIST, "32"},
};
const int T8VBase::kListSizeCount = sizeof kListSizes / sizeof kListSizes[0];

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

void T8VBase::createIndexedParameters()
{
    if (m_tables.count() != 0)
        return;
    m_tables.define(kTables, kTableCount);
    m_tables.alias(VIDEO_PID, DATA_PID);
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
    case FPGA_VERSION: return unsignedText(packet[18]);
    case FPGA_REVISION: return unsignedText(packet[19]);
    case RECEIVER_MAC: return ReceiverFactory::MACText(packet + 20);
    default: return "";
    }
    return unsignedText(getU16be(packet + offset));
}

std::string T8VBase::paramFromDiscovery(ReceiverParameter p, const unsigned char* reply)
{
    switch (p) {
    case RECEIVER_IP: return formatIPv4(getU32be(reply + 26));
    case SUBNET_MASK: return formatIPv4(getU32be(reply + 30));
    case DEFAULT_GATEWAY_IP: return formatIPv4(getU32be(reply + 34));
    case COMMAND_PORT: return unsignedText(getU16be(reply + 38));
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

bool T8VBase::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    if (packet == nullptr || length < DISCOVERY_REPLY_LENGTH)
        return false;
    if (!isOwnAddress(address))
        return false;
    if (packet[32] != typeIDCode())
        return false;
    return matches(RECEIVER_MAC, fixedParamFromStatus(RECEIVER_MAC, packet), CURRENT_PARAMETERS);
}

// ---------------------------------------------------------------------------
// Command transport: the probe, the status poll, login and the two exchange
// primitives every T8 message goes through (T8Transport). Each exchange holds
// the busy counter through a scope guard.

namespace {

const ReceiverParameter kNetworkParams[] = {RECEIVER_IP,  SUBNET_MASK, DEFAULT_GATEWAY_IP,
                                            COMMAND_PORT, IGMP_ENABLE, DHCP_ENABLE};

}  // namespace

const ConfigGroup T8VBase::kNetworkGroup = makeGroup(kNetworkParams);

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
    uint8_t probe[DISCOVERY_REQUEST_LENGTH];
    ReceiverSearch::buildDiscoveryRequest(probe);
    const std::string mac = getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString();
    const int code = typeIDCode();
    const Exchange::Plan once = {1, ms, Exchange::REFUSED_WAIT_ON, nullptr};
    uint8_t reply[T8_PROBE_REPLY_LENGTH];
    return Exchange::run(socket, probe, sizeof probe, once,
                         [&mac, code](const uint8_t* d, int n) { return t8ProbeReplyMatches(d, n, mac, code); }, reply,
                         sizeof reply) >= 0;
}

int T8VBase::pollStatus(unsigned char* buffer, int ms)
{
    T8Transport::BusyGuard busy(m_busy);
    if (!busy.held() || buffer == nullptr)
        return 0;
    // A fresh `random` and signature for every try.
    SignedMessage request = t8Request(T8_STATUS_POLL);
    const Exchange::Plan plan = {T8Transport::TRIES, ms, Exchange::REFUSED_WAIT_ON,
                                 [&request] { request.sign(t8KeyBlock()); }};
    const int n = Exchange::run(configSocket(0), request.data(), request.size(), plan, t8StatusReplyAccepted, buffer,
                                STATUS_PACKET_SIZE);
    return n > 0 ? n : 0;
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
// Indexed parameters: the core's table store (the program guide hands out an
// entry only once it was filled), with one rule of the family: the two-index
// read of the pending set gives the pending entry, set or not (no fall-back
// to the current one).

ParameterValue* T8VBase::getDblIndexedParameter(ReceiverParameter p, int i, int j, ParameterSet set)
{
    const TableSpec* spec = m_tables.spec(p);
    if (spec == nullptr || spec->rows == 1)
        return emptyValue();
    ParameterValue* entry = m_tables.slot(p, set, i, j);
    if (entry == nullptr && set == PENDING_PARAMETERS && spec->kind != TABLE_PENDING)
        entry = m_tables.slot(p, CURRENT_PARAMETERS, i, j);
    return entry != nullptr ? entry : emptyValue();
}

bool T8VBase::setDblIndexedParameter(ReceiverParameter p, int i, int j, const std::string& text)
{
    // Only the program PID rows are the user's; the audio rows are read.
    return p == VPROGRAM_PID && Receiver::setDblIndexedParameter(p, i, j, text);
}

void T8VBase::clear(bool withNetwork) { clearPendingValues(withNetwork, kNetworkGroup); }
