// The simulator core as a family module uses it, through the example family
// of tests/sim/examplesim.py: services picked by the port a datagram came to
// and by its command word, answers from that port, silence on a bad
// signature, faults scoped by service and by port, the status layout of the
// family, and every socket moved by a network message. Requests are built
// here from their byte tables (SHA-1 from OpenSSL). Runs inside a private
// network namespace.
#include "Harness.h"

#include "core/ByteOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.8";
const char kMac[] = "02-48-17-e0-00-08";
const char kPassword[] = "family";
// Waits for an answer in kReplyMs; a request counts as unanswered after kSilenceMs, so the silence
// cases stay short.
const int kReplyMs = 5000;
const int kSilenceMs = 400;

const uint16_t kLoginPort = 7100;
const uint16_t kPortA = 7101;
const uint16_t kPortB = 7102;
const uint16_t kPollPort = 8209;
const uint16_t kQueryPort = 8264;

// A signed frame with command word `word`.
Bytes frame(uint16_t word, const Bytes& payload = {}, const std::string& password = kPassword)
{
    // The word is split high byte first: 0x0102 gives 0x01, 0x02. The tests compare replies with a
    // second frame built from the same arguments, so equal arguments must give equal bytes; a
    // wrong password is tested by passing another one.
    return signedRequest(static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF), payload,
                         parseMac(kMac), password, 0x5A5A);
}

Bytes pollRequest()
{
    // Unsigned; the same text one byte short is recorded as unknown-command.
    const std::string text = "GGHHII";
    return Bytes(text.begin(), text.end());
}

// Table b at start: bytes 0 to 15.
Bytes tableB()
{
    // Table b as the simulator starts it. Reads of it are expected as the two word bytes followed
    // by these 16.
    Bytes b(16);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

// head is taken by value, so the caller's bytes stay as they were.
Bytes joined(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Starts sim as a receiver of the example family with the extra options.
::testing::AssertionResult startExample(Simulator& sim, const std::vector<std::string>& extra = {})
{
    // The model byte given here is what the status answer carries at offset 32.
    std::vector<std::string> args = {"--family", "example", "--model", "0x2A", "--mac", kMac, "--password", kPassword};
    args.insert(args.end(), extra.begin(), extra.end());
    // The failure message carries the simulator's log.
    if (sim.start(args)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simulator did not start: " << sim.log();
}

class SimFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        ASSERT_TRUE(peer.open("127.0.0.1"));
    }

    // The only reply to a request, which must come from address:port.
    Bytes ask(const std::string& address, uint16_t port, const Bytes& request)
    {
        // Takes at most one reply and checks that it came from the very address and port asked, so
        // a service answering from another socket fails.
        const std::vector<Arrival> got = exchange(peer, address, port, request, kReplyMs, 1);
        EXPECT_EQ(got.size(), 1u) << "no reply on port " << port;
        // An empty result makes the caller's comparison fail instead of reading a reply that is
        // not there.
        if (got.empty()) return Bytes();
        EXPECT_EQ(got[0].from, address);
        EXPECT_EQ(got[0].port, port);
        return got[0].bytes;
    }

    bool silent(const std::string& address, uint16_t port, const Bytes& request)
    {
        return exchange(peer, address, port, request, kSilenceMs).empty();
    }

    // The role and verdict the simulator recorded for its datagram number count.
    std::string recorded(size_t count)
    {
        // count is 1-based; this waits until that many datagrams are recorded and gives "role
        // verdict", such as "settings bad-length", or "" if fewer arrived.
        EXPECT_TRUE(sim.waitForDatagrams(count, kReplyMs));
        const std::vector<RecordedDatagram> got = sim.datagrams();
        return got.size() < count ? std::string() : got[count - 1].role + " " + got[count - 1].verdict;
    }

    Simulator sim{kAddress};
    UdpPeer peer;
};

}  // namespace

TEST_F(SimFamily, EachPortAnswersItsServicesFromItself)
{
    // The two status values are read back from bytes 40 to 43 of the status answer.
    ASSERT_TRUE(startExample(sim, {"--status", "lock=1", "--status", "level=-3"}));
    const Bytes written = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        uint16_t port;
        Bytes request;
        Bytes reply;
        const char* recorded;
    };
    // Order matters: table a is written before it is read, so the read returns the written bytes,
    // and recorded(i + 1) needs each case to be exactly one datagram in sequence.
    const std::vector<Case> cases = {
        {"login", kLoginPort, frame(0x7777, {9, 9}), frame(0x7777, {9, 9}), "login ok"},
        {"table a written", kPortA, frame(0x0101, written), frame(0x0101, written), "settings ok"},
        {"table a read", kPortA, frame(0x0102), joined({0x01, 0x02}, written), "settings ok"},
        {"table b read", kPortB, frame(0x0202), joined({0x02, 0x02}, tableB()), "settings ok"},
        {"table b read on the poll port", kPollPort, frame(0x0301), joined({0x03, 0x01}, tableB()), "poll ok"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ask(kAddress, c.port, c.request), c.reply);
        EXPECT_EQ(recorded(i + 1), c.recorded);
    }

    // The generic status answer in the family's layout.
    const Bytes status = ask(kAddress, kPollPort, pollRequest());
    // level=-3 as a big-endian 16-bit two's complement value is 0x10000 - 3 = 0xFFFD; lock=1 gives
    // 1.
    ASSERT_EQ(status.size(), 64u);
    EXPECT_EQ(status[32], 0x2A);
    EXPECT_EQ(Bytes(status.begin() + 34, status.begin() + 40), parseMac(kMac));
    EXPECT_EQ(getU16be(status.data() + 40), 1);
    EXPECT_EQ(getU16be(status.data() + 42), 0xFFFD);
    // State values are given as hex text of the table's bytes.
    EXPECT_EQ(sim.stateValue("table.a"), "0102030405060708");
    EXPECT_EQ(sim.stateValue("count.a_write"), "1");
    EXPECT_EQ(sim.stateValue("count.poll"), "1");
}

