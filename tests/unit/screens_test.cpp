/*
 * Runs the status screens and the CSV and XML exports against a logged-in CommandTestReceiver,
 * then compares what they print, return and write. Each case builds its receiver from baseWords
 * plus its own features and sets current values. It then calls a command through capture, which
 * yields the printed text and stores the return code. The receiver's statusReads, settingsReads
 * and applied show how many reads a command makes and that screens change nothing. The fixture
 * gives each test a fresh temporary folder and CSV path, and ends the session afterwards so no
 * receiver carries into the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CommandTestReceiver.h"
#include "commands/ConfigCommands.h"
#include "commands/CsvExport.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"

namespace {

using Values = std::map<ReceiverParameter, std::string>;
constexpr uint16_t RO = CommandTestReceiver::RO;
// ENUM is RO with PARAM_ENUMERATED added, used for the base parameters whose values are codes such
// as DEVICE_TYPE, VITERBI_RATE and MODCOD.
constexpr uint16_t ENUM = CommandTestReceiver::RO | PARAM_ENUMERATED;

// What every case's receiver has; a case adds its own features.
std::vector<TestReceiver::Word> baseWords()
{
    // Every receiver built here declares these sixteen parameters, so one a case leaves unset
    // still reaches the screen. The fourth satellite case shows this as an empty MAC and a 0.0 MHz
    // frequency.
    return {{DEVICE_TYPE, ENUM},
            {RECEIVER_MAC, RO},
            {RECEIVER_IP, RO},
            {SIGNAL_LOCK, RO},
            {DATA_LOCK, RO},
            {DVB_SIGNAL_TYPE, ENUM},
            {DVB_SIGNAL_TYPE_CONTROL, ENUM},
            {LBAND_FREQUENCY, RO},
            {SYMBOL_RATE, RO},
            {LOCKED_SYMBOL_RATE, RO},
            {VITERBI_RATE, ENUM},
            {MODCOD, ENUM},
            {UNCORRECTABLES, RO},
            {VBER, RO},
            {PER, RO},
            {SIGNAL_STRENGTH_AS_PERCENTAGE, RO}};
}

// A file that does not exist reads as empty text, which is how the liveness test tells that no CSV
// line was written.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The time field every CSV line begins with.
const std::regex kTimeField("^[01][0-9]/[0-3][0-9]/[0-9]{4} [0-2][0-9]:[0-5][0-9],");

class Screens : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so dir holds the created folder's name afterwards.
    void SetUp() override
    {
        char dir[] = "/tmp/rxmt-screens-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_csv = m_dir + "/status.csv";
    }
    // endSession drops the receiver the test installed. The CSV is removed before rmdir because
    // rmdir removes only an empty folder, which is also why tests that make a FIFO there remove it
    // themselves.
    void TearDown() override
    {
        endSession();
        std::remove(m_csv.c_str());
        rmdir(m_dir.c_str());
    }

    // Each call installs a fresh logged-in receiver, so a loop gets a new one per case with zeroed
    // counters. The given values become its current parameters.
    CommandTestReceiver& receiver(const std::vector<TestReceiver::Word>& extra, const Values& values)
    {
        std::vector<TestReceiver::Word> words = baseWords();
        words.insert(words.end(), extra.begin(), extra.end());
        CommandTestReceiver& rx = installLoggedIn(words);
        rx.setCurrent(values);
        return rx;
    }

    // The file's lines with the time field checked and removed.
    std::vector<std::string> csvLines()
    {
        std::vector<std::string> lines;
        std::istringstream in(readFile(m_csv));
        std::string line;
        // Every line must start with the time field, which is then cut off so expected lines
        // compare as fixed text.
        while (std::getline(in, line)) {
            EXPECT_TRUE(std::regex_search(line, kTimeField)) << line;
            lines.push_back(std::regex_replace(line, kTimeField, ""));
        }
        return lines;
    }

    std::string m_dir;
    std::string m_csv;
};

}  // namespace

TEST_F(Screens, SatelliteScreenAndItsCsvLine)
{
    // screen is the full printed text; csv is the exported line without its time field.
    struct Case {
        const char* name;
        std::vector<TestReceiver::Word> extra;
        Values values;
        const char* screen;
        const char* csv;
    };
    // SYMBOL_RATE 27500 shows as 27.500 Msps. UNCORRECTABLES 126 shows as 252/Second and -3 as
    // -6/Second, while 127 shows as >255/Second. VBER 0.000123 becomes 1.2300e-04, and C/N 99.9
    // prints as 99.9dB but 100 as > 20dB. TARGET_MODCOD 0 adds (ANY) after the locked MODCOD. A
    // nonzero target replaces it, so 22 gives 8/9 16APSK where MODCOD 4 alone gives 1/2 QPSK.
    const Case cases[] = {
        {"DVB-S locked, fixed rate, C/N below the limit, dBm",
         {{CARRIER_TO_NOISE, RO}, {SIGNAL_STRENGTH_AS_DBM, RO}},
         {{RECEIVER_MAC, "02-48-17-00-00-01"}, {SIGNAL_LOCK, "1"}, {DATA_LOCK, "1"}, {DVB_SIGNAL_TYPE, "0"},
          {DVB_SIGNAL_TYPE_CONTROL, "1"}, {LBAND_FREQUENCY, "1234.5"}, {SYMBOL_RATE, "27500"},
          {VITERBI_RATE, "3"}, {UNCORRECTABLES, "126"}, {VBER, "0.000123"}, {CARRIER_TO_NOISE, "99.9"},
          {SIGNAL_STRENGTH_AS_DBM, "-45"}},
         "\tSatellite Interface Settings:\n"
         "\n\tReceiver MAC Address:\t02-48-17-00-00-01"
         "\n\tReceiver Mode:\t\tDVBS"
         "\n\tFrequency:\t\t1234.5 MHz"
         "\n\tSymbol Rate:\t\t27.500 Msps"
         "\n\tViterbi Rate:\t\t3/4 QPSK\n"
         "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
         "\tUncorrectable Rate:\t252/Second\n"
         "\tViterbi Bit Error Rate:\t1.2300e-04\n"
         "\n\tCarrier to Noise C/N:\t99.9dB\n"
         "\tSignal Strength:\t-45 dBm\n",
         "Receiver MAC Address:,02-48-17-00-00-01,Receiver Mode:,DVBS,Frequency:,1234.5 MHz,"
         "Symbol Rate:,27.500 Msps,Viterbi Rate:,3/4 QPSK,Signal Lock:,On,Data Lock:,On,"
         "Uncorrectable Rate:,252/Second,Viterbi Bit Error Rate:,1.2300e-04,Carrier to Noise C/N:,99.9dB,"
         "Signal Strength:,-45 dBm,"},
        {"DVB-S2 locked in auto mode, locked auto rate, any MODCOD, limits reached, percent",
         {{AUTO_DVBS_TYPE, PARAM_EXISTS}, {AUTO_SYMBOL_RATE, RO}, {TARGET_MODCOD, ENUM}, {GOLD_CODE, RO},
          {ISI_ENABLE, RO}, {INPUT_STREAM_IDENTIFIER, RO}, {CARRIER_TO_NOISE, RO}},
         {{RECEIVER_MAC, "02-48-17-00-00-02"}, {SIGNAL_LOCK, "1"}, {DATA_LOCK, "1"}, {DVB_SIGNAL_TYPE, "1"},
          {DVB_SIGNAL_TYPE_CONTROL, "0"}, {LBAND_FREQUENCY, "1100"}, {AUTO_SYMBOL_RATE, "1"},
          {LOCKED_SYMBOL_RATE, "27500"}, {SYMBOL_RATE, "1000"}, {TARGET_MODCOD, "0"}, {MODCOD, "13"},
          {GOLD_CODE, "12345"}, {ISI_ENABLE, "1"}, {INPUT_STREAM_IDENTIFIER, "7"}, {UNCORRECTABLES, "127"},
          {PER, "1e-7"}, {CARRIER_TO_NOISE, "100"}, {SIGNAL_STRENGTH_AS_PERCENTAGE, "76"}},
         "\tSatellite Interface Settings:\n"
         "\n\tReceiver MAC Address:\t02-48-17-00-00-02"
         "\n\tReceiver Mode:\t\tDVBS2 (Auto)"
         "\n\tFrequency:\t\t1100.0 MHz"
         "\n\tSymbol Rate:\t\t27.500 Msps (Auto)"
         "\n\tModCod:\t\t\t2/3 8PSK (ANY)"
         "\n\tGold code:\t\t12345\n"
         "\tInput Stream Filter:\tOn"
         "\n\tInput Stream ID:\t7\n"
         "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOn\n"
         "\tUncorrectable Rate:\t>255/Second\n"
         "\tPacket Error Rate:\t1.0000e-07\n"
         "\n\tCarrier to Noise C/N:\t> 20dB\n"
         "\tSignal Strength:\t76 percent\n",
         "Receiver MAC Address:,02-48-17-00-00-02,Receiver Mode:,DVBS2 (Auto),Frequency:,1100.0 MHz,"
         "Symbol Rate:,27.500 Msps (Auto),ModCod:,2/3 8PSK (ANY),Gold code:,12345,Input Stream Filter:,On,"
         "Input Stream ID:,7,Signal Lock:,On,Data Lock:,On,Uncorrectable Rate:,>255/Second,"
         "Packet Error Rate:,1.0000e-07,Carrier to Noise C/N:,> 20dB,Signal Strength:,76 percent,"},
        {"no lock in auto mode counts as DVB-S, auto rate without data lock, C/N not available",
         {{AUTO_DVBS_TYPE, PARAM_EXISTS}, {AUTO_SYMBOL_RATE, RO}, {TARGET_MODCOD, ENUM}, {CARRIER_TO_NOISE, RO},
          {SIGNAL_STRENGTH_AS_DBM, RO}},
         {{RECEIVER_MAC, "02-48-17-00-00-03"}, {SIGNAL_LOCK, "0"}, {DATA_LOCK, "0"}, {DVB_SIGNAL_TYPE, "1"},
          {DVB_SIGNAL_TYPE_CONTROL, "0"}, {LBAND_FREQUENCY, "950"}, {AUTO_SYMBOL_RATE, "1"},
          {VITERBI_RATE, "0"}, {UNCORRECTABLES, "0"}, {VBER, "0"}, {CARRIER_TO_NOISE, "15"},
          {SIGNAL_STRENGTH_AS_DBM, "-70"}},
         "\tSatellite Interface Settings:\n"
         "\n\tReceiver MAC Address:\t02-48-17-00-00-03"
         "\n\tReceiver Mode:\t\tAuto"
         "\n\tFrequency:\t\t950.0 MHz"
         "\n\tSymbol Rate:\t\tAUTO"
         "\n\tViterbi Rate:\t\tUnknown\n"
         "\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff\n"
         "\tUncorrectable Rate:\t0/Second\n"
         "\tViterbi Bit Error Rate:\t0.0000e+00\n"
         "\n\tCarrier to Noise C/N:\tN/A\n"
         "\tSignal Strength:\t-70 dBm\n",
         "Receiver MAC Address:,02-48-17-00-00-03,Receiver Mode:,Auto,Frequency:,950.0 MHz,Symbol Rate:,AUTO,"
         "Viterbi Rate:,Unknown,Signal Lock:,Off,Data Lock:,Off,Uncorrectable Rate:,0/Second,"
         "Viterbi Bit Error Rate:,0.0000e+00,Carrier to Noise C/N:,N/A,Signal Strength:,-70 dBm,"},
        {"DVB-S2 selected without lock on a model without target MODCOD, ISI or C/N",
         {},
         {{SIGNAL_LOCK, "0"}, {DVB_SIGNAL_TYPE_CONTROL, "2"}, {MODCOD, "4"}, {SIGNAL_STRENGTH_AS_PERCENTAGE, "0"}},
         "\tSatellite Interface Settings:\n"
         "\n\tReceiver MAC Address:\t"
         "\n\tReceiver Mode:\t\tDVBS2"
         "\n\tFrequency:\t\t0.0 MHz"
         "\n\tSymbol Rate:\t\t0.000 Msps"
         "\n\tModCod:\t\t\t1/2 QPSK"
         "\n\tGold code:\t\t\n"
         "\n\tSignal Lock:\t\tOff\n\tData Lock:\t\tOff\n"
         "\tUncorrectable Rate:\t0/Second\n"
         "\tPacket Error Rate:\t0.0000e+00\n"
         "\tSignal Strength:\t0 percent\n",
         "Receiver MAC Address:,,Receiver Mode:,DVBS2,Frequency:,0.0 MHz,Symbol Rate:,0.000 Msps,"
         "ModCod:,1/2 QPSK,Gold code:,,Signal Lock:,Off,Data Lock:,Off,Uncorrectable Rate:,0/Second,"
         "Packet Error Rate:,0.0000e+00,Signal Strength:,0 percent,"},
        {"target MODCOD chosen, filter off, negative uncorrectable count",
         {{TARGET_MODCOD, ENUM}, {ISI_ENABLE, RO}, {INPUT_STREAM_IDENTIFIER, RO}},
         {{SIGNAL_LOCK, "1"}, {DVB_SIGNAL_TYPE, "1"}, {TARGET_MODCOD, "22"}, {MODCOD, "4"}, {ISI_ENABLE, "0"},
          {INPUT_STREAM_IDENTIFIER, "255"}, {UNCORRECTABLES, "-3"}},
         "\tSatellite Interface Settings:\n"
         "\n\tReceiver MAC Address:\t"
         "\n\tReceiver Mode:\t\tDVBS2"
         "\n\tFrequency:\t\t0.0 MHz"
         "\n\tSymbol Rate:\t\t0.000 Msps"
         "\n\tModCod:\t\t\t8/9 16APSK"
         "\n\tGold code:\t\t\n"
         "\tInput Stream Filter:\tOff"
         "\n\tInput Stream ID:\t255\n"
         "\n\tSignal Lock:\t\tOn\n\tData Lock:\t\tOff\n"
         "\tUncorrectable Rate:\t-6/Second\n"
         "\tPacket Error Rate:\t0.0000e+00\n"
         "\tSignal Strength:\t0 percent\n",
         "Receiver MAC Address:,,Receiver Mode:,DVBS2,Frequency:,0.0 MHz,Symbol Rate:,0.000 Msps,"
         "ModCod:,8/9 16APSK,Gold code:,,Input Stream Filter:,Off,Input Stream ID:,255,Signal Lock:,On,"
         "Data Lock:,Off,Uncorrectable Rate:,-6/Second,Packet Error Rate:,0.0000e+00,Signal Strength:,0 percent,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestReceiver& rx = receiver(c.extra, c.values);
        int result = -1;
        // Shown on screen, the command reads status exactly once and returns 0.
        EXPECT_EQ(capture([] { return showsatelliteinterface_command(); }, result), c.screen);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rx.statusReads, 1);

        // The export appends, so removing the file first leaves only this case's line.
        std::remove(m_csv.c_str());
        // With a CSV path the command prints nothing and writes the screen's labels and values as
        // comma-terminated fields.
        EXPECT_EQ(capture([this] { return showsatelliteinterface_command(m_csv.c_str()); }, result), "");
        EXPECT_EQ(result, 0);
        const std::vector<std::string> lines = csvLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.csv);
    }
}

TEST_F(Screens, LnbDeviceLanAndTraffic)
{
    // settingsReads is how many settings reads the command makes; only the LAN screen makes one.
    struct Case {
        const char* name;
        std::vector<TestReceiver::Word> extra;
        Values values;
        int (*command)();
        const char* screen;
        int settingsReads;
    };
    // With LNB_POWER 0 only the power line prints. HI_VOLTAGE_SWITCH 1 gives an Unknown range
    // where 0 gives 11-15v. Control characters print as ?, so ESC [2J shows as ?[2J. Counters
    // print in full as unsigned 64-bit values up to 18446744073709551615.
    const Case cases[] = {
        {"LNB off", {{LNB_POWER, RO}, {LNB_FAULT, RO}}, {{LNB_POWER, "0"}, {LNB_FAULT, "1"}}, showlnb_command,
         "\n\tLNB Power:\t\tOFF \n", 0},
        {"LNB fault, unknown range",
         {{LNB_POWER, RO}, {LNB_FAULT, RO}, {HI_VOLTAGE_SWITCH, RO}, {POLARITY_SWITCHING_VOLTAGE, RO},
          {LONG_LINE_COMPENSATION_SWITCH, RO}, {POLARITY, RO}, {BAND_SWITCHING_TONE_FREQUENCY, RO}, {BAND, RO}},
         {{LNB_POWER, "1"}, {LNB_FAULT, "1"}, {HI_VOLTAGE_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "1"},
          {LONG_LINE_COMPENSATION_SWITCH, "1"}, {POLARITY, "1"}, {BAND_SWITCHING_TONE_FREQUENCY, "1"}, {BAND, "1"}},
         showlnb_command,
         "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tFault - short detected \a\a\n\tVoltage Range:\t\tUnknown\n"
         "\tLong Line:\t\tOn\n\tPolarization:\t\tHorizontal/Left\n\t44KHz Tone:\t\tOn\n",
         0},
        {"LNB normal",
         {{LNB_POWER, RO}, {HI_VOLTAGE_SWITCH, RO}, {POLARITY_SWITCHING_VOLTAGE, RO}},
         {{LNB_POWER, "1"}, {HI_VOLTAGE_SWITCH, "0"}, {POLARITY_SWITCHING_VOLTAGE, "1"}},
         showlnb_command,
         "\n\tLNB Power:\t\tOn\n\tLNB Status:\t\tNormal\n\tVoltage Range:\t\t11-15v\n"
         "\tLong Line:\t\tOff\n\tPolarization:\t\tVertical/Right\n\t22KHz Tone:\t\tOff\n",
         0},
        {"device without CAM and FPGA",
         {{DSP_VERSION, RO}, {DSP_REVISION, RO}, {DSP_MINOR_REVISION, RO}},
         {{DEVICE_TYPE, "32"}, {RECEIVER_MAC, "02-48-17-00-00-05"}, {DSP_VERSION, "3"}, {DSP_REVISION, "1"},
          {DSP_MINOR_REVISION, "7"}},
         showdevice_command,
         "\n\tDevice Type:\tT8S2\n\tMAC Address:\t02-48-17-00-00-05\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. 7",
         0},
        {"device with CAM and FPGA, control characters replaced",
         {{CAM_VERSION, RO}, {CAM_REVISION, RO}, {FPGA_VERSION, RO}, {FPGA_REVISION, RO}},
         {{DEVICE_TYPE, "42"}, {CAM_VERSION, "1\x1b[2J"}, {CAM_REVISION, "2"}, {FPGA_VERSION, "4"},
          {FPGA_REVISION, "5\r"}},
         showdevice_command,
         "\n\tDevice Type:\tT8VS2CA\n\tMAC Address:\t\n\tDSP Firmware:\tVer. , Rev.  Minor Rev. "
         "\n\tCAM Firmware:\tVer. 1?[2J, Rev. 2\n\tFPGA Firmware:\tVer. 4, Rev. 5?\n",
         0},
        {"LAN without DHCP",
         {{SUBNET_MASK, RO}, {DEFAULT_GATEWAY_IP, RO}, {COMMAND_PORT, RO}, {IGMP_ENABLE, RO},
          {TOTAL_ETHERNET_PACKETS_OUT, RO}},
         {{RECEIVER_MAC, "02-48-17-00-00-06"}, {RECEIVER_IP, "10.0.0.5"}, {SUBNET_MASK, "255.255.255.0"},
          {DEFAULT_GATEWAY_IP, "10.0.0.1"}, {COMMAND_PORT, "40000"}, {IGMP_ENABLE, "1"},
          {TOTAL_ETHERNET_PACKETS_OUT, "123"}},
         showlaninterface_command,
         "\n\tNetwork Interface Settings:\n\n\tReceiver MAC Address:\t\t02-48-17-00-00-06"
         "\n\tReceiver IP:\t\t\t10.0.0.5\n\tReceiver Subnet Mask:\t\t255.255.255.0"
         "\n\tDefault Gateway IP address:\t10.0.0.1\n\tCommand Port:\t\t\t40000"
         "\n\tDHCP:\t\t\t\tOFF \n\tIGMP:\t\t\t\tON \n\n\tEthernet Packets out since boot: 123",
         1},
        {"traffic with 64-bit counters",
         {{TOTAL_ETHERNET_PACKETS_OUT, RO}, {TOTAL_ETHERNET_PACKETS_IN, RO}, {TOTAL_ETHERNET_RECEIVE_ERRORS, RO},
          {TOTAL_DVB_PACKETS_ACCEPTED, RO}, {TOTAL_UNCORRECTABLE_TS_PACKETS, RO}, {TOTAL_MPE_PACKETS, RO}},
         {{TOTAL_ETHERNET_PACKETS_OUT, "1"}, {TOTAL_ETHERNET_PACKETS_IN, "2"}, {TOTAL_ETHERNET_RECEIVE_ERRORS, "3"},
          {TOTAL_DVB_PACKETS_ACCEPTED, "18446744073709551615"}, {TOTAL_UNCORRECTABLE_TS_PACKETS, "5"},
          {TOTAL_MPE_PACKETS, "9223372036854775808"}},
         showtraffic_command,
         "\nLAN interface statistics\n\tCumulative Ethernet Packets out: \t1\n"
         "\tCumulative Ethernet Packets in: \t2\n\tCumulative Ethernet Receive Errors: \t3\n"
         "\n\nSatellite interface statistics\n\tCumulative DVB Packets Accepted:\t18446744073709551615 \n"
         "\tCumulative Uncorrectable TS Packets:\t5\n\tMPE Packets Processed:\t\t\t9223372036854775808 \n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTestReceiver& rx = receiver(c.extra, c.values);
        int result = -1;
        EXPECT_EQ(capture(c.command, result), c.screen);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rx.settingsReads, c.settingsReads);
        // No screen leaves anything in the receiver's applied record.
        EXPECT_TRUE(rx.applied.empty());
    }
}

// A screen or export shows only status that came: without an accepted status
// packet it prints the liveness message, no value, writes no line and fails.
// A command waits through one unanswered status read at most: when the
// liveness probe failed and the sockets were opened again, the status that
// connect fetched stands for the refresh. The device screen and the XML
// status show the values as last read while the receiver answers its probe.
TEST_F(Screens, ScreensAndExportsShowOnlyStatusThatCame)
{
    struct Command {
        const char* name;
        std::function<int(const char* csv)> run;
        bool refreshes;  // reads status even when the probe was answered
        bool csv;        // appends a CSV line
    };
    // Device and XML status are the two commands that skip the refresh when the probe is answered.
    // The three CSV commands are the ones expected to append a line.
    const std::vector<Command> commands = {
        {"lan", [](const char*) { return showlaninterface_command(); }, true, false},
        {"device", [](const char*) { return showdevice_command(); }, false, false},
        {"satellite", [](const char*) { return showsatelliteinterface_command(); }, true, false},
        {"lnb", [](const char*) { return showlnb_command(); }, true, false},
        {"traffic", [](const char*) { return showtraffic_command(); }, true, false},
        {"basic csv", [](const char* csv) { return csvExport_command(false, csv); }, true, true},
        {"extended csv", [](const char* csv) { return csvExport_command(true, csv); }, true, true},
        {"satellite csv", [](const char* csv) { return showsatelliteinterface_command(csv); }, true, true},
        {"xml status", [](const char*) { return xmlStatus_command(); }, false, false},
    };
    struct Link {
        const char* name;
        bool probeAnswered;
        bool statusPort;  // connect fetches the status
        bool statusAnswered;
    };
    // A false probeAnswered stands for a failed probe followed by reopened sockets. Whether that
    // reconnect fetched status depends on the receiver declaring BROADCAST_STATUS_PORT.
    const Link links[] = {
        {"probe answered, status answered", true, false, true},
        {"probe answered, no status", true, false, false},
        {"reconnected, its status came", false, true, true},
        {"reconnected, no status came", false, true, false},
        {"reconnected without a status port, status answered", false, false, true},
        {"reconnected without a status port, no status", false, false, false},
    };
    for (const Link& link : links) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(link.name) + ": " + command.name);
            std::vector<TestReceiver::Word> extra = {{LNB_POWER, RO}};
            if (link.statusPort)
                extra.push_back({BROADCAST_STATUS_PORT, RO});
            // Each run builds a fresh receiver, so the read counters start at zero for every link
            // and command pair.
            CommandTestReceiver& rx = receiver(extra, {{RECEIVER_MAC, "02-48-17-00-00-05"}, {LNB_POWER, "0"}});
            rx.isConnected = link.probeAnswered;
            rx.statusAnswer = link.statusAnswered;
            // Take the device command after a failed probe with no status. It does not refresh,
            // but the reconnect makes reads true, so it prints the message and returns -1. With
            // the probe answered, reads is false and it shows even though no status would come.
            const bool reads = command.refreshes || !link.probeAnswered;
            const bool shown = link.statusAnswered || !reads;
            int result = 0;
            const std::string out = capture([&] { return command.run(m_csv.c_str()); }, result);
            if (shown) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(out.find("not responding"), std::string::npos) << out;
            } else {
                EXPECT_EQ(out, "\nDevice is not responding.\n");
                EXPECT_EQ(result, -1);
            }
            // After a reconnect whose status fetch went unanswered, the command stops there and
            // reads no settings.
            if (link.statusPort && !link.probeAnswered && !link.statusAnswered) {
                EXPECT_EQ(rx.settingsReads, 0);  // nothing more is asked of it
            }
            EXPECT_EQ(rx.statusReads, reads ? 1 : 0);
            // Only CSV commands whose status was shown leave a file. The file is removed after
            // each run so the next starts without one.
            EXPECT_EQ(readFile(m_csv).empty(), !(shown && command.csv));
            std::remove(m_csv.c_str());
        }
    }
}

TEST_F(Screens, CsvStatusLinesAppendWholeLines)
{
    // DVB_ACCEPTED holds a newline, which must come out as ? so it cannot split the CSV line.
    receiver({{DATA_SYNC_LOSS, RO}, {LNB_FAULT, RO}, {CARRIER_TO_NOISE, RO}, {DVB_ACCEPTED, RO},
              {TOTAL_DVB_PACKETS_ACCEPTED, RO}, {TOTAL_UNCORRECTABLE_TS_PACKETS, RO}, {ETHERNET_TRANSMIT, RO},
              {ETHERNET_RECEIVE, RO}, {ETHERNET_PACKET_DROPPED, RO}, {ETHERNET_RECEIVE_ERROR, RO},
              {TOTAL_ETHERNET_PACKETS_OUT, RO}},
             {{DEVICE_TYPE, "32"}, {RECEIVER_MAC, "02-48-17-00-00-07"}, {RECEIVER_IP, "10.0.0.7"},
              {DATA_SYNC_LOSS, "2"}, {SIGNAL_STRENGTH_AS_PERCENTAGE, "80"}, {SIGNAL_LOCK, "1"}, {DATA_LOCK, "0"},
              {LNB_FAULT, "0"}, {VBER, "0.5"}, {UNCORRECTABLES, "4"}, {CARRIER_TO_NOISE, "12.5"},
              {DVB_ACCEPTED, "9\n"}, {TOTAL_DVB_PACKETS_ACCEPTED, "10"}, {TOTAL_UNCORRECTABLE_TS_PACKETS, "11"},
              {ETHERNET_TRANSMIT, "12"}, {ETHERNET_RECEIVE, "13"}, {ETHERNET_PACKET_DROPPED, "14"},
              {ETHERNET_RECEIVE_ERROR, "15"}, {TOTAL_ETHERNET_PACKETS_OUT, "16"}});
    int result = -1;
    // Both exports append to the same file, basic first, so the file ends with two lines in that
    // order.
    EXPECT_EQ(capture([this] { return csvExport_command(false, m_csv.c_str()); }, result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(capture([this] { return csvExport_command(true, m_csv.c_str()); }, result), "");
    EXPECT_EQ(result, 0);
    // Fields follow the basic export's order, each with a trailing comma, and DEVICE_TYPE 32 is
    // written as its name T8S2.
    const std::string basic = "T8S2,02-48-17-00-00-07,10.0.0.7,2,80,1,0,0,0.5,4,12.5,,9?,10,11,";
    const std::vector<std::string> lines = csvLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], basic);
    // The extended line is the basic one followed by ETHERNET_TRANSMIT through
    // TOTAL_ETHERNET_PACKETS_OUT.
    EXPECT_EQ(lines[1], basic + "12,13,14,15,16,");
}

TEST_F(Screens, CsvFileThatCannotBeWrittenIsReported)
{
    receiver({}, {});
    const std::string missingDir = m_dir + "/missing/status.csv";
    struct Case {
        std::string path;
        std::string output;
    };
    // Each error names the path, the errno number and its text, and the command returns -1. The
    // CSV export and the satellite screen with a CSV path report the same way.
    const Case cases[] = {
        {missingDir, "ERROR: Could not write to file \"" + missingDir + "\" due to error: [2] No such file or directory\n"},
        {m_dir, "ERROR: Could not write to file \"" + m_dir + "\" due to error: [21] Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int result = 0;
        EXPECT_EQ(capture([&] { return csvExport_command(false, c.path.c_str()); }, result), c.output);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(capture([&] { return showsatelliteinterface_command(c.path.c_str()); }, result), c.output);
        EXPECT_EQ(result, -1);
    }

    // A FIFO without a reader: refused at once with the error of the open.
    const std::string fifo = m_dir + "/fifo";
    // Opening a FIFO for writing without blocking fails with ENXIO while no reader has it open, so
    // the export reports error 6 instead of waiting.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int result = 0;
    EXPECT_EQ(capture([&] { return csvExport_command(true, fifo.c_str()); }, result),
              "ERROR: Could not write to file \"" + fifo + "\" due to error: [6] No such device or address\n");
    EXPECT_EQ(result, -1);

    // A device that takes no data: the error of the write.
    EXPECT_EQ(capture([&] { return csvExport_command(false, "/dev/full"); }, result),
              "ERROR: Could not write to file \"/dev/full\" due to error: [28] No space left on device\n");
    EXPECT_EQ(result, -1);
    // The FIFO is removed here so TearDown's rmdir finds the folder empty.
    std::remove(fifo.c_str());
}

TEST_F(Screens, CsvLinesGoToAFifoWithAReaderAndToCharacterDevices)
{
    receiver({}, {{DEVICE_TYPE, "32"}, {RECEIVER_MAC, "02-48-17-00-00-07"}});
    const std::string fifo = m_dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens first and non-blocking, so its open returns with no writer present. With a
    // reader holding the FIFO, the export's open for writing succeeds.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int result = -1;
    EXPECT_EQ(capture([&] { return csvExport_command(false, fifo.c_str()); }, result), "");
    EXPECT_EQ(result, 0);
    char line[256] = {};
    // One read gets the whole line the export wrote: time field, device name, MAC and a final
    // newline.
    const ssize_t n = read(reader, line, sizeof line - 1);
    close(reader);
    std::remove(fifo.c_str());
    ASSERT_GT(n, 0);
    const std::string text(line, static_cast<size_t>(n));
    EXPECT_TRUE(std::regex_search(text, kTimeField)) << text;
    EXPECT_NE(text.find(",T8S2,02-48-17-00-00-07,"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');

    // /dev/null is a character device rather than a regular file, and the export writes to it
    // without error.
    EXPECT_EQ(capture([] { return csvExport_command(true, "/dev/null"); }, result), "");
    EXPECT_EQ(result, 0);
}
