// Switch mode end to end: the built rxmt run as a process against a simulated
// T8S2 receiver. Which actions a command line performs and in which order,
// what they print, what reaches the receiver and the exit status. Every test
// case runs in a private network namespace of its own, so the cases run in
// parallel and each has its own receiver on 127.0.0.5.
#include "CommandRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace e2e;

namespace {

// The one receiver address of this file: the simulator listens here and every logged-in run passes
// it after -ip, so the expected screens show it as the receiver IP.
const char kAddress[] = "127.0.0.5";
// The password the simulated receiver is built with; runLoggedIn always sends it, and a run that
// sends any other password gets kLoginFailed.
const char kPassword[] = "secret12";
// Printed as the last text of every run whose login did not go through, whatever the reason given
// before it.
const char kLoginFailed[] = "\nLogin unsuccessful.\n\n";
// Status of the process after a run.
const int kOk = 0;
// Status of a run that could not log in, or in which at least one action failed even though the
// other actions still ran.
const int kFailed = 1;

// A DVB-S2 video receiver locked to its carrier. Its program table holds an
// MPE PID, a raw forwarding group, video program 5 (in the program guide,
// with stream information) and data program 7.
const SimConfig kReceiver = t8Receiver("T8VS2", "02-48-17-c0-00-05", kPassword)
                                .merge(lanSettings("255.255.0.0", 4))
                                .merge(firmwareVersions())
                                .merge(lockedDvbS2())
                                .merge(SimConfig(R"({
  "vprogram": {"mode": 1, "programs": [
    {"type": 128, "number": 300, "pids": [300, 8191, 8191, 8191, 8191, 8191, 8191, 8191]},
    {"type": 129, "number": 0, "ip": "127.0.0.9", "port": 6000,
     "pids": [400, 401, 8191, 8191, 8191, 8191, 8191, 8191]},
    {"type": 130, "number": 5, "ip": "127.0.0.9", "port": 5000,
     "pids": [8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191]},
    {"type": 131, "number": 7, "pids": [8191, 8191, 8191, 8191, 8191, 8191, 8191, 8191]}
  ]},
  "stream_info": {"5": {"pmt_pid": 100, "pcr_pid": 101, "audio": [{"pid": 102, "lang": "eng"}]}},
  "sdt": {"services": [{"id": 5, "type": 1, "provider": "Kavix", "name": "News"},
                       {"id": 7, "type": 12, "provider": "Kavix", "name": "Data"}]}})"));

// The screens of that receiver.
const char kLanScreen[] =
    "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-c0-00-05"
    "\n\tReceiver IP:\t\t\t127.0.0.5\n\tReceiver Subnet Mask:\t\t255.255.0.0"
    "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t9100"
    "\n\tDHCP:\t\t\t\tOFF \n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 400";
// What -shdev prints for kReceiver; its type and MAC are those passed to t8Receiver.
const char kDeviceScreen[] =
    "\n\tDevice Type:\tT8VS2\n\tMAC Address:\t02-48-17-c0-00-05\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. 7"
    "\n\tFPGA Firmware:\tVer. 4, Rev. 5\n";
// What -shsat prints, and what is shown when -shtun writes its file and -shsat shows the screen,
// or the other way round. Unlike the other screens it starts with a tab, not a line end. The order
// test swaps "27.500 Msps" for the rate the receiver holds.
const char kSatelliteScreen[] =
    "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c0-00-05"
    "\n\tReceiver Mode:\t\tDVBS2\n\tFrequency:\t\t1250.5 MHz\n\tSymbol Rate:\t\t27.500 Msps"
    "\n\tModCod:\t\t\t2/3 8PSK (ANY)\n\tGold code:\t\t12345\n\tInput Stream Filter:\tOn"
    "\n\tInput Stream ID:\t7\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n\tUncorrectable Rate:\t0/Second"
    "\n\tPacket Error Rate:\t0.0000e+00\n\n\tCarrier to Noise C/N:\t9.5dB\n\tSignal Strength:\t-45 dBm\n";
// What -shlnb prints for kReceiver.
const char kLnbScreen[] =
    "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t11-15v\n\tLong Line:\t\tOn"
    "\n\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n";
// What -shtraf prints. The DVB packet count 1099511627781 is 2^40 + 5, above any 32-bit value, so
// only a counter wider than 32 bits prints it unchanged; the status CSV expects the same number.
const char kTrafficScreen[] =
    "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t400\n"
    "\tCumulative Ethernet Packets in: \t300\n\tCumulative Ethernet Receive Errors: \t2\n"
    "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t1099511627781 \n"
    "\tCumulative Uncorrectable TS Packets:\t3\n\tMPE Packets Processed:\t\t\t500 \n";

// T8 command numbers.
const int kRfCommand = 0x00;
// Sent for the gateway, IGMP, DHCP and address changes, as the tests below check.
const int kNetworkCommand = 0x01;
// Sent by -reboot; the address-change test checks that none goes out.
const int kResetCommand = 0x0B;

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes just past the inserted text, so a `to` that contains `from` is not
    // replaced again: "a" to "aa" in "a" gives "aa" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each test gets its own Simulator at kAddress, started by startReceiver; tests then read its
// datagram record and its state to see what rxmt sent and changed.
class SwitchMode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // Defaults to kReceiver with no extra simulator arguments; the simulator log is printed when
    // it fails to start.
    void startReceiver(const SimConfig& config = kReceiver, const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(m_sim.startWithConfig(config, args)) << m_sim.log();
    }

