#include "core/ReceiverSearch.h"

#include <cstring>
#include <set>
#include <utility>

#include "core/ByteOrder.h"
#include "core/Exchange.h"
#include "core/Password.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "core/ReceiverList.h"
#include "core/SignedMessage.h"
#include "core/StatusPoll.h"
#include "core/UdpSocket.h"

namespace {

const uint16_t kAutoDetectStatusPorts[] = {6516, 8309, 8565, 8821, 9077, 9333, 13429, 17525, 17781, 18037};
const int kAutoDetectPortCount = sizeof kAutoDetectStatusPorts / sizeof kAutoDetectStatusPorts[0];

const uint32_t kBroadcastAddress = 0xFFFFFFFFu;
const int kBufferSize = MAX_DATAGRAM;

// The state of one local search: its list, the receivers it made (by MAC
// text and sender, so one whose model cannot keep its MAC is still known),
// the time of the last addition and the search's hard bounds.
class LocalSearch {
public:
    explicit LocalSearch(ReceiverList* list)
        : m_list(list), m_deadline(monotonicMs() + ReceiverSearch::SEARCH_LIMIT_MS), m_lastAddition(monotonicMs())
    {
    }

    void broadcastPhase();
    void statusPortPhase();

private:
    // What a datagram from a receiver says about the phase.
    enum Verdict { KEEP_LISTENING, STOP, NOTHING };

    bool known(const std::string& mac, const std::string& address) const
    {
        return m_list->findReceiver(mac, address) != nullptr || m_made.count(std::make_pair(mac, address)) != 0;
    }
    bool full() const { return m_list->count() >= ReceiverSearch::MAX_RECEIVERS; }
    bool expired() const { return monotonicMs() >= m_deadline; }
    int64_t passDeadline() const
    {
        const int64_t end = monotonicMs() + ReceiverSearch::PHASE_WAIT_MS;
        return end < m_deadline ? end : m_deadline;
    }
    // A receiver heard again keeps the phase going only shortly after the
    // last new one.
    Verdict heardAgain() const
    {
        return monotonicMs() < m_lastAddition + ReceiverSearch::REPEAT_WINDOW_MS ? KEEP_LISTENING : STOP;
    }
    // Makes and lists a receiver from a datagram; STOP when no model.
    Verdict add(const unsigned char* datagram, int length, const std::string& mac, const std::string& address,
                int port, bool isStatus);

    ReceiverList* m_list;
    ReceiverFactory m_factory;
    std::set<std::pair<std::string, std::string>> m_made;
    int64_t m_deadline;
    int64_t m_lastAddition;
    unsigned char m_buffer[kBufferSize + 1];
};

LocalSearch::Verdict LocalSearch::add(const unsigned char* datagram, int length, const std::string& mac,
                                      const std::string& address, int port, bool isStatus)
{
    Receiver* receiver = m_factory.Create(datagram, length, address, port, isStatus);
    if (receiver == nullptr)
        return STOP;
    m_list->addReceiver(receiver);
    m_made.insert(std::make_pair(mac, address));
    m_lastAddition = monotonicMs();
    return KEEP_LISTENING;
}

// One discovery request broadcast to port 2048, then the replies: each new
// receiver is listed; a reply without the maker's prefix, a reply naming no
// model, 5 seconds of silence, or replies only from receivers already listed
// for 3 seconds after the last new one end the phase. Datagrams that are not
// discovery replies are dropped without extending the wait.
void LocalSearch::broadcastPhase()
{
    UdpSocket socket;
    if (!socket.open() || !socket.setReuseAddress() || !socket.setBroadcast() || !socket.bind(0, 0))
        return;
    uint8_t request[DISCOVERY_REQUEST_LENGTH];
    ReceiverSearch::buildDiscoveryRequest(request);
    socket.sendTo(request, sizeof request, kBroadcastAddress, ReceiverSearch::BROADCAST_DISCOVERY_PORT);

    int64_t deadline = passDeadline();
    while (!expired() && !full()) {
        std::memset(m_buffer, 0, sizeof m_buffer);
        uint32_t from = 0;
        const int n = socket.receiveUntil(m_buffer, kBufferSize, deadline, &from);
        if (n <= 0)
            return;
        if (!ReceiverSearch::isDiscoveryReply(m_buffer, n))
            continue;
        const std::string mac = m_factory.MACFromDiscovery(m_buffer, n);
        if (mac.empty())
            return;
        const std::string address = formatIPv4(from);
        const Verdict verdict = known(mac, address) ? heardAgain() : add(m_buffer, n, mac, address, 0, false);
        if (verdict != KEEP_LISTENING)
            return;
        deadline = passDeadline();
    }
}

// Listens on the well-known status ports that can be bound. Each pass waits
// up to 5 seconds for any of them and reads one datagram from each readable
// socket; the phase goes on while some datagram of a pass added a receiver,
// or came from one already listed within 3 seconds of the last addition.
void LocalSearch::statusPortPhase()
{
    UdpSocket sockets[kAutoDetectPortCount];
    UdpSocket* pointers[kAutoDetectPortCount];
    for (int i = 0; i < kAutoDetectPortCount; ++i) {
        pointers[i] = &sockets[i];
        if (!sockets[i].open())
            continue;
        if (!sockets[i].setReuseAddress() || !sockets[i].bind(0, kAutoDetectStatusPorts[i]))
            sockets[i].close();
    }
    m_lastAddition = monotonicMs();

    bool ready[kAutoDetectPortCount];
    while (!expired() && !full()) {
        if (UdpSocket::waitReadable(pointers, kAutoDetectPortCount, passDeadline(), ready) <= 0)
            return;
        bool keepListening = false;
        for (int i = 0; i < kAutoDetectPortCount && !full(); ++i) {
            if (!ready[i])
                continue;
            std::memset(m_buffer, 0, sizeof m_buffer);
            uint32_t from = 0;
            const int n = sockets[i].receiveUntil(m_buffer, kBufferSize, monotonicMs() + 1, &from);
            if (n < ReceiverFactory::MIN_STATUS_LENGTH || n > kBufferSize)
                continue;
            const std::string mac = m_factory.MACFromStatus(m_buffer, n);
            if (mac.empty())
                continue;
            const std::string address = formatIPv4(from);
            const Verdict verdict =
                known(mac, address) ? heardAgain() : add(m_buffer, n, mac, address, kAutoDetectStatusPorts[i], true);
            if (verdict == KEEP_LISTENING)
                keepListening = true;
        }
        if (!keepListening)
            return;
    }
}

}  // namespace

