// Configuration files against simulated T8 receivers: a file saved from one
// receiver and loaded into another makes the second one's RF, program and
// remap settings those of the first (read back from what its simulator
// received) while it keeps its own address, mask and gateway; a refused file
// sends nothing; the status document reads back with an independent parser.
// The commands run in this process; the last case runs the rxmt binary.
// Runs inside a private network namespace.
#include "CommandRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include "commands/ConfigCommands.h"
#include "commands/LoginCommands.h"
#include "commands/Session.h"
#include "core/Receiver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.61";
const char kPassword[] = "xmlpass";
const int kWaitMs = 3000;

// The receiver the file is saved from: a T8VS2 with every table in use.
const SimConfig kSource = t8Receiver("T8VS2", "02-48-17-c2-00-61", kPassword)
                              .merge(lanSettings("255.255.0.0", 4))
                              .merge(SimConfig(R"({
  "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "polarity": 1, "band": 0, "hi_voltage": 1,
         "long_line": 0, "polarity_switching_voltage": 0, "band_switching_tone": 1, "auto_symbol_rate": 0,
         "signal_type_code": 2, "isi_enable": 1, "isi": 7, "isi_mask": 255, "gold_code": 12345,
         "target_modcod": 13, "lo": 10750},
  "vprogram": {"mode": 1, "programs": [
     {"type": 130, "flags": 165, "number": 101, "ip": "239.1.1.1", "port": 5000, "ttl": 16,
      "pids": [512, 514, 8191, 8191, 8191, 8191, 8191, 8191]},
     {"type": 131, "number": 202},
     {"type": 128, "number": 1001},
     {"type": 129, "number": 0, "ip": "10.0.0.5", "port": 6000, "ttl": 4,
      "pids": [33, 34, 8191, 8191, 8191, 8191, 8191, 8191]}]},
  "remap": {"enable": 1, "rules": [
     {"action": 2, "ttl": 8, "original": "239.1.1.1", "new": "239.2.2.2", "mask": "255.255.255.255"},
     {"action": 1, "ttl": 0, "original": "10.1.0.0", "new": "192.168.7.0", "mask": "255.255.0.0"}]}})"));

// The receiver the file is loaded into: the same model at its start values,
// with an address mask and gateway of its own.
const SimConfig kTarget = t8Receiver("T8VS2", "02-48-17-c2-00-61", kPassword).merge(SimConfig(R"({
  "netmask": "255.0.0.0", "gateway": "127.0.0.1", "net_flags": 0,
  "rf": {"symbol_rate": 2000, "lband_mhz": 1000}})"));

class XmlConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns";
        char pattern[] = "/tmp/rxmt-xmle2e-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
    }
    void TearDown() override
    {
        session().beginLogin();
        (void)std::system(("rm -rf '" + m_dir + "'").c_str());
    }

    void logIn()
    {
        int result = -1;
        ASSERT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, kPassword); }, result), "");
        ASSERT_EQ(result, 0);
    }

    // The simulator's settings under the given key prefixes.
    static std::map<std::string, std::string> settings(const Simulator& sim, const std::vector<std::string>& prefixes)
    {
        std::map<std::string, std::string> out;
        for (const auto& kv : sim.state())
            for (const std::string& prefix : prefixes)
                if (kv.first.compare(0, prefix.size(), prefix) == 0)
                    out.insert(kv);
        return out;
    }

    std::string m_dir;
};

// The keys whose values differ ("rf.lo: 10750 / -10600"), and those only
// one side has.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b)
{
    std::vector<std::string> out;
    for (const auto& kv : a) {
        const auto it = b.find(kv.first);
        if (it == b.end() || it->second != kv.second)
            out.push_back(kv.first + ": " + kv.second + " / " + (it == b.end() ? "(none)" : it->second));
    }
    for (const auto& kv : b)
        if (a.count(kv.first) == 0)
            out.push_back(kv.first + ": (none) / " + kv.second);
    return out;
}

// The T8 configuration messages (RF, network, video programs, remap rules).
size_t configRequests(const Simulator& sim)
{
    size_t n = 0;
    for (int number : t8RequestNumbers(sim))
        if (number == 0 || number == 1 || number == 6 || number == 9)
            ++n;
    return n;
}

}  // namespace

