// The network side of Receiver: opening and closing the receiver's sockets,
// receiving its status, decoding it into current values, and the
// configuration exchange of the families with a port table.
//
// Every wait is one deadline on a monotonic clock. The configuration exchange
// and the status poll read one datagram per try: one that is not the awaited
// answer ends its try at once, and the next try sends the request again.
// Before the first send of an exchange the datagrams already queued on its
// socket are dropped, so a late answer to an earlier exchange is never taken
// for this one's. Status is received into a scratch buffer and reaches
// m_statusPacket only when the family accepted it.
#include <algorithm>
#include <cstring>

#include "core/Receiver.h"

#include "core/Exchange.h"

namespace {

const int kExchangeTries = 4;
const int kExchangeWaitMs = 1000;
const int kStatusPollWaitMs = 2000;
const int kStatusListenMs = 2000;
// Bound of the loop over a status table's entries.
const int kMaxStatusTableEntries = 1024;
// Bound of a family's socket table (the largest has 19 ports).
const int kMaxConfigPorts = 64;

}  // namespace

void Receiver::storeStatus(const unsigned char* packet, int length)
{
    const int n = std::max(0, std::min(length, STATUS_PACKET_SIZE));
    std::memcpy(m_statusPacket, packet, static_cast<size_t>(n));
    std::memset(m_statusPacket + n, 0, static_cast<size_t>(STATUS_PACKET_SIZE - n));
    m_statusLength = n;
    m_statusFresh = true;
}

bool Receiver::connect(int ms, KAVIX_ERRORS& error, bool statusOnly)
{
    return _connect(ms, error, CURRENT_PARAMETERS, statusOnly);
}

// Opens the sockets for the address and ports of value set `set`:
//   - the status socket, only for a model with BROADCAST_STATUS_PORT: address
//     reuse on, bound to any local address at that port (0: the system's
//     choice);
//   - unless `statusOnly`, one socket per configuration port i with
//     configPort(i, set) != 0, address reuse on, connected to RECEIVER_IP
//     (four decimal numbers) at that port.
// The sockets still open from an earlier connection are closed first. A model
// with a status port then fetches its first status (listen, else poll `ms`);
// connectStatus() tells whether one came.
bool Receiver::_connect(int ms, KAVIX_ERRORS& error, ParameterSet set, bool statusOnly)
{
    const int ports = std::max(0, std::min(numConfigPorts(), kMaxConfigPorts));
    disconnect();
    m_connectStatus = CONNECT_STATUS_NONE;

    const bool hasStatusPort = hasParameter(BROADCAST_STATUS_PORT);
    if (hasStatusPort) {
        if (!m_statusSocket.open()) {
            error = ERR_SOCKET_CREATE;
            return false;
        }
        const uint16_t port = static_cast<uint16_t>(getParameter(BROADCAST_STATUS_PORT, set)->asShort());
        if (!m_statusSocket.setReuseAddress() || !m_statusSocket.bind(0, port)) {
            m_statusSocket.close();
            error = ERR_SOCKET_BIND_CONNECT;
            return false;
        }
    }

    m_configSockets.clear();
    m_configSockets.resize(static_cast<size_t>(ports));
    if (!statusOnly) {
        uint32_t address = 0;
        const bool addressValid = parseIPv4(getParameter(RECEIVER_IP, set)->asString(), address);
        for (int i = 0; i < ports; ++i) {
            const uint16_t port = configPort(i, set);
            if (port == 0)
                continue;
            UdpSocket& socket = m_configSockets[static_cast<size_t>(i)];
            if (!socket.open()) {
                m_configSockets.clear();
                error = ERR_SOCKET_CREATE;
                return false;
            }
            if (!addressValid || !socket.setReuseAddress() || !socket.connect(address, port)) {
                m_configSockets.clear();
                error = ERR_SOCKET_BIND_CONNECT;
                return false;
            }
        }
    }

    if (hasStatusPort) {
        const bool accepted = getStatus() || (!statusOnly && pollInto(ms));
        if (accepted)
            updateStatus();
        m_connectStatus = accepted ? CONNECT_STATUS_ACCEPTED : CONNECT_STATUS_MISSING;
    }
    error = ERR_NONE;
    return true;
}

void Receiver::disconnect()
{
    m_statusSocket.close();
    m_configSockets.clear();
}

bool Receiver::pollInto(int ms)
{
    unsigned char scratch[STATUS_PACKET_SIZE] = {};
    const int n = pollStatus(scratch, ms);
    if (n <= 0 || n > STATUS_PACKET_SIZE)
        return false;
    storeStatus(scratch, n);
    return true;
}

