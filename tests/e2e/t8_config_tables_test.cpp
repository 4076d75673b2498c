// A T8 receiver's tables against a simulated receiver that keeps what it is
// sent: every table goes out and comes back unchanged (read by a second
// receiver object), a table never read is read before it is sent, and a
// failing read sends nothing. Runs inside a private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"

#include "core/ReceiverSearch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.31";

// The forwarding tables with a second program (an MPE PID) and the multicast
// fields of the remap rule.
SimConfig configOf(const char* model)
{
    return t8Receiver(model, "02-48-17-c1-00-31", "tables")
        .merge(forwardingTables())
        .set("vprogram.programs.1", R"({"type": 128, "number": 300})")
        .setText("remap.rules.0.gateway", "10.0.0.1")
        .set("remap.rules.0.original_port", "1")
        .set("remap.rules.0.new_port", "2")
        .set("remap.rules.0.source_remap", "1");
}

// One value written and what a fresh read must give back.
struct Value {
    ReceiverParameter p;
    int index;     // -1: a single value
    int subIndex;  // -1: a one-level list
    const char* text;
    const char* readBack;
};

bool write(Receiver& rx, const Value& v)
{
    if (v.index < 0)
        return rx.setParameter(v.p, v.text);
    if (v.subIndex < 0)
        return rx.setIndexedParameter(v.p, v.index, v.text);
    return rx.setDblIndexedParameter(v.p, v.index, v.subIndex, v.text);
}

std::string read(Receiver& rx, const Value& v)
{
    if (v.index < 0)
        return rx.getParameter(v.p, CURRENT_PARAMETERS)->getM_value();
    if (v.subIndex < 0)
        return rx.getIndexedParameter(v.p, v.index, CURRENT_PARAMETERS)->getM_value();
    return rx.getDblIndexedParameter(v.p, v.index, v.subIndex, CURRENT_PARAMETERS)->getM_value();
}

struct RoundTrip {
    const char* name;
    const char* model;
    uint8_t message;  // the command number of the table's message
    std::vector<Value> values;
};

const RoundTrip kRoundTrips[] = {
    {"RfOfADvbS2Model", "T8VS2", 0x00,
     {{SYMBOL_RATE, -1, -1, "30000", "30000"},
      {LBAND_FREQUENCY, -1, -1, "1234.56", "1234.6"},
      {LO_FREQUENCY, -1, -1, "10600", "10600"},
      {CARRIER_OVER_LO, -1, -1, "0", "0"},
      {POLARITY, -1, -1, "1", "1"},
      {BAND_SWITCHING_TONE_FREQUENCY, -1, -1, "1", "1"},
      {DVB_SIGNAL_TYPE_CONTROL, -1, -1, "0", "0"},
      {GOLD_CODE, -1, -1, "262143", "262143"},
      {INPUT_STREAM_IDENTIFIER, -1, -1, "300", "44"},
      {ISI_ENABLE, -1, -1, "1", "1"},
      {TARGET_MODCOD, -1, -1, "12", "12"},
      {LNB_POWER, -1, -1, "1", "1"}}},
    {"VideoProgramTable", "T8V", 0x06,
     {{VPROGRAM_NUMBER, 2, -1, "4000", "4000"},
      {VPROGRAM_TYPE, 2, -1, "131", "131"},
      {VPROGRAM_CAT_FLAG, 2, -1, "1", "1"},
      {VPROGRAM_TDT_FLAG, 2, -1, "1", "1"},
      {VPROGRAM_DESTINATION_IP, 2, -1, "239.5.5.5", "239.5.5.5"},
      {VPROGRAM_DESTINATION_PORT, 2, -1, "6000", "6000"},
      {VPROGRAM_DESTINATION_TTL, 2, -1, "0", "4"},
      {VPROGRAM_PID, 2, 7, "8190", "8190"},
      {VPROGRAM_NUMBER, 0, -1, "100", "100"},
      {FORWARD_ALL_FLAG, -1, -1, "1", "1"},
      {FORWARD_NULLS_FLAG, -1, -1, "1", "1"},
      {STREAM_DESTINATION_IP, -1, -1, "10.0.0.7", "10.0.0.7"},
      {STREAM_DESTINATION_PORT, -1, -1, "1234", "1234"}}},
    {"FlatPidTable", "T8D", 0x06,
     {{PID, 3, -1, "256", "256"}, {PID, 4, -1, "8191", "8191"}, {PID, 1, -1, "300", "300"}}},
    {"IpRemapRules", "T8V", 0x09,
     {{IP_REMAP_ENABLE, -1, -1, "1", "1"},
      {MCAST_SOURCE_REMAP, -1, -1, "1", "1"},
      {IP_REMAP_ACTION, 5, -1, "3", "3"},
      {IP_REMAP_TTL, 5, -1, "64", "64"},
      {ORIGINAL_IP, 5, -1, "224.5.5.5", "224.5.5.5"},
      {NEW_IP, 5, -1, "239.6.6.6", "239.6.6.6"},
      {IP_REMAP_MASK, 5, -1, "255.255.0.0", "255.255.0.0"},
      {ORIGINAL_IP, 0, -1, "224.1.1.1", "224.1.1.1"}}},
    {"MipRemapRules", "T8M", 0x09,
     {{IP_REMAP_ENABLE, -1, -1, "1", "1"},
      {IP_REMAP_ACTION, 15, -1, "2", "2"},
      {IP_REMAP_GATEWAY, 15, -1, "10.0.0.254", "10.0.0.254"},
      {ORIGINAL_PORT, 15, -1, "5000", "5000"},
      {NEW_PORT, 15, -1, "6000", "6000"},
      {SOURCE_SOURCE_REMAP, 15, -1, "1", "1"},
      {NEW_IP, 15, -1, "239.7.7.7", "239.7.7.7"},
      {NEW_PORT, 0, -1, "2", "2"}}},
};

