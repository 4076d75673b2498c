// The rxmt binary against simulated T8N receivers: login (right and wrong
// password, either answer to the query by address), every status screen,
// CSV and XML status, the RF, LNB, LAN and DVB-S2 commands (the bytes of the
// 40-byte RF message and of the network message checked on the simulator),
// the MPE PID commands, the password change, the reboot, and a configuration
// saved from one T8N and loaded into another. Runs inside a private network
// namespace.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.41";
const char kSecond[] = "127.0.0.42";
const char kMac[] = "02-48-17-d1-00-41";
const char kPassword[] = "tjpw";

SimConfig t8n(const std::string& mac = kMac)
{
    SimConfig c(R"({"model": "T8N", "password": "tjpw", "dsp_version": 2, "dsp_revision": 10,
        "fpga_version": 4, "fpga_revision": 5, "netmask": "255.255.0.0", "gateway": "127.0.0.254",
        "rf": {"symbol_rate": 27500, "lband_mhz": 1234.5, "lnb_power": 1, "lo": -10600, "isi_enable": 1, "isi": 7,
               "isi_mask": 255},
        "pid": {"pids": [100, 200]},
        "remap": {"enable": 1, "rules": [{"action": 2, "ttl": 4, "original": "224.1.1.1",
                                          "new": "239.2.2.2", "mask": "255.255.255.255"}]},
        "status": {"lock": 1, "signal_dbm": -45, "frequency_offset": 12, "code_rate": 4, "modcod": 13,
                   "carrier_to_noise": 95, "errors": 1234, "ethernet_transmit": 77,
                   "total_dvb_packets": 65536, "total_ethernet_out": 5}})");
    c.setText("mac", mac);
    return c;
}

ProcessResult rxmt(const std::string& address, std::vector<std::string> args, const std::string& password = kPassword)
{
    std::vector<std::string> all = {"-ip", address, "-pw", password, "-timeout", "3000"};
    all.insert(all.end(), args.begin(), args.end());
    return runRxmt(all);
}

// A 130-byte status packet of the receiver, for the query's answer: its
// bytes 0-3 are not the versions the receiver reports in its status.
std::string statusLayoutAnswer()
{
    Bytes b(130, 0);
    b[0] = b[1] = b[2] = b[3] = 9;
    const Bytes mac = parseMac(kMac);
    for (size_t i = 0; i < 6; ++i)
        b[4 + i] = mac[i];
    b[32] = 144;
    b[33] = 0x2A;
    return toHex(b);
}

class TJCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

}  // namespace

