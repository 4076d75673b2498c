// A T8 receiver's network settings changed against a simulated receiver
// that moves to its new address and port: the probe after the message, the
// reconnect on the new address and port, the commit only once the receiver
// answers there, and settings refused before anything is sent. Runs inside a
// private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.21";

const SimConfig kConfig = t8Receiver("T8V", "02-48-17-c1-00-21", "net").merge(lanSettings("255.0.0.0", 4));

class T8ConfigNetwork : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    void startAndRead(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(rig.start(kConfig, args)) << rig.why();
        ASSERT_TRUE(rig.rx().readCurrentSettings());
        m_before = rig.commandNumbers().size();
    }

    // Command numbers recorded since startAndRead.
    std::vector<int> since()
    {
        const std::vector<int> all = rig.commandNumbers();
        return std::vector<int>(all.begin() + static_cast<long>(m_before), all.end());
    }

    // Where the last request of the record arrived.
    std::string lastLocal()
    {
        const std::vector<RecordedDatagram> d = filterDatagrams(rig.sim().datagrams(), "command");
        return d.empty() ? "" : d.back().local + ":" + std::to_string(d.back().localPort);
    }

    T8ConfigRig rig{kAddress};
    size_t m_before = 0;
};

}  // namespace

// IGMP alone: the receiver stays where it is and answers the first probe.
TEST_F(T8ConfigNetwork, IgmpOnly)
{
    startAndRead();
    ASSERT_TRUE(rig.rx().setParameter(IGMP_ENABLE, "0"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(since(), (std::vector<int>{0x01, 0x0C}));
    const std::vector<Bytes> sent = rig.requests(0x80, 0x01, "ok");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Bytes(sent[0].begin() + 2, sent[0].begin() + 18),
              (Bytes{127, 0, 0, 21, 255, 0, 0, 0, 127, 0, 0, 254, 0x23, 0x8C, 0x00, 0x00}));
    EXPECT_EQ(rig.current(IGMP_ENABLE), "0");
    EXPECT_EQ(rig.sim().stateValue("net_flags"), "0");
}

// A new command port: the socket is closed before the probe, opened on the
// new port, and the receiver answers there.
TEST_F(T8ConfigNetwork, PortChange)
{
    startAndRead();
    ASSERT_TRUE(rig.rx().setParameter(COMMAND_PORT, "9200"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(since(), (std::vector<int>{0x01, 0x0C}));
    EXPECT_EQ(lastLocal(), "127.0.0.21:9200");
    EXPECT_EQ(rig.current(COMMAND_PORT), "9200");
    EXPECT_EQ(rig.sim().stateValue("command_port"), "9200");
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_EQ(lastLocal(), "127.0.0.21:9200");
}

// A new address: the first probe (old address) is not answered, the socket
// is opened on the new address and the second probe is.
TEST_F(T8ConfigNetwork, AddressChange)
{
    startAndRead();
    ASSERT_TRUE(rig.rx().setParameter(RECEIVER_IP, "127.0.0.22"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(since(), (std::vector<int>{0x01, 0x0C}));
    EXPECT_EQ(lastLocal(), "127.0.0.22:9100");
    EXPECT_EQ(rig.current(RECEIVER_IP), "127.0.0.22");
    EXPECT_EQ(rig.sim().stateValue("address"), "127.0.0.22");
    EXPECT_TRUE(rig.rx().connected(2000));
}

// The receiver takes the new address but never answers there: the apply
// fails and the group stays pending, so the next apply sends it again.
TEST_F(T8ConfigNetwork, SilentNewAddress)
{
    startAndRead({"--refuse", "probe"});
    ASSERT_TRUE(rig.rx().setParameter(RECEIVER_IP, "127.0.0.23"));
    EXPECT_FALSE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.requests(0x80, 0x01, "ok").size(), 1u);
    EXPECT_EQ(rig.current(RECEIVER_IP), "127.0.0.21");
    EXPECT_EQ(rig.pending(RECEIVER_IP), "127.0.0.23");
    EXPECT_EQ(lastLocal(), "127.0.0.23:9100");  // the second probe went to the new address

    EXPECT_FALSE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.requests(0x80, 0x01, "ok").size(), 2u);
    EXPECT_EQ(rig.current(RECEIVER_IP), "127.0.0.21");
}

// Settings that are not four numbers 0-255 per address and a port 1-65535
// fail the group without sending anything.
TEST_F(T8ConfigNetwork, RefusedSettingsSendNothing)
{
    startAndRead();
    const struct {
        ReceiverParameter p;
        const char* text;
    } cases[] = {
        {RECEIVER_IP, "127.0.0"}, {RECEIVER_IP, "127.0.0.300"}, {SUBNET_MASK, "255.0.0.0.0"},
        {DEFAULT_GATEWAY_IP, "x"}, {COMMAND_PORT, "0"},          {COMMAND_PORT, "70000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(rig.rx().setParameter(c.p, c.text));
        EXPECT_FALSE(rig.rx().apply(ALL_PARAMETERS));
        EXPECT_TRUE(rig.rx().cancelParameter(c.p));
    }
    EXPECT_TRUE(since().empty());
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_TRUE(since().empty());
}
