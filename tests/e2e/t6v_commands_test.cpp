// The T6V and T6VCA receivers through the rxmt binary in switch mode against
// simulated receivers: the login by address on each class (right and wrong
// password, a query answered with the discovery reply or with a status
// packet), every status screen with the CSV and XML status, the RF, LNB and
// LAN commands and a LAN change that moves the receiver, a configuration
// loaded with video programs and saved back, the program guide, the program
// and PID commands that send nothing to these models, the password change and
// the reboot, with the bytes each simulator received. Every case runs in a
// private network namespace of its own.
#include "Harness.h"
#include "SimConfig.h"

#include "core/ByteOrder.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kMac[] = "02-48-17-c6-00-09";
const char kPassword[] = "video12";
const char kLoginFailed[] = "\nLogin unsuccessful.\n\n";

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

ProcessResult runLoggedIn(const std::string& address, const std::vector<std::string>& switches,
                          const std::string& password = kPassword)
{
    std::vector<std::string> args = {"-ip", address, "-pw", password};
    args.insert(args.end(), switches.begin(), switches.end());
    return runRxmt(args);
}

// The datagrams a simulator recorded on the port of `role` after the first
// `skip` of its record.
std::vector<Bytes> receivedSince(const Simulator& sim, size_t skip, const std::string& role,
                                 const std::string& verdict = "ok")
{
    const std::vector<RecordedDatagram> all = sim.datagrams();
    std::vector<Bytes> out;
    for (size_t i = skip; i < all.size(); ++i)
        if (all[i].role == role && (verdict.empty() || all[i].verdict == verdict))
            out.push_back(all[i].bytes);
    return out;
}

std::string hexRange(const Bytes& b, size_t from, size_t to) { return toHex(Bytes(b.begin() + from, b.begin() + to)); }

// The video program writes (command word 00 02) after `skip`.
std::vector<Bytes> vprogramWrites(const Simulator& sim, size_t skip)
{
    std::vector<Bytes> out;
    for (const Bytes& b : receivedSince(sim, skip, "vprogram", ""))
        if (b.size() >= 2 && b[0] == 0 && b[1] == 2)
            out.push_back(b);
    return out;
}

class T6VCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

struct ModelCase {
    const char* model;
    int code;
    const char* address;
    const char* statusAnswerAddress;
};

class T6VLogin : public T6VCommands, public ::testing::WithParamInterface<ModelCase> {};

}  // namespace

// The right password logs in with the signed 128-byte read on the video
// program port and shows the model; a wrong one is refused (the receiver
// stays silent on the bad signature); a receiver that answers the query with
// a status packet is made from the status packet polled after it.
TEST_P(T6VLogin, RightWrongAndEachQueryAnswer)
{
    const ModelCase& m = GetParam();
    const SimConfig config = modelReceiver(m.model, kMac, kPassword).merge(firmwareVersions());
    const std::string device = std::string("\n\tDevice Type:\t") + m.model + "\n\tMAC Address:\t" + kMac +
                               "\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. \n\tFPGA Firmware:\tVer. 4, Rev. 5\n\n";
    Simulator sim(m.address);
    ASSERT_TRUE(sim.startWithConfig(config)) << sim.log();

    ProcessResult r = runLoggedIn(m.address, {"-shdev"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, device);
    const std::vector<Bytes> login = receivedSince(sim, 0, "vprogram");
    ASSERT_FALSE(login.empty());
    ASSERT_EQ(login[0].size(), 128u);
    EXPECT_EQ(hexRange(login[0], 0, 2), "0001");
    EXPECT_EQ(Bytes(login[0].begin() + 2, login[0].begin() + 106), Bytes(104, 0));
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, login[0]));

    const size_t before = sim.datagrams().size();
    r = runLoggedIn(m.address, {"-shdev"}, "wrong");
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, kLoginFailed);
    EXPECT_EQ(receivedSince(sim, before, "vprogram", "bad-signature").size(), 4u);
    EXPECT_TRUE(receivedSince(sim, before, "vprogram", "ok").empty());

    // The query answered with a status packet of the model's type code and
    // no MAC address: the identity comes from the status poll.
    Bytes answer(136, 0);
    answer[32] = static_cast<uint8_t>(m.code);
    Simulator other(m.statusAnswerAddress);
    ASSERT_TRUE(other.startWithConfig(config, {"--discovery-reply-hex", toHex(answer)})) << other.log();
    r = runLoggedIn(m.statusAnswerAddress, {"-shdev"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(r.out, device);
}

INSTANTIATE_TEST_SUITE_P(Classes, T6VLogin,
                         ::testing::Values(ModelCase{"T6V", 128, "127.0.0.91", "127.0.0.92"},
                                           ModelCase{"T6VCA", 130, "127.0.0.93", "127.0.0.94"}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.model); });