// Either answer to the query: the object is made from one status packet, so
// the device screen shows the FPGA version of the status (4.5), not bytes 0-3
// of a status-layout answer (9.9). Every screen, then CSV and XML status.
TEST_F(TJCommands, LoginScreensAndStatusDocuments)
{
    Simulator sim(kAddress);
    SimConfig config = t8n();
    config.setText("discovery_reply_hex", statusLayoutAnswer());
    ASSERT_TRUE(sim.startWithConfig(config)) << sim.log();
    const std::string csv = sim.folder() + "/sat.csv";
    const ProcessResult r = rxmt(kAddress, {"-shdev", "-shlan", "-shtun", "-shsat", csv, "-shtraf", "-shlnb", "-shpid"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"\tDevice Type:\tT8N", "\tFPGA Firmware:\tVer. 4, Rev. 5", "Ver. 2, Rev. 10",
                             "\tReceiver Subnet Mask:\t\t255.255.0.0", "\tDefault Gateway IP address:\t127.0.0.254",
                             "\tFrequency:\t\t1234.5 MHz", "\tViterbi Rate:\t\t5/6 QPSK", "\tSignal Lock:\t\tOn",
                             "\tCarrier to Noise C/N:\t9.5dB", "\tSignal Strength:\t-45 dBm",
                             "\tLNB Power:\t\tOn", "\tLNB Status:\t\tNormal", "MPE PIDs being processed:\t100\t200",
                             "\tCumulative DVB Packets Accepted:\t65536", "Cumulative Ethernet Packets out: \t5"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_EQ(r.out.find("Ver. 9"), std::string::npos);
    const std::string line = fileText(csv);
    EXPECT_NE(line.find("Signal Strength:,-45 dBm,"), std::string::npos) << line;

    const ProcessResult xml = rxmt(kAddress, {"-xmlstatus"});
    EXPECT_EQ(xml.exitCode, 0);
    for (const char* text : {"<DEVICE_TYPE>T8N</DEVICE_TYPE>", "<CARRIER_FREQUENCY>1234 MHz (+12 kHz)</CARRIER_FREQUENCY>",
                             "<MODCOD>2/3 8PSK</MODCOD>", "<VBER>1.23e-03</VBER>", "<SIGNAL_STRENGTH_AS_DBM>-45<",
                             "<TOTAL_ETHERNET_PACKETS_OUT>5<"})
        EXPECT_NE(xml.out.find(text), std::string::npos) << text << "\n" << xml.out;
    // Nothing but reads was sent.
    EXPECT_TRUE(recordedBytes(sim, "rf").empty());
    EXPECT_TRUE(recordedBytes(sim, "network").empty());
}

// The 40-byte answer with a wrong password: the login read is not answered
// (the simulator checks the signature), nothing else is sent.
TEST_F(TJCommands, WrongPasswordIsRefused)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(t8n())) << sim.log();
    const ProcessResult r = rxmt(kAddress, {"-shdev"}, "wrong");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Login unsuccessful."), std::string::npos) << r.out;
    EXPECT_EQ(filterDatagrams(sim.datagrams(), "pid", "bad-signature").size(), 4u);
    EXPECT_TRUE(filterDatagrams(sim.datagrams(), "pid", "ok").empty());
}

// The RF, LNB, receiver mode and DVB-S2 commands, each applied in turn: the
// last RF message carries them all; then the LAN commands.
TEST_F(TJCommands, RfLnbDvbS2AndLanCommands)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(t8n())) << sim.log();
    const ProcessResult r =
        rxmt(kAddress, {"-sym", "0", "-rfreq", "1250.5", "-lnbpwr", "off", "-lnbv", "21v", "-lnbpol", "horizontal",
                        "-lnblc", "on", "-lnbt", "on", "-lnbtf", "44KHz", "-recm", "AUTO", "-goldcode", "262141",
                        "-isi", "on", "-setisi", "7", "-modcod", "8/9", "16PSK", "-gway", "127.0.0.253", "-igmp", "on"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Symbol rate set."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Receiver mode changed successfully."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MODCOD changed successfully."), std::string::npos) << r.out;
    const std::vector<Bytes> rf = recordedBytes(sim, "rf");
    ASSERT_GE(rf.size(), 8u);
    const Bytes& last = rf.back();
    ASSERT_EQ(last.size(), 40u);
    const Bytes expected = {
        0x00, 0x00,              // symbol rate 0: automatic
        0x30, 0xD9,              // 1250.5 MHz in tenths
        0x5E,                    // horizontal, band tone, 21 V, long line, 44 kHz; LNB off
        0x0F,                    // auto symbol rate, automatic signal type, ISI
        0xD6, 0x98,              // LO 10600, carrier below
        0x00, 0x03, 0xFF, 0xFD,  // gold code 262141
        0x00, 0x07,              // ISI 7
        0x00, 0xFF,              // ISI mask as the status reported it
        0x00, 0x16,              // MODCOD 22
    };
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 18), expected) << toHex(last);
    for (const Bytes& m : rf)
        EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, m));
    EXPECT_EQ(sim.stateValue("rf.gold_code"), "262141");

    const std::vector<Bytes> network = recordedBytes(sim, "network");
    ASSERT_EQ(network.size(), 2u);
    const Bytes& lan = network.back();
    ASSERT_EQ(lan.size(), 46u);
    EXPECT_EQ(Bytes(lan.begin(), lan.begin() + 12), (Bytes{127, 0, 0, 41, 255, 255, 0, 0, 127, 0, 0, 253}));
    EXPECT_EQ(lan[20], 0x00);
    EXPECT_EQ(lan[21], 0x04);
    EXPECT_EQ(sim.stateValue("gateway"), "127.0.0.253");
    EXPECT_EQ(sim.stateValue("net_flags"), "4");
}

