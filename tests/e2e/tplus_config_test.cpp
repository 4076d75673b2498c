// The configuration of T6 and T4-plus receivers against simulated TPlus
// receivers: the library's apply order (recorded by port), the stop at a
// silent port and the resend, the fixed keys and a key-file CipherSaber send
// (which nothing in rxmt triggers), the full read; and through the built rxmt
// the PID, raw map, password, save and load commands with the bytes the
// receivers got. Every case runs in a private network namespace of its own.
#include "ReceiverRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.5";
const char kSecondAddress[] = "127.0.0.6";
const char kPassword[] = "secret12";
const char kMac[] = "02-48-17-d6-00-05";

// A receiver holding tables: MPE PIDs 100 and 200, raw PIDs 300 (to
// 239.1.1.1:5000) and 301 (to both destinations), a mini-PAT, one fixed key
// and one IP remap rule.
const SimConfig kTables = SimConfig(R"({
  "netmask": "255.255.255.0", "gateway": "127.0.0.254",
  "rf": {"symbol_rate": 27500, "lband_mhz": 1234.5, "lnb_power": 1, "signal_type_code": 2, "lo": -9750},
  "pid": {"words": [8292, 8392, 300, 301], "masks": [0, 0, 32768, 49152],
          "destinations": [{"ip": "239.1.1.1", "port": 5000}, {"ip": "239.1.1.2", "port": 5002}]},
  "pat": [{"program": 7, "pmt_pid": 256}, {"program": 9, "pmt_pid": 512}],
  "ca": {"programs": [33, 44], "states": [3, 2]},
  "cam_watchdog": 60,
  "fixed_keys": [{"pid": 100, "odd": 1, "key": "0011223344556677"}],
  "ip_remap": {"enable": 1, "rules": [{"action": 2, "ttl": 16, "original": "224.1.1.1", "new": "239.2.2.2",
                                      "mask": "255.255.255.255"}]},
  "cipher_saber": {"version": 1, "iterations": 5},
  "cs_server": {"ip": "10.9.8.7", "port": 4000}})");

SimConfig receiver(const std::string& model) { return modelReceiver(model, kMac, kPassword).merge(kTables); }

// The ports of the configuration messages the receiver took after its first
// `skip` datagrams, in order: writes only (no reads, polls or logins).
std::vector<std::string> writesSince(const Simulator& sim, size_t skip)
{
    std::vector<std::string> roles;
    const std::vector<RecordedDatagram> all = sim.datagrams();
    for (size_t i = skip; i < all.size(); ++i) {
        const RecordedDatagram& d = all[i];
        if (d.verdict != "ok" || d.role == "poll" || d.role == "query")
            continue;
        const bool framed = d.role != "rf" && d.role != "network" && d.role != "password" && d.role != "reset";
        if (framed && (d.bytes.size() < 2 || d.bytes[0] != 0x00 || d.bytes[1] == 0x00 ||
                       (d.bytes[1] == 0x01 && d.role != "cipher_saber")))
            continue;
        roles.push_back(d.role);
    }
    return roles;
}

// The key-file bytes: 64 key bytes, then their SHA-1.
Bytes keyFile()
{
    Bytes key(64);
    for (size_t i = 0; i < 64; ++i)
        key[i] = static_cast<uint8_t>(3 * i + 1);
    const Bytes digest = sha1(key);
    key.insert(key.end(), digest.begin(), digest.end());
    return key;
}

