// The receiver link: sockets, the configuration exchange against a small UDP
// peer on 127.0.0.N, and status reception and decoding.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestReceiver.h"
#include "SignatureReference.h"
#include "core/FamilyMessages.h"
#include "core/Receiver.h"
#include "core/SignedMessage.h"
#include "core/TableMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Uses the steady clock, so the elapsed-time bounds in these tests are not disturbed by changes to
// wall-clock time.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A UDP peer on a loopback address that answers each request with what the
// test's script says: a list of (delay in ms, datagram) per request.
class Peer {
public:
    // An answer sleeps delayMs before sending, and the sleep blocks the peer's thread. A later
    // request is only read after every answer to the earlier one has gone.
    struct Answer {
        int delayMs;
        Bytes bytes;
    };
    using Script = std::function<std::vector<Answer>(int requestIndex, const Bytes& request)>;

    // sin_port is left at 0, so the kernel picks a free port, which getsockname then reports. On
    // Linux the whole 127/8 range is loopback, so each test can bind its own 127.0.0.N. If socket
    // or bind fails, no thread starts and port() stays 0.
    Peer(const char* address, Script script) : m_script(std::move(script))
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, address, &sa.sin_addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return;
        socklen_t len = sizeof sa;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // Setting m_stop before the join lets the loop leave at its next 20 ms poll timeout. A
    // scripted sleep already running still runs to its end first.
    ~Peer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    uint16_t port() const { return m_port; }
    // Returns a copy under the lock, because the peer thread may append to the list at any moment.
    std::vector<Bytes> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Sends a datagram to the last sender, outside any script.
    void sendToLastSender(const Bytes& bytes)
    {
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_lastSender), sizeof m_lastSender);
    }

private:
    void run()
    {
        // Caps the peer's life at 60 seconds, so a peer whose test stopped early does not keep its
        // thread forever.
        const int64_t end = nowMs() + 60000;
        while (!m_stop && nowMs() < end) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The 20 ms timeout makes the loop re-check m_stop even when no datagram arrives.
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            ssize_t n = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0)
                continue;
            Bytes request(buffer, buffer + n);
            // The index is taken under the same lock as the append. The first request of a peer's
            // life is index 0, which is what the scripts branch on.
            int index;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                index = static_cast<int>(m_requests.size()) - 1;
                m_lastSender = from;
            }
            for (const Answer& a : m_script(index, request)) {
                if (a.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
                // Replies to the request's own sender, not to m_lastSender, which a later request
                // could have changed.
                sendto(m_fd, a.bytes.data(), a.bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        }
    }

    Script m_script;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Bytes> m_requests;
    sockaddr_in m_lastSender{};
};

// Flags for a configuration parameter that can be read and written. kStatus marks a read-only
// status value.
const uint16_t kReadWrite = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_CONFIG;
const uint16_t kStatus = PARAM_EXISTS | PARAM_READABLE | PARAM_STATUS;

// A model with a configuration port table and a status poll the test
// controls.
class LinkReceiver : public TestReceiver {
public:
    // Declares only what the tests touch. RECEIVER_IP is flagged as an identifier and set as the
    // current value, and connect uses it as the destination for every port.
    LinkReceiver(const std::string& address, std::vector<uint16_t> ports)
        : TestReceiver({{RECEIVER_IP, kReadWrite | PARAM_IDENTIFIER},
                        {SIGNAL_LOCK, kStatus},
                        {STATUS_TIMESTAMP, kStatus}}),
          m_ports(std::move(ports))
    {
        setCurrentParameter(RECEIVER_IP, address);
    }
    int numConfigPorts() override { return static_cast<int>(m_ports.size()); }
    // Returns 0 for an index outside the table. As NoSocketNoExchange shows, a 0 port means that
    // entry gets no socket.
    uint16_t configPort(int index, ParameterSet) override
    {
        return index >= 0 && static_cast<size_t>(index) < m_ports.size() ? m_ports[static_cast<size_t>(index)] : 0;
    }
    // The poll answers with pollReply when it is not empty.
    int pollStatus(unsigned char* buffer, int) override
    {
        ++polls;
        if (pollReply.empty())
            return 0;
        std::memcpy(buffer, pollReply.data(), pollReply.size());
        return static_cast<int>(pollReply.size());
    }

