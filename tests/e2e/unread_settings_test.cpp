// Settings that never came from the receiver, through the rxmt binary in
// switch mode against simulated receivers with a port table (T6, T6CA, T4J):
// a save writes nothing it did not read and leaves an older file as it was; a
// load into a receiver whose own address settings never came sends nothing;
// a receiver's own file, with a host mask or a multicast gateway, loads back
// and leaves its address settings as they were; a PID listing waits through
// one unanswered status poll at most. Every case runs in a private network
// namespace of its own.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

using namespace e2e;

namespace {

const char kPassword[] = "unread12";
const int kOk = 0;
const int kFailed = 1;

// Switch mode closes its output with a line end of its own.
const char kSaveRefused[] =
    "\nError saving configuration.\n"
    "The receiver did not answer while its configuration was being read; nothing was written.\n\n";
const char kNotResponding[] = "\nDevice is not responding.\n\n";
const char kLoaded[] = "\nConfiguration loaded.\n\n";

// Every status reply comes after eight datagrams that are no status packet.
// The search by address skips them and finds the receiver, but a status poll
// reads one datagram per try, so none of its four tries gets the packet: the
// receiver's status, and every setting only it carries, never arrives.
const std::vector<std::string> kStatusNeverArrives = {"--fault-scope", "poll", "--flood", "8"};
// The status poll answers until the login's signed PID read, then never.
const std::vector<std::string> kStatusSilentAfterLogin = {"--fault-scope", "poll", "--fault-after", "pid_read",
                                                          "--silent"};

// Tries of one status poll.
const size_t kPollTries = 4;

enum class Model { T6CA, T4J };

const char* modelName(Model m) { return m == Model::T4J ? "T4J" : "T6CA"; }

void PrintTo(Model m, std::ostream* out) { *out << modelName(m); }

// The MAC address of a receiver of that model at that address: its last
// byte is the address's last number.
std::string macOf(Model m, const std::string& address)
{
    char last[3];
    std::snprintf(last, sizeof last, "%02x", std::stoi(address.substr(address.rfind('.') + 1)) & 0xff);
    return std::string("02-48-17-") + (m == Model::T4J ? "4a" : "c6") + "-01-" + last;
}

// A locked receiver of that model with MPE PIDs 300 and 512.
SimConfig receiverOf(Model m, const std::string& address)
{
    if (m == Model::T4J)
        return t4jReceiver(macOf(m, address), kPassword);
    return modelReceiver("T6CA", macOf(m, address), kPassword)
        .merge(lockedT6())
        .merge(SimConfig(R"({"pid": {"words": [8492, 8704]}})"));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() /
           1000.0;
}

ProcessResult runLoggedIn(const std::string& address, const std::vector<std::string>& switches)
{
    std::vector<std::string> args = {"-ip", address, "-pw", kPassword};
    args.insert(args.end(), switches.begin(), switches.end());
    RunOptions options;
    options.timeoutMs = 90000;
    return runRxmt(args, options);
}

// The names in a folder.
std::set<std::string> folderNames(const std::string& path)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The four bytes of a dotted address.
Bytes addressBytes(const std::string& text)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4) << text;
    return Bytes{static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
}

// A datagram that changes nothing on the receiver: the query by address, a
// status poll, or a read of one of its tables (command word 00 01).
bool onlyAsks(const RecordedDatagram& d)
{
    if (d.role == "query" || d.role == "poll")
        return true;
    if (d.role == "rf" || d.role == "network" || d.role == "password" || d.role == "reset")
        return false;
    return d.bytes.size() >= 2 && d.bytes[0] == 0x00 && d.bytes[1] == 0x01;
}

std::string describeDatagram(const RecordedDatagram& d)
{
    return d.role + " (" + d.verdict + ", " + std::to_string(d.bytes.size()) + " bytes) " +
           toHex(Bytes(d.bytes.begin(), d.bytes.begin() + std::min<size_t>(d.bytes.size(), 8)));
}

// ---------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    Model model;
    bool earlierFile;  // a file of that name is there before the save
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// A case in a private network namespace of its own.
template <typename Param>
class InNamespace : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

class UnreadSettingsSave : public InNamespace<SaveCase> {
protected:
    Simulator m_sim{"127.0.0.150"};
};

class UnreadSettingsLoad : public InNamespace<Model> {
protected:
    Simulator m_source{"127.0.0.152"};
    Simulator m_sim{"127.0.0.153"};
};

struct OwnFileCase {
    const char* name;
    const char* model;  // "T6", "T6CA", "T4CA" (a T4-plus) or "T4J"
    const char* netmask;
    const char* gateway;
};