// One value of each group the models have, changed.
void changeEverything(Receiver& rx)
{
    ASSERT_TRUE(rx.setIndexedParameter(PID, 10, "1000"));
    ASSERT_TRUE(rx.setIndexedParameter(RAW_FORWARD_FLAG, 10, "0"));  // a free entry reads as raw
    ASSERT_TRUE(rx.setParameter(SYMBOL_RATE, "30000"));
    ASSERT_TRUE(rx.setParameter(IGMP_ENABLE, "1"));
    if (rx.hasParameter(SIZE_CA_PROGRAM_LIST)) {
        ASSERT_TRUE(rx.setIndexedParameter(CA_PROGRAM_NUMBER, 2, "55"));
        ASSERT_TRUE(rx.setParameter(CAM_WATCHDOG_INTERVAL, "120"));
    }
    if (rx.hasParameter(SIZE_MINI_PAT_LIST)) {
        ASSERT_TRUE(rx.setIndexedParameter(PMT_PID, 0, "4000"));
    }
    if (rx.hasParameter(SIZE_IP_REMAP_LIST)) {
        ASSERT_TRUE(rx.setIndexedParameter(IP_REMAP_TTL, 0, "9"));
    }
    if (rx.hasParameter(CIPHER_SABER_ITERATIONS)) {
        ASSERT_TRUE(rx.setParameter(CIPHER_SABER_ITERATIONS, "12"));
    }
    if (rx.hasParameter(CS_SERVER_IP)) {
        ASSERT_TRUE(rx.setParameter(CS_SERVER_PORT, "40000"));
    }
    if (rx.hasParameter(SIZE_FIXED_KEY_LIST)) {
        for (int i = 0; i < 64; ++i) {
            char key[17];
            std::snprintf(key, sizeof key, "a5%02x000000c3%04x", i, 7 * i);
            ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY_PID, i, std::to_string(1000 + i)));
            ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY_SIGN, i, i == 5 ? "1" : "0"));
            ASSERT_TRUE(rx.setIndexedParameter(FIXED_KEY, i, key));
        }
    }
}

struct OrderCase {
    const char* model;
    std::vector<std::string> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.model; }

class TPlusApply : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    ReceiverRig rig{kAddress};
};

}  // namespace

// Every group of the model, each once, in the family's order, the network
// last; the receiver holds what it was sent (the fixed keys deciphered by
// it, the key of a key file); nothing modified then sends nothing.
TEST_P(TPlusApply, EveryGroupInTheFamilysOrder)
{
    const OrderCase& c = GetParam();
    ASSERT_TRUE(rig.start(receiver(c.model))) << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.readCurrentSettings());
    changeEverything(rx);
    const std::string keyPath = rig.sim().folder() + "/saber.key";
    if (rx.hasParameter(CIPHER_SABER_KEY_FILE)) {
        const Bytes key = keyFile();
        std::ofstream(keyPath, std::ios::binary).write(reinterpret_cast<const char*>(key.data()), 84);
        ASSERT_TRUE(rx.setParameter(CIPHER_SABER_KEY_FILE, keyPath));
    }
    const size_t before = rig.sim().datagrams().size();
    ASSERT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(writesSince(rig.sim(), before), c.order);

    Simulator& sim = rig.sim();
    EXPECT_EQ(sim.stateValue("pid.words.10"), "9192");  // 1000, MPE
    // Raw PID 300 as read, with its destinations; a model without raw PIDs
    // and destinations sends every PID as MPE and no masks.
    const bool kinds = rx.hasParameter(RAW_FORWARD_FLAG);
    EXPECT_EQ(sim.stateValue("pid.words.2"), kinds ? "300" : "8492");
    EXPECT_EQ(sim.stateValue("pid.masks.3"), kinds ? "49152" : "0");
    EXPECT_EQ(sim.stateValue("rf.symbol_rate"), "30000");
    EXPECT_EQ(sim.stateValue("net_flags"), "4");
    if (rx.hasParameter(SIZE_CA_PROGRAM_LIST)) {
        EXPECT_EQ(sim.stateValue("ca.programs.2"), "55");
        EXPECT_EQ(sim.stateValue("ca.programs.1"), "44");
        EXPECT_EQ(sim.stateValue("cam_watchdog"), "120");
    }
    if (rx.hasParameter(SIZE_MINI_PAT_LIST)) {
        EXPECT_EQ(sim.stateValue("pat.pmt_pids.0"), "4000");
        EXPECT_EQ(sim.stateValue("pat.programs.1"), "9");
    }
    if (rx.hasParameter(SIZE_FIXED_KEY_LIST)) {
        EXPECT_EQ(sim.stateValue("fixed_keys.words.5"), std::to_string(0x2000 | 1005));
        EXPECT_EQ(sim.stateValue("fixed_keys.words.63"), "1063");
        EXPECT_EQ(sim.stateValue("fixed_keys.keys.63"), "a53f000000c301b9");
    }
    if (rx.hasParameter(SIZE_IP_REMAP_LIST)) {
        EXPECT_EQ(sim.stateValue("ip_remap.rules.0.ttl"), "9");
        EXPECT_EQ(sim.stateValue("ip_remap.rules.0.new"), "239.2.2.2");
    }
    if (rx.hasParameter(CIPHER_SABER_ITERATIONS)) {
        EXPECT_EQ(sim.stateValue("cipher_saber.iterations"), "12");
        const Bytes key = keyFile();
        EXPECT_EQ(sim.stateValue("cipher_saber.key"), toHex(Bytes(key.begin(), key.begin() + 64)));
        EXPECT_EQ(rig.current(CIPHER_SABER_KEY_FILE), "");
    }
    if (rx.hasParameter(CS_SERVER_IP)) {
        EXPECT_EQ(sim.stateValue("cs_server.port"), "40000");
        EXPECT_EQ(sim.stateValue("cs_server.ip"), "10.9.8.7");
    }

    const size_t after = rig.sim().datagrams().size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_TRUE(writesSince(rig.sim(), after).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, TPlusApply,
    ::testing::Values(
        OrderCase{"Z6ARUVAVE2", {"pid", "ca", "pat", "rf", "cam_watchdog", "cipher_saber", "network"}},
        OrderCase{"D6ODURO", {"pid", "pat", "rf", "fixed_keys", "ip_remap", "network"}},
        OrderCase{"Z6UDOVORADUZ", {"pid", "ca", "pat", "rf", "cam_watchdog", "cs_server", "network"}},
        OrderCase{"T4CA", {"pid", "ca", "rf", "cam_watchdog", "network"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.model); });

class TPlusConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    ReceiverRig rig{kAddress};
};