// The MPE PID commands reach the 16-entry table; the raw forwarding the
// model lacks is refused; then the password changes and the receiver reboots.
TEST_F(TJCommands, PidCommandsPasswordAndReboot)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(t8n())) << sim.log();
    ProcessResult r = rxmt(kAddress, {"-addpidmpe", "300", "301", "-delpidmpe", "100", "-shpid"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("MPE PIDs being processed:\t200\t300\t301"), std::string::npos) << r.out;
    std::multiset<std::string> pids;
    for (int i = 0; i < 16; ++i)
        pids.insert(sim.stateValue("pid.pids." + std::to_string(i)));
    EXPECT_EQ(pids.count("8191"), 13u);
    for (const char* pid : {"200", "300", "301"})
        EXPECT_EQ(pids.count(pid), 1u) << pid;
    EXPECT_EQ(sim.stateValue("pid.mode"), "1");
    size_t writes = 0;
    for (const Bytes& m : recordedBytes(sim, "pid")) {
        ASSERT_EQ(m.size(), 64u);
        EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, m));
        writes += m[1] == 0x02 ? 1 : 0;
    }
    EXPECT_EQ(writes, 2u);

    r = rxmt(kAddress, {"-addpidraw", "100", "239.1.1.1", "5000"});
    EXPECT_NE(r.out.find("Command not available for this receiver model."), std::string::npos) << r.out;

    r = rxmt(kAddress, {"-setpassword", "newpw", "-reboot"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(sim.stateValue("password"), "newpw");
    const std::vector<Bytes> resets = recordedBytes(sim, "reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpw", resets[0]));
    EXPECT_EQ(rxmt(kAddress, {"-shdev"}, "newpw").exitCode, 0);
}

// A configuration saved from one T8N and loaded into another: the second's
// RF settings, PID table and remap rules become the first's; its own address
// stays.
TEST_F(TJCommands, SaveThenLoadIntoASecondT8N)
{
    Simulator first(kAddress);
    ASSERT_TRUE(first.startWithConfig(t8n())) << first.log();
    Simulator second(kSecond);
    SimConfig other = t8n("02-48-17-d1-00-42");
    other.set("rf", R"({"symbol_rate": 2000, "lband_mhz": 1000, "lo": 5150})");
    other.set("pid", R"({"pids": [7]})");
    other.set("remap", R"({"enable": 0})");
    ASSERT_TRUE(second.startWithConfig(other)) << second.log();

    const std::string file = first.folder() + "/t8n.xml";
    ProcessResult r = rxmt(kAddress, {"-save", file});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(fileText(file).find("<T8N_CONFIG>"), std::string::npos);
    r = rxmt(kSecond, {"-load", file});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Configuration loaded."), std::string::npos) << r.out;

    const std::map<std::string, std::string> a = first.state();
    const std::map<std::string, std::string> b = second.state();
    std::vector<std::string> differ;
    for (const auto& kv : a) {
        const bool compared = kv.first.rfind("rf.", 0) == 0 || kv.first.rfind("pid.", 0) == 0 ||
                              kv.first.rfind("remap.", 0) == 0;
        if (compared && (b.count(kv.first) == 0 || b.at(kv.first) != kv.second))
            differ.push_back(kv.first);
    }
    EXPECT_EQ(differ, std::vector<std::string>{});
    EXPECT_EQ(second.stateValue("address"), kSecond);
    EXPECT_EQ(second.stateValue("netmask"), "255.255.0.0");
}
