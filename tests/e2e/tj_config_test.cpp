// A TJ receiver's configuration against the simulated T8N, driven through
// the library: nothing modified sends nothing; a full apply goes group by
// group in the family's order and stops at a group the receiver does not
// answer, the later groups staying modified for the next apply; the reads
// all run after one failed; the CA, mini-PAT, CAM watchdog and fixed-key
// steps, which T8N lacks, on a test model that declares them (the fixed keys
// deciphered by the simulator); the password change, a move to a new address
// and the reset. Runs inside a private network namespace.
#include "Harness.h"
#include "SimConfig.h"
#include "T8ConfigRig.h"
#include "TJCamTestModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Settings.h"

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.31";

SimConfig t8n()
{
    return SimConfig(R"({"model": "T8N", "mac": "02-48-17-d0-00-31", "password": "tjpw",
        "dsp_version": 2, "dsp_revision": 10,
        "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "lo": -10600},
        "pid": {"pids": [100, 200]},
        "remap": {"enable": 1, "rules": [{"action": 1, "ttl": 4, "original": "224.1.1.1",
                                          "new": "239.2.2.2", "mask": "255.255.255.255"}]},
        "status": {"lock": 1, "signal_dbm": -45}})");
}

// The datagrams recorded on a port, with their verdict ("": any), as
// "role:word" (the command word of the table ports; the length elsewhere).
std::vector<std::string> traffic(const Simulator& sim, const std::string& verdict = "ok")
{
    std::vector<std::string> out;
    for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "", verdict)) {
        if (d.role == "poll" || d.role == "query" || d.sent)
            continue;
        const bool table = d.role == "pid" || d.role == "ca" || d.role == "pat" || d.role == "cam_watchdog" ||
                           d.role == "fixed_keys" || d.role == "ip_remap";
        out.push_back(d.role + (table && d.bytes.size() > 1 ? (d.bytes[1] == 2 ? ":write" : ":read") : ""));
    }
    return out;
}

std::vector<std::string> since(const std::vector<std::string>& all, size_t from)
{
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

class TJConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    T8ConfigRig rig{kAddress};
};

}  // namespace

// Nothing modified sends nothing; a full apply sends the modified groups in
// order (PID, RF, IP remap, network); the receiver's state follows.
TEST_F(TJConfig, NothingModifiedSendsNothingAndTheModifiedGroupsGoInOrder)
{
    ASSERT_TRUE(rig.start(t8n())) << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.readCurrentSettings());
    EXPECT_EQ(traffic(rig.sim()), (std::vector<std::string>{"pid:read", "pid:read", "ip_remap:read"}));
    EXPECT_EQ(rig.entry(PID, 1), "200");
    EXPECT_EQ(rig.entry(PID, 1, PENDING_PARAMETERS), "200");
    EXPECT_EQ(rig.entry(NEW_IP, 0, PENDING_PARAMETERS), "239.2.2.2");
    EXPECT_EQ(rig.current(IP_REMAP_ENABLE), "1");
    EXPECT_EQ(rig.current(MCAST_SOURCE_REMAP), "0");
    EXPECT_EQ(rig.current(LBAND_FREQUENCY), "1250.5");

    const size_t before = traffic(rig.sim()).size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_TRUE(rx.apply(CAM_WATCHDOG_INTERVAL));
    EXPECT_FALSE(rx.apply(SYMBOL_RATE));
    EXPECT_EQ(traffic(rig.sim()).size(), before);

    ASSERT_TRUE(rx.setIndexedParameter(PID, 2, "300"));
    ASSERT_TRUE(rx.setParameter(FORWARD_ALL_FLAG, "1"));
    ASSERT_TRUE(rx.setParameter(LNB_POWER, "0"));
    ASSERT_TRUE(rx.setParameter(MCAST_SOURCE_REMAP, "1"));
    ASSERT_TRUE(rx.setParameter(IGMP_ENABLE, "1"));
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim()), before),
              (std::vector<std::string>{"pid:write", "rf", "ip_remap:write", "network"}));
    EXPECT_EQ(rig.sim().stateValue("pid.pids.2"), "300");
    EXPECT_EQ(rig.sim().stateValue("pid.pids.0"), "100");
    EXPECT_EQ(rig.sim().stateValue("pid.mode"), "3");
    EXPECT_EQ(rig.sim().stateValue("rf.lnb_power"), "0");
    EXPECT_EQ(rig.sim().stateValue("rf.lband_tenths"), "12505");
    EXPECT_EQ(rig.sim().stateValue("remap.enable"), "2");
    EXPECT_EQ(rig.sim().stateValue("remap.rules.0.new"), "239.2.2.2");
    EXPECT_EQ(rig.sim().stateValue("net_flags"), "4");
    EXPECT_EQ(rig.entry(PID, 2), "300");
    EXPECT_EQ(rig.current(LNB_POWER), "0");
    EXPECT_EQ(rig.current(FORWARD_ALL_FLAG), "1");
}