// A remote receiver is polled; one heard through its status broadcasts is
// listened to on its status socket for up to 2 seconds, after dropping what
// was already queued, until the family accepts a packet from it.
bool Receiver::getStatus()
{
    if (m_remote)
        return pollInto(kStatusPollWaitMs);
    if (!m_statusSocket.isOpen())
        return false;

    m_statusSocket.drain();
    const int64_t deadline = monotonicMs() + kStatusListenMs;
    unsigned char scratch[STATUS_PACKET_SIZE];
    for (;;) {
        std::memset(scratch, 0, sizeof scratch);
        uint32_t from = 0;
        const int n = m_statusSocket.receiveUntil(scratch, sizeof scratch, deadline, &from);
        if (n < 0)
            return false;
        if (n > STATUS_PACKET_SIZE)
            continue;  // longer than any status packet
        if (checkStatusPacket(formatIPv4(from), scratch, n)) {
            storeStatus(scratch, n);
            return true;
        }
    }
}

bool Receiver::acceptStatus(const std::string& address, const unsigned char* packet, int length)
{
    if (packet == nullptr || length <= 0 || length > STATUS_PACKET_SIZE || !checkStatusPacket(address, packet, length))
        return false;
    storeStatus(packet, length);
    return true;
}

// Decodes the packet accepted since the last call, if any, into current
// values; without one nothing changes (not even STATUS_TIMESTAMP).
bool Receiver::updateStatus()
{
    if (!m_statusFresh)
        return true;
    m_statusFresh = false;

    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        if (!hasParameter(p))
            continue;
        const std::string text = dynamicParamFromStatus(p, m_statusPacket, 0);
        if (!text.empty())
            setCurrentParameter(p, text);
    }

    if (hasParameter(CA_PROGRAM_STATUS)) {
        const int entries = std::min<int>(getParameter(SIZE_CA_PROGRAM_LIST, CURRENT_PARAMETERS)->asShort(),
                                          kMaxStatusTableEntries);
        for (int k = 0; k < entries; ++k)
            setIndexedParameter(CA_PROGRAM_STATUS, k, dynamicParamFromStatus(CA_PROGRAM_STATUS, m_statusPacket, k));
    }

    if (hasParameter(MMI_FLAG)) {
        ParameterValue* manufacturer = getParameter(CAM_MANUFACTURER, CURRENT_PARAMETERS);
        if (!manufacturer->isSet() && getParameter(CAM_STATUS, CURRENT_PARAMETERS)->asShort() >= 3)
            getCAMProductInfo();
        manufacturer = getParameter(CAM_MANUFACTURER, CURRENT_PARAMETERS);
        if (manufacturer->isSet() && getParameter(CAM_STATUS, CURRENT_PARAMETERS)->asShort() < 3) {
            manufacturer->setM_isSet(false);
            getParameter(CAM_PRODUCT_NAME, CURRENT_PARAMETERS)->setM_isSet(false);
        }
    }
    return true;
}

UdpSocket* Receiver::configSocket(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_configSockets.size())
        return nullptr;
    UdpSocket& socket = m_configSockets[static_cast<size_t>(index)];
    return socket.isOpen() ? &socket : nullptr;
}

// Sends `length` bytes on configuration socket `index` up to 4 times; a try
// succeeds when a datagram of at least `length` bytes answers within 1
// second (its content is not examined). A shorter answer ends the try.
bool Receiver::sendConfig(int index, const unsigned char* message, int length)
{
    if (message == nullptr || length <= 0)
        return false;
    const Exchange::Plan plan = {kExchangeTries, kExchangeWaitMs, Exchange::REFUSED_ENDS_TRY, nullptr};
    return Exchange::run(
               configSocket(index), message, static_cast<size_t>(length), plan,
               [length](const uint8_t*, int n) { return n >= length; }, nullptr, 0) >= 0;
}

// Sends `requestLength` bytes on configuration socket `index` up to 4 times;
// a try succeeds when an answer arrives within 1 second that has at least
// `replyLength` bytes (a longer one is cut to it), or any length when
// `replyLength` is 0 (cut to 1500); a shorter answer ends the try. Only a
// successful answer reaches `reply`; getConfigLength gives the length taken.
bool Receiver::getConfig(int index, const unsigned char* request, unsigned char* reply, int requestLength,
                         int replyLength)
{
    return getConfigLength(index, request, reply, requestLength, replyLength) >= 0;
}

int Receiver::getConfigLength(int index, const unsigned char* request, unsigned char* reply, int requestLength,
                              int replyLength)
{
    if (request == nullptr || reply == nullptr || requestLength <= 0 || replyLength < 0)
        return -1;
    const int limit = replyLength == 0 ? STATUS_PACKET_SIZE : std::min(replyLength, STATUS_PACKET_SIZE);
    const Exchange::Plan plan = {kExchangeTries, kExchangeWaitMs, Exchange::REFUSED_ENDS_TRY, nullptr};
    const int n = Exchange::run(
        configSocket(index), request, static_cast<size_t>(requestLength), plan,
        [replyLength](const uint8_t*, int length) { return length >= replyLength; }, reply,
        static_cast<size_t>(limit));
    return n < 0 ? -1 : std::min(n, limit);
}
