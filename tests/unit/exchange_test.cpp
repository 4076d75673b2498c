// The core's exchange engine and status poll against a scripted peer on a
// loopback address: queued datagrams are dropped before the first send, a
// try's wait is one deadline, and only an accepted datagram reaches the
// caller's buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "core/Exchange.h"
#include "core/ReceiverFactory.h"
#include "core/StatusPoll.h"
#include "core/UdpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Peer = LoopbackPeer;

const Bytes kReadRequest = {0x80, 0x07, 1, 2, 3, 4};

Bytes filled(size_t length, uint8_t fill) { return Bytes(length, fill); }

}  // namespace

// Stray datagrams arriving faster than they are looked at never stretch a
// try beyond its deadline.
TEST(Exchange, FloodDoesNotStretchTheWait)
{
    Peer* self = nullptr;
    Peer peer([&self](int, const Bytes&) {
        self->floodFor(1500);
        return std::vector<Bytes>();
    });
    self = &peer;
    const Exchange::Plan plan = {1, 200, Exchange::REFUSED_WAIT_ON, nullptr};
    uint8_t reply[2];
    const int64_t start = monotonicMs();
    EXPECT_EQ(Exchange::run(peer.client(), kReadRequest.data(), kReadRequest.size(), plan,
                                    [](const uint8_t* d, int n) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                        return n >= 2 && d[0] == 0x80;
                                    },
                                    reply,
                                    sizeof reply),
              -1);
    const int64_t elapsed = monotonicMs() - start;
    EXPECT_GE(elapsed, 195);
    EXPECT_LT(elapsed, 600);
}

TEST(Exchange, NoSocketSendsNothing)
{
    const Exchange::Plan plan = {4, 1000, Exchange::REFUSED_ENDS_TRY, nullptr};
    uint8_t reply[2];
    UdpSocket closed;
    const int64_t start = monotonicMs();
    EXPECT_EQ(Exchange::run(nullptr, kReadRequest.data(), kReadRequest.size(), plan,
                                    [](const uint8_t*, int) { return true; }, reply, sizeof reply),
              -1);
    EXPECT_EQ(Exchange::run(&closed, kReadRequest.data(), kReadRequest.size(), plan,
                                    [](const uint8_t*, int) { return true; }, reply, sizeof reply),
              -1);
    EXPECT_LT(monotonicMs() - start, 50);
}

// A datagram queued before the exchange is never its answer; a late answer to
// try 1 still counts in try 2.
TEST(Exchange, QueuedDatagramsAreDroppedBeforeTheFirstSend)
{
    Peer peer([](int index, const Bytes&) {
        return index == 0 ? std::vector<Bytes>{} : std::vector<Bytes>{filled(8, 0x22)};
    });
    peer.sendToClient(filled(8, 0x11));  // stale, already queued
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Exchange::Plan plan = {2, 150, Exchange::REFUSED_WAIT_ON, nullptr};
    uint8_t reply[8] = {};
    EXPECT_EQ(Exchange::run(peer.client(), kReadRequest.data(), kReadRequest.size(), plan,
                            [](const uint8_t*, int n) { return n == 8; }, reply, sizeof reply),
              8);
    EXPECT_EQ(reply[0], 0x22);
    EXPECT_EQ(peer.requests(), 2);
}