void PrintTo(const OwnFileCase& c, std::ostream* out) { *out << c.name; }

class OwnFileLoadsBack : public InNamespace<OwnFileCase> {
protected:
    Simulator m_sim{"127.0.0.156"};
};

class TableCommandWait : public InNamespace<Model> {
protected:
    Simulator m_sim{"127.0.0.158"};
};

}  // namespace

// A receiver whose status never arrives: its mask, gateway, RF and LNB
// settings were never read. The save refuses, writes no file (nor leaves a
// temporary one behind), and an earlier file of that name stays as it was.
TEST_P(UnreadSettingsSave, WritesNothingItDidNotRead)
{
    const SaveCase& c = GetParam();
    ASSERT_TRUE(m_sim.startWithConfig(receiverOf(c.model, m_sim.address()), kStatusNeverArrives)) << m_sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/receiver.xml";
    const std::string tag = std::string(modelName(c.model)) + "_CONFIG>\n";
    const std::string earlier = "<" + tag + "    <NETWORK SubnetMask=\"255.255.255.0\" />\n</" + tag;
    if (c.earlierFile) {
        std::ofstream(file, std::ios::binary) << earlier;
        ASSERT_EQ(fileText(file), earlier);
    }
    const std::set<std::string> before = folderNames(dir.path());

    const ProcessResult r = runLoggedIn(m_sim.address(), {"-save", file});
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(r.out, kSaveRefused) << describe(r);
    EXPECT_EQ(folderNames(dir.path()), before);
    if (c.earlierFile) {
        EXPECT_EQ(fileText(file), earlier);
    }
    // The login and the table reads were answered: only the status was
    // missing.
    EXPECT_FALSE(filterDatagrams(m_sim.datagrams(), "pid", "ok").empty());
}

