// Finding receivers against simulated ones: the query by address and the
// local search (broadcast and status ports, the legacy models heard only
// there). Each case runs in a private network namespace of its own.
#include "Clock.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Receiver.h"
#include "core/ReceiverList.h"
#include "core/ReceiverSearch.h"
#include "t4j/G4.h"
#include "t4j/T4V21.h"
#include "t8/T8.h"
#include "t8/T8D.h"
#include "t8/T8VCA.h"

using namespace e2e;

namespace {

class Discovery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->asString(); }

// A list that deletes what it holds.
struct OwningList {
    ReceiverList list;
    ~OwningList()
    {
        for (int i = 0; i < list.count(); ++i) {
            list.getReceiver(i)->disconnect();
            delete list.getReceiver(i);
        }
    }
};

// A discovery reply of a T8V (code 0x0011) with the given MAC.
Bytes t8vReply(const Bytes& mac)
{
    Bytes b(40, 0);
    b[0] = 0x80;
    b[1] = 0x0C;
    b[3] = 0x11;
    for (size_t i = 0; i < 6; ++i) b[20 + i] = mac[i];
    b[38] = 0x23;
    b[39] = 0x28;
    return b;
}

// Answers the search's broadcast itself: waits for the discovery request on
// port 2048 and hands the requester's address and port to `answer`, on a
// thread of its own.
class BroadcastAnswerer {
public:
    template <class Answer>
    explicit BroadcastAnswerer(Answer answer)
    {
        m_open = m_listener.open("0.0.0.0", ReceiverSearch::BROADCAST_DISCOVERY_PORT, true, true);
        m_thread = std::thread([this, answer] {
            Bytes request;
            std::string from;
            uint16_t port = 0;
            if (m_listener.receive(request, 5000, &from, &port))
                answer(from, port);
        });
    }
    ~BroadcastAnswerer() { join(); }
    bool open() const { return m_open; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    UdpPeer m_listener;
    bool m_open = false;
    std::thread m_thread;
};

// A legacy receiver broadcasting its status packet every 400 ms to `port`.
std::vector<std::string> legacyBroadcaster(const std::string& model, const std::string& mac, int port)
{
    return {"--model", model, "--mac", mac, "--status-broadcast-port", std::to_string(port),
            "--status-broadcast-interval-ms", "400"};
}

}  // namespace

TEST_F(Discovery, QueryByAddressMakesTheModelOfTheReply)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--model", "T8VCA", "--mac", "02-48-17-a5-00-05", "--command-port", "9100"})) << sim.log();
    ReceiverSearch search;
    // Leading zeros are decimal; the receiver holds the canonical text.
    for (const char* address : {"127.0.0.5", "127.000.000.005"}) {
        std::unique_ptr<Receiver> r(search.getRemote(address, 2000, 1, 2));
        ASSERT_NE(r, nullptr) << address;
        EXPECT_NE(dynamic_cast<T8VCA*>(r.get()), nullptr);
        EXPECT_EQ(current(*r, RECEIVER_IP), "127.0.0.5");
        EXPECT_EQ(current(*r, RECEIVER_MAC), "02-48-17-a5-00-05");
        EXPECT_EQ(current(*r, COMMAND_PORT), "9100");
        EXPECT_TRUE(r->isRemote());
    }
    // Two requests, each 24 bytes: 80 0C, random, SHA-1 of the first four.
    std::vector<RecordedDatagram> got = filterDatagrams(sim.datagrams(), "query");
    ASSERT_EQ(got.size(), 2u);
    for (const RecordedDatagram& d : got) {
        ASSERT_EQ(d.bytes.size(), 24u);
        EXPECT_EQ(d.bytes[0], 0x80);
        EXPECT_EQ(d.bytes[1], 0x0C);
        EXPECT_EQ(Bytes(d.bytes.begin() + 4, d.bytes.end()), sha1(d.bytes.data(), 4));
        EXPECT_EQ(d.verdict, "ok");
    }
}