bool ReceiverSearch::discoverLocal(ReceiverList* list)
{
    if (list == nullptr)
        return true;
    LocalSearch search(list);
    search.broadcastPhase();
    search.statusPortPhase();
    return true;
}

namespace {

// Sends `request` once and waits `ms` for a datagram that `isReply`
// accepts; others are dropped. The reply's length, or -1.
int askOnce(UdpSocket& socket, const uint8_t* request, size_t requestLength, int ms, unsigned char* buffer,
            bool (*isReply)(const uint8_t*, int))
{
    std::memset(buffer, 0, kBufferSize);
    const Exchange::Plan once = {1, ms, Exchange::REFUSED_WAIT_ON, nullptr};
    return Exchange::run(&socket, request, requestLength, once, isReply, buffer, kBufferSize);
}

bool isStatusReply(const uint8_t*, int length)
{
    return length >= ReceiverFactory::MIN_STATUS_LENGTH && length <= kBufferSize;
}

// The model a datagram in a status layout names: a model of a family that
// polls its status, named at byte 32, at that family's exact status length.
const ReceiverFactory::Model* statusLayoutModel(const uint8_t* datagram, int length)
{
    if (length < 34 || length > kBufferSize)
        return nullptr;
    const ReceiverFactory::Model* model = ReceiverFactory::lookup(datagram[32], datagram[33]);
    if (model == nullptr || model->family == FAMILY_T8 || model->family == FAMILY_LEGACY)
        return nullptr;
    return length == ReceiverFactory::statusLength(model->family) ? model : nullptr;
}

// An answer to the query by address: the discovery reply, or a datagram in
// the status layout of a family that polls its status.
bool isQueryAnswer(const uint8_t* datagram, int length)
{
    return ReceiverSearch::isDiscoveryReply(datagram, length) || statusLayoutModel(datagram, length) != nullptr;
}

// The model an answer to the query names, or null.
const ReceiverFactory::Model* answerModel(const uint8_t* datagram, int length)
{
    if (ReceiverSearch::isDiscoveryReply(datagram, length))
        return ReceiverFactory::lookup(getU16be(datagram + 2), datagram[33]);
    return statusLayoutModel(datagram, length);
}

// The identity of a receiver of a family that polls its status comes from one
// status packet: the status request to its status port, once, until
// `deadline`; an answer counts when it has the family's exact length and
// names a model of that family at byte 32 (the connected socket takes
// datagrams of the receiver's address only). Its length, or -1.
int pollIdentity(uint32_t ip, ReceiverFamilyId family, int64_t deadline, unsigned char* buffer)
{
    UdpSocket socket;
    if (!socket.open() || !socket.connect(ip, ReceiverSearch::STATUS_POLL_PORT))
        return -1;
    const int64_t left = deadline - monotonicMs();
    const Exchange::Plan once = {1, static_cast<int>(left > 0 ? left : 0), Exchange::REFUSED_WAIT_ON, nullptr};
    std::memset(buffer, 0, kBufferSize);
    return Exchange::run(
        &socket, StatusPoll::REQUEST, StatusPoll::REQUEST_LENGTH, once,
        [family](const uint8_t* d, int n) {
            const ReceiverFactory::Model* model = statusLayoutModel(d, n);
            return model != nullptr && model->family == family;
        },
        buffer, kBufferSize);
}

}  // namespace