// The RF group is not answered: the PID table (sent first) is current, RF,
// IP remap and network stay modified and are not sent; the next apply sends
// exactly those three, in order.
TEST_F(TJConfig, ARefusedRfStepLeavesTheLaterGroupsModified)
{
    ASSERT_TRUE(rig.start(t8n(), {"--silent", "--fault-scope", "rf", "--fault-times", "4"})) << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.readCurrentSettings());
    ASSERT_TRUE(rx.setIndexedParameter(PID, 3, "400"));
    ASSERT_TRUE(rx.setParameter(LNB_POWER, "0"));
    ASSERT_TRUE(rx.setIndexedParameter(IP_REMAP_TTL, 0, "9"));
    ASSERT_TRUE(rx.setParameter(IGMP_ENABLE, "1"));
    const size_t before = traffic(rig.sim(), "").size();

    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), before), (std::vector<std::string>{"pid:write", "rf", "rf", "rf", "rf"}));
    EXPECT_EQ(rig.entry(PID, 3), "400");
    EXPECT_EQ(rig.current(LNB_POWER), "1");
    EXPECT_EQ(rig.pending(LNB_POWER), "0");
    EXPECT_EQ(rig.entry(IP_REMAP_TTL, 0), "4");
    EXPECT_EQ(rig.current(IGMP_ENABLE), "0");

    const size_t next = traffic(rig.sim(), "").size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), next), (std::vector<std::string>{"rf", "ip_remap:write", "network"}));
    EXPECT_EQ(rig.current(LNB_POWER), "0");
    EXPECT_EQ(rig.entry(IP_REMAP_TTL, 0), "9");
    EXPECT_EQ(rig.sim().stateValue("remap.rules.0.ttl"), "9");
}

