// The legacy models as the local search meets them: simulated receivers that
// only broadcast their status packets to a well-known status port. The search
// makes each one's object from its broadcast; the object then listens for its
// own broadcasts and has nothing to log in to; the receiver list of the
// binary does not show it. Each case runs in a private network namespace of
// its own.
#include "Harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Receiver.h"
#include "core/ReceiverList.h"
#include "core/ReceiverSearch.h"
#include "t4j/G4.h"
#include "t4j/T4V21.h"

using namespace e2e;

namespace {

class LegacyDiscovery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }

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

// A legacy receiver broadcasting its status packet every 400 ms to `port`.
std::vector<std::string> broadcaster(const std::string& model, const std::string& mac, int port)
{
    return {"--model", model, "--mac", mac, "--status-broadcast-port", std::to_string(port),
            "--status-broadcast-interval-ms", "400"};
}

}  // namespace

TEST_F(LegacyDiscovery, TheSearchMakesEachFromItsBroadcast)
{
    Simulator g4("127.0.0.5");
    Simulator t4v21("127.0.0.6");
    ASSERT_TRUE(g4.start(broadcaster("G4", "02-48-17-c4-00-05", 8309))) << g4.log();
    ASSERT_TRUE(t4v21.start(broadcaster("T4V21", "02-48-17-21-00-06", 6516))) << t4v21.log();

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
    EXPECT_EQ(current(*a, DEVICE_TYPE), "5");
    EXPECT_EQ(current(*a, SIZE_PID_LIST), "16");
    EXPECT_EQ(current(*a, BROADCAST_STATUS_PORT), "8309");
    EXPECT_EQ(current(*b, DEVICE_TYPE), "3");
    EXPECT_EQ(current(*b, BROADCAST_STATUS_PORT), "6516");
    EXPECT_FALSE(a->isRemote());
    // Neither answered anything: they were only heard.
    EXPECT_TRUE(filterDatagrams(g4.datagrams(), "", "ok").empty());

    // The object listens on its status port for its own broadcasts.
    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(a->connect(2, error, false));
    EXPECT_TRUE(a->getStatus());
    EXPECT_FALSE(a->connected(2000));
    EXPECT_FALSE(a->login(""));
    a->disconnect();
}

TEST_F(LegacyDiscovery, TheReceiverListDoesNotShowThem)
{
    Simulator t8("127.0.0.7");
    Simulator g4v("127.0.0.8");
    ASSERT_TRUE(t8.start({"--model", "T8V", "--mac", "02-48-17-c7-00-07"})) << t8.log();
    ASSERT_TRUE(g4v.start(broadcaster("G4V", "02-48-17-c8-00-08", 6516))) << g4v.log();
    const ProcessResult r = runRxmt({"-list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1. T8V\tIP address: 127.0.0.7\tMAC: 02-48-17-c7-00-07\n");
    EXPECT_FALSE(filterDatagrams(g4v.datagrams(), "status_broadcast", "sent").empty());
}
