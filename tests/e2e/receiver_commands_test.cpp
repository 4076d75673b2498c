// Status screens, CSV status lines, and the LAN, RF, LNB, receiver-mode and
// DVB-S2 commands, run in this process against simulated T8 receivers: the
// exact output and the bytes each simulator received. Runs inside a private
// network namespace.
#include "CommandRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include "commands/CsvExport.h"
#include "commands/Dvbs2Commands.h"
#include "commands/LanCommands.h"
#include "commands/LoginCommands.h"
#include "commands/RfCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"
#include "core/Receiver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

// Every simulator and login in this file uses this address.
const char kAddress[] = "127.0.0.5";
const char kPassword[] = "secret12";
const int kWaitMs = 3000;
// The exact text printed when a DVB-S2 command is run on a DVB-S model.
const char kNotAvailable[] = "\nCommand not available for this receiver model.\n";

// A DVB-S2 receiver locked to a DVB-S2 carrier, and a DVB-S receiver.
const char kMac[] = "02-48-17-c0-00-05";
// The lanSettings flag value 4 shows as IGMP ON and DHCP OFF on the LAN screen, and as the last
// byte 0x04 of the network request in the gateway case.
const SimConfig kDvbS2Config = t8Receiver("T8S2", kMac, kPassword)
                                   .merge(lanSettings("255.255.0.0", 4))
                                   .merge(firmwareVersions())
                                   .merge(lockedDvbS2());

// With flag value 2, the LAN screen shows DHCP ON and IGMP OFF. The raw values show on the
// screens: symbol_rate 2000 as "2.000 Msps", lband_mhz 1000 as "1000.0 MHz", vber 1234 as
// "1.2300e-06", carrier_to_noise 1000 as "> 20dB", and lnb_state -1 as a single "OFF" line. Only
// this model shows the CAM firmware line, from cam_version 2 and cam_revision 9.
const SimConfig kDvbSConfig = t8Receiver("T8CA", kMac, kPassword)
                                  .merge(lanSettings("255.255.0.0", 2))
                                  .merge(firmwareVersions())
                                  .merge(SimConfig(R"({
  "cam_version": 2, "cam_revision": 9,
  "rf": {"symbol_rate": 2000, "lband_mhz": 1000, "lnb_byte": 0},
  "status": {"lock": 1, "signal_type": 0, "code_rate": 4, "carrier_to_noise": 1000, "signal_dbm": -60,
             "vber": 1234, "lnb_state": -1}})"));

class ReceiverCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
    // The session is shared by every test in this process, so it is handed to beginLogin after
    // each test.
    void TearDown() override { session().beginLogin(); }

    // Every test here needs a held, logged-in receiver. The extra arguments go to the simulator,
    // such as "--refuse".
    void startAndLogIn(const SimConfig& config, const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(m_sim.startWithConfig(config, args)) << m_sim.log();
        int result = -1;
        ASSERT_EQ(runCommand([] { return login_command(kAddress, kWaitMs, false, kPassword); }, result), "");
        ASSERT_EQ(result, 0);
    }

    Simulator m_sim{kAddress};
};

// A screen command takes no arguments, and output is the whole text it prints.
struct Screen {
    const char* name;
    int (*command)();
    const char* output;
};

// Each screen is checked on its own, with its name traced. Every one must return 0.
void checkScreens(const std::vector<Screen>& screens)
{
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        int result = -1;
        EXPECT_EQ(runCommand(s.command, result), s.output);
        EXPECT_EQ(result, 0);
    }
}

}  // namespace