// A CA port that stays silent stops the apply after the PID table: the later
// groups stay modified and are not sent; the next apply sends them, not the
// PID table again.
TEST_F(TPlusConfig, SilentCaPortStopsTheApply)
{
    ASSERT_TRUE(rig.start(receiver("Z6ARUVAVE2"), {"--silent", "--fault-scope", "ca", "--fault-times", "4"}))
        << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.setIndexedParameter(PID, 10, "1000"));
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(rx.setIndexedParameter(CA_PROGRAM_NUMBER, i, std::to_string(i + 1)));
    ASSERT_TRUE(rx.setIndexedParameter(PMT_PID, 0, "4000"));
    ASSERT_TRUE(rx.setParameter(SYMBOL_RATE, "30000"));
    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(writesSince(rig.sim(), 0), (std::vector<std::string>{"pid"}));
    EXPECT_EQ(filterDatagrams(rig.sim().datagrams(), "ca", "silent").size(), 4u);
    EXPECT_EQ(rig.current(SYMBOL_RATE), "27500");
    EXPECT_EQ(rig.pending(SYMBOL_RATE), "30000");
    EXPECT_EQ(rig.entry(PID, 10), "1000");  // the PID table is committed

    const size_t before = rig.sim().datagrams().size();
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(writesSince(rig.sim(), before), (std::vector<std::string>{"ca", "pat", "rf"}));
    EXPECT_EQ(rig.sim().stateValue("ca.programs.15"), "16");
    EXPECT_EQ(rig.sim().stateValue("pat.pmt_pids.0"), "4000");
    EXPECT_EQ(rig.sim().stateValue("pat.programs.0"), "7");  // read before it was sent
    EXPECT_EQ(rig.current(SYMBOL_RATE), "30000");
}

