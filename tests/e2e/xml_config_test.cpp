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
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// The kind of what is at `path` itself (a link is not followed).
std::string kindAt(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return "missing";
    switch (info.st_mode & S_IFMT) {
    case S_IFREG: return "file";
    case S_IFLNK: return "link";
    case S_IFIFO: return "fifo";
    case S_IFSOCK: return "socket";
    case S_IFDIR: return "directory";
    case S_IFCHR: return "character device";
    default: return "other";
    }
}

int permissions(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// The names in a folder, sorted.
std::vector<std::string> names(const std::string& dir)
{
    const ProcessResult r = runProgram({"ls", "-A", dir});
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}

// The switch-mode save of the receiver at kAddress into `file`.
ProcessResult saveWithRxmt(const std::string& file)
{
    return runRxmt({"-ip", kAddress, "-pw", kPassword, "-timeout", "3000", "-save", file});
}

const char kSaveFailed[] = "\nError saving configuration.\n";
const char kOldText[] = "old configuration\n";

}  // namespace

TEST_F(XmlConfig, SaveReplacesOnlyFilesAndFollowsLinks)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.startWithConfig(kSource)) << sim.log();
    const std::string root = "<T8VS2_CONFIG>";
    const struct {
        const char* name;
        std::function<bool(const std::string& path)> make;  // what is at the path before
        int exitCode;
        const char* kind;     // what is at the path afterwards
        const char* written;  // the file the document went to (beside the path), or ""
        int mode;             // the written file's permissions; -1: not checked
    } cases[] = {
        {"missing", [](const std::string&) { return true; }, 0, "file", "target", -1},
        {"regular file",
         [](const std::string& p) { return (std::ofstream(p) << kOldText) && chmod(p.c_str(), 0640) == 0; }, 0,
         "file", "target", 0640},
        {"link to a regular file",
         [](const std::string& p) {
             const std::string to = p.substr(0, p.rfind('/')) + "/real.xml";
             return (std::ofstream(to) << kOldText) && chmod(to.c_str(), 0604) == 0 &&
                    symlink("real.xml", p.c_str()) == 0;
         },
         0, "link", "real.xml", 0604},
        {"dangling link", [](const std::string& p) { return symlink("absent.xml", p.c_str()) == 0; }, 0, "link",
         "absent.xml", -1},
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, 1, "fifo", "", -1},
        {"unix socket",
         [](const std::string& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             if (fd < 0 || p.size() >= sizeof address.sun_path)
                 return false;
             std::copy(p.begin(), p.end(), address.sun_path);
             const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             return bound;
         },
         1, "socket", "", -1},
        {"directory", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, 1, "directory", "", -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = m_dir + "/case" + std::to_string(++n);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        const std::string path = dir + "/target";
        ASSERT_TRUE(c.make(path));
        const std::vector<std::string> before = names(dir);
        const ProcessResult r = saveWithRxmt(path);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_EQ(kindAt(path), c.kind);
        if (c.exitCode == 0) {
            EXPECT_NE(r.out.find("\nConfiguration saved to " + path + ".\n"), std::string::npos) << r.out;
            const std::string written = dir + "/" + c.written;
            EXPECT_EQ(kindAt(written), "file");
            EXPECT_EQ(fileText(written).rfind(root, 0), 0u) << fileText(written);
            if (c.mode >= 0) {
                EXPECT_EQ(permissions(written), c.mode);
            }
        } else {
            EXPECT_NE(r.out.find(kSaveFailed), std::string::npos) << r.out;
            EXPECT_EQ(names(dir), before);  // nothing new, nothing left behind
        }
    }
    EXPECT_EQ(sim.stateValue("password"), kPassword);

    // A character device: a 0:0 node in the scratch folder, where the
    // namespace's root may make one.
    const std::string device = m_dir + "/device";
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(0, 0)) != 0)
        GTEST_SKIP() << "no character device can be made here";
    const ProcessResult r = saveWithRxmt(device);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(kSaveFailed), std::string::npos) << r.out;
    EXPECT_EQ(kindAt(device), "character device");
}

// A table whose read-back failed at the login is read once more before the
// save; while it cannot be read, the save is refused and the old file kept.
TEST_F(XmlConfig, SaveReadsATableLostAtTheLoginOrRefuses)
{
    const struct {
        const char* name;
        std::vector<std::string> faults;
        int exitCode;
        size_t programReads;  // requests for the program table
    } cases[] = {
        // Unanswered four times: the login's read fails, the save's answered.
        {"read again", {"--silent", "--fault-scope", "vprogram_read", "--fault-times", "4"}, 0, 5},
        {"never answered", {"--refuse", "vprogram_read"}, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim(kAddress);
        ASSERT_TRUE(sim.startWithConfig(kSource, c.faults)) << sim.log();
        const std::string file = m_dir + "/kept.xml";
        std::ofstream(file) << kOldText;
        const ProcessResult r = saveWithRxmt(file);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_EQ(t8Requests(sim, 0x07, "").size(), c.programReads);
        if (c.exitCode == 0) {
            // The programs are in the file, not empty entries.
            EXPECT_NE(fileText(file).find("<PROGRAM_NUMBER>101</PROGRAM_NUMBER>"), std::string::npos)
                << fileText(file);
        } else {
            EXPECT_NE(r.out.find(kSaveFailed), std::string::npos) << r.out;
            EXPECT_EQ(fileText(file), kOldText);
        }
        sim.stop();
    }
}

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
