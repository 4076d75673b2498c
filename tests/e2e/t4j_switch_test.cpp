// A T4J receiver through the rxmt binary in switch mode, against a simulated
// one: the login with each answer to the query, every status screen, the CSV
// and XML status, the RF, LNB and LAN commands, the MPE PID commands, a new
// password and a reboot, and a configuration saved from one T4J and loaded
// into a second; the bytes each command sent are checked on the simulator's
// record. Every case runs in a private network namespace of its own.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.41";
const char kSecond[] = "127.0.0.42";
const char kMac[] = "02-48-17-4a-00-41";
const char kPassword[] = "t4jpass1";
const char kLoginFailed[] = "\nLogin unsuccessful.\n\n";
const int kOk = 0;
const int kFailed = 1;

// The screens of that receiver.
const char kDeviceScreen[] = "\n\tDevice Type:\tT4J\n\tMAC Address:\t02-48-17-4a-00-41\n\tDSP Firmware:\tVer. 5, Rev. 2 Minor Rev. ";
const char kLanScreen[] =
    "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-4a-00-41"
    "\n\tReceiver IP:\t\t\t127.0.0.41\n\tReceiver Subnet Mask:\t\t255.0.0.0"
    "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t"
    "\n\tDHCP:\t\t\t\tOFF \n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 65536";
const char kSatelliteScreen[] =
    "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-4a-00-41"
    "\n\tReceiver Mode:\t\t\n\tFrequency:\t\t1250.5 MHz\n\tSymbol Rate:\t\t27.500 Msps"
    "\n\tViterbi Rate:\t\t3/4 QPSK\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n\tUncorrectable Rate:\t4/Second"
    "\n\tViterbi Bit Error Rate:\t1.0000e-04\n\n\tCarrier to Noise C/N:\t6.5dB\n\tSignal Strength:\t79 percent\n";
const char kLnbScreen[] =
    "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOff"
    "\n\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n";
const char kTrafficScreen[] =
    "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t65536\n"
    "\tCumulative Ethernet Packets in: \t\n\tCumulative Ethernet Receive Errors: \t\n"
    "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t4294967301 \n"
    "\tCumulative Uncorrectable TS Packets:\t3\n\tMPE Packets Processed:\t\t\t0 \n";

std::string head(const Bytes& b, size_t count) { return toHex(Bytes(b.begin(), b.begin() + count)); }

// The PID table writes (56 bytes) among the datagrams of the PID port.
std::vector<Bytes> pidWrites(const Simulator& sim)
{
    std::vector<Bytes> out;
    for (const Bytes& d : recordedBytes(sim, "pid"))
        if (d.size() == 56)
            out.push_back(d);
    return out;
}

class T4JSwitches : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    void startReceiver(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(m_sim.startWithConfig(t4jReceiver(kMac, kPassword), args)) << m_sim.log();
    }

    static ProcessResult runLoggedIn(const std::vector<std::string>& switches, const RunOptions& options = {},
                                     const std::string& address = kAddress, const std::string& password = kPassword)
    {
        std::vector<std::string> args = {"-ip", address, "-pw", password};
        args.insert(args.end(), switches.begin(), switches.end());
        return runRxmt(args, options);
    }

    Simulator m_sim{kAddress};
};

}  // namespace

TEST_F(T4JSwitches, LoginWithEachAnswerToTheQuery)
{
    startReceiver();
    ProcessResult r = runLoggedIn({"-shdev"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, std::string(kDeviceScreen) + "\n");

    r = runLoggedIn({"-shdev"}, {}, kAddress, "wrong");
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(r.out, kLoginFailed);

    // A receiver that answers the query with its status packet.
    Simulator second(kSecond);
    ASSERT_TRUE(second.startWithConfig(t4jReceiver("02-48-17-4a-00-42", kPassword), {"--query-answer", "status"}))
        << second.log();
    r = runLoggedIn({"-shdev"}, {}, kSecond);
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_NE(r.out.find("\tMAC Address:\t02-48-17-4a-00-42"), std::string::npos) << r.out;
    EXPECT_EQ(filterDatagrams(second.datagrams(), "query").size(), 1u);
}

TEST_F(T4JSwitches, EveryStatusScreenAndTheCsvFiles)
{
    startReceiver();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string basic = dir.path() + "/basic.csv";
    const std::string extended = dir.path() + "/extended.csv";
    const ProcessResult r =
        runLoggedIn({"-shtraf", "-shdev", "-shlnb", "-shsat", "-shlan", "-csv1status", basic, "-csv2status", extended});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, std::string(kLanScreen) + kSatelliteScreen + kLnbScreen + kDeviceScreen + kTrafficScreen + "\n");
    // Date and time, model, MAC, address, sync losses, signal strength, the
    // three states, BER, uncorrectables, C/N, no dBm, DVB packets and the
    // two counters; the extended line adds the Ethernet counts.
    const std::string values = "T4J,02-48-17-4a-00-41,127\\.0\\.0\\.41,0,79\\.000000,Locked,Locked,No Fault,1\\.00e-04,"
                               "2,6\\.500000,,0,4294967301,3,";
    EXPECT_TRUE(std::regex_match(fileText(basic), std::regex("[0-9/]+ [0-9:]+," + values + "\n"))) << fileText(basic);
    EXPECT_TRUE(std::regex_match(fileText(extended), std::regex("[0-9/]+ [0-9:]+," + values + "700,0,0,0,65536,\n")))
        << fileText(extended);
}

