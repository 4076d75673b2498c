// The T6 and T4-plus receivers through the built rxmt against simulated TPlus
// receivers: the login by address (either answer to the query, a wrong
// password, a silent status port), every status screen, the CSV lines and the
// XML status document, the RF, LNB, mode and LAN commands with the bytes the
// receiver got, an address change the receiver follows, the own addresses,
// masks and gateways refused before anything is sent, and reboot. Every
// case runs in a private network namespace of its own.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.5";
const char kPassword[] = "secret12";
const char kT6Mac[] = "02-48-17-c6-00-05";
const char kT4Mac[] = "02-48-17-c4-00-05";
const char kLoginFailed[] = "\nLogin unsuccessful.\n\n";

const SimConfig kT6 = modelReceiver("T6CA", kT6Mac, kPassword).merge(lockedT6());
const SimConfig kT4Plus = modelReceiver("D4OZADE", kT4Mac, kPassword).merge(lockedT4Plus());

// Time stamps replaced by "T".
std::string withoutTimes(const std::string& text)
{
    return std::regex_replace(text, std::regex("\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}\\.\\d{3}"), "T");
}

std::string head(const Bytes& b, size_t n) { return toHex(Bytes(b.begin(), b.begin() + static_cast<long>(n))); }

class TPlusReceiver : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    void start(const SimConfig& config, const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(m_sim.startWithConfig(config, args)) << m_sim.log();
    }
    static ProcessResult run(const std::vector<std::string>& switches, const char* password = kPassword)
    {
        std::vector<std::string> args = {"-ip", kAddress, "-pw", password};
        args.insert(args.end(), switches.begin(), switches.end());
        return runRxmt(args);
    }
    // The login, then the reads of the tables: PID table reads (248 bytes,
    // 00 01, zeros), each signed with the MAC and password (checked here with
    // OpenSSL); no table written.
    void expectSignedReads(const char* mac)
    {
        const std::vector<Bytes> reads = recordedBytes(m_sim, "pid");
        ASSERT_FALSE(reads.empty());
        for (const Bytes& read : reads) {
            EXPECT_EQ(read.size(), 248u);
            EXPECT_EQ(head(read, 4), "00010000");
            EXPECT_TRUE(signatureValid(parseMac(mac), kPassword, read));
        }
    }

    Simulator m_sim{kAddress};
};

}  // namespace