TEST_F(Discovery, QueryByAddressDropsWhatIsNotAReply)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool found;
        size_t requests;  // with 2 attempts
    };
    const std::vector<Case> cases = {
        {"silent receiver", {"--silent"}, false, 2},
        {"reply one byte short", {"--trim", "1"}, false, 2},
        {"reply not beginning 0x80 0x0C", {"--discovery-reply-hex", "810c" + std::string(76, '0')}, false, 2},
        {"junk before the reply", {"--flood", "4", "--flood-kind", "junk"}, true, 1},
        // A reply ends the attempts even when its code names no model.
        {"reply naming no model", {"--wrong-code"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Simulator sim("127.0.0.6");
        std::vector<std::string> args = {"--model", "T8VCA"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(sim.start(args)) << sim.log();
        ReceiverSearch search;
        const long long start = nowMs();
        std::unique_ptr<Receiver> r(search.getRemote("127.0.0.6", 700, 2, 2));
        const long long elapsed = nowMs() - start;
        EXPECT_EQ(r != nullptr, c.found);
        if (!c.found && c.requests == 2) {
            EXPECT_GE(elapsed, 1400);  // both waits run out
            EXPECT_LT(elapsed, 2500);
        }
        sim.waitForDatagrams(c.requests, 500);
        EXPECT_EQ(filterDatagrams(sim.datagrams(), "query").size(), c.requests);
    }
}

TEST_F(Discovery, StatusPollModes)
{
    // Mode 1 asks with the status poll only: a T8 code at byte 32 of the
    // status reply makes a T8 model without identity.
    Simulator poller("127.0.0.5");
    ASSERT_TRUE(poller.start({"--model", "T8", "--generic-poll", "--no-query"})) << poller.log();
    ReceiverSearch search;
    std::unique_ptr<Receiver> r(search.getRemote("127.0.0.5", 1000, 1, 1));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(dynamic_cast<T8*>(r.get()), nullptr);
    EXPECT_EQ(current(*r, RECEIVER_IP), "127.0.0.5");
    EXPECT_TRUE(r->isRemote());
    std::vector<RecordedDatagram> polls = filterDatagrams(poller.datagrams(), "poll");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(std::string(polls[0].bytes.begin(), polls[0].bytes.end()), "GGHHII");

    // Mode 0 against a receiver that answers only the discovery request:
    // each attempt waits out the poll first.
    Simulator t8("127.0.0.6");
    ASSERT_TRUE(t8.start({"--model", "T8D", "--no-generic-poll"})) << t8.log();
    const long long start = nowMs();
    r.reset(search.getRemote("127.0.0.6", 600, 1, 0));
    EXPECT_GE(nowMs() - start, 600);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(dynamic_cast<T8D*>(r.get()), nullptr);

    EXPECT_EQ(search.getRemote("127.0.0.6", 600, 0, 0), nullptr) << "no attempts, no receiver";
    EXPECT_EQ(search.getRemote("127.0.0.300", 600, 1, 2), nullptr);
}

TEST_F(Discovery, LocalSearchFindsReceiversByBroadcastAndByStatusPort)
{
    Simulator a("127.0.0.5");
    Simulator b("127.0.0.6");
    Simulator heard("127.0.0.7");
    ASSERT_TRUE(a.start({"--model", "T8VCA", "--mac", "02-48-17-a5-00-05"})) << a.log();
    ASSERT_TRUE(b.start({"--model", "T8D", "--mac", "02-48-17-b6-00-06", "--command-port", "9200"})) << b.log();
    // Heard only through its status packets, sent every 400 ms to a
    // well-known status port: a T8 code at byte 32, the MAC at byte 34.
    ASSERT_TRUE(heard.start({"--model", "T8", "--mac", "02-48-17-c7-00-07", "--no-query", "--no-broadcast",
                             "--status-packet-length", "94", "--status-broadcast-port", "6516",
                             "--status-broadcast-interval-ms", "400"}))
        << heard.log();

    OwningList found;
    ReceiverSearch search;
    const long long start = nowMs();
    EXPECT_TRUE(search.discoverLocal(&found.list));
    const long long elapsed = nowMs() - start;

    ASSERT_EQ(found.list.count(), 3);
    Receiver* ra = found.list.findReceiver("02-48-17-a5-00-05", "127.0.0.5");
    Receiver* rb = found.list.findReceiver("02-48-17-b6-00-06", "127.0.0.6");
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    EXPECT_NE(dynamic_cast<T8VCA*>(ra), nullptr);
    EXPECT_NE(dynamic_cast<T8D*>(rb), nullptr);
    EXPECT_EQ(current(*rb, COMMAND_PORT), "9200");
    EXPECT_TRUE(ra->isRemote());

    // The T8 model made from a status packet keeps no status port and no
    // MAC (its identity comes only from a discovery reply); it is listed
    // once although it kept sending, and it is polled, not listened for.
    Receiver* rc = found.list.findReceiver("", "127.0.0.7");
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(dynamic_cast<T8*>(rc), nullptr);
    EXPECT_FALSE(rc->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->isSet());
    EXPECT_FALSE(rc->hasParameter(BROADCAST_STATUS_PORT));
    EXPECT_TRUE(rc->isRemote());

    // 5 s of silence end the broadcast phase; repeats of a listed receiver
    // keep the status-port phase only 3 s past its addition.
    EXPECT_GE(elapsed, 5000);
    EXPECT_LT(elapsed, 14000);
}

TEST_F(Discovery, RepeatedRepliesAddOneReceiverPerMacAndAddress)
{
    // The same reply three times from one address, then once from a second.
    UdpPeer first;
    UdpPeer second;
    ASSERT_TRUE(first.open("127.0.0.8"));
    ASSERT_TRUE(second.open("127.0.0.9"));
    const Bytes reply = t8vReply(parseMac("02-48-17-d8-00-08"));
    BroadcastAnswerer answerer([&](const std::string& to, uint16_t port) {
        for (int i = 0; i < 3; ++i) first.sendTo(to, port, reply);
        second.sendTo(to, port, reply);
    });
    ASSERT_TRUE(answerer.open());
    OwningList found;
    ReceiverSearch search;
    search.discoverLocal(&found.list);
    answerer.join();
    ASSERT_EQ(found.list.count(), 2);
    EXPECT_EQ(current(*found.list.getReceiver(0), RECEIVER_IP), "127.0.0.8");
    EXPECT_EQ(current(*found.list.getReceiver(1), RECEIVER_IP), "127.0.0.9");
}

TEST_F(Discovery, AFloodOfMadeUpMacsStopsAtTheListCap)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--model", "T8V", "--flood", "1500", "--flood-kind", "macs", "--fault-scope", "broadcast"}))
        << sim.log();
    OwningList found;
    ReceiverSearch search;
    const long long start = nowMs();
    search.discoverLocal(&found.list);
    EXPECT_LT(nowMs() - start, 15000);  // a full list ends the search
    EXPECT_EQ(found.list.count(), ReceiverSearch::MAX_RECEIVERS);
}

TEST_F(Discovery, AnEndlessStreamOfNewReceiversStopsAtTheTimeCap)
{
    // A new made-up receiver every 150 ms, for longer than the search may take.
    UdpPeer sender;
    ASSERT_TRUE(sender.open("127.0.0.8"));
    std::atomic<bool> stop{false};
    BroadcastAnswerer announcer([&](const std::string& to, uint16_t port) {
        const long long end = nowMs() + 45000;
        for (int i = 0; !stop && nowMs() < end; ++i) {
            Bytes mac = parseMac("02-48-17-00-00-00");
            mac[4] = static_cast<uint8_t>(i >> 8);
            mac[5] = static_cast<uint8_t>(i);
            sender.sendTo(to, port, t8vReply(mac));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    });
    ASSERT_TRUE(announcer.open());
    OwningList found;
    ReceiverSearch search;
    const long long start = nowMs();
    search.discoverLocal(&found.list);
    const long long elapsed = nowMs() - start;
    stop = true;
    announcer.join();
    EXPECT_GE(elapsed, ReceiverSearch::SEARCH_LIMIT_MS - 500);
    EXPECT_LT(elapsed, ReceiverSearch::SEARCH_LIMIT_MS + 3000);
    EXPECT_GT(found.list.count(), 100);
    EXPECT_LT(found.list.count(), ReceiverSearch::MAX_RECEIVERS);
}

TEST_F(Discovery, AForeignReplyEndsTheBroadcastPhase)
{
    // A reply without the maker's prefix comes first; the receiver that
    // answers after it is not listed by the broadcast phase.
    UdpPeer foreign;
    UdpPeer ours;
    ASSERT_TRUE(foreign.open("127.0.0.8"));
    ASSERT_TRUE(ours.open("127.0.0.9"));
    BroadcastAnswerer answerer([&](const std::string& to, uint16_t port) {
        foreign.sendTo(to, port, t8vReply(parseMac("00-11-22-33-44-55")));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ours.sendTo(to, port, t8vReply(parseMac("02-48-17-d9-00-09")));
    });
    ASSERT_TRUE(answerer.open());
    OwningList found;
    ReceiverSearch search;
    search.discoverLocal(&found.list);
    answerer.join();
    EXPECT_EQ(found.list.count(), 0);
}

TEST_F(Discovery, AvailablePortIsTheFirstWellKnownOneThatCanBeBound)
{
    uint16_t port = 0;
    EXPECT_EQ(ReceiverSearch::GetAvailablePort(port), 0);
    EXPECT_EQ(port, 6516);
    UdpPeer taken;  // no address reuse: 6516 cannot be bound again
    ASSERT_TRUE(taken.open("0.0.0.0", 6516));
    EXPECT_EQ(ReceiverSearch::GetAvailablePort(port), 0);
    EXPECT_EQ(port, 8309);
}

// The legacy models only broadcast their status: the search makes each one's
// object from a broadcast, and the object listens for its own.
TEST_F(Discovery, LegacyModelsAreMadeFromTheirBroadcasts)
{
    Simulator g4("127.0.0.5");
    Simulator t4v21("127.0.0.6");
    ASSERT_TRUE(g4.start(legacyBroadcaster("G4", "02-48-17-c4-00-05", 8309))) << g4.log();
    ASSERT_TRUE(t4v21.start(legacyBroadcaster("T4V21", "02-48-17-21-00-06", 6516))) << t4v21.log();

    OwningList found;
    ReceiverSearch search;
    search.discoverLocal(&found.list);
    ASSERT_EQ(found.list.count(), 2);
    Receiver* a = found.list.findReceiver("02-48-17-c4-00-05", "127.0.0.5");
    Receiver* b = found.list.findReceiver("02-48-17-21-00-06", "127.0.0.6");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(dynamic_cast<G4*>(a), nullptr);
    EXPECT_NE(dynamic_cast<T4V21*>(b), nullptr);
    EXPECT_EQ(current(*a, DEVICE_TYPE), "G4");
    EXPECT_EQ(current(*a, SIZE_PID_LIST), "16");
    EXPECT_EQ(current(*a, BROADCAST_STATUS_PORT), "8309");
    EXPECT_EQ(current(*b, DEVICE_TYPE), "T4 V2.1");
    EXPECT_EQ(current(*b, BROADCAST_STATUS_PORT), "6516");
    EXPECT_FALSE(a->isRemote());

    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(a->connect(2, error, false));
    EXPECT_TRUE(a->getStatus());
    EXPECT_FALSE(a->connected(2000));
    EXPECT_FALSE(a->login(""));
    a->disconnect();
}

// The receiver list of the binary shows only the models that answer the
// discovery request.
TEST_F(Discovery, TheListDoesNotShowLegacyModels)
{
    Simulator t8("127.0.0.7");
    Simulator g4v("127.0.0.8");
    ASSERT_TRUE(t8.start({"--model", "T8V", "--mac", "02-48-17-c7-00-07"})) << t8.log();
    ASSERT_TRUE(g4v.start(legacyBroadcaster("G4V", "02-48-17-c8-00-08", 6516))) << g4v.log();
    const ProcessResult r = runRxmt({"-list"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "1. T8V\tIP address: 127.0.0.7\tMAC: 02-48-17-c7-00-07\n");
    EXPECT_FALSE(filterDatagrams(g4v.datagrams(), "status_broadcast", "sent").empty());
}