TEST_F(XmlConfig, SavedFileMakesAnotherReceiverTheSame)
{
    const std::string file = m_dir + "/rx.xml";
    std::map<std::string, std::string> saved;
    {
        Simulator source(kAddress);
        ASSERT_TRUE(source.startWithConfig(kSource)) << source.log();
        logIn();
        int result = -1;
        EXPECT_EQ(runCommand([&] { return save_command(file.c_str()); }, result),
                  "\nConfiguration saved to " + file + ".\n");
        EXPECT_EQ(result, 0);
        // Saving reads nothing more from the receiver and sends nothing.
        EXPECT_EQ(configRequests(source), 0u);
        saved = settings(source, {"rf.", "vprogram.", "remap."});
        session().beginLogin();
        source.stop();
    }
    ASSERT_FALSE(saved.empty());

    Simulator target(kAddress);
    ASSERT_TRUE(target.startWithConfig(kTarget)) << target.log();
    logIn();
    int result = -1;
    EXPECT_EQ(runCommand([&] { return load_command(file.c_str()); }, result), "\nConfiguration loaded.\n");
    EXPECT_EQ(result, 0);
    // A program slot without a destination (a data stream, a generic MPE
    // program or a free slot) has no TTL in the file: it keeps what the
    // receiver's clear gave it.
    std::map<std::string, std::string> loaded = settings(target, {"rf.", "vprogram.", "remap."});
    for (int k = 0; k < 16; ++k) {
        const std::string slot = "vprogram.programs." + std::to_string(k) + ".";
        const std::string type = saved[slot + "type"];
        if (type != "129" && type != "130") {
            saved.erase(slot + "ttl");
            loaded.erase(slot + "ttl");
        }
    }
    EXPECT_EQ(differences(saved, loaded), std::vector<std::string>{});
    // The file's IGMP setting is applied; the receiver's own address, mask
    // and gateway stay.
    EXPECT_EQ(target.stateValue("net_flags"), "4");
    EXPECT_EQ(target.stateValue("address"), kAddress);
    EXPECT_EQ(target.stateValue("netmask"), "255.0.0.0");
    EXPECT_EQ(target.stateValue("gateway"), "127.0.0.1");
    EXPECT_EQ(target.stateValue("command_port"), "9100");
}

TEST_F(XmlConfig, RefusedFileSendsNothingNowOrLater)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(kSource)) << sim.log();
    logIn();
    const std::string good = m_dir + "/good.xml";
    int result = -1;
    ASSERT_EQ(runCommand([&] { return save_command(good.c_str()); }, result), "\nConfiguration saved to " + good + ".\n");

    // The same file with a PID out of range, and with a declaration first.
    std::ifstream in(good);
    std::stringstream text;
    text << in.rdbuf();
    std::string bad = text.str();
    bad.replace(bad.find(">514<"), 5, ">9000<");
    const std::string badFile = m_dir + "/bad.xml";
    std::ofstream(badFile) << bad;
    const std::string declared = m_dir + "/declared.xml";
    std::ofstream(declared) << "<?xml version=\"1.0\" ?>\n" << text.str();

    for (const std::string& f : {badFile, declared}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(runCommand([&] { return load_command(f.c_str()); }, result),
                  "\nError loading configuration from file.\n");
        EXPECT_EQ(result, -1);
    }
    EXPECT_EQ(configRequests(sim), 0u);
    // Nothing of the files is left pending for the next apply.
    Receiver* rx = session().hdev();
    ASSERT_NE(rx, nullptr);
    EXPECT_TRUE(rx->apply(ALL_PARAMETERS));
    EXPECT_EQ(configRequests(sim), 0u);
}

TEST_F(XmlConfig, StatusDocumentReadsBackWithPython)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(kSource)) << sim.log();
    logIn();
    int result = -1;
    const std::string out = runCommand([] { return xmlStatus_command(); }, result);
    EXPECT_EQ(result, 0);
    RunOptions options;
    options.stdinText = out;
    const ProcessResult parsed = runProgram(
        {"python3", "-c",
         "import sys, xml.etree.ElementTree as ET\n"
         "r = ET.fromstring(sys.stdin.buffer.read())\n"
         "print(r.tag, r.find('RECEIVER_MAC').text, r.find('RECEIVER_IP').text, r.find('SIGNAL_LOCK') is not None)\n"},
        options);
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err << out;
    EXPECT_EQ(parsed.out, "RECEIVER_STATUS 02-48-17-c2-00-61 127.0.0.61 True\n") << out;
}

// The binary in switch mode: -save writes the same file, -xmlstatus prints
// the document after the executor's line break.
TEST_F(XmlConfig, SwitchModeSavesAndPrintsStatus)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(kSource)) << sim.log();
    const std::string file = m_dir + "/switch.xml";
    const ProcessResult saved = runRxmt({"-ip", kAddress, "-pw", kPassword, "-timeout", "3000", "-save", file});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_NE(saved.out.find("\nConfiguration saved to " + file + ".\n"), std::string::npos) << saved.out;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("<T8VS2_CONFIG>\n    <NETWORK ReceiverIP=\"127.0.0.61\" SubnetMask=\"255.255.0.0\"", 0),
              0u)
        << text.str();

    const ProcessResult status = runRxmt({"-ip", kAddress, "-pw", kPassword, "-timeout", "3000", "-xmlstatus"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("<RECEIVER_STATUS TIME_STAMP=\""), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("    <RECEIVER_MAC>02-48-17-c2-00-61</RECEIVER_MAC>\n"), std::string::npos)
        << status.out;
}