class T8ConfigTables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    T8ConfigRig rig{kAddress};
};

class T8TableRoundTrip : public T8ConfigTables, public ::testing::WithParamInterface<RoundTrip> {};

}  // namespace

// Written, applied (one message of the table), and read back unchanged by
// another receiver object; entries not written keep the receiver's values.
TEST_P(T8TableRoundTrip, SentAndReadBack)
{
    const RoundTrip& c = GetParam();
    ASSERT_TRUE(rig.start(configOf(c.model))) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    for (const Value& v : c.values)
        ASSERT_TRUE(write(rig.rx(), v)) << v.p;
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.configMessages(), 1u);
    EXPECT_EQ(rig.requests(0x80, c.message, "ok").size(), 1u);

    ReceiverSearch search;
    std::unique_ptr<Receiver> other(search.getRemote(kAddress, 3000, 1, 2));
    ASSERT_NE(other, nullptr);
    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(other->connect(2, error, false));
    ASSERT_TRUE(other->login("tables"));
    EXPECT_TRUE(other->readCurrentSettings());
    for (const Value& v : c.values)
        EXPECT_EQ(read(*other, v), v.readBack) << "parameter " << v.p << " [" << v.index << "]";
    other->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Tables, T8TableRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// A table never read is read before its message is built, so the entries
// not written go out as the receiver has them.
TEST_F(T8ConfigTables, NeverReadTableIsReadFirst)
{
    ASSERT_TRUE(rig.start(configOf("T8V"))) << rig.why();
    ASSERT_TRUE(rig.rx().setIndexedParameter(VPROGRAM_NUMBER, 1, "200"));
    ASSERT_TRUE(rig.rx().setIndexedParameter(NEW_IP, 3, "239.3.3.3"));
    ASSERT_TRUE(rig.rx().setParameter(LNB_POWER, "0"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    std::vector<int> numbers = rig.commandNumbers();
    numbers.erase(numbers.begin());  // the login's status poll
    // Video programs (read, stream information of program 0, message), RF
    // (read, message), remap rules (read, message).
    EXPECT_EQ(numbers, (std::vector<int>{0x07, 0x05, 0x06, 0x0D, 0x00, 0x0A, 0x09}));
    Simulator& sim = rig.sim();
    EXPECT_EQ(sim.stateValue("vprogram.programs.0.number"), "100");
    EXPECT_EQ(sim.stateValue("vprogram.programs.0.type"), "130");
    EXPECT_EQ(sim.stateValue("vprogram.programs.0.pids.1"), "257");
    EXPECT_EQ(sim.stateValue("vprogram.programs.1.number"), "200");
    EXPECT_EQ(sim.stateValue("vprogram.programs.1.type"), "128");
    EXPECT_EQ(sim.stateValue("rf.symbol_rate"), "27500");
    EXPECT_EQ(sim.stateValue("rf.lo"), "-10600");
    EXPECT_EQ(sim.stateValue("rf.lnb_power"), "0");
    EXPECT_EQ(sim.stateValue("remap.enable"), "1");
    EXPECT_EQ(sim.stateValue("remap.rules.0.new"), "239.2.2.2");
    EXPECT_EQ(sim.stateValue("remap.rules.3.new"), "239.3.3.3");
}

// When that read fails, the group fails without sending its message.
TEST_F(T8ConfigTables, FailingReadSendsNothing)
{
    ASSERT_TRUE(rig.start(configOf("T8V"), {"--refuse", "vprogram_read"})) << rig.why();
    ASSERT_TRUE(rig.rx().setIndexedParameter(VPROGRAM_NUMBER, 1, "200"));
    EXPECT_FALSE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.requests(0x80, 0x07, "refused").size(), 4u);
    EXPECT_EQ(rig.configMessages(), 0u);
    EXPECT_EQ(rig.sim().stateValue("vprogram.programs.1.number"), "300");
}