TEST_F(SimFamily, MalformedRequestsGetNoAnswer)
{
    ASSERT_TRUE(startExample(sim));
    // Flipping the last bit breaks the signature; changing the first byte from 0x02 to 0x01
    // without signing again must be caught by the signature check and not sent on as a table a
    // word.
    Bytes flipped = frame(0x0102);
    flipped.back() ^= 0x01;
    Bytes flippedWord = frame(0x0202);
    flippedWord[0] = 0x01;  // the word of table a, not re-signed
    struct Case {
        const char* name;
        uint16_t port;
        Bytes request;
        const char* recorded;
    };
    // Every case must go unanswered; the verdict tells apart a bad signature, a signed word that
    // belongs to another port (unknown-command) and a wrong size (bad-length).
    const std::vector<Case> cases = {
        {"flipped signature bit", kPortA, flipped, "settings bad-signature"},
        {"wrong password", kPortB, frame(0x0202, {}, "other"), "settings bad-signature"},
        {"login with a wrong password", kLoginPort, frame(0x0001, {}, "other"), "login bad-signature"},
        {"poll port word with a wrong password", kPollPort, frame(0x0301, {}, "other"), "poll bad-signature"},
        {"another port's word", kPortA, frame(0x0202), "settings unknown-command"},
        {"changed word", kPortA, flippedWord, "settings bad-signature"},
        {"read with a payload", kPortA, frame(0x0102, {0}), "settings bad-length"},
        {"one byte", kPortB, Bytes{0x02}, "settings bad-length"},
        {"short login", kLoginPort, Bytes(23, 0), "login bad-length"},
        {"poll one byte short", kPollPort, Bytes{'G', 'G', 'H', 'H', 'I'}, "poll unknown-command"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(silent(kAddress, c.port, c.request));
        EXPECT_EQ(recorded(i + 1), c.recorded);
    }
}

TEST_F(SimFamily, FaultsHitTheChosenServiceOrPortOnly)
{
    struct Request {
        uint16_t port;
        Bytes bytes;
        // Zero expects silence and waits only kSilenceMs.
        size_t length;  // of the reply; 0: none
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<Request> requests;
    };
    // Refusing settings_b silences every word on port B, while the poll port still serves table b:
    // 18 bytes, the 2 word bytes plus 16. Trimming by one on settings_a cuts its 10-byte read (2 +
    // 8) to 9 and leaves the other ports whole.
    const std::vector<Case> cases = {
        {"a whole port refused",
         {"--refuse", "settings_b"},
         {{kPortB, frame(0x0202), 0}, {kPortB, frame(0x0201, tableB()), 0}, {kPollPort, frame(0x0301), 18},
          {kPortA, frame(0x0102), 10}}},
        {"one service refused",
         {"--refuse", "b_read"},
         {{kPortB, frame(0x0202), 0}, {kPortB, frame(0x0201, tableB()), 40}, {kPollPort, frame(0x0301), 18}}},
        {"silent on one port",
         {"--silent", "--fault-scope", "login"},
         {{kLoginPort, frame(0x0001), 0}, {kPortA, frame(0x0102), 10}, {kPollPort, pollRequest(), 64}}},
        {"short replies on one port",
         {"--trim", "1", "--fault-scope", "settings_a"},
         {{kPortA, frame(0x0102), 9}, {kPortB, frame(0x0202), 18}, {kLoginPort, frame(0x0001), 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each case, since the faults are start-up options.
        Simulator faulty(kAddress);
        ASSERT_TRUE(startExample(faulty, c.args));
        for (const Request& r : c.requests) {
            SCOPED_TRACE(r.port);
            const std::vector<Arrival> got =
                exchange(peer, kAddress, r.port, r.bytes, r.length ? kReplyMs : kSilenceMs, 1);
            // ASSERT, so got[0] is never read when nothing came.
            ASSERT_EQ(got.size(), r.length ? 1u : 0u);
            if (r.length) {
                EXPECT_EQ(got[0].bytes.size(), r.length);
            }
        }
    }
}

TEST_F(SimFamily, NetworkMessageMovesEverySocket)
{
    ASSERT_TRUE(startExample(sim));
    const Bytes message = frame(0x0103, {127, 0, 0, 9});
    EXPECT_EQ(ask(kAddress, kPortA, message), message);  // the echo from the old address
    EXPECT_EQ(sim.stateValue("address"), "127.0.0.9");

    struct Case {
        const char* name;
        uint16_t port;
        Bytes request;
    };
    const std::vector<Case> cases = {
        {"login", kLoginPort, frame(0x0001)}, {"table a", kPortA, frame(0x0102)},
        {"table b", kPortB, frame(0x0202)},   {"status poll", kPollPort, pollRequest()},
        {"query", kQueryPort, discoveryRequest(7)},
    };
    // Each port, the discovery query port included, must go quiet at the old address and answer at
    // the new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(silent(kAddress, c.port, c.request));
        EXPECT_FALSE(ask("127.0.0.9", c.port, c.request).empty());
    }
    // The discovery reply reports the new address, not the one given at start.
    DiscoveryReplyFields f;
    ASSERT_TRUE(decodeDiscoveryReply(ask("127.0.0.9", kQueryPort, discoveryRequest(8)), f));
    EXPECT_EQ(f.address, "127.0.0.9");
}