TEST_F(ReceiverCommands, ScreensOfADvbS2Receiver)
{
    startAndLogIn(kDvbS2Config);
    checkScreens({
        {"lan", showlaninterface_command,
         "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-c0-00-05"
         "\n\tReceiver IP:\t\t\t127.0.0.5\n\tReceiver Subnet Mask:\t\t255.255.0.0"
         "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t9100"
         "\n\tDHCP:\t\t\t\tOFF \n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 400"},
        {"device", showdevice_command,
         "\n\tDevice Type:\tT8S2\n\tMAC Address:\t02-48-17-c0-00-05\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. 7"
         "\n\tFPGA Firmware:\tVer. 4, Rev. 5\n"},
        {"satellite", showsatelliteinterface_command,
         "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c0-00-05"
         "\n\tReceiver Mode:\t\tDVBS2\n\tFrequency:\t\t1250.5 MHz\n\tSymbol Rate:\t\t27.500 Msps"
         "\n\tModCod:\t\t\t2/3 8PSK (ANY)\n\tGold code:\t\t12345\n\tInput Stream Filter:\tOn"
         "\n\tInput Stream ID:\t7\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n\tUncorrectable Rate:\t0/Second"
         "\n\tPacket Error Rate:\t0.0000e+00\n\n\tCarrier to Noise C/N:\t9.5dB\n\tSignal Strength:\t-45 dBm\n"},
        {"lnb", showlnb_command,
         "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t11-15v\n\tLong Line:\t\tOn"
         "\n\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n"},
        {"traffic", showtraffic_command,
         "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t400\n"
         "\tCumulative Ethernet Packets in: \t300\n\tCumulative Ethernet Receive Errors: \t2\n"
         "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t1099511627781 \n"
         "\tCumulative Uncorrectable TS Packets:\t3\n\tMPE Packets Processed:\t\t\t500 \n"},
    });
    // The screens only read: nothing was configured.
    EXPECT_TRUE(t8Requests(m_sim, 0x00, "").empty());
    // Neither an RF (0x00) nor a network (0x01) request of any verdict was sent.
    EXPECT_TRUE(t8Requests(m_sim, 0x01, "").empty());
}

TEST_F(ReceiverCommands, ScreensOfADvbSReceiver)
{
    startAndLogIn(kDvbSConfig);
    checkScreens({
        {"lan", showlaninterface_command,
         "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-c0-00-05"
         "\n\tReceiver IP:\t\t\t127.0.0.5\n\tReceiver Subnet Mask:\t\t255.255.0.0"
         "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t9100"
         "\n\tDHCP:\t\t\t\tON \n\tIGMP:\t\t\t\tOFF \n\n\tEthernet Packets out since boot: 400"},
        {"device", showdevice_command,
         "\n\tDevice Type:\tT8CA\n\tMAC Address:\t02-48-17-c0-00-05\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. 7"
         "\n\tCAM Firmware:\tVer. 2, Rev. 9\n\tFPGA Firmware:\tVer. 4, Rev. 5\n"},
        {"satellite", showsatelliteinterface_command,
         "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c0-00-05"
         "\n\tReceiver Mode:\t\t\n\tFrequency:\t\t1000.0 MHz\n\tSymbol Rate:\t\t2.000 Msps"
         "\n\tViterbi Rate:\t\t5/6 QPSK\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn"
         "\n\tUncorrectable Rate:\t0/Second\n\tViterbi Bit Error Rate:\t1.2300e-06"
         "\n\n\tCarrier to Noise C/N:\t> 20dB\n\tSignal Strength:\t-60 dBm\n"},
        {"lnb", showlnb_command, "\n\tLNB Power:\t\tOFF \n"},
    });
}

// Setting the signal type code to 3 and the automatic symbol rate to 1 shows "Auto" and "AUTO".
// Lock 0 turns both locks Off and gives a C/N of "N/A".
TEST_F(ReceiverCommands, ScreenOfAnUnlockedReceiverInAutomaticMode)
{
    startAndLogIn(SimConfig(kDvbS2Config)
                      .set("rf.signal_type_code", "3")
                      .set("rf.auto_symbol_rate", "1")
                      .set("status.lock", "0"));
    checkScreens({
        {"satellite", showsatelliteinterface_command,
         "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c0-00-05"
         "\n\tReceiver Mode:\t\tAuto\n\tFrequency:\t\t1250.5 MHz\n\tSymbol Rate:\t\tAUTO"
         "\n\tViterbi Rate:\t\t3/4 QPSK\n\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff"
         "\n\tUncorrectable Rate:\t0/Second\n\tViterbi Bit Error Rate:\t0.0000e+00"
         "\n\n\tCarrier to Noise C/N:\tN/A\n\tSignal Strength:\t-100 dBm\n"},
    });
}