// Mode 0: status poll to port 8209, then the discovery request to port 8264;
// mode 1: only the poll; mode 2: only the discovery request. The first reply
// ends the attempts and becomes the receiver (null when it names no model).
// A receiver of a family that polls its status (everything but T8) is made
// from one status packet asked for within the same wait, whatever layout its
// answer to the discovery request had: only that packet carries its identity.
Receiver* ReceiverSearch::getRemote(const std::string& address, int ms, int attempts, int mode)
{
    uint32_t ip = 0;
    if (!parseIPv4(address, ip))
        return nullptr;
    const std::string canonical = formatIPv4(ip);
    const bool poll = mode < 2;
    const bool discover = mode != 1;
    const int wait = ms > 0 ? ms : 0;

    UdpSocket pollSocket;
    UdpSocket discoverySocket;
    if (poll && (!pollSocket.open() || !pollSocket.connect(ip, STATUS_POLL_PORT)))
        return nullptr;
    uint8_t request[DISCOVERY_REQUEST_LENGTH];
    if (discover) {
        if (!discoverySocket.open() || !discoverySocket.connect(ip, REMOTE_DISCOVERY_PORT))
            return nullptr;
        buildDiscoveryRequest(request);
    }

    ReceiverFactory factory;
    unsigned char buffer[kBufferSize];
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (poll) {
            const int n = askOnce(pollSocket, StatusPoll::REQUEST, StatusPoll::REQUEST_LENGTH, wait, buffer,
                                  isStatusReply);
            if (n >= 0)
                return factory.Create(buffer, n, canonical, 0, true);
        }
        if (discover) {
            const int64_t deadline = monotonicMs() + wait;
            const int n = askOnce(discoverySocket, request, sizeof request, wait, buffer, isQueryAnswer);
            if (n < 0)
                continue;
            const ReceiverFactory::Model* model = answerModel(buffer, n);
            if (model == nullptr || model->family == FAMILY_T8 || model->family == FAMILY_LEGACY)
                return factory.Create(buffer, n, canonical, 0, !isDiscoveryReply(buffer, n));
            const int status = pollIdentity(ip, model->family, deadline, buffer);
            return status > 0 ? factory.Create(buffer, status, canonical, 0, true) : nullptr;
        }
    }
    return nullptr;
}

int ReceiverSearch::numAutoDetectPorts() { return kAutoDetectPortCount; }

uint16_t ReceiverSearch::autoDetectPort(int i)
{
    if (i < 0 || i >= kAutoDetectPortCount)
        return 0;
    return kAutoDetectStatusPorts[i];
}

int ReceiverSearch::portIndex(uint16_t port)
{
    for (int i = 0; i < kAutoDetectPortCount; ++i) {
        if (kAutoDetectStatusPorts[i] == port)
            return i;
    }
    return -1;
}

int ReceiverSearch::GetAvailablePort(uint16_t& port)
{
    for (int i = 0; i < kAutoDetectPortCount; ++i) {
        UdpSocket socket;
        if (!socket.open())
            return 1;
        if (socket.bind(0, kAutoDetectStatusPorts[i])) {
            port = kAutoDetectStatusPorts[i];
            return 0;
        }
    }
    return -1;
}

void ReceiverSearch::buildDiscoveryRequest(uint8_t* out, uint16_t random)
{
    out[0] = 0x80;
    out[1] = 0x0C;
    putU16le(out + 2, random);
    SHA1(out + 4, out, 4);
}

void ReceiverSearch::buildDiscoveryRequest(uint8_t* out) { buildDiscoveryRequest(out, messageRandom()); }

bool ReceiverSearch::isDiscoveryReply(const uint8_t* datagram, int length)
{
    return length >= DISCOVERY_REPLY_LENGTH && length <= kBufferSize && datagram[0] == 0x80 &&
           datagram[1] == 0x0C;
}