    Bytes pollReply;
    int polls = 0;

private:
    std::vector<uint16_t> m_ports;
};

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Counts entries of /proc/self/fd, including "." and ".." and the descriptor opendir itself holds.
// Tests compare only differences, so this constant offset cancels. It returns -1 where /proc is
// absent.
int openDescriptors()
{
    int n = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    while (readdir(dir) != nullptr)
        ++n;
    closedir(dir);
    return n;
}

}  // namespace

TEST(ReceiverLink, SendConfigTriesUpToFourTimesAndNeedsAWholeAnswer)
{
    const Bytes message = bytesOf("configuration message 26b!");
    // The length is checked against 26 so the string literal cannot silently drift from the length
    // passed to sendConfig.
    ASSERT_EQ(message.size(), 26u);
    struct Case {
        const char* what;
        Peer::Script script;
        bool expected;
        size_t sends;
    };
    const std::vector<Case> cases = {
        {"an answer of the same length", [](int, const Bytes& r) { return std::vector<Peer::Answer>{{0, r}}; }, true,
         1},
        {"a longer answer counts",
         [](int, const Bytes& r) {
             Bytes longer = r;
             longer.resize(40, 0xAA);
             return std::vector<Peer::Answer>{{0, longer}};
         },
         true, 1},
        {"a shorter answer fails the try; the message goes again",
         [](int i, const Bytes& r) {
             // Index 0 gets 10 bytes, shorter than the 26 sent, so that try fails. The retry's
             // echo then succeeds, which makes two sends.
             return i == 0 ? std::vector<Peer::Answer>{{0, Bytes(10, 1)}} : std::vector<Peer::Answer>{{0, r}};
         },
         true, 2},
        {"no answer: four tries", [](int, const Bytes&) { return std::vector<Peer::Answer>{}; }, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer("127.0.0.3", c.script);
        LinkReceiver r("127.0.0.3", {peer.port()});
        // Preset to an error, so the ERR_NONE check proves connect writes the code on success.
        KAVIX_ERRORS error = ERR_SOCKET_CREATE;
        // The last argument false asks for configuration sockets too.
        // ConnectingAgainClosesTheSocketsItReplaces shows that true opens none.
        ASSERT_TRUE(r.connect(2, error, false));
        EXPECT_EQ(error, ERR_NONE);
        const int64_t start = nowMs();
        EXPECT_EQ(r.sendConfig(0, message.data(), 26), c.expected);
        const int64_t elapsed = nowMs() - start;
        std::vector<Bytes> requests = peer.requests();
        EXPECT_EQ(requests.size(), c.sends);
        for (const Bytes& b : requests)
            EXPECT_EQ(b, message);
        if (c.expected) {
            // A shorter answer ended its try at once: no 1 s wait.
            EXPECT_LT(elapsed, 800);
        } else {
            // Four unanswered tries take at least 3.9 s and under 6 s, which is about one second
            // per try.
            EXPECT_GE(elapsed, 3900);
            EXPECT_LT(elapsed, 6000);
        }
        r.disconnect();
    }
}

TEST(ReceiverLink, GetConfigTakesTheAnswerOfItsLengthIntoTheReply)
{
    struct Case {
        const char* what;
        int replyLength;
        Peer::Script script;
        bool expected;
        // Pre-filled with '-', so a case that must leave the reply untouched shows "-----".
        std::string reply;  // what the reply buffer holds afterwards
        size_t sends;
    };
    using A = std::vector<Peer::Answer>;
    const std::vector<Case> cases = {
        {"exact length", 5, [](int, const Bytes&) { return A{{0, bytesOf("abcde")}}; }, true, "abcde", 1},
        {"longer: cut to the length", 5, [](int, const Bytes&) { return A{{0, bytesOf("abcdefg")}}; }, true, "abcde",
         1},
        {"shorter, then right", 5,
         [](int i, const Bytes&) { return i == 0 ? A{{0, bytesOf("abc")}} : A{{0, bytesOf("vwxyz")}}; }, true, "vwxyz",
         2},
        {"always shorter: reply untouched", 5, [](int, const Bytes&) { return A{{0, bytesOf("abc")}}; }, false,
         "-----", 4},
        {"any length takes an empty datagram", 0, [](int, const Bytes&) { return A{{0, Bytes()}}; }, true, "-----", 1},
        {"any length takes a long one", 0, [](int, const Bytes&) { return A{{0, bytesOf("0123456789")}}; }, true,
         "0123456789", 1},
    };
    const Bytes request = bytesOf("read request");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer peer("127.0.0.3", c.script);
        LinkReceiver r("127.0.0.3", {peer.port()});
        KAVIX_ERRORS error;
        ASSERT_TRUE(r.connect(2, error, false));
        std::vector<unsigned char> reply(1500, '-');
        const int64_t start = nowMs();
        EXPECT_EQ(r.getConfig(0, request.data(), reply.data(), static_cast<int>(request.size()), c.replyLength),
                  c.expected);
        // Every try got one datagram: a shorter one ended its try at once.
        EXPECT_LT(nowMs() - start, 800);
        EXPECT_EQ(std::string(reply.begin(), reply.begin() + static_cast<long>(c.reply.size())), c.reply);
        EXPECT_EQ(peer.requests().size(), c.sends);
        r.disconnect();
    }
}

TEST(ReceiverLink, ALateAnswerToAnEarlierExchangeIsNotThisOnesAnswer)
{
    using A = std::vector<Peer::Answer>;
    // The first request is answered twice: at once and 300 ms later; the
    // second by its own reply; later ones not at all.
    Peer peer("127.0.0.3", [](int i, const Bytes&) {
        // The "stale" answer lands after getConfig has returned "first". It sits queued on the
        // socket when the second exchange begins.
        if (i == 0)
            return A{{0, bytesOf("first")}, {300, bytesOf("stale")}};
        return i == 1 ? A{{0, bytesOf("fresh")}} : A{};
    });
    LinkReceiver r("127.0.0.3", {peer.port()});
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));
    const Bytes request = bytesOf("read");
    std::vector<unsigned char> reply(5, 0);
    // The request is 4 bytes of "read" and the expected reply is 5 bytes. "first", "stale" and
    // "fresh" all have that length, so length alone cannot tell them apart.
    ASSERT_TRUE(r.getConfig(0, request.data(), reply.data(), 4, 5));
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "first");
    // 600 ms is well past the 300 ms delay, so "stale" has surely arrived before the next call.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // "stale" is queued now
    ASSERT_TRUE(r.getConfig(0, request.data(), reply.data(), 4, 5));
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "fresh");

    // A queued datagram of the right length does not answer a message the
    // receiver leaves unanswered.
    peer.sendToLastSender(bytesOf("stale"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(r.sendConfig(0, bytesOf("never").data(), 5));
    // Six requests: two getConfig calls and four unanswered sendConfig tries. The queued "stale"
    // was not taken as an answer to any try.
    EXPECT_EQ(peer.requests().size(), 6u);
    r.disconnect();
}

TEST(ReceiverLink, NoSocketNoExchange)
{
    using A = std::vector<Peer::Answer>;
    Peer peer("127.0.0.3", [](int, const Bytes& r) { return A{{0, r}}; });
    const Bytes message = bytesOf("message");
    std::vector<unsigned char> reply(16);

    LinkReceiver disconnected("127.0.0.3", {peer.port()});
    // Before connect there are no sockets, so both calls fail without sending anything.
    EXPECT_FALSE(disconnected.sendConfig(0, message.data(), 7));
    EXPECT_FALSE(disconnected.getConfig(0, message.data(), reply.data(), 7, 0));

    // A port of 0 leaves its entry without a socket; an index outside the table has none.
    LinkReceiver r("127.0.0.3", {peer.port(), 0});
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));
    // Index 1 has port 0, index 2 is past the table, and -1 is below it. None of these has a
    // socket.
    EXPECT_FALSE(r.sendConfig(1, message.data(), 7));
    EXPECT_FALSE(r.sendConfig(2, message.data(), 7));
    EXPECT_FALSE(r.sendConfig(-1, message.data(), 7));
    // Waits so that any datagram sent by mistake would have reached the peer before it is checked
    // as empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_TRUE(r.sendConfig(0, message.data(), 7));
    r.disconnect();
}

TEST(ReceiverLink, AddressIsFourDecimalNumbers)
{
    using A = std::vector<Peer::Answer>;
    Peer peer("127.0.0.2", [](int, const Bytes& r) { return A{{0, r}}; });
    const Bytes message = bytesOf("message");
    // Leading zeros are decimal: this is 127.0.0.2, not an octal reading.
    LinkReceiver r("127.000.000.002", {peer.port()});
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));
    EXPECT_TRUE(r.sendConfig(0, message.data(), 7));
    r.disconnect();

    // The bad addresses are three parts, five parts, a part above 255, a hex part, and an empty
    // string. Each fails connect with ERR_SOCKET_BIND_CONNECT.
    for (const char* bad : {"127.0.0", "127.0.0.2.1", "127.0.0.256", "0x7f.0.0.2", ""}) {
        LinkReceiver wrong(bad, {peer.port()});
        error = ERR_NONE;
        EXPECT_FALSE(wrong.connect(2, error, false)) << bad;
        EXPECT_EQ(error, ERR_SOCKET_BIND_CONNECT) << bad;
        EXPECT_FALSE(wrong.sendConfig(0, message.data(), 7)) << bad;
        // disconnect after a failed connect must be harmless.
        wrong.disconnect();
    }
}

TEST(ReceiverLink, ConnectingAgainClosesTheSocketsItReplaces)
{
    // Three non-zero ports mean three sockets, and the 0 entry gets none. No peer listens, and
    // none is needed, because only descriptors are counted.
    LinkReceiver r("127.0.0.3", {9001, 9002, 0, 9003});
    const int before = openDescriptors();
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));
    EXPECT_EQ(openDescriptors(), before + 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(r.connect(2, error, false));
        // _connect against the PENDING_PARAMETERS set also replaces the sockets rather than adding
        // to them.
        ASSERT_TRUE(r._connect(2, error, PENDING_PARAMETERS, false));
    }
    EXPECT_EQ(openDescriptors(), before + 3);
    r.disconnect();
    EXPECT_EQ(openDescriptors(), before);
    // A second disconnect closes nothing more.
    r.disconnect();
    EXPECT_EQ(openDescriptors(), before);
    // Status only: no configuration socket.
    ASSERT_TRUE(r.connect(2, error, true));
    EXPECT_EQ(openDescriptors(), before);
}

TEST(ReceiverLink, UpdateStatusDecodesOnlyAPacketAcceptedSinceTheLastDecode)
{
    LinkReceiver r("127.0.0.3", {});
    // setRemote makes getStatus poll through pollStatus. The next test shows that a receiver that
    // is not remote polls nothing without a status socket.
    r.setRemote();
    // These texts are what decoding will store. Changing them later shows whether a decode ran
    // again.
    r.statusTexts[SIGNAL_LOCK] = "1";
    r.statusTexts[STATUS_TIMESTAMP] = "t1";

    // A failed poll: nothing decoded.
    EXPECT_FALSE(r.getStatus());
    // updateStatus still returns true when there is nothing new to decode.
    EXPECT_TRUE(r.updateStatus());
    EXPECT_FALSE(r.getParameter(SIGNAL_LOCK, CURRENT_PARAMETERS)->isSet());
    EXPECT_FALSE(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->isSet());

    // An accepted poll is stored whole, the rest of the buffer zeroed, and decoded once.
    std::memset(r.statusPacket(), 0x77, Receiver::STATUS_PACKET_SIZE);
    r.pollReply = bytesOf("status packet");
    EXPECT_TRUE(r.getStatus());
    EXPECT_EQ(std::string(r.statusPacket(), r.statusPacket() + 13), "status packet");
    EXPECT_EQ(r.statusPacket()[13], 0);
    EXPECT_EQ(r.statusPacket()[Receiver::STATUS_PACKET_SIZE - 1], 0);
    r.updateStatus();
    EXPECT_EQ(r.getParameter(SIGNAL_LOCK, CURRENT_PARAMETERS)->asString(), "1");
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "t1");

    r.statusTexts[SIGNAL_LOCK] = "0";
    r.statusTexts[STATUS_TIMESTAMP] = "t2";
    // No packet was accepted since the last decode. The new texts must not appear, so each
    // accepted packet is decoded only once.
    r.updateStatus();  // no new packet
    EXPECT_EQ(r.getParameter(SIGNAL_LOCK, CURRENT_PARAMETERS)->asString(), "1");
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "t1");

    r.pollReply.clear();
    EXPECT_FALSE(r.getStatus());  // a failed poll after a good one
    r.updateStatus();
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "t1");

    // A packet the family refuses is not stored either.
    Bytes packet(Receiver::STATUS_PACKET_SIZE, 0x42);
    r.acceptPackets = false;
    // A family that refuses the packet leaves the last decoded values in place.
    EXPECT_FALSE(r.acceptStatus("127.0.0.3", packet.data(), static_cast<int>(packet.size())));
    r.updateStatus();
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "t1");
    r.acceptPackets = true;
    EXPECT_TRUE(r.acceptStatus("127.0.0.3", packet.data(), static_cast<int>(packet.size())));
    r.updateStatus();
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "t2");
}

TEST(ReceiverLink, AReceiverThatIsNotRemoteNeedsItsStatusSocket)
{
    LinkReceiver r("127.0.0.3", {});
    r.pollReply = bytesOf("status packet");
    const int64_t start = nowMs();
    EXPECT_FALSE(r.getStatus());  // no status socket: neither a listen nor a poll
    // Returning within 100 ms shows getStatus did not wait on any listen.
    EXPECT_LT(nowMs() - start, 100);
    EXPECT_EQ(r.polls, 0);
}

namespace {

const uint16_t kNetworkWord = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_CONFIG;

// A receiver whose LAN settings go to the peer, and whose liveness the test
// decides.
class NetworkReceiver : public LinkReceiver {
public:
    // The gateway is left unset on purpose. A gateway set to something that is not an address then
    // fails validation before anything is sent.
    NetworkReceiver(uint16_t port) : LinkReceiver("127.0.0.3", {port})
    {
        declare({{SUBNET_MASK, kNetworkWord},
                 {DEFAULT_GATEWAY_IP, kNetworkWord},
                 {IGMP_ENABLE, kNetworkWord | PARAM_ENUMERATED}});
        setCurrentParameter(RECEIVER_IP, "127.0.0.3");
        setCurrentParameter(SUBNET_MASK, "255.0.0.0");
    }
    // Counts liveness checks and answers with the test's chosen result. This lets a test fake a
    // receiver that vanishes after changing its address.
    bool connected(int) override
    {
        ++livenessTests;
        return answers;
    }
    // Sends the family network group through port index 0, using networkMessage to build the
    // datagram.
    bool applyNetwork()
    {
        return applyNetworkGroup(kFamilyNetworkGroup, sharedFamilyKeyBlock(), 0, networkMessage);
    }
    using Receiver::isOwnAddress;

    bool answers = true;
    int livenessTests = 0;
};

}  // namespace

TEST(ReceiverLink, TheNetworkStepSendsOnlyValidSettingsAndCommitsOnceTheReceiverIsFoundAgain)
{
    using A = std::vector<Peer::Answer>;
    Peer peer("127.0.0.3", [](int, const Bytes& r) { return A{{0, r}}; });
    NetworkReceiver r(peer.port());
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));

    // Nothing modified: nothing sent.
    EXPECT_TRUE(r.applyNetwork());
    EXPECT_TRUE(peer.requests().empty());

    // An address that is not one: refused before anything is sent.
    r.setParameter(DEFAULT_GATEWAY_IP, "10.1.2");
    // The gateway "10.1.2" has only three parts, so it is refused before any request. It also
    // stays modified.
    EXPECT_FALSE(r.applyNetwork());
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_TRUE(r.modified(DEFAULT_GATEWAY_IP));

    // Answered, found again: committed, IGMP as its code.
    r.setParameter(DEFAULT_GATEWAY_IP, "127.0.0.254");
    r.setParameter(IGMP_ENABLE, "1");
    EXPECT_TRUE(r.applyNetwork());
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].size(), 46u);
    EXPECT_EQ(hexOf(peer.requests()[0].data(), 22), "7f000003ff0000007f0000fe0000000000000000" "0004");
    EXPECT_EQ(r.getParameter(DEFAULT_GATEWAY_IP, CURRENT_PARAMETERS)->asString(), "127.0.0.254");
    EXPECT_FALSE(r.modified(IGMP_ENABLE));
    // One liveness check after the send was enough, since the receiver answered at once.
    EXPECT_EQ(r.livenessTests, 1);

    // Answered but never found again (not even after reconnecting): nothing
    // is committed, so the next apply sends it again.
    r.answers = false;
    r.setParameter(SUBNET_MASK, "255.255.0.0");
    EXPECT_FALSE(r.applyNetwork());
    // Two more checks than before: one after the send and one after reconnecting. Both fail, so
    // nothing is committed.
    EXPECT_EQ(r.livenessTests, 3);
    EXPECT_TRUE(r.modified(SUBNET_MASK));
    EXPECT_EQ(r.getParameter(SUBNET_MASK, CURRENT_PARAMETERS)->asString(), "255.0.0.0");
    r.disconnect();

    // Packets of the pending address are the receiver's too.
    r.setParameter(RECEIVER_IP, "127.0.0.4");
    // Both the current address and the pending one count as the receiver's own, but no other
    // address does.
    EXPECT_TRUE(r.isOwnAddress("127.0.0.3"));
    EXPECT_TRUE(r.isOwnAddress("127.0.0.4"));
    EXPECT_FALSE(r.isOwnAddress("127.0.0.5"));
}

namespace {

const ReceiverParameter kPidTable[] = {PID};
const ConfigGroup kPidTableGroup = makeGroup(kPidTable, kPidTable);

// A receiver with a two-entry PID table sent and read back as table
// messages: write 28 bytes (two words), read request 24 bytes, reply 6 bytes
// (command word, two words).
class TableGroupReceiver : public LinkReceiver {
public:
    // Declares PID as an indexed read-write parameter with a two-entry table. The entries start
    // unread.
    explicit TableGroupReceiver(uint16_t port) : LinkReceiver("127.0.0.3", {port})
    {
        declare({{PID, kReadWrite | PARAM_INDEXED}});
        addTable(PID, 2);
        setCurrentParameter(RECEIVER_IP, "127.0.0.3");
    }
    bool send()
    {
        // Sends through port 0 using block. If the builder returns false, nothing is sent. The
        // last callable runs read() when the builder needs entries that were neither read nor
        // written.
        return sendBuiltGroup(
            kPidTableGroup, &block, 0,
            [](ValueReader& v, SignedMessage& m) {
                m = tableMessage(TABLE_WRITE, 28);
                for (int i = 0; i < 2; ++i) {
                    uint16_t pid = 0;
                    if (!pidField(v.entry(PID, i), pid))
                        return false;
                    // Each PID is written big-endian into two payload bytes, entry i at payload
                    // offsets 2i and 2i+1.
                    m.payload()[2 * i] = static_cast<uint8_t>(pid >> 8);
                    m.payload()[2 * i + 1] = static_cast<uint8_t>(pid);
                }
                return true;
            },
            [this] { return read(); });
    }
    bool read()
    {
        // Asks for a 24-byte request and a 6-byte reply, then decodes two big-endian words at
        // offsets 2 and 4. For example, 00 01 00 64 00 C8 gives entries "100" and "200".
        return readTableGroup(kPidTableGroup, &block, 0, 24, 6, [](const uint8_t* reply, int, ValueTexts& out) {
            for (int i = 0; i < 2; ++i)
                addEntry(out, PID, i, std::to_string(reply[2 + 2 * i] << 8 | reply[3 + 2 * i]));
            return true;
        });
    }
    std::string entry(int i, ParameterSet set) { return getIndexedParameter(PID, i, set)->getM_value(); }

    // Zero-initialised, so the shared block starts in a known state for every test.
    pstruct block = {};
};

}  // namespace

// A table group is sent only when modified, built from the entries read back
// when one was neither read nor written, never when the builder refuses a
// value, and committed once answered.
TEST(ReceiverLink, TableGroupsAreReadFirstWhenNeededAndCommittedOnceAnswered)
{
    using A = std::vector<Peer::Answer>;
    Peer peer("127.0.0.3", [](int, const Bytes& r) {
        // A 24-byte datagram is the table read request and gets the fixed reply. Anything else is
        // echoed, which the exchange accepts as an answer of the same length.
        return r.size() == 24 ? A{{0, Bytes{0x00, 0x01, 0x00, 0x64, 0x00, 0xC8}}} : A{{0, r}};
    });
    TableGroupReceiver r(peer.port());
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, false));

    // Nothing is modified, so neither a read nor a write goes out.
    EXPECT_TRUE(r.send());
    EXPECT_TRUE(peer.requests().empty());

    ASSERT_TRUE(r.setIndexedParameter(PID, 0, "7"));
    EXPECT_TRUE(r.send());
    const std::vector<Bytes> sent = peer.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hexOf(sent[0].data(), 2), "0001");
    ASSERT_EQ(sent[1].size(), 28u);
    // The payload follows a two-byte word. Entry 0 is the 7 just set (0007), and entry 1 is 200
    // (00c8) from the read-back, not the 100 read for entry 0.
    EXPECT_EQ(hexOf(sent[1].data(), 6), "0002000700c8");
    EXPECT_EQ(r.entry(0, CURRENT_PARAMETERS), "7");
    EXPECT_EQ(r.entry(1, CURRENT_PARAMETERS), "200");
    EXPECT_FALSE(r.modified(PID));

    // "abc" is accepted as text, but pidField refuses it. The builder fails and no third request
    // is sent.
    ASSERT_TRUE(r.setIndexedParameter(PID, 1, "abc"));
    EXPECT_FALSE(r.send());
    EXPECT_EQ(peer.requests().size(), 2u);
    // Because nothing was sent, PID stays modified for the next apply.
    EXPECT_TRUE(r.modified(PID));
    r.disconnect();
}