// Every status screen of a T6VCA reporting an unmarked packet (lock from
// bits 0 and 1, C/N in hundredths), the CSV line and the XML status.
TEST_F(T6VCommands, StatusScreensCsvAndXml)
{
    Simulator sim("127.0.0.95");
    const SimConfig config = modelReceiver("T6VCA", kMac, kPassword)
                                 .merge(firmwareVersions())
                                 .merge(lanSettings("255.255.0.0", 4))
                                 .merge(SimConfig(R"({
  "rf": {"symbol_rate": 27500, "lband_mhz": 1234.5, "lnb_power": 1, "polarity": 1, "long_line": 1,
         "signal_type_code": 2, "lo": -10750},
  "status": {"marker": 0, "demod": 3, "fec": 13, "signal_dbm": -45, "carrier_to_noise": 950, "errors": 12345,
             "uncorrectables": 3, "frequency_offset": -20, "ethernet_out": 400, "dvb_packets": 1099511627781,
             "uncorrectable_packets": 3, "cam_state": 3}})"));
    ASSERT_TRUE(sim.startWithConfig(config)) << sim.log();
    const std::string csv = sim.folder() + "/status.csv";
    const ProcessResult r =
        runLoggedIn("127.0.0.95", {"-shlan", "-shsat", "-shlnb", "-shdev", "-shtraf", "-shtun", csv, "-xmlstatus"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    const std::string screens =
        "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-c6-00-09"
        "\n\tReceiver IP:\t\t\t127.0.0.95\n\tReceiver Subnet Mask:\t\t255.255.0.0"
        "\n\tDefault Gateway IP address:\t127.0.0.254\n\tCommand Port:\t\t\t"
        "\n\tDHCP:\t\t\t\tOFF \n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 400"
        "\tSatellite Interface Settings:\n\n\tReceiver MAC Address:\t02-48-17-c6-00-09"
        "\n\tReceiver Mode:\t\tDVBS2\n\tFrequency:\t\t1234.5 MHz\n\tSymbol Rate:\t\t27.500 Msps"
        "\n\tModCod:\t\t\t2/3 8PSK\n\tGold code:\t\t\n\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn"
        "\n\tUncorrectable Rate:\t6/Second\n\tPacket Error Rate:\t1.2300e-02\n"
        "\n\tCarrier to Noise C/N:\t9.5dB\n\tSignal Strength:\t-45 dBm\n"
        "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t13-18v\n\tLong Line:\t\tOn"
        "\n\tPolarization:\t\tHorizontal/Left\n\t22KHz Tone:\t\tOff\n"
        "\n\tDevice Type:\tT6VCA\n\tMAC Address:\t02-48-17-c6-00-09\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. "
        "\n\tFPGA Firmware:\tVer. 4, Rev. 5\n"
        "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t400\n"
        "\tCumulative Ethernet Packets in: \t\n\tCumulative Ethernet Receive Errors: \t\n"
        "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t1099511627781 \n"
        "\tCumulative Uncorrectable TS Packets:\t3\n\tMPE Packets Processed:\t\t\t0 \n";
    EXPECT_EQ(r.out.substr(0, screens.size()), screens);
    const std::string xml = r.out.substr(std::min(screens.size(), r.out.size()));
    for (const char* element :
         {"<DEVICE_TYPE>T6VCA</DEVICE_TYPE>", "<CARRIER_FREQUENCY>1234.5 MHz (-20 kHz)</CARRIER_FREQUENCY>",
          "<VITERBI_RATE>1/2 QPSK</VITERBI_RATE>", "<SIGNAL_STRENGTH_AS_PERCENTAGE>60.000000</SIGNAL_STRENGTH_AS_PERCENTAGE>",
          "<VBER>1.23e-03</VBER>", "<PER>1.23e-02</PER>", "<CARRIER_TO_NOISE>9.500000</CARRIER_TO_NOISE>",
          "<TOTAL_ETHERNET_PACKETS_OUT>400</TOTAL_ETHERNET_PACKETS_OUT>", "<CAM_STATUS>Initialized</CAM_STATUS>",
          "<SYMBOL_RATE>27500</SYMBOL_RATE>"})
        EXPECT_NE(xml.find(element), std::string::npos) << element << "\n" << xml;
    const std::string line = fileText(csv);
    EXPECT_NE(line.find(",Receiver MAC Address:,02-48-17-c6-00-09,Receiver Mode:,DVBS2,Frequency:,1234.5 MHz,"
                        "Symbol Rate:,27.500 Msps,ModCod:,2/3 8PSK,"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(",Carrier to Noise C/N:,9.5dB,Signal Strength:,-45 dBm,"), std::string::npos) << line;
}

// The RF and LNB commands each send the 30-byte RF message, the LAN commands
// the 46-byte network message, all signed; the receiver keeps what it was
// sent and reports it. A new address moves the receiver, and it is found
// there.
TEST_F(T6VCommands, RfLnbAndLanCommands)
{
    Simulator sim("127.0.0.96");
    ASSERT_TRUE(sim.startWithConfig(modelReceiver("T6V", kMac, kPassword))) << sim.log();
    ProcessResult r = runLoggedIn("127.0.0.96", {"-sym", "30", "-rfreq", "1300.5", "-lnbpwr", "on", "-lnbpol",
                                                 "horizontal", "-lnblc", "on", "-recm", "DVB-S2", "-gway",
                                                 "127.0.0.250", "-igmp", "on"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    const std::vector<Bytes> rf = receivedSince(sim, 0, "rf");
    ASSERT_EQ(rf.size(), 6u) << r.out;
    for (const Bytes& b : rf) {
        ASSERT_EQ(b.size(), 30u);
        EXPECT_EQ(b[5], 0);
        EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, b));
    }
    // 30 Msps, 1300.5 MHz, LNB power, horizontal, long line, DVB-S2, and the
    // LO of 10600 MHz above the carrier.
    EXPECT_EQ(hexRange(rf.back(), 0, 8), "753032cd9300d698");
    EXPECT_EQ(sim.stateValue("rf.lband_tenths"), "13005");
    const std::vector<Bytes> lan = receivedSince(sim, 0, "network");
    ASSERT_EQ(lan.size(), 2u);
    for (const Bytes& b : lan) {
        ASSERT_EQ(b.size(), 46u);
        EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, b));
    }
    EXPECT_EQ(hexRange(lan.back(), 0, 24), "7f000060ff0000007f0000fa0000000000001974" "00040000");
    EXPECT_EQ(sim.stateValue("gateway"), "127.0.0.250");
    EXPECT_EQ(sim.stateValue("net_flags"), "4");

    const size_t before = sim.datagrams().size();
    r = runLoggedIn("127.0.0.96", {"-setip", "127.0.0.97", "255.255.0.0"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    const std::vector<Bytes> move = receivedSince(sim, before, "network");
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(hexRange(move[0], 0, 8), "7f000061ffff0000");
    EXPECT_EQ(sim.stateValue("address"), "127.0.0.97");
    r = runLoggedIn("127.0.0.97", {"-shlan"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("\n\tReceiver IP:\t\t\t127.0.0.97\n\tReceiver Subnet Mask:\t\t255.255.0.0"),
              std::string::npos)
        << r.out;
}

// A configuration saved with its video programs, changed and loaded: the
// video program message carries the programs of the file; saved again, the
// file holds them. The program guide after the read-back. The program and
// PID commands send nothing to these models.
TEST_F(T6VCommands, LoadSaveGuideAndProgramCommands)
{
    Simulator sim("127.0.0.98");
    ASSERT_TRUE(sim.startWithConfig(modelReceiver("T6VCA", kMac, kPassword).merge(t6vPrograms()))) << sim.log();
    const std::string saved = sim.folder() + "/saved.xml";
    ProcessResult r = runLoggedIn("127.0.0.98", {"-save", saved});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    std::string text = fileText(saved);
    const std::string programs = "            <PROGRAM Number=\"100\" IPAddress=\"239.1.1.1\" Port=\"5000\" />\n"
                                 "            <PROGRAM Number=\"200\" IPAddress=\"239.1.1.2\" Port=\"5002\" />\n"
                                 "        </TRANSPORT_STREAM>\n";
    EXPECT_NE(text.find("<TRANSPORT_STREAM PIDS=\"By Program\">\n"), std::string::npos) << text;
    ASSERT_NE(text.find(programs), std::string::npos) << text;
    EXPECT_EQ(text.rfind("<T6VCA_CONFIG>", 0), 0u) << text;

    const std::string first = "Number=\"100\" IPAddress=\"239.1.1.1\" Port=\"5000\"";
    text.replace(text.find(first), first.size(), "Number=\"300\" IPAddress=\"239.3.3.3\" Port=\"6000\"");
    const std::string changed = sim.folder() + "/changed.xml";
    writeFile(changed, text);
    size_t before = sim.datagrams().size();
    r = runLoggedIn("127.0.0.98", {"-load", changed});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("\nConfiguration loaded.\n"), std::string::npos) << r.out;
    const std::vector<Bytes> writes = vprogramWrites(sim, before);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 128u);
    EXPECT_EQ(hexRange(writes[0], 2, 10), "0000000000000000");
    EXPECT_EQ(hexRange(writes[0], 10, 26), "012cef030303177000c8ef010102138a");
    EXPECT_EQ(Bytes(writes[0].begin() + 26, writes[0].begin() + 106), Bytes(80, 0));
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, writes[0]));
    EXPECT_EQ(sim.stateValue("vprogram.programs.0.number"), "300");

    r = runLoggedIn("127.0.0.98", {"-save", saved, "-shguide"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(fileText(saved).find("<PROGRAM Number=\"300\" IPAddress=\"239.3.3.3\" Port=\"6000\" />"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n\t\tProgram Guide Contents\n\n 100 (0x64)\tProv - News (CA)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" 200 (0xC8)\tRadio - Two"), std::string::npos) << r.out;

    // Nothing these models lack is sent: no video program, RF or LAN message.
    before = sim.datagrams().size();
    r = runLoggedIn("127.0.0.98", {"-addvprog", "500", "239.5.5.5", "6500"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.out.find("\nError adding program.\n"), std::string::npos) << r.out;
    r = runLoggedIn("127.0.0.98", {"-addpidmpe", "100"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    r = runLoggedIn("127.0.0.98", {"-addpidraw", "100", "239.1.1.1", "5000"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_NE(r.out.find("Command not available for this receiver model.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(vprogramWrites(sim, before).empty());
    EXPECT_TRUE(receivedSince(sim, before, "rf", "").empty());
    EXPECT_TRUE(receivedSince(sim, before, "network", "").empty());
    EXPECT_EQ(sim.stateValue("vprogram.programs.2.number"), "0");
}

// A guide whose program names the receiver does not send is not shown as an
// empty guide: the run says the receiver is not responding and fails.
TEST_F(T6VCommands, GuideWithoutProgramNamesSaysSo)
{
    Simulator sim("127.0.0.98");
    ASSERT_TRUE(sim.startWithConfig(modelReceiver("T6VCA", kMac, kPassword).merge(t6vPrograms()),
                                    {"--refuse", "program_names"}))
        << sim.log();
    const ProcessResult r = runLoggedIn("127.0.0.98", {"-shguide"});
    EXPECT_EQ(r.exitCode, 1) << describe(r);
    EXPECT_EQ(r.out, "\n\nDevice is not responding.\n");
    EXPECT_FALSE(filterDatagrams(sim.datagrams(), "program_names", "refused").empty());
}

// The password message (38 bytes, enciphered, signed with the new password)
// and, with the new password, the reboot's reset message.
TEST_F(T6VCommands, PasswordAndReboot)
{
    Simulator sim("127.0.0.99");
    ASSERT_TRUE(sim.startWithConfig(modelReceiver("T6V", kMac, kPassword))) << sim.log();
    ProcessResult r = runLoggedIn("127.0.0.99", {"-setpassword", "newpass123"});
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_NE(r.out.find("\nPassword changed successfully.\n"), std::string::npos) << r.out;
    const std::vector<Bytes> change = receivedSince(sim, 0, "password");
    ASSERT_EQ(change.size(), 1u);
    ASSERT_EQ(change[0].size(), 38u);
    Bytes plain = change[0];
    teaDecrypt(password_transfer_key(), &plain[0]);
    teaDecrypt(password_transfer_key(), &plain[8]);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 6), parseMac(kMac));
    EXPECT_EQ(hexRange(plain, 6, 16), "00006e65777061737331");
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpass1", plain));
    EXPECT_EQ(sim.stateValue("password"), "newpass1");

    r = runLoggedIn("127.0.0.99", {"-reboot"}, "newpass1");
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    const std::vector<Bytes> reset = receivedSince(sim, 0, "reset");
    ASSERT_EQ(reset.size(), 1u);
    ASSERT_EQ(reset[0].size(), 26u);
    EXPECT_EQ(Bytes(reset[0].begin(), reset[0].begin() + 4), Bytes(reset_command_code(), reset_command_code() + 4));
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpass1", reset[0]));
}