    // rxmt with the receiver's address and password before `switches`.
    static ProcessResult runLoggedIn(const std::vector<std::string>& switches)
    {
        // Login switches come first and the action switches follow in their given order, which the
        // ordering tests rely on.
        std::vector<std::string> args = {"-ip", kAddress, "-pw", kPassword};
        args.insert(args.end(), switches.begin(), switches.end());
        return runRxmt(args);
    }

    // The T8 command numbers the receiver received after the first `skip`
    // datagrams of its record.
    std::vector<int> commandsSince(size_t skip) const
    {
        // Counting from `skip` lets one receiver serve several runs while each run's commands are
        // checked on their own, with `skip` taken as the record size just before the run.
        std::vector<int> numbers;
        const std::vector<RecordedDatagram> all = m_sim.datagrams();
        // Only datagrams tagged "command" that have at least two bytes count; byte 1 is taken as
        // the command number, so a command datagram whose second byte is 0x01 counts as
        // kNetworkCommand.
        for (size_t i = skip; i < all.size(); ++i)
            if (all[i].role == "command" && all[i].bytes.size() >= 2)
                numbers.push_back(all[i].bytes[1]);
        return numbers;
    }

    Simulator m_sim{kAddress};
};

// Position of the first occurrence of `number` in `numbers`, or -1.
int firstIndex(const std::vector<int>& numbers, int number)
{
    // Returns an int so that "absent" can be -1, which the ordering test rejects with ASSERT_GE
    // against 0.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == number)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- What a command line performs ----

TEST_F(SwitchMode, ActionsRunInTheirFixedOrderWhateverTheCommandLineOrder)
{
    startReceiver();
    // The gateway (first action) is changed before the LAN screen shows it;
    // the symbol rate (after the screens) is changed after the satellite
    // screen showed the rate as it was: the start value on the first run, the
    // new one on the second.
    const std::string lan = replaceAll(kLanScreen, "127.0.0.254", "127.0.0.250");
    // Both lines hold the same nine arguments in different orders, each value still right after
    // its switch; the output and the commands sent must not depend on which order is used.
    const std::vector<std::vector<std::string>> orders = {
        {"-shtraf", "-sym", "20", "-shdev", "-shlnb", "-shsat", "-shlan", "-gway", "127.0.0.250"},
        {"-sym", "20", "-shlan", "-gway", "127.0.0.250", "-shdev", "-shtraf", "-shsat", "-shlnb"},
    };
    // The symbol rate changes only after the screens are shown: on the first run the satellite
    // screen shows the start rate 27.500, and on the second run it shows the 20.000 left by the
    // first run.
    const char* shownRates[] = {"27.500 Msps", "20.000 Msps"};
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        // The fixed order, read off this text: gateway, LAN, satellite, LNB and device screens,
        // the symbol rate, the traffic screen, then one closing line end for the action list.
        const std::string expected = "\nDefault gateway configuration OK \a \n" + lan +
                                     replaceAll(kSatelliteScreen, "27.500 Msps", shownRates[i]) + kLnbScreen +
                                     kDeviceScreen + "\nSymbol rate set.\n" + kTrafficScreen + "\n";
        // Datagrams already recorded from the previous run are skipped by commandsSince.
        const size_t before = m_sim.datagrams().size();
        const ProcessResult r = runLoggedIn(orders[i]);
        EXPECT_EQ(r.exitCode, kOk) << describe(r);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        const std::vector<int> sent = commandsSince(before);
        const int network = firstIndex(sent, kNetworkCommand);
        const int rf = firstIndex(sent, kRfCommand);
        ASSERT_GE(network, 0);
        ASSERT_GE(rf, 0);
        // Within one run the first network command must come before the first RF command, matching
        // the gateway being the first action.
        EXPECT_LT(network, rf) << "the gateway goes out before the symbol rate";
    }
    // Checked once after both runs; "-sym 20" is kept by the receiver as 20000.
    EXPECT_EQ(m_sim.stateValue("gateway"), "127.0.0.250");
    EXPECT_EQ(m_sim.stateValue("rf.symbol_rate"), "20000");
}