// The two rules for a refused datagram: dropped while the try waits on to its
// deadline, or the end of its try (one datagram per try), after which the
// request goes again at once.
TEST(Exchange, ARefusedDatagramEndsItsTryOrIsDropped)
{
    const struct {
        const char* what;
        Exchange::Refused refused;
        int64_t atLeastMs;  // time until the answer to request 1
        int64_t belowMs;
    } cases[] = {
        {"dropped: try 0 waits out its 1000 ms", Exchange::REFUSED_WAIT_ON, 990, 3000},
        {"one datagram per try: try 1 at once", Exchange::REFUSED_ENDS_TRY, 0, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Request 0 is answered by a wrong datagram, request 1 by the right one.
        Peer peer([](int index, const Bytes&) { return std::vector<Bytes>{filled(index == 0 ? 3 : 8, 0x11)}; });
        const Exchange::Plan plan = {4, 1000, c.refused, nullptr};
        uint8_t reply[8] = {};
        const int64_t start = monotonicMs();
        EXPECT_EQ(Exchange::run(peer.client(), kReadRequest.data(), kReadRequest.size(), plan,
                                [](const uint8_t*, int n) { return n == 8; }, reply, sizeof reply),
                  8);
        const int64_t elapsed = monotonicMs() - start;
        EXPECT_EQ(peer.requests(), 2);
        EXPECT_GE(elapsed, c.atLeastMs);
        EXPECT_LT(elapsed, c.belowMs);
    }

    // Four wrong answers end four tries of 2 s within a moment, and none
    // reaches the buffer.
    Peer wrong([](int, const Bytes&) { return std::vector<Bytes>{filled(3, 0x55)}; });
    const Exchange::Plan plan = {4, 2000, Exchange::REFUSED_ENDS_TRY, nullptr};
    uint8_t reply[8];
    std::memset(reply, 0xEE, sizeof reply);
    const int64_t start = monotonicMs();
    EXPECT_EQ(Exchange::run(wrong.client(), kReadRequest.data(), kReadRequest.size(), plan,
                            [](const uint8_t*, int n) { return n == 8; }, reply, sizeof reply),
              -1);
    EXPECT_LT(monotonicMs() - start, 1000);
    EXPECT_EQ(wrong.requests(), 4);
    EXPECT_EQ(reply[0], 0xEE);
}

// What a refused datagram can never do: reach the buffer.
TEST(Exchange, OnlyTheMatchingDatagramIsCopied)
{
    Peer peer([](int, const Bytes&) { return std::vector<Bytes>{filled(5, 0x33), filled(7, 0x44)}; });
    const Exchange::Plan plan = {1, 300, Exchange::REFUSED_WAIT_ON, nullptr};
    uint8_t reply[16];
    std::memset(reply, 0xEE, sizeof reply);
    EXPECT_EQ(Exchange::run(peer.client(), kReadRequest.data(), kReadRequest.size(), plan,
                            [](const uint8_t*, int n) { return n == 7; }, reply, 4),
              7);
    EXPECT_EQ(reply[0], 0x44);
    EXPECT_EQ(reply[3], 0x44);
    EXPECT_EQ(reply[4], 0xEE);  // cut to the capacity given
}

namespace {

const uint8_t kMac[6] = {0x02, 0x48, 0x17, 0x0A, 0x0B, 0x0C};
const char kMacText[] = "02-48-17-0a-0b-0c";
const StatusPacketRule kRule = {100, 34, 32, 112, -1};

Bytes statusPacket(size_t length, uint8_t type, uint8_t lastMacByte = 0x0C)
{
    Bytes p(length, 0x5A);
    if (length >= 40) {
        std::memcpy(p.data() + 34, kMac, 6);
        p[39] = lastMacByte;
        p[32] = type;
    }
    return p;
}

}  // namespace

TEST(StatusPoll, AcceptsOnlyTheExactLengthTheMacAndTheTypeCode)
{
    const struct {
        const char* what;
        Bytes packet;
        bool accepted;
    } cases[] = {
        {"the receiver's packet", statusPacket(100, 112), true},
        {"one byte short", statusPacket(99, 112), false},
        {"one byte long", statusPacket(101, 112), false},
        {"another type code", statusPacket(100, 113), false},
        {"another MAC", statusPacket(100, 112, 0x0D), false},
        {"nothing", Bytes(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusPoll::accepts(kRule, kMacText, c.packet.data(), static_cast<int>(c.packet.size())),
                  c.accepted)
            << c.what;
    // A second code the model also reports.
    const StatusPacketRule two = {100, 34, 32, 118, 102};
    EXPECT_TRUE(StatusPoll::accepts(two, kMacText, statusPacket(100, 102).data(), 100));
    EXPECT_TRUE(StatusPoll::accepts(two, kMacText, statusPacket(100, 118).data(), 100));
    EXPECT_FALSE(StatusPoll::accepts(two, kMacText, statusPacket(100, 112).data(), 100));
    // A receiver whose MAC is unknown accepts nothing.
    EXPECT_FALSE(StatusPoll::accepts(kRule, "", statusPacket(100, 112).data(), 100));
}

TEST(StatusPoll, ARefusedReplyEndsItsTryAndTheRequestGoesAgain)
{
    // Request 0 is answered by one wrong packet, request 1 properly: the
    // wrong one ends try 0 at once (not after its 2 s) and never reaches the
    // buffer.
    const struct {
        const char* what;
        Bytes wrong;
    } cases[] = {
        {"one byte too long", statusPacket(101, 112)},
        {"the other layout's length", statusPacket(102, 112)},
        {"another type code", statusPacket(100, 99)},
        {"another MAC", statusPacket(100, 112, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes wrong = c.wrong;
        Peer peer([wrong](int index, const Bytes& request) {
            EXPECT_EQ(std::string(request.begin(), request.end()), "GGHHII");
            return std::vector<Bytes>{index == 0 ? wrong : statusPacket(100, 112)};
        });
        std::vector<uint8_t> buffer(1500, 0xEE);
        const int64_t start = monotonicMs();
        EXPECT_EQ(StatusPoll::run(peer.client(), kRule, kMacText, 2000, buffer.data(), 1500), 100);
        EXPECT_LT(monotonicMs() - start, 1000);
        EXPECT_EQ(peer.requests(), 2);
        EXPECT_EQ(buffer[32], 112);
        EXPECT_EQ(buffer[39], 0x0C);
        EXPECT_EQ(buffer[100], 0xEE);
    }

    // Nothing accepted in four tries: 0 within a moment, and the buffer
    // untouched.
    Peer wrong([](int, const Bytes&) { return std::vector<Bytes>{statusPacket(101, 112)}; });
    std::vector<uint8_t> untouched(1500, 0xEE);
    const int64_t start = monotonicMs();
    EXPECT_EQ(StatusPoll::run(wrong.client(), kRule, kMacText, 2000, untouched.data(), 1500), 0);
    EXPECT_LT(monotonicMs() - start, 1000);
    EXPECT_EQ(wrong.requests(), StatusPoll::TRIES);
    EXPECT_EQ(untouched, std::vector<uint8_t>(1500, 0xEE));
}

TEST(StatusPoll, AStaleReplyAndAFloodAreNotTaken)
{
    // A reply queued before the poll is dropped; a flood of wrong datagrams
    // ends the 4 tries of 2 s at once, and none of it reaches the buffer.
    Peer* self = nullptr;
    Peer peer([&self](int, const Bytes&) {
        self->floodFor(150);
        return std::vector<Bytes>();
    });
    self = &peer;
    peer.sendToClient(statusPacket(100, 112));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<uint8_t> buffer(1500, 0xEE);
    const int64_t start = monotonicMs();
    EXPECT_EQ(StatusPoll::run(peer.client(), kRule, kMacText, 2000, buffer.data(), 1500), 0);
    EXPECT_LT(monotonicMs() - start, 1000);
    EXPECT_EQ(buffer, std::vector<uint8_t>(1500, 0xEE));
}
