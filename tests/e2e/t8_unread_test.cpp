// T8 settings that never came back from the receiver, through the rxmt binary
// in switch mode against a simulated T8VS2: a save whose RF or network
// read-back goes unanswered writes nothing and leaves an old file as it was;
// the settings screens of an unread table show no value and say the receiver
// is not responding; a file that could not be sent is refused before anything
// reaches the receiver; and a file a receiver saved of itself loads back into
// it even when its own mask or gateway is unusual. Every case runs in a
// private network namespace of its own, so the cases run in parallel.
#include "CommandRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace e2e;

namespace {

const char kPassword[] = "unread12";
const char kMac[] = "02-48-17-c2-01-40";

// A T8VS2 locked to its carrier, with mask 255.255.0.0, gateway 127.0.0.254
// and IGMP on: every screen value and every table of a saved file comes from
// it.
SimConfig lockedReceiver()
{
    return t8Receiver("T8VS2", kMac, kPassword).merge(lanSettings("255.255.0.0", 4)).merge(firmwareVersions()).merge(
        lockedDvbS2());
}

// What switch mode prints for a command that got no answer; the run ends
// with a line break of its own.
const char kNotResponding[] = "\nDevice is not responding.\n";
const char kRunEnd[] = "\n";
const char kSaveFailed[] = "\nError saving configuration.\n";
const char kSaveUnread[] =
    "The receiver did not answer while its configuration was being read; nothing was written.\n";
const char kLoadFailed[] = "\nError loading configuration from file.\n";
const char kLoaded[] = "\nConfiguration loaded.\n";

// T8 command numbers.
const uint8_t kRfCommand = 0x00;
const uint8_t kNetworkCommand = 0x01;
const uint8_t kVProgramCommand = 0x06;
const uint8_t kRemapCommand = 0x09;
const uint8_t kStatusCommand = 0x02;
const uint8_t kRfRead = 0x0D;
const uint8_t kNetworkRead = 0x0E;

// The switch-mode run of rxmt against the receiver at `address`.
ProcessResult runSwitches(const std::string& address, const std::vector<std::string>& switches)
{
    std::vector<std::string> args = {"-ip", address, "-pw", kPassword, "-timeout", "3000"};
    args.insert(args.end(), switches.begin(), switches.end());
    RunOptions options;
    options.timeoutMs = 45000;
    return runRxmt(args, options);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The names in a folder.
std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return out;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            out.insert(name);
    }
    closedir(d);
    return out;
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// The configuration messages (RF, network, video programs, remap rules) the
// simulator received, with their counts ("network 1, remap 2"); "" when none.
std::string configurationSent(const Simulator& sim)
{
    const struct {
        uint8_t number;
        const char* name;
    } messages[] = {{kRfCommand, "RF"}, {kNetworkCommand, "network"}, {kVProgramCommand, "programs"},
                    {kRemapCommand, "remap"}};
    std::string out;
    for (const auto& m : messages) {
        const size_t n = t8Requests(sim, m.number, "").size();
        if (n != 0)
            out += (out.empty() ? "" : ", ") + std::string(m.name) + " " + std::to_string(n);
    }
    return out;
}

// Every case checks first that it runs in a namespace of its own.
template <class Case>
class T8Case : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

// ---------------------------------------------------------------------------
// A save while a read-back goes unanswered

struct SaveCase {
    const char* name;
    const char* refused;   // the simulator service that never answers
    uint8_t readBack;      // its command number
    bool fileBefore;       // a file already at the path
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

using T8SaveUnread = T8Case<SaveCase>;

// An old file holding bytes no save would write (a NUL, a carriage return,
// no final line end): any rewrite shows.
const std::string kOldFile = std::string("<T8VS2_CONFIG>\r\n  old\0kept", 26);

TEST_P(T8SaveUnread, WritesNothingAndKeepsTheOldFile)
{
    const SaveCase& c = GetParam();
    const std::string address = "127.0.0.141";
    Simulator sim(address);
    ASSERT_TRUE(sim.startWithConfig(lockedReceiver(), {"--refuse", c.refused})) << sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/rx.xml";
    if (c.fileBefore) {
        ASSERT_TRUE(writeFile(file, kOldFile));
    }
    const std::set<std::string> before = namesIn(dir.path());

    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runSwitches(address, {"-save", file});
    const double seconds = secondsSince(start);

    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, std::string(kSaveFailed) + kSaveUnread + kRunEnd) << describe(r);
    if (c.fileBefore) {
        EXPECT_EQ(fileText(file), kOldFile);
    } else {
        EXPECT_FALSE(exists(file));
    }
    // No new file and no temporary left beside the path.
    EXPECT_EQ(namesIn(dir.path()), before);
    // Four tries at the login and four more when the save read the receiver
    // once more; the other read-backs were answered.
    EXPECT_EQ(t8Requests(sim, c.readBack, "refused").size(), 8u);
    const uint8_t other = c.readBack == kRfRead ? kNetworkRead : kRfRead;
    EXPECT_FALSE(t8Requests(sim, other).empty());
    // A save only reads.
    EXPECT_EQ(configurationSent(sim), "");
    EXPECT_LT(seconds, 20.0);
}

INSTANTIATE_TEST_SUITE_P(ReadBacks, T8SaveUnread,
                         ::testing::Values(SaveCase{"RfNoFile", "rf_read", kRfRead, false},
                                           SaveCase{"RfExistingFile", "rf_read", kRfRead, true},
                                           SaveCase{"NetworkNoFile", "network_read", kNetworkRead, false},
                                           SaveCase{"NetworkExistingFile", "network_read", kNetworkRead, true}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Settings screens of a table that never came
//
// The same screens against an answering T8VS2 show their values (the exact
// screens are in switch_mode_test.cpp).

struct ScreenCase {
    const char* name;
    const char* refused;  // the simulator service that never answers
    const char* screen;   // the switch
    std::vector<std::string> values;  // labels of values the screen would show
};

void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.name;
}

using T8ScreenUnread = T8Case<ScreenCase>;

TEST_P(T8ScreenUnread, SaysTheReceiverIsNotRespondingAndShowsNoValue)
{
    const ScreenCase& c = GetParam();
    const std::string address = "127.0.0.142";
    Simulator sim(address);
    ASSERT_TRUE(sim.startWithConfig(lockedReceiver(), {"--refuse", c.refused})) << sim.log();

    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runSwitches(address, {c.screen});
    const double seconds = secondsSince(start);

    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, std::string(kNotResponding) + kRunEnd) << describe(r);
    for (const std::string& label : c.values)
        EXPECT_EQ(r.out.find(label), std::string::npos) << label;
    // The login itself was answered: the status read came back.
    EXPECT_FALSE(t8Requests(sim, kStatusCommand).empty());
    EXPECT_LT(seconds, 20.0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, T8ScreenUnread,
    ::testing::Values(ScreenCase{"SatelliteWithoutRf", "rf_read", "-shsat", {"Frequency:", "Symbol Rate:", "MHz"}},
                      ScreenCase{"LnbWithoutRf", "rf_read", "-shlnb", {"LNB Power:", "Polarization:"}},
                      ScreenCase{"LanWithoutNetwork", "network_read", "-shlan",
                                 {"IGMP:", "Receiver IP:", "255.255.0.0", "127.0.0.254"}}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A file the receiver's commands cannot carry

struct FileCase {
    const char* name;
    const char* from;  // text of the saved file
    const char* to;    // what replaces it
    bool loads;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

using T8LoadUnsendable = T8Case<FileCase>;

TEST_P(T8LoadUnsendable, IsRefusedBeforeAnythingIsSent)
{
    const FileCase& c = GetParam();
    const std::string address = "127.0.0.143";
    Simulator sim(address);
    ASSERT_TRUE(sim.startWithConfig(lockedReceiver())) << sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/rx.xml";

    const ProcessResult saved = runSwitches(address, {"-save", file});
    ASSERT_EQ(saved.exitCode, 0) << describe(saved);
    std::string text = fileText(file);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, std::string(c.from).size(), c.to);
    ASSERT_TRUE(writeFile(file, text));
    ASSERT_EQ(configurationSent(sim), "");

    const ProcessResult r = runSwitches(address, {"-load", file});
    if (c.loads) {
        // The file as saved: every configuration message goes out once.
        EXPECT_EQ(r.exitCode, 0) << describe(r);
        EXPECT_EQ(r.out, std::string(kLoaded) + kRunEnd) << describe(r);
        EXPECT_EQ(configurationSent(sim), "RF 1, network 1, programs 1, remap 1");
    } else {
        // The file's fault alone: no word of a receiver that stopped
        // answering, and not one configuration message.
        EXPECT_EQ(r.exitCode, 1) << describe(r);
        EXPECT_EQ(r.out, std::string(kLoadFailed) + kRunEnd) << describe(r);
        EXPECT_EQ(configurationSent(sim), "");
        EXPECT_EQ(sim.stateValue("rf.symbol_rate"), "27500");
        EXPECT_EQ(sim.stateValue("command_port"), "9100");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, T8LoadUnsendable,
    ::testing::Values(FileCase{"AsSaved", "CommandPort=\"9100\"", "CommandPort=\"9100\"", true},
                      FileCase{"CommandPortZero", "CommandPort=\"9100\"", "CommandPort=\"0\"", false},
                      FileCase{"CommandPortEmpty", "CommandPort=\"9100\"", "CommandPort=\"\"", false},
                      FileCase{"FrequencyEmpty", "RF=\"1250.5\"", "RF=\"\"", false},
                      FileCase{"FrequencyOutOfRange", "RF=\"1250.5\"", "RF=\"99999\"", false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A receiver's own file loads back into it

struct OwnCase {
    const char* name;
    const char* netmask;
    const char* gateway;
};

void PrintTo(const OwnCase& c, std::ostream* out)
{
    *out << c.name;
}

using T8LoadOwnFile = T8Case<OwnCase>;

TEST_P(T8LoadOwnFile, LoadsAndKeepsTheOwnAddressSettings)
{
    const OwnCase& c = GetParam();
    const std::string address = "127.0.0.144";
    Simulator sim(address);
    ASSERT_TRUE(sim.startWithConfig(
        lockedReceiver().setText("netmask", c.netmask).setText("gateway", c.gateway)))
        << sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/own.xml";

    const ProcessResult saved = runSwitches(address, {"-save", file});
    EXPECT_EQ(saved.exitCode, 0) << describe(saved);
    EXPECT_EQ(saved.out, "\nConfiguration saved to " + file + ".\n" + kRunEnd) << describe(saved);
    const std::string text = fileText(file);
    EXPECT_NE(text.find("SubnetMask=\"" + std::string(c.netmask) + "\" DefaultGateway=\"" + c.gateway + "\""),
              std::string::npos)
        << text;

    const ProcessResult loaded = runSwitches(address, {"-load", file});
    EXPECT_EQ(loaded.exitCode, 0) << describe(loaded);
    EXPECT_EQ(loaded.out, std::string(kLoaded) + kRunEnd) << describe(loaded);
    // The network message went out, carrying the receiver's own settings.
    EXPECT_EQ(t8Requests(sim, kNetworkCommand).size(), 1u);
    EXPECT_EQ(sim.stateValue("address"), address);
    EXPECT_EQ(sim.stateValue("netmask"), c.netmask);
    EXPECT_EQ(sim.stateValue("gateway"), c.gateway);
    EXPECT_EQ(sim.stateValue("command_port"), "9100");
}

INSTANTIATE_TEST_SUITE_P(OwnSettings, T8LoadOwnFile,
                         ::testing::Values(OwnCase{"HostMask", "255.255.255.255", "127.0.0.254"},
                                           OwnCase{"MulticastGateway", "255.255.0.0", "224.0.0.1"}),
                         [](const ::testing::TestParamInfo<OwnCase>& info) { return std::string(info.param.name); });

}  // namespace