TEST_F(T4JSwitches, XmlStatus)
{
    startReceiver();
    const ProcessResult r = runLoggedIn({"-xmlstatus"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    for (const char* piece : {"<RECEIVER_STATUS TIME_STAMP=\"", "<DEVICE_TYPE>T4J</DEVICE_TYPE>",
                              "<RECEIVER_MAC>02-48-17-4a-00-41</RECEIVER_MAC>",
                              "<SIGNAL_STRENGTH_AS_PERCENTAGE>79.000000</SIGNAL_STRENGTH_AS_PERCENTAGE>",
                              "<VITERBI_RATE>3/4 QPSK</VITERBI_RATE>", "<CARRIER_TO_NOISE>6.500000</CARRIER_TO_NOISE>",
                              "<AGCA>100</AGCA>", "<PID_COUNT>2</PID_COUNT>",
                              "<TOTAL_DVB_PACKETS_ACCEPTED>4294967301</TOTAL_DVB_PACKETS_ACCEPTED>",
                              "<ETHERNET_TRANSMIT>700</ETHERNET_TRANSMIT>", "</RECEIVER_STATUS>\n"})
        EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
}

TEST_F(T4JSwitches, RfLnbAndLanCommands)
{
    startReceiver();
    ProcessResult r = runLoggedIn({"-gway", "127.0.0.250", "-igmp", "off", "-sym", "20", "-rfreq", "1300.5",
                                   "-lnbpwr", "off", "-lnblc", "on", "-lnbt", "on", "-lnbpol", "vertical"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\nDefault gateway configuration OK \a \n\nIGMP OFF. \a \n\nSymbol rate set.\n"
                     "\nReceive frequency set.\n\nLNB powered off.\n\nLong line compensation turned on.\n"
                     "LNB polarization changed successfully.\n\nLNB tone turned on.\n\n");
    EXPECT_EQ(m_sim.stateValue("gateway"), "127.0.0.250");
    EXPECT_EQ(m_sim.stateValue("net_flags"), "0");
    // The last RF message: 20 Msps, 1300.5 MHz, band and long line on, 8,
    // LO 10600 above the carrier (negative).
    const std::vector<Bytes> rf = recordedBytes(m_sim, "rf");
    ASSERT_EQ(rf.size(), 6u);
    EXPECT_EQ(head(rf.back(), 8), "4e20" "32cd" "14" "08" "d698");
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, rf.back()));
    // The network messages: the gateway, then IGMP off.
    const std::vector<Bytes> network = recordedBytes(m_sim, "network");
    ASSERT_EQ(network.size(), 2u);
    EXPECT_EQ(head(network[1], 26), "7f000029" "ff000000" "7f0000fa" "2075" "7f000009" "1974" "0000" "00000000");

    // The voltage range and tone frequency need parameters this model does
    // not have; the receiver mode is not available.
    const size_t before = m_sim.datagrams().size();
    r = runLoggedIn({"-lnbv", "21v", "-lnbtf", "44KHz", "-recm", "DVB-S"});
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(r.out,
              "\nError changing LNB voltage range.\n\nError changing LNB tone frequency.\n"
              "\nCommand not available for this receiver model.\n\n");
    EXPECT_EQ(recordedBytes(m_sim, "rf").size(), 6u);
    EXPECT_GT(m_sim.datagrams().size(), before);
}

TEST_F(T4JSwitches, MpePidCommands)
{
    startReceiver();
    ProcessResult r = runLoggedIn({"-shpid", "-addpidmpe", "100", "200"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "Successfully added MPE PIDs.\n\n\tMPE PIDs being processed:\t100\t200\t300\t512\n\n");
    std::vector<Bytes> writes = pidWrites(m_sim);
    ASSERT_EQ(writes.size(), 1u);
    std::string words = "0002" "212c" "2064" "2200" "20c8";
    for (int i = 4; i < 16; ++i)
        words += "1fff";
    EXPECT_EQ(head(writes[0], 34), words);
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, writes[0]));

    r = runLoggedIn({"-shpid", "-delpidmpe", "300", "512"});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "Successfully deleted MPE PID(s).\n\n\tMPE PIDs being processed:\t100\t200\n\n");
    writes = pidWrites(m_sim);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(head(writes[1], 10), "0002" "1fff" "2064" "1fff" "20c8");
    EXPECT_EQ(m_sim.stateValue("pid.0"), "8191");

    r = runLoggedIn({"-addpidmpe", "8191"});
    EXPECT_EQ(r.exitCode, kFailed) << describe(r);
    EXPECT_EQ(pidWrites(m_sim).size(), 2u);
}

TEST_F(T4JSwitches, NewPasswordAndReboot)
{
    // The transfer key and the reset command code are settings shared by
    // the program and the receiver.
    const std::vector<std::string> settings = {"RXMT_TRANSFER_KEY=00112233445566778899aabbccddeeff",
                                               "RXMT_RESET_CODE=0badc0de"};
    m_sim.setEnvironment(settings);
    startReceiver();
    RunOptions options;
    options.env = settings;
    ProcessResult r = runLoggedIn({"-setpassword", "newpw123", "-reboot"}, options);
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\nPassword changed successfully.\n\nReceiver reboot is complete.\n\n");
    EXPECT_EQ(m_sim.stateValue("password"), "newpw123");
    const std::vector<Bytes> changes = recordedBytes(m_sim, "password");
    ASSERT_EQ(changes.size(), 1u);
    Bytes plain = changes[0];
    ASSERT_EQ(plain.size(), 36u);
    const Bytes key = fromHex("00112233445566778899aabbccddeeff");
    teaDecrypt(key.data(), plain.data());
    teaDecrypt(key.data(), plain.data() + 8);
    EXPECT_EQ(head(plain, 16), "0248174a0041" "0000" + toHex(Bytes{'n', 'e', 'w', 'p', 'w', '1', '2', '3'}));
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpw123", plain));
    // The reset is signed with the new password.
    const std::vector<Bytes> resets = recordedBytes(m_sim, "reset");
    ASSERT_EQ(resets.size(), 1u);
    ASSERT_EQ(resets[0].size(), 26u);
    EXPECT_EQ(head(resets[0], 4), "0badc0de");
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpw123", resets[0]));

    r = runLoggedIn({"-shdev"}, options, kAddress, "newpw123");
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
}

TEST_F(T4JSwitches, SaveThenLoadIntoASecondT4J)
{
    startReceiver();
    Simulator second(kSecond);
    ASSERT_TRUE(second.start({"--model", "T4J", "--mac", "02-48-17-4a-00-42", "--password", "other"})) << second.log();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.path() + "/t4j.xml";

    ProcessResult r = runLoggedIn({"-save", file});
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\nConfiguration saved to " + file + ".\n\n");
    EXPECT_TRUE(std::regex_match(fileText(file), std::regex("<T4J_CONFIG>\n[^]*</T4J_CONFIG>\n"))) << fileText(file);

    r = runLoggedIn({"-load", file}, {}, kSecond, "other");
    EXPECT_EQ(r.exitCode, kOk) << describe(r);
    EXPECT_EQ(r.out, "\nConfiguration loaded.\n\n");
    // The second receiver took the first one's PIDs (the file lists them
    // without their places), RF, LNB and status settings, and kept its own
    // address.
    std::string words = "212c" "2200";
    for (int i = 2; i < 16; ++i)
        words += "1fff";
    EXPECT_EQ(second.stateValue("pid_words"), words);
    for (const char* key : {"rf.symbol_rate", "rf.lband_tenths", "rf.lnb_byte", "rf.lo", "unicast_status_ip", "unicast_status_port",
                            "net_flags"})
        EXPECT_EQ(second.stateValue(key), m_sim.stateValue(key)) << key;
    EXPECT_EQ(second.stateValue("address"), kSecond);
    EXPECT_EQ(second.stateValue("netmask"), "255.0.0.0");
    EXPECT_EQ(second.stateValue("gateway"), "0.0.0.0");
    ASSERT_EQ(pidWrites(second).size(), 1u);
    EXPECT_TRUE(signatureValid(parseMac("02-48-17-4a-00-42"), "other", pidWrites(second)[0]));
}