TEST_F(SwitchMode, HelpAloneContactsNoReceiver)
{
    startReceiver();
    // -help wins wherever it stands, even with a login, a screen and -reboot on the same line.
    const ProcessResult r = runRxmt({"-shdev", "-ip", kAddress, "-pw", kPassword, "-help", "-reboot"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    // The usage text goes to standard error only; standard output stays empty and the status is 0.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("-shdev"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("-updatefirmware"), std::string::npos) << r.err;
    // Not even the login query reaches the receiver.
    EXPECT_TRUE(m_sim.datagrams().empty());
}

// -list runs one discovery (some ten seconds): one command line per case.
class SwitchList : public SwitchMode, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Each parameter is one whole command line; discovery takes about ten seconds, so each case holds
// a single run.
TEST_P(SwitchList, ListsAloneAndLogsInToNothing)
{
    startReceiver();
    const ProcessResult r = runRxmt(GetParam());
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    // One line per receiver found, numbered from 1, with model, address and MAC separated by tabs.
    EXPECT_EQ(r.out, "1. T8VS2\tIP address: 127.0.0.5\tMAC: 02-48-17-c0-00-05\n");
    // Only the discovery broadcast reached the receiver: no query by
    // address, no command.
    const std::vector<RecordedDatagram> all = m_sim.datagrams();
    EXPECT_FALSE(filterDatagrams(all, "broadcast_rx").empty());
    EXPECT_TRUE(filterDatagrams(all, "query").empty());
    EXPECT_TRUE(filterDatagrams(all, "command").empty());
    // The -gway of the second command line was not performed: the start gateway remains.
    EXPECT_EQ(m_sim.stateValue("gateway"), "127.0.0.254");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchList,
    ::testing::Values(std::vector<std::string>{"-list"},
                      std::vector<std::string>{"-ip", kAddress, "-pw", kPassword, "-list", "-shdev", "-gway",
                                               "127.0.0.250"}),
    [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
        // A one-argument command line is the bare "-list"; any other is the one with login and
        // actions.
        return info.param.size() == 1 ? "ListAlone" : "ListWithLoginAndActions";
    });

TEST_F(SwitchMode, AddressChangeAloneIgnoresEveryOtherAction)
{
    startReceiver();
    // -setip takes an address and a mask; every other switch on this line, -reboot and -gway among
    // them, must be left undone.
    const ProcessResult r =
        runLoggedIn({"-shlan", "-reboot", "-setip", "127.0.0.6", "255.255.255.0", "-gway", "127.0.0.250", "-shdev"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    // No line end of the action list follows.
    EXPECT_EQ(r.out, "\nIP address configuration OK \n");
    EXPECT_EQ(m_sim.stateValue("address"), "127.0.0.6");
    EXPECT_EQ(m_sim.stateValue("netmask"), "255.255.255.0");
    EXPECT_EQ(m_sim.stateValue("gateway"), "127.0.0.254");
    EXPECT_TRUE(t8Requests(m_sim, kResetCommand, "").empty());
    // Exactly one network command, the address change itself; the gateway it would also carry
    // stays at its start value.
    EXPECT_EQ(t8Requests(m_sim, kNetworkCommand, "").size(), 1u);
}

TEST_F(SwitchMode, RefusedAddressChangeEndsWithStatus1)
{
    startReceiver();
    const ProcessResult r = runLoggedIn({"-setip", "127.0.0.6", "255.255.255.253", "-shdev"});
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(r.out, "Invalid receiver IP address or net mask specified.\n");
    // Refused before sending: no network command reaches the receiver.
    EXPECT_TRUE(t8Requests(m_sim, kNetworkCommand, "").empty());
}

TEST_F(SwitchMode, RunsWithoutALoginPerformNothingAndEndWithStatus1)
{
    startReceiver();
    // One run: a name for the trace, the full command line (no login is added), and the exact
    // standard output.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // Printed when -ip or -pw is absent; the address check and the unreachable receiver print
    // their own texts instead.
    const std::string missing = "\nMissing IP address or password for connection to Kavix receiver.\n";
    const Case cases[] = {
        {"no password", {"-ip", kAddress, "-shdev", "-gway", "127.0.0.250"}, missing + kLoginFailed},
        {"no address", {"-pw", kPassword, "-shdev"}, missing + kLoginFailed},
        {"nothing but actions", {"-reboot", "-shlan"}, missing + kLoginFailed},
        {"no receiver at the address",
         {"-ip", "127.0.0.9", "-pw", kPassword, "-timeout", "200", "-shdev"},
         std::string("Unable to communicate with receiver at IP address 127.0.0.9\n.Error code: -1\n.") + kLoginFailed},
        {"not an address", {"-ip", "127.0.0", "-pw", kPassword, "-shdev"},
         std::string("Invalid receiver IP address specified: 127.0.0.\n") + kLoginFailed},
    };
    // All cases share one receiver, so the checks after the loop cover every run together.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = runRxmt(c.args);
        EXPECT_EQ(r.exitCode, kFailed) << describe(r);
        EXPECT_EQ(r.out, c.out);
    }
    // Not a single command datagram from any of the runs, and the gateway is untouched.
    EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "command").empty());
    EXPECT_EQ(m_sim.stateValue("gateway"), "127.0.0.254");
}

TEST_F(SwitchMode, RefusedPasswordEndsWithStatus1)
{
    startReceiver();
    const ProcessResult r = runRxmt({"-ip", kAddress, "-pw", "wrong", "-shdev", "-gway", "127.0.0.250"});
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    // Only the login failure is printed; neither the device screen nor the gateway message
    // appears.
    EXPECT_EQ(r.out, kLoginFailed);
    EXPECT_TRUE(t8Requests(m_sim, kNetworkCommand, "").empty());
    // Nor is any request of command number 0x02 recorded with the verdict "ok".
    EXPECT_TRUE(t8Requests(m_sim, 0x02, "ok").empty());
}

TEST_F(SwitchMode, AFailedActionDoesNotStopTheOthersButEndsWithStatus1)
{
    startReceiver();
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::string out;
    };
    // Printed once for each on/off switch whose word is refused: "of" for -lnbt and "1" for
    // -lnbpwr both give it, while -lnblc accepts "offwards" in kActionCases.
    const char* kOnOff = "Error: must specify <on> or <off>\n";
    // In the first case both refusals follow the device screen and one closing line end follows
    // them. In the second, 45.5 Msps is refused as above 45.0, yet -rfreq still runs. In the
    // third, the refused -shprog leaves no closing line end.
    const Case cases[] = {
        {"on/off word refused here", {"-lnbt", "of", "-shdev", "-lnbpwr", "1"},
         std::string(kDeviceScreen) + kOnOff + kOnOff + "\n"},
        {"value refused by the command", {"-shlnb", "-sym", "45.5", "-rfreq", "1300"},
         std::string(kLnbScreen) + "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n" +
             "\nReceive frequency set.\n\n"},
        {"wrong number of program values", {"-shprog", "1", "2", "-shdev"},
         std::string(kDeviceScreen) + "\nWrong number of values specified for -shprog switch.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = runLoggedIn(c.switches);
        EXPECT_EQ(r.exitCode, kFailed) << describe(r);
        EXPECT_EQ(r.out, c.out);
    }
    // Left by the second case's -rfreq 1300: 1300 MHz in tenths is 13000, so the frequency was set
    // even though -sym failed.
    EXPECT_EQ(m_sim.stateValue("rf.lband_tenths"), "13000");
}

TEST_F(SwitchMode, DhcpIsPerformedRightAfterIgmp)
{
    startReceiver();
    // -dhcp stands before -igmp on this line, yet the output below shows IGMP handled first.
    const ProcessResult r = runLoggedIn({"-shlan", "-dhcp", "on", "-igmp", "off"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    // The LAN screen shown last reflects both changes: DHCP ON and IGMP OFF.
    const std::string lan =
        replaceAll(replaceAll(kLanScreen, "DHCP:\t\t\t\tOFF", "DHCP:\t\t\t\tON"), "IGMP:\t\t\t\tON", "IGMP:\t\t\t\tOFF");
    EXPECT_EQ(r.out, "\nIGMP OFF. \a \n\nDHCP ON. \a \n" + lan + "\n");
    // Two network messages: IGMP off first (flags 0), then DHCP on as well
    // (flags 2), both in the last byte of the flags word.
    std::vector<Bytes> network = t8Requests(m_sim, kNetworkCommand);
    ASSERT_EQ(network.size(), 2u);
    ASSERT_GE(network[1].size(), 18u);
    EXPECT_EQ(network[0][17], 0x00);
    EXPECT_EQ(network[1][17], 0x02);
    // Read with the single-switch cases: from the start flags (IGMP on, DHCP off), -igmp off alone
    // leaves 0 and -dhcp ON alone leaves 6. So 2 is DHCP's value and 4 is IGMP's, and after both
    // changes here the flags hold 2.
    EXPECT_EQ(m_sim.stateValue("net_flags"), "2");
}

// ---- Every action switch, with its output ----

namespace {

// What one action run must show. "@DIR@" in switches, texts and file names
// stands for the case's own folder.
struct ActionCase {
    // Also the parameterised test's name suffix and what operator<< prints, so it must be a valid
    // test name.
    const char* name;
    // "@DIR@" in any of these is replaced by the case's temporary folder before the run.
    std::vector<std::string> switches;  // after -ip and -pw
    // Expected process status: kOk or kFailed.
    int exitCode;
    // Standard output: exactly `out`, or, when `pieces` is not empty, every
    // piece in this order, the first at the start (long screens whose layout
    // other tests fix).
    std::string out;
    std::vector<std::string> pieces;
    // Receiver settings afterwards (simulator state keys); a key ending in
    // ".*" asks for any key with that prefix holding the value.
    std::vector<std::pair<std::string, std::string>> state;
    // A file the run wrote and a regular expression its whole text matches.
    std::string file;
    // std::regex_match is used, so the expression must cover the file's whole text, not just a
    // part of it.
    std::string fileMatch;
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
std::ostream& operator<<(std::ostream& os, const ActionCase& c) { return os << c.name; }

// Program 5 as shown from kReceiver: provider and name from the SDT entry for id 5, and the
// destination from its program-table entry.
const char kProgram5Screen[] =
    "\n\t5 (0x5)\tKavix - News\tDigital Television\n\n\tVideo Program:\t5 (0x5)\n\t  Destination:\t127.0.0.9:5000"
    "\n\t    CA Status:\tClear\n\n";
// The type 129 forwarding entry of kReceiver with PIDs 400 and 401, shown after the MPE list by
// -shpid.
const char kRawGroup[] = "\n\tPIDs being forwarded raw:\tDestination: 127.0.0.9:6000\n\t\t\t\t\t400\t401\n\n\t\t\t\t\n";
// The answer to -shmap on this model, which ends the run with status 1.
const char kNotAvailable[] = "\nCommand not available for this receiver model.\n";

// Each case runs against a fresh receiver. Where the switches are listed "backwards" (-shpid
// before -addpidmpe, -load before -save, -csv2status before -csv1status), the output shows the
// change or write performed first. In addpidraw, "x" is refused while 0x1f5 is read as hexadecimal
// 501, so entries 500 and 501 both appear. In delpidraw, "y" is refused and 400 is cleared to 8191
// while 401 stays. In delvprog_two_values the refused switch leaves program 5 at type 130.
const ActionCase kActionCases[] = {
    {"gway", {"-gway", "127.0.0.250"}, kOk, "\nDefault gateway configuration OK \a \n\n", {},
     {{"gateway", "127.0.0.250"}}, "", ""},
    {"igmp", {"-igmp", "off"}, kOk, "\nIGMP OFF. \a \n\n", {}, {{"net_flags", "0"}}, "", ""},
    {"dhcp", {"-dhcp", "ON"}, kOk, "\nDHCP ON. \a \n\n", {}, {{"net_flags", "6"}}, "", ""},
    {"shsat_file_shtun_screen", {"-shsat", "@DIR@/sat.csv", "-shtun"}, kOk, std::string(kSatelliteScreen) + "\n",
     {}, {}, "@DIR@/sat.csv", "[^\n]*,Receiver MAC Address:,02-48-17-c0-00-05,Receiver Mode:,DVBS2,[^\n]*\n"},
    {"shtun_file_shsat_screen", {"-shtun", "@DIR@/tun.csv", "-shsat"}, kOk, std::string(kSatelliteScreen) + "\n",
     {}, {}, "@DIR@/tun.csv", "[^\n]*,Receiver MAC Address:,[^\n]*,Signal Strength:,-45 dBm,\n"},
    {"rfreq", {"-rfreq", "1300"}, kOk, "\nReceive frequency set.\n\n", {}, {{"rf.lband_tenths", "13000"}}, "", ""},
    {"lnbpwr", {"-lnbpwr", "OFF"}, kOk, "\nLNB powered off.\n\n", {}, {{"rf.lnb_power", "0"}}, "", ""},
    {"lnbv", {"-lnbv", "13-18v"}, kOk, "\nLNB voltage range changed to 13-18v.\n\n", {},
     {{"rf.polarity_switching_voltage", "0"}}, "", ""},
    {"lnblc", {"-lnblc", "offwards"}, kOk, "\nLong line compensation turned off.\n\n", {}, {{"rf.long_line", "0"}},
     "", ""},
    {"lnbpol", {"-lnbpol", "vertical"}, kOk, "LNB polarization changed successfully.\n\n", {},
     {{"rf.polarity", "0"}}, "", ""},
    {"lnbt", {"-lnbt", "On"}, kOk, "\nLNB tone turned on.\n\n", {}, {{"rf.band", "1"}}, "", ""},
    {"lnbtf", {"-lnbtf", "44KHz"}, kOk, "\nLNB tone frequency changed to 44KHz\n\n", {},
     {{"rf.band_switching_tone", "1"}}, "", ""},
    {"recm", {"-recm", "DVB-S"}, kOk, "Receiver mode changed successfully.\n\n", {}, {{"rf.signal_type_code", "1"}},
     "", ""},
    {"addpidmpe_then_shpid", {"-shpid", "-addpidmpe", "100", "200"}, kOk,
     std::string("PID list saved successfully.\n\n\tMPE PIDs being processed:\t300\t100\t200\n") + kRawGroup + "\n",
     {}, {}, "", ""},
    {"delpidmpe_then_shpid", {"-shpid", "-delpidmpe", "300"}, kOk,
     std::string("PID list deleted successfully.\n\n\tMPE (PID) list is empty.\n") + kRawGroup + "\n", {},
     {{"vprogram.programs.0.type", "0"}}, "", ""},
    {"csv1status_csv2status", {"-csv2status", "@DIR@/status.csv", "-csv1status", "@DIR@/status.csv"}, kOk, "\n",
     {}, {}, "@DIR@/status.csv",
     // The basic line first, then the extended one.
     "[^\n]*,1099511627781,3,\n[^\n]*,1099511627781,3,,,,,400,\n"},
    {"setpassword", {"-setpassword", "newpw123"}, kOk, "\nPassword changed successfully.\n\n", {},
     {{"password", "newpw123"}}, "", ""},
    {"addpidraw", {"-addpidraw", "127.0.0.9", "6000", "500", "x", "0x1f5"}, kFailed,
     "PID mapped successfully.\nInvalid PID value specified for -mpid switch.\nPID mapped successfully.\n\n", {},
     {{"vprogram.programs.1.pids.*", "500"}, {"vprogram.programs.1.pids.*", "501"}}, "", ""},
    {"addpidraw_bad_port", {"-addpidraw", "127.0.0.9", "port", "500"}, kFailed,
     "Invalid port value specified for -mpid switch.\n\n", {}, {}, "", ""},
    {"delpidraw", {"-delpidraw", "127.0.0.9", "6000", "y", "400"}, kFailed,
     "Invalid PID value specified for -umpid switch.\nRaw PID entry successfully removed.\n\n", {},
     {{"vprogram.programs.1.pids.0", "8191"}, {"vprogram.programs.1.pids.1", "401"}}, "", ""},
    {"shmap", {"-shmap"}, kFailed, std::string(kNotAvailable) + "\n", {}, {}, "", ""},
    {"save_then_load", {"-load", "@DIR@/receiver.xml", "-save", "@DIR@/receiver.xml"}, kOk,
     "\nConfiguration saved to @DIR@/receiver.xml.\n\nConfiguration loaded.\n\n", {}, {{"gateway", "127.0.0.254"}},
     "@DIR@/receiver.xml", "<T8VS2_CONFIG>\n[^]*</T8VS2_CONFIG>\n"},
    {"load_missing_file", {"-load", "@DIR@/none.xml"}, kFailed, "\nError loading configuration from file.\n\n", {},
     {}, "", ""},
    {"reboot", {"-reboot"}, kOk, "\nReceiver reboot is complete.\n\n", {}, {{"count.reset", "1"}}, "", ""},
    {"xmlstatus", {"-xmlstatus"}, kOk, "",
     {"\n<RECEIVER_STATUS TIME_STAMP=\"", "\">\n    <DEVICE_TYPE>T8VS2</DEVICE_TYPE>\n",
      "    <RECEIVER_MAC>02-48-17-c0-00-05</RECEIVER_MAC>\n", "</RECEIVER_STATUS>\n"},
     {}, "", ""},
    {"addvprog_with_options", {"-shprog", "8", "-addvprog", "8", "127.0.0.9", "5002", "TXT", "sdt", "1200"}, kOk, "",
     {"\n\nWARNING: Program number 8 is not in program guide.\nProgram added successfully.\n",
      "\tVideo Program:\t8 (0x8)\n\t  Destination:\t127.0.0.9:5002\n", "\tAudio PIDs Selected:\n\t\tRAW PID 1200 (0x4b0)\n",
      "\t     Teletext:\tOn\n", "\t\tSDT\tY\n\t\tNIT\tN\n"},
     {}, "", ""},
    {"addvprog", {"-addvprog", "8", "127.0.0.9", "5002"}, kOk,
     "\n\nWARNING: Program number 8 is not in program guide.\nProgram added successfully.\n", {},
     {{"vprogram.programs.*", "5002"}}, "", ""},
    {"modvprog", {"-modvprog", "5", "127.0.0.9", "5000", "TXT", "102", "-shprog", "5"}, kOk, "",
     {"\nProgram (5 127.0.0.9:5000) modified successfully\n", kProgram5Screen,
      "\tAudio PIDs Selected:\n\t\t", "PID 102 (0x66)", "\t     Teletext:\tOn\n"},
     {}, "", ""},
    {"delvprog_by_number", {"-delvprog", "5", "-shprog"}, kOk,
     "\n\nProgram 5 removed from given destination.\n\n\tDestination\t\tProgram\t\tType\t\t\tCA Status\n\n"
     "\tData                  \t    7\t\tData Stream\t\tClear\n\n",
     {}, {{"vprogram.programs.2.type", "0"}}, "", ""},
    {"delvprog_by_destination", {"-delvprog", "5", "127.0.0.9", "5000"}, kOk,
     "\n\nProgram 5 removed from given destination.\n", {}, {{"vprogram.programs.2.type", "0"}}, "", ""},
    {"delvprog_two_values", {"-delvprog", "5", "127.0.0.9"}, kFailed,
     "\nWrong number of values specified for -delvprogram switch.\n", {}, {{"vprogram.programs.2.type", "130"}}, "",
     ""},
    {"adddprog", {"-adddprog", "9", "-shprog", "9"}, kOk,
     "\n\nWARNING: Program number 9 is not in program guide.\nProgram added successfully.\n\n"
     " *Program Tables are missing*\n\n\tData Program:\t9 (0x9)\n\t\t PMT:\t0 (0x0)\n\n",
     {}, {}, "", ""},
    {"deldprog", {"-deldprog", "7", "-shprog"}, kOk,
     "\n\nData program 7 removed.\n\n\tDestination\t\tProgram\t\tType\t\t\tCA Status\n\n"
     "\t127.0.0.9:5000        \t    5\t\tVideo Stream\t\tClear\n\n",
     {}, {{"vprogram.programs.3.type", "0"}}, "", ""},
    {"shprog_by_destination", {"-shprog", "5", "127.0.0.9", "5000"}, kOk, "",
     {std::string("\n") + kProgram5Screen, "\tAudio PIDs Selected:\t None\n",
      "\t\t  PMT:\t100 (0x64)\n\t\t  PCR:\t101 (0x65)\n", "\t\tAudio:\t102 (0x66) eng\n"},
     {}, "", ""},
    {"shguide", {"-shguide"}, kOk,
     "\n\n\t\tProgram Guide Contents\n\n 5 (0x5)\tKavix - News                            \tDigital Television  \n"
     " 7 (0x7)\tKavix - Data                            \tData Broadcast      \n\n",
     {}, {}, "", ""},
    {"goldcode", {"-goldcode", "5"}, kOk, "\n\nModulator gold code changed successfully.\n", {},
     {{"rf.gold_code", "5"}}, "", ""},
    {"isi", {"-isi", "off"}, kOk, "\n\nInput Stream Identifier filtering turned off.\n", {}, {{"rf.isi_enable", "0"}},
     "", ""},
    {"setisi", {"-setisi", "9"}, kOk, "\n\nInput Stream Identifier changed successfully.\n", {}, {{"rf.isi", "9"}}, "",
     ""},
    {"modcod_two_words", {"-modcod", "8/9", "16PSK"}, kOk, "\nMODCOD changed successfully.\n", {},
     {{"rf.target_modcod", "22"}}, "", ""},
    {"modcod_one_word", {"-modcod", "3/4QPSK"}, kOk, "\nMODCOD changed successfully.\n", {},
     {{"rf.target_modcod", "7"}}, "", ""},
    {"updatefirmware_missing_file", {"-updatefirmware", "@DIR@/none.bin"}, kFailed,
     "\nPlease wait, validating Code Download Parameters ...\n\nInvalid code file provided for firmware update.\n",
     {}, {}, "", ""},
};

// Inherits SwitchMode's namespace check and simulator; each ActionCase is one test.
class SwitchAction : public SwitchMode, public ::testing::WithParamInterface<ActionCase> {};

// True when some key of `state` starting with `prefix` holds `value`.
bool anyKeyHolds(const std::map<std::string, std::string>& state, const std::string& prefix, const std::string& value)
{
    // Keys shorter than the prefix never match, because compare then sees fewer characters. For
    // example, prefix "vprogram.programs.1.pids." matches key "vprogram.programs.1.pids.3".
    for (const auto& entry : state)
        if (entry.first.compare(0, prefix.size(), prefix) == 0 && entry.second == value)
            return true;
    return false;
}

}  // namespace

TEST_P(SwitchAction, PerformsItsCommand)
{
    const ActionCase& c = GetParam();
    // The folder for "@DIR@"; an empty path means it could not be made, and the case stops.
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // Applied alike to switches, expected output and file name, since the save message prints the
    // real path.
    const auto local = [&dir](const std::string& text) { return replaceAll(text, "@DIR@", dir.path()); };
    startReceiver();

    std::vector<std::string> switches;
    for (const std::string& s : c.switches)
        switches.push_back(local(s));
    const ProcessResult r = runLoggedIn(switches);
    EXPECT_EQ(r.exitCode, c.exitCode) << describe(r);
    EXPECT_EQ(r.err, "");
    if (c.pieces.empty()) {
        EXPECT_EQ(r.out, local(c.out));
    } else {
        // The first piece must begin the output exactly.
        EXPECT_EQ(r.out.compare(0, c.pieces.front().size(), c.pieces.front()), 0) << describe(r);
        size_t at = 0;
        // Each later piece is searched from the end of the one before it, so pieces must appear in
        // order without overlapping. A missing piece fails without moving `at`, so the pieces
        // after it are still checked.
        for (const std::string& piece : c.pieces) {
            const size_t found = r.out.find(piece, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << piece << "\n" << describe(r);
            if (found != std::string::npos)
                at = found + piece.size();
        }
    }

    // One snapshot serves the wildcard checks; exact keys are read through stateValue.
    const std::map<std::string, std::string> state = m_sim.state();
    for (const auto& expected : c.state) {
        const std::string& key = expected.first;
        // A key longer than two characters that ends in ".*" drops only the "*".
        // "vprogram.programs.*" thus becomes the prefix "vprogram.programs.", and a key of just
        // ".*" is looked up literally.
        if (key.size() > 2 && key.compare(key.size() - 2, 2, ".*") == 0) {
            EXPECT_TRUE(anyKeyHolds(state, key.substr(0, key.size() - 1), expected.second))
                << key << " = " << expected.second;
        } else {
            EXPECT_EQ(m_sim.stateValue(key), expected.second) << key;
        }
    }
    if (!c.file.empty()) {
        // The file is read only when the case names one; its path gets the same "@DIR@"
        // replacement.
        const std::string written = fileText(local(c.file));
        EXPECT_TRUE(std::regex_match(written, std::regex(c.fileMatch))) << written;
    }
}

// Each case's name becomes its test name, for example
// EverySwitch/SwitchAction.PerformsItsCommand/gway.
INSTANTIATE_TEST_SUITE_P(EverySwitch, SwitchAction, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });
