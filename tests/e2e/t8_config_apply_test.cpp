// Applying a T8 receiver's configuration against a simulated receiver: the
// order of the groups, the stop at the first group the receiver does not
// answer (the later ones stay pending and go with the next apply), nothing
// sent when nothing changed, and the full read of the settings. Runs inside
// a private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.11";

const SimConfig kConfig =
    t8Receiver("T8V", "02-48-17-c1-00-11", "pw").merge(lanSettings("255.0.0.0", 4)).merge(forwardingTables());

class T8ConfigApply : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    T8ConfigRig rig{kAddress};
};

}  // namespace

// The RF group is not answered: the video programs (sent first) are current,
// RF, remap and network stay pending and are not sent; the next apply sends
// exactly those three, in order.
TEST_F(T8ConfigApply, StopsAtTheFirstUnansweredGroup)
{
    ASSERT_TRUE(rig.start(kConfig, {"--silent", "--fault-scope", "rf", "--fault-times", "4"})) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.setIndexedParameter(VPROGRAM_NUMBER, 1, "200"));
    ASSERT_TRUE(rx.setIndexedParameter(VPROGRAM_TYPE, 1, "131"));
    ASSERT_TRUE(rx.setParameter(LNB_POWER, "0"));
    ASSERT_TRUE(rx.setIndexedParameter(NEW_IP, 0, "239.9.9.9"));
    ASSERT_TRUE(rx.setParameter(IGMP_ENABLE, "0"));

    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.requests(0x80, 0x06, "ok").size(), 1u);
    EXPECT_EQ(rig.requests(0x80, 0x00, "silent").size(), 4u);
    EXPECT_TRUE(rig.requests(0x80, 0x09).empty());
    EXPECT_TRUE(rig.requests(0x80, 0x01).empty());
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 1), "200");
    EXPECT_EQ(rig.entry(VPROGRAM_TYPE, 1), "131");
    EXPECT_EQ(rig.current(LNB_POWER), "1");
    EXPECT_EQ(rig.pending(LNB_POWER), "0");
    EXPECT_EQ(rig.entry(NEW_IP, 0), "239.2.2.2");
    EXPECT_EQ(rig.current(IGMP_ENABLE), "1");

    // A read in between refreshes the current values but keeps the pending
    // values of the modified parameters.
    ASSERT_TRUE(rx.readCurrentSettings());
    EXPECT_EQ(rig.pending(LNB_POWER), "0");
    EXPECT_EQ(rig.entry(NEW_IP, 0, PENDING_PARAMETERS), "239.9.9.9");
    EXPECT_EQ(rig.pending(IGMP_ENABLE), "0");
    EXPECT_EQ(rig.pending(SYMBOL_RATE), "27500");

    const size_t before = rig.commandNumbers().size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    const std::vector<int> numbers = rig.commandNumbers();
    const std::vector<int> sent(numbers.begin() + static_cast<long>(before), numbers.end());
    EXPECT_EQ(sent, (std::vector<int>{0x00, 0x09, 0x01, 0x0C}));  // RF, remap, network, probe
    EXPECT_EQ(rig.current(LNB_POWER), "0");
    EXPECT_EQ(rig.entry(NEW_IP, 0), "239.9.9.9");
    EXPECT_EQ(rig.current(IGMP_ENABLE), "0");
    EXPECT_EQ(rig.sim().stateValue("vprogram.programs.1.number"), "200");
    EXPECT_EQ(rig.sim().stateValue("rf.lnb_power"), "0");
    EXPECT_EQ(rig.sim().stateValue("rf.symbol_rate"), "27500");
    EXPECT_EQ(rig.sim().stateValue("remap.rules.0.new"), "239.9.9.9");
    EXPECT_EQ(rig.sim().stateValue("remap.rules.0.original"), "224.1.1.1");
    EXPECT_EQ(rig.sim().stateValue("net_flags"), "0");

    // Everything is current now: a third apply sends nothing.
    const size_t messages = rig.configMessages();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.configMessages(), messages);
}

// Nothing modified: nothing is sent. A parameter other than ALL_PARAMETERS
// is refused before anything is looked at.
TEST_F(T8ConfigApply, NothingModifiedSendsNothing)
{
    ASSERT_TRUE(rig.start(kConfig)) << rig.why();
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    ASSERT_TRUE(rig.rx().setParameter(SYMBOL_RATE, "30000"));
    EXPECT_FALSE(rig.rx().apply(SYMBOL_RATE));
    EXPECT_EQ(rig.configMessages(), 0u);
}

// The full read: every table, in order, and the stream information of the
// video program; a silent receiver gives false after all four reads were
// tried, changing no value.
TEST_F(T8ConfigApply, ReadCurrentSettings)
{
    ASSERT_TRUE(rig.start(kConfig)) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    std::vector<int> numbers = rig.commandNumbers();
    numbers.erase(numbers.begin());  // the login's status poll
    EXPECT_EQ(numbers, (std::vector<int>{0x0E, 0x0D, 0x0A, 0x07, 0x05}));
    EXPECT_EQ(rig.current(COMMAND_PORT), "9100");
    EXPECT_EQ(rig.current(LBAND_FREQUENCY), "1250.5");
    EXPECT_EQ(rig.current(CARRIER_OVER_LO), "0");
    EXPECT_EQ(rig.current(LO_FREQUENCY), "10600");
    EXPECT_EQ(rig.current(IP_REMAP_ENABLE), "1");
    EXPECT_EQ(rig.entry(ORIGINAL_IP, 0), "224.1.1.1");
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 0), "100");
    EXPECT_EQ(rig.entry2(VPROGRAM_PID, 0, 1), "257");
    EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_TTL, 0), "8");
    // Read-backs make the pending values follow the receiver.
    EXPECT_EQ(rig.pending(LBAND_FREQUENCY), "1250.5");
    EXPECT_EQ(rig.entry(ORIGINAL_IP, 0, PENDING_PARAMETERS), "224.1.1.1");
}

TEST_F(T8ConfigApply, SilentReceiverReadsNothing)
{
    ASSERT_TRUE(rig.start(kConfig, {"--refuse", "network_read", "--refuse", "rf_read", "--refuse", "remap_read",
                                    "--refuse", "vprogram_read"}))
        << rig.why();
    EXPECT_FALSE(rig.rx().readCurrentSettings());
    for (uint8_t number : {0x0E, 0x0D, 0x0A, 0x07})
        EXPECT_EQ(rig.requests(0x80, number, "refused").size(), 4u) << int(number);
    EXPECT_TRUE(rig.requests(0x80, 0x05).empty());
    EXPECT_EQ(rig.current(SYMBOL_RATE), "");
    EXPECT_EQ(rig.current(IGMP_ENABLE), "");
    EXPECT_EQ(rig.current(COMMAND_PORT), "9100");  // from the query
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 0), "");
}