TEST_F(ReceiverCommands, CsvLinesAreAppendedInBothFormats)
{
    startAndLogIn(kDvbS2Config);
    char dir[] = "/tmp/rxmt-csv-XXXXXX";
    // mkdtemp replaces the X's with a new, unique directory name. The file and the directory are
    // removed at the end.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/status.csv";
    const std::string basic = "T8S2,02-48-17-c0-00-05,127.0.0.5,,60.000000,Locked,Locked,No Fault,0.00e+00,,"
                              "9.500000,-45,,1099511627781,3,";
    // The extended line is the basic line plus four empty columns and the Ethernet packets-out
    // count, 400.
    const std::string extended = basic + ",,,,400,";
    const std::string satellite =
        "Receiver MAC Address:,02-48-17-c0-00-05,Receiver Mode:,DVBS2,Frequency:,1250.5 MHz,"
        "Symbol Rate:,27.500 Msps,ModCod:,2/3 8PSK (ANY),Gold code:,12345,Input Stream Filter:,On,"
        "Input Stream ID:,7,Signal Lock:,On,Data Lock:,On,Uncorrectable Rate:,0/Second,"
        "Packet Error Rate:,0.0000e+00,Carrier to Noise C/N:,9.5dB,Signal Strength:,-45 dBm,";
    const char* p = path.c_str();
    // Each step appends one line and prints nothing. The fourth step repeats the first, so the
    // check also shows that lines are appended rather than overwritten. Given a path, the
    // satellite screen writes label,value pairs instead of printing.
    const std::vector<std::pair<std::function<int()>, std::string>> steps = {
        {[p] { return csvExport_command(false, p); }, basic},
        {[p] { return csvExport_command(true, p); }, extended},
        {[p] { return showsatelliteinterface_command(p); }, satellite},
        {[p] { return csvExport_command(false, p); }, basic},
    };
    for (const auto& step : steps) {
        int result = -1;
        EXPECT_EQ(runCommand(step.first, result), "");
        EXPECT_EQ(result, 0);
    }
    std::istringstream lines(fileText(path));
    // Each line starts with a two-digit month, a day, a four-digit year and a time. That prefix
    // varies from run to run, so it is stripped before the comparison.
    const std::regex time("^[01][0-9]/[0-3][0-9]/[0-9]{4} [0-2][0-9]:[0-5][0-9],");
    std::string line;
    size_t n = 0;
    for (; std::getline(lines, line); ++n) {
        // Guards the steps index against extra lines in the file.
        ASSERT_LT(n, steps.size());
        EXPECT_TRUE(std::regex_search(line, time)) << line;
        EXPECT_EQ(std::regex_replace(line, time, ""), steps[n].second);
    }
    // Exactly one line per step, with none missing.
    EXPECT_EQ(n, steps.size());
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(ReceiverCommands, RfLnbModeAndDvbS2ValuesReachTheReceiver)
{
    startAndLogIn(kDvbS2Config);
    // Byte checks of the 42-byte RF request: offset, mask, value.
    struct Bits {
        // Only the bits in mask are compared at offset; other bits may carry earlier changes.
        size_t offset;
        uint8_t mask;
        uint8_t value;
    };
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* output;
        std::vector<Bits> sent;  // empty: nothing may be sent
    };
    const char* kBadRate = "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n";
    // Cases run in order on one receiver. The sent values read as follows: 27.5 becomes 0x6B6C =
    // 27500 in bytes 2-3, and 45 becomes 0xAFC8 = 45000. Zero sends 0 with bit 0 of byte 7 set. A
    // frequency of 1234.5 becomes 0x3039 = 12345 tenths of a MHz. Gold code 262141 becomes
    // 0x0003FFFD in bytes 10-13, and stream 255 becomes 0x00FF in bytes 14-15. A rejected value
    // sends nothing.
    const Case cases[] = {
        {"symbol rate 27.5", [] { return sym_command(27.5f); }, "\nSymbol rate set.\n",
         {{2, 0xFF, 0x6B}, {3, 0xFF, 0x6C}, {7, 0x01, 0x00}}},
        {"automatic symbol rate", [] { return sym_command(0.0f); }, "\nSymbol rate set.\n",
         {{2, 0xFF, 0x00}, {3, 0xFF, 0x00}, {7, 0x01, 0x01}}},
        {"symbol rate 45", [] { return sym_command(45.0f); }, "\nSymbol rate set.\n",
         {{2, 0xFF, 0xAF}, {3, 0xFF, 0xC8}, {7, 0x01, 0x00}}},
        {"symbol rate too high", [] { return sym_command(45.001f); }, kBadRate, {}},
        {"frequency", [] { return rfreq_command(1234.5f); }, "\nReceive frequency set.\n",
         {{4, 0xFF, 0x30}, {5, 0xFF, 0x39}}},
        {"frequency too high", [] { return rfreq_command(2150.1f); },
         "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz.\n", {}},
        {"voltage 21V", [] { return lnbvoltage_command("21V"); }, "\nLNB voltage range changed to 21V.\n",
         {{6, 0x28, 0x08}}},
        {"voltage 13-18v", [] { return lnbvoltage_command("13-18v"); }, "\nLNB voltage range changed to 13-18v.\n",
         {{6, 0x28, 0x00}}},
        {"voltage 12v", [] { return lnbvoltage_command("12v"); },
         "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n", {}},
        {"tone frequency", [] { return lnbtonefreq_command("44KHz"); }, "\nLNB tone frequency changed to 44KHz\n",
         {{6, 0x40, 0x40}}},
        {"power off", [] { return lnbpower_command(false); }, "\nLNB powered off.\n", {{6, 0x01, 0x00}}},
        {"long line off", [] { return linecompensation_command(false); },
         "\nLong line compensation turned off.\n", {{6, 0x10, 0x00}}},
        {"tone on", [] { return lnbtone_command(true); }, "\nLNB tone turned on.\n", {{6, 0x04, 0x04}}},
        {"vertical", [] { return lnbpolarization_command("VERTICAL"); }, "LNB polarization changed successfully.\n",
         {{6, 0x02, 0x00}}},
        {"up", [] { return lnbpolarization_command("up"); },
         "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n", {}},
        {"mode auto", [] { return receivermode_command("auto"); }, "Receiver mode changed successfully.\n",
         {{7, 0x06, 0x06}}},
        {"mode DVB-S", [] { return receivermode_command("DVB-S"); }, "Receiver mode changed successfully.\n",
         {{7, 0x06, 0x02}}},
        {"mode dvbs2", [] { return receivermode_command("dvbs2"); }, "Receiver mode changed successfully.\n",
         {{7, 0x06, 0x04}}},
        {"mode S2", [] { return receivermode_command("S2"); },
         "\nError: Invalid receiver mode specified.  Must one of DVB-S, \nDVBS, DVB-S2, DVBS2, or AUTO.\n", {}},
        {"gold code", [] { return setGoldCode_command(262141); }, "\nModulator gold code changed successfully.\n",
         {{10, 0xFF, 0x00}, {11, 0xFF, 0x03}, {12, 0xFF, 0xFF}, {13, 0xFF, 0xFD}}},
        {"gold code too high", [] { return setGoldCode_command(262142); },
         "\nInvalid gold code specified.  Must be between 0 and 262141.\n", {}},
        {"isi off", [] { return isi_command(false); }, "\nInput Stream Identifier filtering turned off.\n",
         {{7, 0x08, 0x00}}},
        {"input stream 255", [] { return setISI_command(255); }, "\nInput Stream Identifier changed successfully.\n",
         {{14, 0xFF, 0x00}, {15, 0xFF, 0xFF}}},
        {"input stream 256", [] { return setISI_command(256); },
         "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.\n", {}},
        {"modcod two words", [] { return modcod_command("8/9 16PSK"); }, "MODCOD changed successfully.\n",
         {{18, 0xFF, 0x00}, {19, 0xFF, 0x16}}},
        {"modcod any", [] { return modcod_command("ANY"); }, "MODCOD changed successfully.\n",
         {{18, 0xFF, 0x00}, {19, 0xFF, 0x00}}},
        {"modcod 1/4 8PSK", [] { return modcod_command("1/4 8PSK"); }, "\nInvalid or unsupported MODCOD specified.\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts RF requests of any verdict, so a rejected value that still sent something would
        // be caught.
        const size_t before = t8Requests(m_sim, 0x00, "").size();
        // Starts at 1, which matches neither expected result, so a result that is never set fails
        // the check.
        int result = 1;
        EXPECT_EQ(runCommand(c.run, result), c.output);
        EXPECT_EQ(result, c.sent.empty() ? -1 : 0);
        const std::vector<Bytes> rf = t8Requests(m_sim, 0x00, "");
        // At most one RF request per case.
        ASSERT_EQ(rf.size(), before + (c.sent.empty() ? 0 : 1));
        if (c.sent.empty())
            continue;
        const Bytes& request = rf.back();
        ASSERT_EQ(request.size(), 42u);
        // The last command datagram must have been accepted, so the request was signed with the
        // session's password.
        EXPECT_EQ(filterDatagrams(m_sim.datagrams(), "command").back().verdict, "ok");
        for (const Bits& b : c.sent)
            EXPECT_EQ(request[b.offset] & b.mask, b.value) << "byte " << b.offset;
    }
    EXPECT_TRUE(t8Requests(m_sim, 0x01, "").empty());  // never the network message
}

TEST_F(ReceiverCommands, DvbS2CommandsAreNotAvailableOnADvbSModel)
{
    startAndLogIn(kDvbSConfig);
    const std::vector<std::function<int()>> commands = {
        [] { return receivermode_command("DVB-S2"); }, [] { return setGoldCode_command(1); },
        [] { return isi_command(true); },              [] { return setISI_command(1); },
        [] { return modcod_command("ANY"); },
    };
    // Each DVB-S2 command is refused before anything is sent, and together they leave no RF
    // request at all.
    for (const auto& command : commands) {
        int result = 0;
        EXPECT_EQ(runCommand(command, result), kNotAvailable);
        EXPECT_EQ(result, -1);
    }
    EXPECT_TRUE(t8Requests(m_sim, 0x00, "").empty());
}

TEST_F(ReceiverCommands, LanSettingsReachTheReceiver)
{
    startAndLogIn(kDvbS2Config);
    struct Case {
        const char* name;
        std::function<int()> run;
        const char* output;
        Bytes fields;  // bytes 2-17 of the network request; empty: nothing sent
    };
    const Case cases[] = {
        {"gateway", [] { return gateway_command("127.000.0.253"); }, "\nDefault gateway configuration OK \a \n",
         {127, 0, 0, 5, 255, 255, 0, 0, 127, 0, 0, 253, 0x23, 0x8C, 0x00, 0x04}},
        {"gateway with a tail", [] { return gateway_command("127.0.0.2.5"); },
         "Invalid gateway IP address specified.\n", {}},
        {"multicast gateway", [] { return gateway_command("224.0.0.1"); }, "Invalid gateway IP address specified.\n",
         {}},
        {"gateway 0.0.0.0", [] { return gateway_command("0.0.0.0"); }, "Invalid gateway IP address specified.\n", {}},
        {"igmp off", [] { return igmp_command("Off"); }, "\nIGMP OFF. \a \n",
         {127, 0, 0, 5, 255, 255, 0, 0, 127, 0, 0, 253, 0x23, 0x8C, 0x00, 0x00}},
        {"dhcp on", [] { return dhcp_command("ON"); }, "\nDHCP ON. \a \n",
         {127, 0, 0, 5, 255, 255, 0, 0, 127, 0, 0, 253, 0x23, 0x8C, 0x00, 0x02}},
        {"dhcp maybe", [] { return dhcp_command("maybe"); }, "\nDHCP configuration failed.\n", {}},
        {"bad mask", [] { return setip_command("127.0.0.6", "255.255.255.253"); },
         "Invalid receiver IP address or net mask specified.\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts network requests of any verdict before the case.
        const size_t before = t8Requests(m_sim, 0x01, "").size();
        int result = 1;
        EXPECT_EQ(runCommand(c.run, result), c.output);
        EXPECT_EQ(result, c.fields.empty() ? -1 : 0);
        // Only accepted requests are counted here, so a case that sends must also have been
        // accepted.
        const std::vector<Bytes> sent = t8Requests(m_sim, 0x01, "ok");
        ASSERT_EQ(sent.size(), before + (c.fields.empty() ? 0 : 1));
        if (!c.fields.empty()) {
            ASSERT_EQ(sent.back().size(), 40u);
            EXPECT_EQ(Bytes(sent.back().begin() + 2, sent.back().begin() + 18), c.fields);
        }
    }
    EXPECT_TRUE(t8Requests(m_sim, 0x00, "").empty());  // never the RF message
}

TEST_F(ReceiverCommands, AddressChangeEndsTheLogin)
{
    startAndLogIn(kDvbS2Config);
    int result = -1;
    EXPECT_EQ(runCommand([] { return setip_command("127.0.0.6", "255.255.255.0"); }, result),
              "\nIP address configuration OK \n");
    EXPECT_EQ(result, 0);
    const std::vector<Bytes> sent = t8Requests(m_sim, 0x01);
    ASSERT_EQ(sent.size(), 1u);
    // Bytes 2-9 carry the new address and mask.
    EXPECT_EQ(Bytes(sent[0].begin() + 2, sent[0].begin() + 10), (Bytes{127, 0, 0, 6, 255, 255, 255, 0}));
    EXPECT_EQ(session().hdev(), nullptr);
    EXPECT_FALSE(session().loggedIn());
    // Changing the address ends the login, but the session keeps the old address. The simulator
    // itself now answers at the new one.
    EXPECT_STREQ(session().deviceIPStr(), kAddress);
    EXPECT_EQ(m_sim.stateValue("address"), "127.0.0.6");

    EXPECT_EQ(runCommand([] { return showlnb_command(); }, result),
              "\nError: Not logged in to any device.  Use LOGIN command.\n");
    // A new login at the new address succeeds and updates the session's address.
    EXPECT_EQ(runCommand([] { return login_command("127.0.0.6", kWaitMs, false, kPassword); }, result), "");
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(session().deviceIPStr(), "127.0.0.6");
}

TEST_F(ReceiverCommands, FailedCommandLeavesNothingPending)
{
    startAndLogIn(kDvbS2Config, {"--refuse", "rf"});
    int result = 0;
    EXPECT_EQ(runCommand([] { return lnbpower_command(false); }, result), "\nError changing LNB power.\n");
    EXPECT_EQ(result, -1);
    const size_t rfTries = t8Requests(m_sim, 0x00, "").size();
    // The refused RF change was sent four times in all.
    EXPECT_EQ(rfTries, 4u);
    Receiver* rx = session().hdev();
    ASSERT_NE(rx, nullptr);
    // The pending LNB power is still "1", the value before the refused change to off.
    EXPECT_EQ(rx->getParameter(LNB_POWER, PENDING_PARAMETERS)->getM_value(), "1");

    // The next, unrelated change sends only its own message.
    EXPECT_EQ(runCommand([] { return gateway_command("127.0.0.253"); }, result),
              "\nDefault gateway configuration OK \a \n");
    EXPECT_EQ(result, 0);
    // The RF count is unchanged and one network request was sent, so the gateway change did not
    // resend the failed RF change.
    EXPECT_EQ(t8Requests(m_sim, 0x00, "").size(), rfTries);
    EXPECT_EQ(t8Requests(m_sim, 0x01).size(), 1u);
}
