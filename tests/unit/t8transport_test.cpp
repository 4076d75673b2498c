// The T8 exchange against a scripted peer on a loopback address: what is
// accepted, what is dropped, and that a try's wait is one deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "core/UdpSocket.h"
#include "t8/T8Command.h"
#include "t8/T8Transport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes datagram(uint8_t b0, uint8_t b1, size_t length, uint8_t fill = 0x5A)
{
    Bytes d(length, fill);
    if (length > 0)
        d[0] = b0;
    if (length > 1)
        d[1] = b1;
    return d;
}

using Peer = LoopbackPeer;

const Bytes kReadRequest = datagram(0x80, 0x07, 24);  // a 490-byte reply is expected

}  // namespace

// Replies that do not match are dropped and the try goes on; an empty one
// ends the try; only a match reaches the reply buffer.
TEST(T8Transport, DataReplyRules)
{
    struct Case {
        const char* name;
        int replyLength;
        std::vector<std::vector<Bytes>> answers;  // per request
        int expectedLength;                         // -1: the exchange fails
        int expectedRequests;
    };
    const Case cases[] = {
        {"489 bytes dropped, 490 taken", 490, {{datagram(0x80, 0x07, 489), datagram(0x80, 0x07, 490)}}, 490, 1},
        {"491 bytes dropped", 490, {{datagram(0x80, 0x07, 491)}, {datagram(0x80, 0x07, 490)}}, 490, 2},
        {"wrong word dropped", 490, {{datagram(0x80, 0x06, 490), datagram(0x80, 0x07, 490)}}, 490, 1},
        {"one byte dropped", 0, {{datagram(0x80, 0x07, 1), datagram(0x80, 0x07, 300)}}, 300, 1},
        {"empty datagram ends the try", 490, {{datagram(0, 0, 0)}, {datagram(0x80, 0x07, 490)}}, 490, 2},
        {"any length taken whole", 0, {{datagram(0x80, 0x07, 300)}}, 300, 1},
        {"longer than 1500 never", 0, {{datagram(0x80, 0x07, 1501)}, {}, {}, {}}, -1, 4},
        {"no answer: four tries", 490, {{}, {}, {}, {}}, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer([&c](int index, const Bytes&) {
            return index < static_cast<int>(c.answers.size()) ? c.answers[static_cast<size_t>(index)]
                                                               : std::vector<Bytes>();
        });
        std::vector<uint8_t> reply(T8_MAX_DATAGRAM, 0xEE);
        const int n = T8Transport::getReply(peer.client(), kReadRequest.data(), kReadRequest.size(), reply.data(),
                                            c.replyLength, 150);
        EXPECT_EQ(n, c.expectedLength);
        EXPECT_EQ(peer.requests(), c.expectedRequests);
        if (n > 0) {
            EXPECT_EQ(reply[0], 0x80);
            EXPECT_EQ(reply[1], 0x07);
            EXPECT_EQ(reply[static_cast<size_t>(n) - 1], 0x5A);
        } else {
            EXPECT_EQ(reply, std::vector<uint8_t>(T8_MAX_DATAGRAM, 0xEE)) << "reply buffer changed";
        }
    }
}

TEST(T8Transport, EchoNeedsTheCommandWordInTwoBytes)
{
    const Bytes rf = datagram(0x80, 0x00, 42);
    const struct {
        const char* name;
        std::vector<Bytes> answers;
        bool echoed;
        int requests;
    } cases[] = {
        {"two-byte echo", {datagram(0x80, 0x00, 2)}, true, 1},
        {"one byte, then the echo", {datagram(0x80, 0x00, 1), datagram(0x80, 0x00, 42)}, true, 1},
        {"other word", {datagram(0x80, 0x01, 42)}, false, 4},
        {"empty datagrams only", {datagram(0, 0, 0)}, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer([&c](int, const Bytes&) { return c.answers; });
        EXPECT_EQ(T8Transport::sendForEcho(peer.client(), rf.data(), rf.size(), 150), c.echoed);
        EXPECT_EQ(peer.requests(), c.requests);
    }
}

// A stale reply already queued when the exchange starts is dropped before
// the first send; a late reply to try 1 still counts in try 2.
TEST(T8Transport, StaleRepliesAndLateReplies)
{
    {
        Peer peer([](int, const Bytes&) { return std::vector<Bytes>{datagram(0x80, 0x07, 490, 0xBB)}; });
        peer.sendToClient(datagram(0x80, 0x07, 490, 0xAA));  // the stale one
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::vector<uint8_t> reply(490, 0);
        ASSERT_EQ(T8Transport::getReply(peer.client(), kReadRequest.data(), kReadRequest.size(), reply.data(), 490,
                                        300),
                  490);
        EXPECT_EQ(reply[489], 0xBB);
    }
    {
        // The answer to request 0 leaves 250 ms late: after try 1's 150 ms.
        Peer peer([](int index, const Bytes&) {
            return index == 0 ? std::vector<Bytes>{datagram(0x80, 0x07, 490)} : std::vector<Bytes>();
        }, 250);
        std::vector<uint8_t> reply(490, 0);
        const int64_t start = monotonicMs();
        EXPECT_EQ(T8Transport::getReply(peer.client(), kReadRequest.data(), kReadRequest.size(), reply.data(), 490,
                                        150),
                  490);
        EXPECT_LT(monotonicMs() - start, 300 + 150);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(peer.requests(), 2);
    }
}