// The full read: every table into current values, the pending entries equal
// to them (the fixed keys current only), the program states with the CA
// table.
TEST_F(TPlusConfig, ReadCurrentSettings)
{
    ASSERT_TRUE(rig.start(receiver("D6ODURO"))) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    const struct {
        ReceiverParameter p;
        int index;
        const char* text;
    } entries[] = {
        {PID, 0, "100"},           {RAW_FORWARD_FLAG, 0, "0"},       {PID, 3, "301"},
        {RAW_FORWARD_FLAG, 3, "1"}, {DESTINATION_MASK, 3, "49152"},  {PID, 31, "8191"},
        {PID_DESTINATION_IP, 1, "239.1.1.2"}, {PID_DESTINATION_PORT, 1, "5002"},
        {PROGRAM_NUMBER, 1, "9"},  {PMT_PID, 1, "512"},              {IP_REMAP_ACTION, 0, "2"},
        {ORIGINAL_IP, 0, "224.1.1.1"}, {IP_REMAP_MASK, 0, "255.255.255.255"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(std::string(parameterName(e.p)) + " " + std::to_string(e.index));
        EXPECT_EQ(rig.entry(e.p, e.index), e.text);
        EXPECT_EQ(rig.entry(e.p, e.index, PENDING_PARAMETERS), e.text);
    }
    EXPECT_EQ(rig.current(IP_REMAP_ENABLE), "1");
    EXPECT_EQ(rig.current(FORWARD_ALL_FLAG), "0");
    EXPECT_EQ(rig.entry(FIXED_KEY_PID, 0), "100");
    EXPECT_EQ(rig.entry(FIXED_KEY_SIGN, 0), "1");
    EXPECT_EQ(rig.entry(FIXED_KEY, 0), "0011223344556677");
    EXPECT_EQ(rig.entry(FIXED_KEY, 1), "0000000000000000");

    ReceiverRig ca(kSecondAddress);
    ASSERT_TRUE(ca.start(receiver("T4CA"))) << ca.why();
    ASSERT_TRUE(ca.rx().readCurrentSettings());
    EXPECT_EQ(ca.entry(CA_PROGRAM_NUMBER, 1), "44");
    EXPECT_EQ(ca.rx().getIndexedParameter(CA_PROGRAM_STATUS, 0, CURRENT_PARAMETERS)->asString(), "Decoding");
    EXPECT_EQ(ca.current(CAM_WATCHDOG_INTERVAL), "60");
}

// ---- Through the rxmt binary ----

namespace {

class TPlusCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    static ProcessResult run(const char* address, const std::vector<std::string>& switches,
                             const char* password = kPassword)
    {
        std::vector<std::string> args = {"-ip", address, "-pw", password};
        args.insert(args.end(), switches.begin(), switches.end());
        return runRxmt(args);
    }
    // The PID table writes the receiver took.
    static std::vector<Bytes> pidWrites(const Simulator& sim)
    {
        std::vector<Bytes> out;
        for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "pid", "ok"))
            if (d.bytes.size() == 248 && d.bytes[1] == 0x02)
                out.push_back(d.bytes);
        return out;
    }

    Simulator m_sim{kAddress};
};

std::string word(const Bytes& pidMessage, int entry)
{
    return toHex(Bytes(pidMessage.begin() + 2 + 4 * entry, pidMessage.begin() + 4 + 4 * entry));
}

}  // namespace

// MPE PIDs on the flat table of a model without destinations: each add and
// delete sends the whole 248-byte table.
TEST_F(TPlusCommands, MpePidsOnTheFlatTable)
{
    ASSERT_TRUE(m_sim.startWithConfig(modelReceiver("T6CA", kMac, kPassword))) << m_sim.log();
    ProcessResult r = run(kAddress, {"-addpidmpe", "100", "200", "-shpid"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "Successfully added MPE PIDs.\n\n\tMPE PIDs being processed:\t100\t200\n\n");
    r = run(kAddress, {"-delpidmpe", "100", "-shpid"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "Successfully deleted MPE PID(s).\n\n\tMPE PIDs being processed:\t200\n\n");
    const std::vector<Bytes> writes = pidWrites(m_sim);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(word(writes[0], 0) + word(writes[0], 1) + word(writes[0], 2), "206420c81fff");
    EXPECT_EQ(word(writes[1], 0) + word(writes[1], 1), "1fff20c8");
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, writes[1]));
    EXPECT_EQ(m_sim.stateValue("pid.words.1"), "8392");
}