TEST_F(TPlusReceiver, T6ScreensCsvLinesAndXmlStatus)
{
    start(kT6);
    const std::string csv1 = m_sim.folder() + "/basic.csv";
    const std::string csv2 = m_sim.folder() + "/extended.csv";
    const ProcessResult r = run({"-shdev", "-shlan", "-shsat", "-shlnb", "-shtraf", "-csv1status", csv1,
                                 "-csv2status", csv2, "-xmlstatus"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    expectSignedReads(kT6Mac);
    const std::string screens =
        "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-c6-00-05"
        "\n\tReceiver IP:\t\t\t127.0.0.5\n\tReceiver Subnet Mask:\t\t255.255.255.0"
        "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t\n\tDHCP:\t\t\t\tOFF "
        "\n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 400"
        "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c6-00-05"
        "\n\tReceiver Mode:\t\tDVBS2\n\tFrequency:\t\t1234.5 MHz\n\tSymbol Rate:\t\t27.500 Msps"
        "\n\tModCod:\t\t\t2/3 8PSK\n\tGold code:\t\t\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn"
        "\n\tUncorrectable Rate:\t40/Second\n\tPacket Error Rate:\t5.5000e-05"
        "\n\n\tCarrier to Noise C/N:\t12.3dB\n\tSignal Strength:\t-40 dBm\n"
        "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t11-15v\n\tLong Line:\t\tOn"
        "\n\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n"
        "\n\tDevice Type:\tT6CA\n\tMAC Address:\t02-48-17-c6-00-05\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. "
        "\n\tCAM Firmware:\tVer. 2, Rev. 9\n\tFPGA Firmware:\tVer. 4, Rev. 5\n"
        "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t400\n"
        "\tCumulative Ethernet Packets in: \t\n\tCumulative Ethernet Receive Errors: \t\n"
        "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t1099511627781 \n"
        "\tCumulative Uncorrectable TS Packets:\t3\n\tMPE Packets Processed:\t\t\t0 \n";
    ASSERT_EQ(r.out.compare(0, screens.size(), screens), 0) << r.out;
    const std::string xml = withoutTimes(r.out.substr(screens.size()));
    for (const char* element :
         {"<RECEIVER_STATUS TIME_STAMP=\"T\">", "<DEVICE_TYPE>T6CA</DEVICE_TYPE>", "<STATUS_TIMESTAMP>T</",
          "<CARRIER_FREQUENCY>1234 MHz (+150 kHz)</CARRIER_FREQUENCY>", "<DVB_SIGNAL_TYPE>DVBS2</",
          "<SIGNAL_STRENGTH_AS_PERCENTAGE>70.000000</", "<CARRIER_TO_NOISE>12.340000</", "<VBER>5.50e-06</",
          "<DVB_SCRAMBLED>15</", "<DVB_CLEAR>17</", "<CAM_STATUS>", "<CA_PROGRAM_STATUS_LIST"})
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;

    const std::regex date("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2},");
    const std::string basic = "T6CA,02-48-17-c6-00-05,127.0.0.5,18,70.000000,Locked,Locked,No Fault,5.50e-06,20,"
                              "12.340000,-40,16,1099511627781,3,\n";
    EXPECT_EQ(std::regex_replace(fileText(csv1), date, ""), basic);
    EXPECT_EQ(std::regex_replace(fileText(csv2), date, ""), basic.substr(0, basic.size() - 1) + "11,13,12,14,400,\n");
    // Nothing was configured.
    EXPECT_TRUE(recordedBytes(m_sim, "rf").empty());
    EXPECT_TRUE(recordedBytes(m_sim, "network").empty());
}

TEST_F(TPlusReceiver, T4PlusScreensShowItsOwnValues)
{
    start(kT4Plus);
    const std::string csv1 = m_sim.folder() + "/basic.csv";
    const ProcessResult r = run({"-shdev", "-shsat", "-shlnb", "-csv1status", csv1, "-xmlstatus"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    expectSignedReads(kT4Mac);
    // No receiver mode, Viterbi rate, C/N "100.0" above the limit, the
    // percentage capped, uncorrectables above the threshold, the LNB fault.
    const std::string screens =
        "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c4-00-05"
        "\n\tReceiver Mode:\t\t\n\tFrequency:\t\t1000.0 MHz\n\tSymbol Rate:\t\t2.000 Msps"
        "\n\tViterbi Rate:\t\t5/6 QPSK\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn"
        "\n\tUncorrectable Rate:\t>255/Second\n\tViterbi Bit Error Rate:\t1.2300e-05"
        "\n\n\tCarrier to Noise C/N:\t> 20dB\n\tSignal Strength:\t100 percent\n"
        "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tFault - short detected \a\a\n\tVoltage Range:\t\t21v"
        "\n\tLong Line:\t\tOff\n\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOn\n"
        "\n\tDevice Type:\tT4J+\n\tMAC Address:\t02-48-17-c4-00-05\n\tDSP Firmware:\tVer. 5, Rev. 7 Minor Rev. ";
    ASSERT_EQ(r.out.compare(0, screens.size(), screens), 0) << r.out;
    const std::string xml = withoutTimes(r.out.substr(screens.size()));
    for (const char* element : {"<SIGNAL_STRENGTH_AS_PERCENTAGE>100.000000</", "<CARRIER_TO_NOISE>100.0</",
                                "<LNB_FAULT>Fault</", "<AGCA>100</", "<VBER>1.23e-05</", "<DATA_SYNC_LOSS>22</"})
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    EXPECT_EQ(xml.find("CA_PROGRAM_STATUS_LIST"), std::string::npos);
    EXPECT_EQ(xml.find("<MODCOD>"), std::string::npos);
    EXPECT_EQ(std::regex_replace(fileText(csv1), std::regex("^[^,]*,"), ""),
              "T4J+,02-48-17-c4-00-05,127.0.0.5,22,100.000000,Locked,Locked,Fault,1.23e-05,127,100.0,,0,70000,9,\n");
}

// The query by address may be answered with the 40-byte discovery reply or a
// datagram in the status layout; either way the receiver is made from one
// status packet. A D4IROVI that reports device code 118 is polled with it.
struct QueryCase {
    const char* name;
    SimConfig config;
    std::vector<std::string> simArgs;
    const char* device;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class TPlusLogin : public TPlusReceiver, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(TPlusLogin, EitherAnswerToTheQuery)
{
    const QueryCase& c = GetParam();
    start(c.config, c.simArgs);
    const ProcessResult r = run({"-shdev"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out.substr(0, r.out.find("\n\tMAC")), std::string("\n\tDevice Type:\t") + c.device);
    EXPECT_FALSE(recordedBytes(m_sim, "pid").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TPlusLogin,
    ::testing::Values(QueryCase{"T6DiscoveryReply", kT6, {}, "T6CA"},
                      QueryCase{"T4PlusStatusLayout", kT4Plus, {"--query-answer", "status"}, "T4J+"},
                      QueryCase{"D4iroviReporting118",
                                modelReceiver("D4IROVI", kT4Mac, kPassword).merge(lockedT4Plus()),
                                {"--query-answer", "status", "--status-code", "118"},
                                "T4CA Pro"}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

// A wrong password: the receiver stays silent on the four signed tries.
TEST_F(TPlusReceiver, WrongPasswordIsRefused)
{
    start(kT4Plus);
    const ProcessResult r = run({"-shdev"}, "wrong");
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, kLoginFailed);
    EXPECT_EQ(filterDatagrams(m_sim.datagrams(), "pid", "bad-signature").size(), 4u);
    EXPECT_TRUE(recordedBytes(m_sim, "pid").empty());
}

// A status port that stays silent: no receiver is made, nothing is signed
// and no password is tried.
TEST_F(TPlusReceiver, SilentStatusPortMakesNoReceiver)
{
    start(kT6, {"--refuse", "poll"});
    const ProcessResult r = run({"-shdev"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, std::string("Unable to communicate with receiver at IP address 127.0.0.5\n.Error code: -1\n.") +
                         kLoginFailed);
    for (const RecordedDatagram& d : m_sim.datagrams())
        EXPECT_TRUE(d.role == "query" || d.role == "poll") << d.role;
}

// The RF, LNB and mode commands: each sends one 30-byte RF message (byte 5
// 0, bit 7 of the control byte DVB-S2), signed with the MAC and password.
TEST_F(TPlusReceiver, T6RfLnbAndModeCommands)
{
    start(kT6);
    const ProcessResult r = run({"-sym", "30", "-rfreq", "1300.5", "-lnbpwr", "off", "-lnbv", "21v", "-lnblc", "off",
                                 "-lnbt", "on", "-lnbtf", "44KHz", "-lnbpol", "vertical", "-recm", "dvb-s"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out,
              "\nSymbol rate set.\n\nReceive frequency set.\n\nLNB powered off.\n"
              "\nLNB voltage range changed to 21v.\n\nLong line compensation turned off.\n"
              "LNB polarization changed successfully.\n\nLNB tone turned on.\n"
              "\nLNB tone frequency changed to 44KHz\nReceiver mode changed successfully.\n\n");
    const std::vector<Bytes> rf = recordedBytes(m_sim, "rf");
    std::vector<std::string> heads;
    for (const Bytes& m : rf) {
        EXPECT_EQ(m.size(), 30u);
        EXPECT_TRUE(signatureValid(parseMac(kT6Mac), kPassword, m));
        heads.push_back(head(m, 8));
    }
    // Symbol rate, L-band x 10, control (DVB-S2, LNB bits), 0, LO -9750.
    EXPECT_EQ(heads, (std::vector<std::string>{
                         "75303039b300d9ea", "753032cdb300d9ea", "753032cdb200d9ea", "753032cd9a00d9ea",
                         "753032cd8a00d9ea", "753032cd8800d9ea", "753032cd8c00d9ea", "753032cdcc00d9ea",
                         "753032cd4c00d9ea"}));
    EXPECT_EQ(m_sim.stateValue("rf.control"), "76");
    EXPECT_EQ(m_sim.stateValue("rf.lband_tenths"), "13005");
}

// The T4-plus RF message: byte 5 is 8 and there is no mode to set; 0 Msps
// (automatic) is refused, as this family has no automatic symbol rate.
TEST_F(TPlusReceiver, T4PlusRfCommands)
{
    start(kT4Plus);
    const ProcessResult r = run({"-sym", "0", "-lnbpwr", "off", "-recm", "dvb-s2"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out,
              "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n\nLNB powered off.\n"
              "\nCommand not available for this receiver model.\n\n");
    const std::vector<Bytes> rf = recordedBytes(m_sim, "rf");
    ASSERT_EQ(rf.size(), 1u);
    EXPECT_EQ(head(rf[0], 8), "07d027100c08141e");
    EXPECT_TRUE(signatureValid(parseMac(kT4Mac), kPassword, rf[0]));
}

// The gateway and IGMP commands send the 46-byte network message; an address
// change moves the receiver, which answers at its new address.
TEST_F(TPlusReceiver, LanCommandsAndAnAddressChange)
{
    start(kT6);
    ProcessResult r = run({"-gway", "127.0.0.1", "-igmp", "off"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nDefault gateway configuration OK \a \n\nIGMP OFF. \a \n\n");
    std::vector<Bytes> lan = recordedBytes(m_sim, "network");
    ASSERT_EQ(lan.size(), 2u);
    // Address, mask, gateway, unicast status address and port, status port,
    // IGMP (4 on), 0.
    EXPECT_EQ(head(lan[0], 24), "7f000005ffffff007f0000017f0000c81b58197400040000");
    EXPECT_EQ(head(lan[1], 24), "7f000005ffffff007f0000017f0000c81b58197400000000");
    for (const Bytes& m : lan)
        EXPECT_TRUE(signatureValid(parseMac(kT6Mac), kPassword, m));

    r = run({"-setip", "127.0.0.6", "255.255.0.0"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nIP address configuration OK \n");
    EXPECT_EQ(m_sim.stateValue("address"), "127.0.0.6");
    lan = recordedBytes(m_sim, "network");
    ASSERT_EQ(lan.size(), 3u);
    EXPECT_EQ(head(lan[2], 24), "7f000006ffff00007f0000017f0000c81b58197400000000");
    // The receiver answered its status polls at the new address.
    const std::vector<RecordedDatagram> polls = filterDatagrams(m_sim.datagrams(), "poll", "ok");
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().local, "127.0.0.6");
    r = runRxmt({"-ip", "127.0.0.6", "-pw", kPassword, "-shlan"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("\n\tReceiver IP:\t\t\t127.0.0.6\n\tReceiver Subnet Mask:\t\t255.255.0.0"), std::string::npos)
        << r.out;
}

// Reboot: the 26-byte reset message with the reset command code on a model
// with RESET; a model without it sends nothing.
TEST_F(TPlusReceiver, RebootNeedsTheResetParameter)
{
    start(kT6);
    ProcessResult r = run({"-reboot"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nReceiver reboot is complete.\n\n");
    const std::vector<Bytes> resets = recordedBytes(m_sim, "reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].size(), 26u);
    EXPECT_EQ(head(resets[0], 4), "7a31c05e");
    EXPECT_TRUE(signatureValid(parseMac(kT6Mac), kPassword, resets[0]));
}

TEST_F(TPlusReceiver, RebootOfAModelWithoutReset)
{
    start(modelReceiver("Z6IRODAZU", kT6Mac, kPassword).merge(lockedT6()));
    const ProcessResult r = run({"-reboot"});
    ASSERT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nReceiver is not responding.\n\n");
    EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "reset").empty());
}

// A gateway is read whole and is never multicast: nothing is sent.
TEST_F(TPlusReceiver, RefusedGatewaysSendNothing)
{
    start(kT6);
    for (const char* gateway : {"127.0.0.2.5", "127.0.0.2x", "224.0.0.1"}) {
        SCOPED_TRACE(gateway);
        const ProcessResult r = run({"-gway", gateway});
        EXPECT_EQ(r.exitCode, 1) << describe(r);
        EXPECT_EQ(r.out, "Invalid gateway IP address specified.\n\n");
    }
    EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "network").empty());
}

namespace {

struct OwnAddressCase {
    const char* name;
    const char* address;
    const char* mask;
    const char* sent;  // address and mask bytes of the network message; null: refused
};

void PrintTo(const OwnAddressCase& c, std::ostream* out)
{
    *out << c.name;
}

class TPlusOwnAddress : public ::testing::TestWithParam<OwnAddressCase> {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    Simulator m_sim{kAddress};
};

}  // namespace

// The receiver's own address must be a unicast host address of the subnet
// its mask makes, and the mask contiguous from /1 to /30; anything else is
// refused before anything reaches the receiver, which keeps its address.
TEST_P(TPlusOwnAddress, OnlyAUnicastHostAddressIsSent)
{
    const OwnAddressCase& c = GetParam();
    ASSERT_TRUE(m_sim.startWithConfig(kT6)) << m_sim.log();
    const ProcessResult r = runRxmt({"-ip", kAddress, "-pw", kPassword, "-setip", c.address, c.mask});
    const std::vector<Bytes> lan = recordedBytes(m_sim, "network");
    if (c.sent == nullptr) {
        EXPECT_EQ(r.exitCode, 1) << describe(r);
        EXPECT_EQ(r.out, "Invalid receiver IP address or net mask specified.\n");
        EXPECT_TRUE(filterDatagrams(m_sim.datagrams(), "network").empty());
        EXPECT_EQ(m_sim.stateValue("address"), kAddress);
        return;
    }
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, "\nIP address configuration OK \n");
    ASSERT_EQ(lan.size(), 1u);
    EXPECT_EQ(head(lan[0], 8), c.sent);
    EXPECT_EQ(m_sim.stateValue("address"), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TPlusOwnAddress,
    ::testing::Values(OwnAddressCase{"HostOfA24", "127.0.0.6", "255.255.255.0", "7f000006ffffff00"},
                      OwnAddressCase{"HostOfA30", "127.0.0.6", "255.255.255.252", "7f000006fffffffc"},
                      OwnAddressCase{"LoopbackHost", "127.0.0.6", "255.0.0.0", "7f000006ff000000"},
                      OwnAddressCase{"LimitedBroadcast", "255.255.255.255", "255.255.255.0", nullptr},
                      OwnAddressCase{"Multicast", "224.0.0.1", "255.255.255.0", nullptr},
                      OwnAddressCase{"Reserved", "240.0.0.1", "255.0.0.0", nullptr},
                      OwnAddressCase{"ThisNetwork", "0.0.0.6", "255.0.0.0", nullptr},
                      OwnAddressCase{"SubnetBroadcast", "127.0.0.255", "255.255.255.0", nullptr},
                      OwnAddressCase{"SubnetNetworkAddress", "127.0.0.4", "255.255.255.252", nullptr},
                      OwnAddressCase{"MaskWithHoles", "127.0.0.6", "255.0.255.0", nullptr},
                      OwnAddressCase{"MaskOfTwoAddresses", "127.0.0.6", "255.255.255.254", nullptr},
                      OwnAddressCase{"MaskOfNothing", "127.0.0.6", "0.0.0.0", nullptr},
                      OwnAddressCase{"AddressWithATail", "127.0.0.9x", "255.255.255.0", nullptr},
                      OwnAddressCase{"MaskWithATail", "127.0.0.6", "255.255.255.0.0", nullptr}),
    [](const ::testing::TestParamInfo<OwnAddressCase>& info) { return std::string(info.param.name); });