// The steps T8N lacks, on a model that declares them: the reads in order,
// all made after one that failed; a table never read is read before it is
// sent, and nothing is sent when that read fails; the fixed keys read back
// as current entries only and are sent only once all 64 are set, as the
// simulator deciphers them; clear never marks them.
TEST_F(TJConfig, TheCamStepsThroughTheSharedCodecs)
{
    SimConfig config = t8n();
    config.set("ca", R"({"programs": [11, 12], "status": [3, 2]})");
    config.set("pat", R"([{"number": 5, "pmt_pid": 256}])");
    config.set("cam_watchdog", "60");
    ASSERT_TRUE(rig.startWithStatus(config, {"--silent", "--fault-scope", "pat_read", "--fault-times", "8"},
                                    TJCamTestModel::make))
        << rig.why();
    Receiver& rx = rig.rx();
    const size_t start = traffic(rig.sim(), "").size();
    EXPECT_FALSE(rx.readCurrentSettings());
    EXPECT_EQ(since(traffic(rig.sim(), ""), start),
              (std::vector<std::string>{"pid:read", "pat:read", "pat:read", "pat:read", "pat:read", "ca:read",
                                        "cam_watchdog:read", "fixed_keys:read", "ip_remap:read"}));
    EXPECT_EQ(rig.entry(CA_PROGRAM_NUMBER, 1), "12");
    EXPECT_EQ(rig.entry(CA_PROGRAM_STATUS, 0), "3");
    EXPECT_EQ(rig.current(CAM_WATCHDOG_INTERVAL), "60");
    EXPECT_EQ(rig.entry(FIXED_KEY_PID, 0), "0");
    EXPECT_EQ(rig.entry(FIXED_KEY, 0), "0000000000000000");
    EXPECT_EQ(rig.entry(FIXED_KEY, 0, PENDING_PARAMETERS), "0000000000000000");  // the current entry
    EXPECT_FALSE(rx.setIndexedParameter(FIXED_KEY, 64, "0"));

    // The mini-PAT was never read: its read comes first and fails, so
    // nothing is sent and the apply stops there.
    ASSERT_TRUE(rx.setIndexedParameter(CA_PROGRAM_NUMBER, 0, "300"));
    ASSERT_TRUE(rx.setIndexedParameter(PROGRAM_NUMBER, 1, "6"));
    const size_t failed = traffic(rig.sim(), "").size();
    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), failed),
              (std::vector<std::string>{"ca:write", "pat:read", "pat:read", "pat:read", "pat:read"}));
    EXPECT_EQ(rig.sim().stateValue("ca.programs.0"), "300");

    // Now the PAT read answers; one fixed key set is not a table to send.
    ASSERT_TRUE(rx.setIndexedParameter(PMT_PID, 1, "257"));
    ASSERT_TRUE(rx.setParameter(CAM_WATCHDOG_INTERVAL, "30"));
    ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY_PID, 0, "100"));
    const size_t partial = traffic(rig.sim(), "").size();
    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), partial),
              (std::vector<std::string>{"pat:read", "pat:write", "cam_watchdog:write"}));
    EXPECT_EQ(rig.sim().stateValue("pat.1.number"), "6");
    EXPECT_EQ(rig.sim().stateValue("pat.1.pmt_pid"), "257");
    EXPECT_EQ(rig.sim().stateValue("pat.0.number"), "5");
    EXPECT_EQ(rig.sim().stateValue("cam_watchdog"), "30");

    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY_PID, i, i == 0 ? "100" : "8191"));
        ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY_SIGN, i, i == 0 ? "1" : "0"));
        ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY, i, i == 0 ? "0123456789ABCDEF" : "0000000000000000"));
    }
    const size_t keys = traffic(rig.sim(), "").size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), keys), (std::vector<std::string>{"fixed_keys:write"}));
    EXPECT_EQ(rig.sim().stateValue("fixed_keys.0.pid"), "100");
    EXPECT_EQ(rig.sim().stateValue("fixed_keys.0.odd"), "1");
    EXPECT_EQ(rig.sim().stateValue("fixed_keys.0.key"), "0123456789abcdef");
    EXPECT_EQ(rig.sim().stateValue("fixed_keys.1.pid"), "8191");

    // Clearing before a load marks every group but the fixed keys.
    rx.clear(false);
    const size_t cleared = traffic(rig.sim(), "").size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(since(traffic(rig.sim(), ""), cleared),
              (std::vector<std::string>{"pid:write", "ca:write", "pat:write", "rf", "cam_watchdog:write",
                                        "ip_remap:write"}));
    EXPECT_EQ(rig.sim().stateValue("fixed_keys.0.pid"), "100");
    EXPECT_EQ(rig.sim().stateValue("pid.pids.0"), "8191");
}

// A new password (the simulator deciphers it and checks its signature), a
// move to a new address that the receiver follows, and the reset.
TEST_F(TJConfig, PasswordAddressAndReset)
{
    ASSERT_TRUE(rig.start(t8n())) << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.changePassword("newtjpw9", password_transfer_key()));
    EXPECT_EQ(rig.sim().stateValue("password"), "newtjpw9");
    ASSERT_TRUE(rx.setParameter(LNB_POWER, "0"));
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));  // signed with the new password
    EXPECT_EQ(rig.sim().stateValue("rf.lnb_power"), "0");

    ASSERT_TRUE(rx.setParameter(RECEIVER_IP, "127.0.0.32"));
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.sim().stateValue("address"), "127.0.0.32");
    EXPECT_EQ(rig.current(RECEIVER_IP), "127.0.0.32");
    EXPECT_TRUE(rx.connected(2000));

    EXPECT_TRUE(rx.reset());
    const std::vector<RecordedDatagram> resets = filterDatagrams(rig.sim().datagrams(), "reset", "ok");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].local, "127.0.0.32");
    EXPECT_EQ(resets[0].bytes.size(), 26u);
    EXPECT_TRUE(signatureValid(parseMac("02-48-17-d0-00-31"), "newtjpw9", resets[0].bytes));
}