INSTANTIATE_TEST_SUITE_P(Receivers, UnreadSettingsSave,
                         ::testing::Values(SaveCase{"T6CANoFile", Model::T6CA, false},
                                           SaveCase{"T6CAEarlierFile", Model::T6CA, true},
                                           SaveCase{"T4JNoFile", Model::T4J, false},
                                           SaveCase{"T4JEarlierFile", Model::T4J, true}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A good file, saved from a healthy receiver of the same model with another
// symbol rate, loaded into one whose own address settings never arrived: the
// receiver, not the file, is at fault, and nothing is sent to it.
TEST_P(UnreadSettingsLoad, SendsNothingToAReceiverWhoseSettingsNeverCame)
{
    const Model model = GetParam();
    ASSERT_TRUE(m_source.startWithConfig(receiverOf(model, m_source.address()).set("rf.symbol_rate", "30000")))
        << m_source.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/receiver.xml";
    ProcessResult r = runLoggedIn(m_source.address(), {"-save", file});
    ASSERT_EQ(r.exitCode, kOk) << describe(r);
    ASSERT_NE(fileText(file).find("SymbolRate=\"30000\""), std::string::npos) << fileText(file);
    EXPECT_TRUE(m_source.stop());

    ASSERT_TRUE(m_sim.startWithConfig(receiverOf(model, m_sim.address()), kStatusNeverArrives)) << m_sim.log();
    const auto start = std::chrono::steady_clock::now();
    r = runLoggedIn(m_sim.address(), {"-load", file});
    const double seconds = secondsSince(start);

    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(r.out, kNotResponding) << describe(r);
    // The login's and the load's reads and polls only: no RF, network or
    // table write.
    const std::vector<RecordedDatagram> all = m_sim.datagrams();
    EXPECT_FALSE(filterDatagrams(all, "pid", "ok").empty());
    for (const RecordedDatagram& d : all)
        EXPECT_TRUE(onlyAsks(d)) << describeDatagram(d);
    EXPECT_EQ(m_sim.stateValue("rf.symbol_rate"), "27500");
    // Wrong status replies end their tries at once: nothing is waited out.
    EXPECT_LT(seconds, 7.5);
}

INSTANTIATE_TEST_SUITE_P(Receivers, UnreadSettingsLoad, ::testing::Values(Model::T6CA, Model::T4J),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(modelName(info.param)); });

// Address settings a receiver may well hold, a host mask (/32) or a multicast
// gateway, are saved as they are, and its own file loads back into it: its
// network settings go out as its own address, mask and gateway, and it keeps
// them.
TEST_P(OwnFileLoadsBack, KeepsItsOwnAddressSettings)
{
    const OwnFileCase& c = GetParam();
    const std::string model = c.model;
    const Model family = model == "T4J" ? Model::T4J : Model::T6CA;
    const std::string mac = macOf(family, m_sim.address());
    SimConfig config = family == Model::T4J ? t4jReceiver(mac, kPassword)
                       : model == "T4CA" ? modelReceiver(c.model, mac, kPassword).merge(lockedT4Plus())
                                         : modelReceiver(c.model, mac, kPassword).merge(lockedT6());
    config.setText("netmask", c.netmask).setText("gateway", c.gateway);
    ASSERT_TRUE(m_sim.startWithConfig(config)) << m_sim.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/own.xml";

    ProcessResult r = runLoggedIn(m_sim.address(), {"-save", file});
    ASSERT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\nConfiguration saved to " + file + ".\n\n");
    const std::string text = fileText(file);
    EXPECT_NE(text.find("SubnetMask=\"" + std::string(c.netmask) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("DefaultGateway=\"" + std::string(c.gateway) + "\""), std::string::npos) << text;

    r = runLoggedIn(m_sim.address(), {"-load", file});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, kLoaded) << describe(r);
    EXPECT_EQ(m_sim.stateValue("address"), m_sim.address());
    EXPECT_EQ(m_sim.stateValue("netmask"), c.netmask);
    EXPECT_EQ(m_sim.stateValue("gateway"), c.gateway);
    // Both families' network messages begin with address, mask and gateway.
    Bytes own = addressBytes(m_sim.address());
    for (const char* part : {c.netmask, c.gateway}) {
        const Bytes b = addressBytes(part);
        own.insert(own.end(), b.begin(), b.end());
    }
    for (const Bytes& sent : recordedBytes(m_sim, "network")) {
        ASSERT_GE(sent.size(), own.size());
        EXPECT_EQ(toHex(Bytes(sent.begin(), sent.begin() + static_cast<long>(own.size()))), toHex(own));
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, OwnFileLoadsBack,
                         ::testing::Values(OwnFileCase{"T6HostMask", "T6", "255.255.255.255", "127.0.0.254"},
                                           OwnFileCase{"T6CAMulticastGateway", "T6CA", "255.255.255.0", "224.0.0.1"},
                                           OwnFileCase{"T4JHostMask", "T4J", "255.255.255.255", "127.0.0.254"},
                                           OwnFileCase{"T4JMulticastGateway", "T4J", "255.0.0.0", "224.0.0.1"},
                                           OwnFileCase{"T4CAHostMask", "T4CA", "255.255.255.255", "127.0.0.254"}),
                         [](const ::testing::TestParamInfo<OwnFileCase>& info) {
                             return std::string(info.param.name);
                         });

// A receiver whose status poll goes silent after the login: -shpid still
// lists its PIDs (the table read answers) after waiting through one
// unanswered status poll of its own, as the status screens do, not two.
TEST_P(TableCommandWait, ShpidWaitsThroughOneUnansweredStatusPoll)
{
    ASSERT_TRUE(m_sim.startWithConfig(receiverOf(GetParam(), m_sim.address()), kStatusSilentAfterLogin))
        << m_sim.log();
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runLoggedIn(m_sim.address(), {"-shpid"});
    const double seconds = secondsSince(start);

    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\n\tMPE PIDs being processed:\t300\t512\n\n") << describe(r);
    // The polls from the login's signed read on: the login's own status
    // read, then the command's 2 ms liveness probe and one reconnection (its
    // status fetch and its 2 ms poll), each of four tries. A second probe and
    // reconnection would send three polls (twelve datagrams) more.
    const std::vector<RecordedDatagram> all = m_sim.datagrams();
    const auto login =
        std::find_if(all.begin(), all.end(), [](const RecordedDatagram& d) { return d.role == "pid"; });
    ASSERT_NE(login, all.end()) << "no login";
    size_t polls = 0;
    for (auto d = login; d != all.end(); ++d) {
        if (d->role == "poll") {
            ++polls;
            EXPECT_EQ(d->verdict, "silent") << describeDatagram(*d);
        }
    }
    EXPECT_LE(polls, 4 * kPollTries);
    // Two polls of 4 x 2 s waited out, the login's and the reconnection's;
    // a third would bring the run past 24 s.
    EXPECT_GE(seconds, 15.0);
    EXPECT_LT(seconds, 21.0);
}

INSTANTIATE_TEST_SUITE_P(Receivers, TableCommandWait, ::testing::Values(Model::T4J, Model::T6CA),
                         [](const ::testing::TestParamInfo<Model>& info) { return std::string(modelName(info.param)); });