// On a model with destinations, the map shows the raw PIDs of each
// destination; the raw map commands work on program tables only, so they
// change nothing here. MPE PIDs go in beside the raw ones.
TEST_F(TPlusCommands, RawMapOfAModelWithDestinations)
{
    ASSERT_TRUE(m_sim.startWithConfig(receiver("R6UVE"))) << m_sim.log();
    const ProcessResult r = run(kAddress, {"-addpidraw", "239.1.1.1", "5000", "400", "-delpidraw", "239.1.1.1",
                                           "5000", "300", "-shmap"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out,
              "Command not available for this receiver model.\n"
              "Error: RAW PID Group at destination (239.1.1.1:5000) cannot be found\n"
              "\n\t   Destination\t\t\t\tPIDs\n\n\t239.1.1.1:5000         300\t 301\t\n"
              "\t239.1.1.2:5002         301\t\n\n");
    EXPECT_TRUE(pidWrites(m_sim).empty());

    // An MPE PID added to a free entry (which reads back as raw) is MPE.
    const ProcessResult add = run(kAddress, {"-addpidmpe", "400"});
    ASSERT_EQ(add.exitCode, 0) << describe(add);
    EXPECT_EQ(m_sim.stateValue("pid.words.4"), std::to_string(0x2000 | 400));
    EXPECT_EQ(m_sim.stateValue("pid.words.3"), "301");
    EXPECT_EQ(m_sim.stateValue("pid.masks.3"), "49152");
}

// A new password: the receiver takes it (its signature checked with the new
// password), and the next login uses it.
TEST_F(TPlusCommands, PasswordChange)
{
    ASSERT_TRUE(m_sim.startWithConfig(modelReceiver("T4CA", kMac, kPassword))) << m_sim.log();
    ProcessResult r = run(kAddress, {"-setpassword", "newpass1"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nPassword changed successfully.\n\n");
    EXPECT_EQ(filterDatagrams(m_sim.datagrams(), "password", "ok").size(), 1u);
    EXPECT_EQ(m_sim.stateValue("password"), "newpass1");
    r = run(kAddress, {"-shdev"}, "newpass1");
    ASSERT_EQ(r.exitCode, 0) << describe(r);
}

// A configuration saved from one receiver and loaded into a second of the
// same model: the second's tables and settings become the first's, its
// address stays its own, and no fixed-key message is sent.
TEST_F(TPlusCommands, SaveThenLoadIntoASecondReceiver)
{
    ASSERT_TRUE(m_sim.startWithConfig(receiver("D6ODURO"))) << m_sim.log();
    Simulator second(kSecondAddress);
    ASSERT_TRUE(second.startWithConfig(modelReceiver("D6ODURO", "02-48-17-d6-00-06", "other"))) << second.log();
    const std::string file = m_sim.folder() + "/d6.xml";
    ProcessResult r = run(kAddress, {"-save", file});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    r = run(kSecondAddress, {"-load", file}, "other");
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nConfiguration loaded.\n\n");

    const auto first = m_sim.state();
    const auto loaded = second.state();
    for (const auto& kv : first) {
        const std::string& key = kv.first;
        if (key.rfind("pid.", 0) == 0 || key.rfind("pat.", 0) == 0 || key.rfind("ip_remap.", 0) == 0 ||
            key.rfind("rf.", 0) == 0) {
            EXPECT_EQ(loaded.at(key), kv.second) << key;
        }
    }
    EXPECT_EQ(second.stateValue("address"), kSecondAddress);
    EXPECT_EQ(second.stateValue("fixed_keys.words.0"), "8191");
    for (const RecordedDatagram& d : filterDatagrams(second.datagrams(), "fixed_keys"))
        EXPECT_EQ(d.bytes[1], 0x01) << "only reads";
}

// A good file loaded into a receiver that stops answering while the
// configuration goes out: the load fails with the reader's line and then
// says that the receiver stopped answering and may be partly configured.
// The groups before the silent RF port were taken; nothing after it is sent.
TEST_F(TPlusCommands, LoadThatTheReceiverStopsAnsweringSaysSo)
{
    ASSERT_TRUE(m_sim.startWithConfig(receiver("R6IDERO"), {"--refuse", "rf"})) << m_sim.log();
    const std::string file = m_sim.folder() + "/r6.xml";
    ProcessResult r = run(kAddress, {"-save", file});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    r = run(kAddress, {"-load", file});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out,
              "\nError loading configuration from file.\n"
              "The receiver stopped answering while the configuration was being sent; it may now be partly "
              "configured.\n\n");
    EXPECT_FALSE(pidWrites(m_sim).empty());
    EXPECT_EQ(filterDatagrams(m_sim.datagrams(), "rf", "refused").size(), 4u);
    EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "network").empty());
}
