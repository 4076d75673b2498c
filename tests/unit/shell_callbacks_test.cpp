// The shell's callbacks: usage texts, refusals of missing and unreadable
// words, the values they hand to the commands, the prompt's host name and
// the list choice. Each callback gets an argument array of exactly its word
// count, so a read past the count is an AddressSanitizer report.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestReceiver.h"
#include "FakeCliTerminal.h"
#include "ShellCallbacks.h"
#include "ShellSetup.h"
#include "TableReceiver.h"
#include "commands/Session.h"
#include "shell/cli.h"

namespace {

using Sent = std::map<ReceiverParameter, std::string>;

// This text is printed by the commands themselves. Seeing it proves a callback accepted its words
// and passed them on.
const char kNotLoggedIn[] = "\nError: Not logged in to any device.  Use LOGIN command.\n";
const char kOnOrOff[] = "\nMust specify either \"on\" or \"off\".\n";
const char kNoPids[] = "\nNo valid packet identifiers specified.\n";
const char kTooLarge[] = "Parameter too large to represent\n";

const char kUsageMapPid[] = "\nadd pid raw <ip-address> <port> <pid1> [<pid2>...]\n"
                            "Configure receiver to forward a stream identified by <pid> \n"
                            "to the provided IP address and port.\n";
const char kUsageUnmapPid[] = "\ndel pid raw <ip-address> <port> <pid1> [<pid2>...]\n"
                              "Configure receiver to stop forwarding a stream identified by \n"
                              "a PID, IP address and port combination.\n";
const char kUsageShowProgramsNumber[] = "\nshow programs <program #> [<IP Address> <port>]\n"
                                        "Lists the destinations and program numbers for video\n"
                                        "programs being forwarded.\n";
const char kUsageAddVProgram[] = "\nadd program <Prog Number> <ip address> <port> \n"
                                 "Creates configuration for forwarding a video program\nto a destination.\n";
const char kUsageModVProgram[] = "\nmodify program <Prog Number> <ip address> <port> \n"
                                 "Creates configuration for forwarding a video program\nto a destination.\n";
const char kUsageDelVProgram[] = "\ndelete program <Prog Number> [<ip address> <port>]\n"
                                 "Deletes configuration for forwarding a video program\nto a destination.\n";
const char kUsageAddDProgram[] = "\nadd dprogram <Prog Number> \nCreates configuration for processing a data program.\n";
const char kUsageDelDProgram[] =
    "\ndelete dprogram <Prog Number> \nDeletes configuration for processing a data program.\n";
const char kUsageGoldCode[] = "\ngold <gold-code-value> \nSet modulator gold code in use for signal being received.\n";
const char kUsageIsi[] = "\nisi <on> | <off>\nTurns on or off DVB-S2 input stream identifier (ISI) filtering.\n"
                         "The ISI filter may be used by your receiver to filter streams\nwhen it is in DVB-S2 mode.\n";
const char kUsageSetIsi[] = "\nset isi <Input-Stream-ID> \nSet the DVB-S2 input stream identifier (ISI) filter value.\n"
                            "The ISI filter may be used by your receiver to filter\n"
                            "streams based on this value when it is in DVB-S2 mode.\n";
const char kUsageUpdateFirmware[] =
    "\nupdate firmware <firmware-code-file>\nUpdates receiver firmware using given code file.\n";
const char kUsageExit[] = "\nexit\nExit RXMT command line interface.\n";

// Holds what one callback returned together with everything it wrote to stdout and stderr.
struct Output {
    int result = 0;
    std::string out;
    std::string err;
};

// Runs the callback with an argument array of exactly words.size() entries.
Output call(cli_callback callback, const std::vector<std::string>& words, cli_def* cli = nullptr)
{
    // The copies give every word writable storage, since the callback takes char*. The array holds
    // exactly words.size() pointers and no trailing null entry.
    std::vector<std::string> storage(words);
    std::unique_ptr<char*[]> argv(new char*[storage.size()]);
    for (size_t i = 0; i < storage.size(); ++i)
        argv[i] = &storage[i][0];
    Output o;
    // Flushing first keeps earlier buffered output out of the capture.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The command name is always "command"; only the argument words vary between cases.
    o.result = callback(cli, "command", argv.get(), static_cast<int>(storage.size()));
    // Flushing after the call makes sure the callback's buffered stdout lands in the capture
    // before it is read.
    std::fflush(stdout);
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
    return o;
}

// Joins the words with single spaces to label each case in failure traces.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// Runs one line through a shell with the whole command tree.
class ShellLine {
public:
    // Gives the shell the fake terminal before registering commands, so terminal output is
    // collected in term rather than written anywhere real.
    ShellLine()
    {
        cli = cli_init();
        cli_set_terminal(cli, &term);
        registerShellCommands(cli);
    }
    ~ShellLine() { cli_done(cli); }
    // Copying is deleted because the destructor frees cli; a copy would free it a second time.
    ShellLine(const ShellLine&) = delete;
    ShellLine& operator=(const ShellLine&) = delete;

    // Returns only stdout. Anything sent to the terminal is checked separately through term.out.
    std::string run(const std::string& line)
    {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        cli_run_command(cli, line.c_str());
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    cli_def* cli = nullptr;
    FakeCliTerminal term;
};

class ShellCallbacks : public ::testing::Test {
protected:
    // Ending the session before and after each test keeps a login from one test out of the next.
    void SetUp() override { endSession(); }
    void TearDown() override { endSession(); }
};

TEST_F(ShellCallbacks, QuestionMarkGivesTheUsageText)
{
    // Each line ends in a question mark and must print exactly its usage text. "li ?x" shows that
    // an abbreviated command with text after the mark still gets the login usage.
    const struct {
        const char* line;
        const char* usage;
    } cases[] = {
        {"login ?", "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.\n"},
        {"li ?x", "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.\n"},
        {"ip address ?",
         "\nip address <ip-address> <net-mask>\nSets the external LAN interface's IP address and network mask.\n"
         "USE WITH CAUTION!\n"},
        {"gateway ?", "\ngateway <ip-address>\nSets the receiver's default route (a.k.a. gateway address).\n"},
        {"igmp ?", "\nigmp <on> | <off>\nTurns on or off IGMP functionality on the receiver.\n"},
        {"dhcp ?", "\ndhcp <on> | <off>\nTurns on or off DHCP functionality on the receiver.\n"},
        {"show traffic ?",
         "\nshow traffic\nDisplays traffic statistics for both network and satellite interfaces.\n"},
        {"show satellite ?",
         "\nshow satellite\nDisplays satellite interface settings and signal quality measures.\n"},
        {"show tuner ?", "\nshow satellite\nDisplays satellite interface settings and signal quality measures.\n"},
        {"show lnb ?", "\nshow lnb\nDisplays LNB control settings and status.\n"},
        {"show device ?", "\nshow device\nDisplays device type and firmware information.\n"},
        {"show lan ?", "\nshow lan interface\nDisplay configuration of receiver's LAN interface.\n"},
        {"symbolrate ?",
         "\ntuner symbolrate <value-MSPS>\nSets the symbol rate for the receiver tuner in mega symbols per second.\n"},
        {"frequency ?", "\nreceive frequency <value-MHz>\nSets the receive frequency of the receiver in megahertz.\n"},
        {"mode ?", "\nreceiver mode <DVB-S> | <DVB-S2>\nConfigure receiver's operating mode as DVB-S or DVB-S2.\n"},
        {"lnb power ?", "\nlnb power <on> | <off>\nTurns on or off power the receiver provides to the LNB.\n"},
        {"lnb voltage ?",
         "\nlnb voltage <11-15v> | <13-18v> | <21v>\nConfigure voltage range used to control receiver's LNB.\n"},
        {"lnb line compensation ?", "\nlnb line compensation <on> | <off>\nTurns on or off long line compensation.\n"},
        {"lnb polarization ?",
         "\nlnb polarization <horizontal> | <vertical> | <left> | <right>\nConfigure LNB polarization.\n"},
        {"lnb tone ?", "\nlnb tone <on> | <off>\nTurns on or off a tone the receiver provides to the LNB.\n"},
        {"lnb frequency ?",
         "\nlnb frequency <22KHz> | <44KHz>\nSpecifies frequency of tone used for band selection on LNB.\n"},
        {"add pid mpe ?",
         "\nadd pid mpe <value-1> [<value-2> ... <value-n>]\nAdds packet identifiers (PIDs) to the MPE processing "
         "list.\n"},
        {"delete pid mpe ?",
         "\ndelete pid mpe <value-1> [<value-2> ... <value-n>]\nRemoves packet identifiers (PIDs) from the MPE "
         "processing list.\n"},
        {"show pids ?", "\nshow pids\nLists the PIDs currently specified to be MPE processed or mapped.\n"},
        {"add pid raw ?", kUsageMapPid},
        {"delete pid raw ?", kUsageUnmapPid},
        {"show map ?", "\nshow map\nLists the PIDs and destinations being mapped by the receiver.\n"},
        {"show guide ?", "\nshow guide\nDisplays the contents of the program guide.\n"},
        {"show programs ?",
         "\nshow programs <program #> <IP Address> <port>\nLists the destinations and program numbers for video\n"
         "programs being forwarded.\n"},
        {"add vprogram ?", kUsageAddVProgram},
        {"mod vprogram ?", kUsageModVProgram},
        {"delete vprogram ?", kUsageDelVProgram},
        {"add dprogram ?", kUsageAddDProgram},
        {"delete dprogram ?", kUsageDelDProgram},
        {"gold code ?", kUsageGoldCode},
        {"isi ?", kUsageIsi},
        {"set isi ?", kUsageSetIsi},
        {"modcod ?",
         "\nmodcod <modcod-value> \nSet DVB-S2 modulator MODCOD value to one of:\n"
         "\tANY, 1/4 QPSK, 1/3 QPSK, 2/5 QPSK, 1/2 QPSK, 3/5 QPSK,\n"
         "\t2/3 QPSK, 3/4 QPSK, 4/5 QPSK, 5/6 QPSK, 8/9 QPSK 9/10 QPSK\n"
         "\t3/5 8PSK, 2/3 8PSK, 3/4 8PSK, 5/6 8PSK, 8/9 8PSK, 9/10 8PSK\n"
         "\t2/3 16PSK, 3/4 16PSK, 4/5 16PSK, 5/6 16PSK, 8/9 16PSK, 9/10 16PSK\n"
         "Use value 'ANY' for DVB-S2 single stream operation.  Use a specific\n"
         "MODCOD value to select desired stream when receiving a DVB-S2\nmulti-stream signal.\n"},
        {"set password ?", "\nset password\nChange the receiver password.\n"},
        {"reboot ?", "\nreboot\nReboots the receiver currently logged into.\n"},
        {"logout ?", "\nlogout\nDisconnects from the Kavix receiver if logged in.\n"},
        {"list ?", "\nlist\nList receivers on local subnetwork.\n"},
        {"save ?", "\nsave <filename>\nSave receiver's configuration to given file.\n"},
        {"load ?", "\nload <filename>\nLoad receiver's configuration from the given file.\n"},
        {"update firmware ?", kUsageUpdateFirmware},
        {"show version ?", "\nshow version\nDisplays the version of RXMT software being run.\n"},
        {"exit ?", kUsageExit},
    };
    ShellLine shell;
    // A host with an address is set first, so the loop can confirm that no usage answer resets it.
    cli_set_hostname(shell.cli, "RXMT 10.0.0.9");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(shell.run(c.line), c.usage);
        EXPECT_EQ(shell.term.out, "");
        // A usage answer changes no prompt.
        EXPECT_EQ(shell.cli->host_name, "RXMT 10.0.0.9");
    }
}

// One callback run and its expectations: the exact stdout text, the exact stderr text, and the
// return value.
struct Case {
    cli_callback callback;
    std::vector<std::string> words;
    std::string out;
    std::string err;
    int result;
};

void check(const Case& c, cli_def* cli = nullptr)
{
    SCOPED_TRACE(joined(c.words));
    const Output o = call(c.callback, c.words, cli);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.result, c.result);
}

// The callbacks are called directly, without a login. Each refusal here must come from the
// callback's own word checks, before any command's login test.
TEST_F(ShellCallbacks, MissingAndMalformedWordsAreRefusedByTheCallback)
{
    const char kBadSymbolRate[] = "\nInvalid symbol rate specified.\n";
    const char kBadFrequency[] = "\nInvalid receive frequency specified.\n";
    const char kBadProgram[] = "\nInvalid program number specified.\n";
    const char kBadPort[] = "\nInvalid port destination specified.\n";
    const char kMalformed[] = "Missing or malformed integer value\n";
    // On/off words fit a case-insensitive prefix test: later "ONE" reads as on and "Office" as
    // off, while "of" and "o" match neither. The ISI switch with no word prints its usage and
    // returns 0, unlike the other switches, which return -1.
    const Case cases[] = {
        // on/off words
        {cb_igmp_command, {}, kOnOrOff, "", -1},
        {cb_dhcp_command, {}, kOnOrOff, "", -1},
        {cb_lnbpower_command, {}, kOnOrOff, "", -1},
        {cb_lnbpower_command, {"of"}, kOnOrOff, "", -1},
        {cb_lnbtone_command, {"maybe"}, kOnOrOff, "", -1},
        {cb_linecompensation_command, {"o"}, kOnOrOff, "", -1},
        {cb_ISI_command, {}, kUsageIsi, "", 0},
        {cb_ISI_command, {"yes"}, kOnOrOff, "", -1},
        // required words
        {cb_lnbvoltage_command, {}, "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n", "", -1},
        {cb_lnbpolarization_command,
         {},
         "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n",
         "",
         -1},
        {cb_lnbtonefrequency_command, {}, "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.\n", "", -1},
        // floats
        {cb_sym_command, {}, kBadSymbolRate, "", -1},
        {cb_sym_command, {"12.5x"}, kBadSymbolRate, "", -1},
        {cb_sym_command, {"inf"}, kBadSymbolRate, "", -1},
        {cb_sym_command, {"0x1p3"}, kBadSymbolRate, "", -1},
        {cb_sym_command, {"1e-60"}, kBadSymbolRate, "", -1},  // would read as 0, the automatic rate
        {cb_sym_command, {"1e60"}, kBadSymbolRate, "", -1},
        {cb_rfreq_command, {"abc"}, kBadFrequency, "", -1},
        {cb_rfreq_command, {}, kBadFrequency, "", -1},
        // PID lists
        {cb_addpidmpe_command, {}, kNoPids, "", -1},
        {cb_addpidmpe_command, {"abc", "100"}, kNoPids, "Parameter should be an integer value\n", -1},
        {cb_delpidmpe_command, {"100", "99999999999"}, kNoPids, kTooLarge, -1},
        {cb_delpidmpe_command, {"-2147483649"}, kNoPids, kTooLarge, -1},
        // raw maps: fewer than three words give the usage; an unreadable port
        // or PID is refused with it
        {cb_mappid_command, {"10.0.0.1", "5000"}, kUsageMapPid, "", 0},
        {cb_mappid_command, {"10.0.0.1", "port", "100"}, kUsageMapPid, "", -1},
        {cb_mappid_command, {"10.0.0.1", "5000", "1x"}, kUsageMapPid, "", -1},
        {cb_unmappid_command, {"10.0.0.1", "99999999999", "100"}, kUsageUnmapPid, kTooLarge, -1},
        // show programs
        {cb_showPrograms_command, {"0"}, kUsageShowProgramsNumber, "", 0},
        {cb_showPrograms_command, {"abc"}, kUsageShowProgramsNumber, "", 0},
        {cb_showPrograms_command, {"0", "10.0.0.1", "5000"}, kUsageShowProgramsNumber, "", 0},
        {cb_showPrograms_command, {"5", "10.0.0.1", "port"}, kUsageShowProgramsNumber, "", -1},
        {cb_showPrograms_command, {"5", "10.0.0.1"}, "", "", 0},
        {cb_showPrograms_command, {"5", "10.0.0.1", "5000", "x"}, "", "", 0},
        // programs
        {cb_addVProgram_command, {}, kUsageAddVProgram, "", 0},
        {cb_addVProgram_command, {"5"}, kUsageAddVProgram, "", -1},
        {cb_addVProgram_command, {"5", "10.0.0.1", "port"}, kUsageAddVProgram, "", -1},
        {cb_addVProgram_command, {"five", "10.0.0.1", "5000"}, kUsageAddVProgram, "", -1},
        {cb_modVProgram_command, {}, kUsageModVProgram, "", 0},
        {cb_modVProgram_command, {"5", "10.0.0.1"}, kUsageModVProgram, "", -1},
        {cb_modVProgram_command, {"5", "10.0.0.0", "5000"}, "Invalid IP Address specified\n", "", -1},
        {cb_modVProgram_command, {"five", "10.0.0.1", "5000"}, kBadProgram, kMalformed, -1},
        {cb_modVProgram_command, {"-1", "10.0.0.1", "5000"}, kBadProgram, "", -1},
        {cb_modVProgram_command, {"5", "10.0.0.1", "65536"}, kBadPort, "", -1},
        {cb_modVProgram_command, {"5", "10.0.0.1", "-1"}, kBadPort, "", -1},
        {cb_modVProgram_command, {"5", "10.0.0.1", "99999999999"}, kBadPort, kTooLarge, -1},
        {cb_delVProgram_command, {}, kUsageDelVProgram, "", 0},
        {cb_delVProgram_command, {"abc"}, kUsageDelVProgram, "", -1},
        {cb_delVProgram_command, {"5", "10.0.0.1"}, kUsageDelVProgram, "", -1},
        {cb_addDProgram_command, {}, kUsageAddDProgram, "", 0},
        {cb_addDProgram_command, {"x"}, kUsageAddDProgram, "", -1},
        {cb_delDProgram_command, {"7z"}, kUsageDelDProgram, "", -1},
        // single numbers
        {cb_setgoldcode_command, {}, kUsageGoldCode, "", 0},
        {cb_setgoldcode_command, {"1.5"}, kUsageGoldCode, "", -1},
        {cb_setISI_command, {"abc"}, kUsageSetIsi, "", -1},
        {cb_setISI_command, {"4294967296"}, kUsageSetIsi, kTooLarge, -1},
        // words the command needs
        {cb_modcod_command, {}, std::string("\nmodcod <modcod-value> ") + "\nSet DVB-S2 modulator MODCOD value to one of:\n"
                                    "\tANY, 1/4 QPSK, 1/3 QPSK, 2/5 QPSK, 1/2 QPSK, 3/5 QPSK,\n"
                                    "\t2/3 QPSK, 3/4 QPSK, 4/5 QPSK, 5/6 QPSK, 8/9 QPSK 9/10 QPSK\n"
                                    "\t3/5 8PSK, 2/3 8PSK, 3/4 8PSK, 5/6 8PSK, 8/9 8PSK, 9/10 8PSK\n"
                                    "\t2/3 16PSK, 3/4 16PSK, 4/5 16PSK, 5/6 16PSK, 8/9 16PSK, 9/10 16PSK\n"
                                    "Use value 'ANY' for DVB-S2 single stream operation.  Use a specific\n"
                                    "MODCOD value to select desired stream when receiving a DVB-S2\n"
                                    "multi-stream signal.\n",
         "", 0},
        {cb_updatefirmware_command, {}, kUsageUpdateFirmware, "", 0},
        // the shell's own
        {cb_exit_command, {}, "", "", CLI_QUIT},
        {cb_exit_command, {"now"}, "", "", CLI_QUIT},
        {cb_exit_command, {"?"}, kUsageExit, "", 0},
        {cb_version_command, {}, "\nRXMT Version 2.1.10\n", "", 0},
        {cb_sleep_command, {}, "", "", 0},
        {cb_sleep_command, {"abc"}, "", "", 0},
        {cb_sleep_command, {"0"}, "", "", 0},
        {cb_sleep_command, {"-5"}, "", "", 0},
    };
    // The sleep cases at the end of the table must return at once; the clock bounds the whole
    // table to under one second.
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases)
        check(c);
    // None of the sleeps above pauses.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Each case holds words the callback can read. Reaching kNotLoggedIn proves the words passed its
// checks, including padded " 0x10 ", a PID list broken by "abc" and a trailing extra word.
TEST_F(ShellCallbacks, ReadableWordsReachTheCommand)
{
    // Not logged in: the callback passes its words on and the command's login
    // test answers.
    const Case passed[] = {
        {cb_showlaninterface_command, {}, kNotLoggedIn, "", -1},
        {cb_lnbpower_command, {"ONE"}, kNotLoggedIn, "", -1},
        {cb_ISI_command, {"off"}, kNotLoggedIn, "", -1},
        {cb_sym_command, {"auto"}, kNotLoggedIn, "", -1},
        {cb_setgoldcode_command, {" 0x10 "}, kNotLoggedIn, "", -1},
        {cb_addpidmpe_command, {"100", "abc", "200"}, kNotLoggedIn, "", -1},
        {cb_mappid_command, {"10.0.0.1", "5000", "100", "200"}, kNotLoggedIn, "", -1},
        {cb_showPrograms_command, {}, kNotLoggedIn, "", -1},
        {cb_showPrograms_command, {"5"}, kNotLoggedIn, "", -1},
        {cb_delVProgram_command, {"5", "10.0.0.1", "5000"}, kNotLoggedIn, "", -1},
        {cb_modVProgram_command, {"5", "10.0.0.1", "5000", "PMT"}, kNotLoggedIn, "", -1},
        {cb_setpassword_command, {"newpass"}, kNotLoggedIn, "", -1},
        {cb_gateway_command, {}, kNotLoggedIn, "", -1},
        {cb_save_command, {"rx.xml"}, kNotLoggedIn, "", -1},
        {cb_load_command, {}, kNotLoggedIn, "", -1},
        {cb_updatefirmware_command, {"code.bin"}, kNotLoggedIn, "", -1},
    };
    for (const Case& c : passed)
        check(c);
}

TEST_F(ShellCallbacks, SettingWordsAreReadIntoTheValuesSent)
{
    // Pairs a callback run with the single batch of parameter values the test receiver should
    // record.
    struct Setting {
        cli_callback callback;
        std::vector<std::string> words;
        Sent sent;
    };
    // Traced values: "27.5" MSPS is sent as 27500 with automatic rate off, and "AUTOMATIC" as rate
    // 0 with automatic on. "0x10" gives 16 and "010" gives 8 under automatic base detection. The
    // modcod values 7 and 22 match the places of 3/4 QPSK and 8/9 16PSK in the usage list,
    // counting ANY as 0. "8/916psk" shows that spacing and case are ignored.
    const Setting cases[] = {
        {cb_lnbpower_command, {"ONE"}, {{LNB_POWER, "1"}}},
        {cb_lnbpower_command, {"Office"}, {{LNB_POWER, "0"}}},
        {cb_linecompensation_command, {"on"}, {{LONG_LINE_COMPENSATION_SWITCH, "1"}}},
        {cb_lnbtone_command, {"OFF"}, {{BAND, "0"}}},
        {cb_ISI_command, {"On"}, {{ISI_ENABLE, "1"}}},
        {cb_sym_command, {"27.5"}, {{AUTO_SYMBOL_RATE, "0"}, {SYMBOL_RATE, "27500"}}},
        {cb_sym_command, {"AUTOMATIC"}, {{AUTO_SYMBOL_RATE, "1"}, {SYMBOL_RATE, "0"}}},
        {cb_rfreq_command, {" 1234.5 "}, {{LBAND_FREQUENCY, "1234.5"}}},
        {cb_setgoldcode_command, {"0x10"}, {{GOLD_CODE, "16"}}},
        {cb_setISI_command, {"010"}, {{INPUT_STREAM_IDENTIFIER, "8"}}},
        {cb_modcod_command, {"3/4", "QPSK"}, {{TARGET_MODCOD, "7"}}},
        {cb_modcod_command, {"8/916psk"}, {{TARGET_MODCOD, "22"}}},
        {cb_lnbvoltage_command, {"21v"}, {{HI_VOLTAGE_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "0"}}},
        {cb_lnbtonefrequency_command, {"44KHz"}, {{BAND_SWITCHING_TONE_FREQUENCY, "1"}}},
        {cb_lnbpolarization_command, {"left"}, {{POLARITY, "1"}}},
        {cb_receivermode_command, {"dvb-s2"}, {{DVB_SIGNAL_TYPE_CONTROL, "2"}}},
        {cb_gateway_command, {"10.0.0.254"}, {{DEFAULT_GATEWAY_IP, "10.0.0.254"}}},
        {cb_dhcp_command, {"on"}, {{DHCP_ENABLE, "1"}}},
    };
    // Every parameter any case sends is registered read-write, so the receiver accepts each batch
    // instead of refusing an unknown parameter.
    std::vector<TestReceiver::Word> words;
    for (ReceiverParameter p :
         {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, IGMP_ENABLE, DHCP_ENABLE, SYMBOL_RATE, LBAND_FREQUENCY,
          HI_VOLTAGE_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LNB_POWER,
          LONG_LINE_COMPENSATION_SWITCH, BAND, POLARITY, DVB_SIGNAL_TYPE_CONTROL, GOLD_CODE, ISI_ENABLE,
          INPUT_STREAM_IDENTIFIER, TARGET_MODCOD, AUTO_SYMBOL_RATE})
        words.push_back({p, CommandTestReceiver::RW});
    for (const Setting& c : cases) {
        SCOPED_TRACE(joined(c.words));
        // A fresh logged-in receiver is installed per case, so applied holds only that case's
        // batch.
        CommandTestReceiver& rx = installLoggedIn(words);
        const Output o = call(c.callback, c.words);
        EXPECT_EQ(o.result, 0) << o.out;
        EXPECT_EQ(o.err, "");
        // Exactly one batch is expected: a setting command must send its values together, not one
        // at a time.
        ASSERT_EQ(rx.applied.size(), 1u) << o.out;
        EXPECT_EQ(rx.applied[0], c.sent);
    }
}

TEST_F(ShellCallbacks, PidListsEndAtTheFirstWordThatIsNoNumber)
{
    // Twenty slots leave room beyond the limit of sixteen, so the cap is what stops the last case.
    ProgramModelSizes sizes;
    sizes.slots = 20;
    struct PidCase {
        std::vector<std::string> words;
        int mpeSlots;  // slots 0.. made Generic MPE, numbered 100, 101, ...
    };
    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(std::to_string(100 + i));
    // "0x65" is 101 and "0146" is octal 102, so the second case fills slots up to 102 and then
    // stops at "1.5". The first case stops at "abc", and "102" after it is never read.
    const PidCase cases[] = {
        {{"100", "abc", "102"}, 1},
        {{"100", "0x65", "0146", "1.5", "103"}, 3},  // automatic base
        {twenty, 16},                                // at most 16 at once
    };
    for (const PidCase& c : cases) {
        SCOPED_TRACE(joined(c.words));
        TableReceiver& rx = installProgramModel(sizes);
        const Output o = call(cb_addpidmpe_command, c.words);
        EXPECT_EQ(o.result, 0) << o.out;
        for (int slot = 0; slot < 20; ++slot) {
            SCOPED_TRACE(slot);
            if (slot < c.mpeSlots) {
                EXPECT_EQ(rx.current(VPROGRAM_TYPE, slot), "128");
                EXPECT_EQ(rx.current(VPROGRAM_NUMBER, slot), std::to_string(100 + slot));
            } else {
                // Slots past the PIDs taken must keep type "0", which shows the list stopped
                // rather than skipping the bad word.
                EXPECT_EQ(rx.current(VPROGRAM_TYPE, slot), "0");
            }
        }
    }
}

TEST_F(ShellCallbacks, RawMapStopsAtTheFirstRefusedPid)
{
    TableReceiver& rx = installProgramModel();
    // 9000 is the refused PID. The error names it, and 200 after it must not appear.
    const Output o = call(cb_mappid_command, {"10.0.0.1", "5000", "100", "9000", "200"});
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(rx.applied.size(), 1u);  // PID 100 only; 200 is never tried
    EXPECT_NE(o.out.find("(9000)"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("(200)"), std::string::npos) << o.out;
}

TEST_F(ShellCallbacks, PromptHostNameFollowsTheLogin)
{
    // One shell serves all cases. Its cli is handed to each callback so the callback can change
    // the prompt's host name.
    ShellLine shell;
    struct HostCase {
        const char* name;
        bool loggedIn;  // a receiver at 10.0.0.9 is logged in first
        cli_callback callback;
        std::vector<std::string> words;
        const char* host;
        bool stillLoggedIn;
    };
    // host is the prompt name expected after the callback and stillLoggedIn the session state. A
    // plain reboot keeps the session but drops the address from the prompt, while a refused
    // address change keeps both.
    const HostCase cases[] = {
        {"login without address", true, cb_login_command, {}, "RXMT", false},
        {"login with a bad address", true, cb_login_command, {"10.0.0.0"}, "RXMT", false},
        {"logout", true, cb_logout_command, {}, "RXMT", false},
        {"logout usage", true, cb_logout_command, {"?"}, "RXMT 10.0.0.9", true},
        {"reboot not logged in", false, cb_reboot_command, {}, "RXMT", false},
        {"reboot", true, cb_reboot_command, {}, "RXMT", true},
        {"address change", true, cb_setip_command, {"10.0.0.7", "255.255.255.0"}, "RXMT", false},
        {"address change refused", true, cb_setip_command, {"10.0.0.7"}, "RXMT 10.0.0.9", true},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        endSession();
        if (c.loggedIn) {
            CommandTestReceiver& rx = installLoggedIn({{RECEIVER_IP, CommandTestReceiver::RW},
                                                       {SUBNET_MASK, CommandTestReceiver::RW}});
            rx.setCurrent({{RECEIVER_IP, "10.0.0.9"}});
            session().loginAccepted("secret");
        }
        // The prompt is set from the session before the callback runs, so each case starts from
        // the host its login state gives.
        setPromptHost(shell.cli, session().loggedIn());
        (void)call(c.callback, c.words, shell.cli);
        EXPECT_EQ(shell.cli->host_name, c.host);
        EXPECT_EQ(session().loggedIn(), c.stillLoggedIn);
    }
}

TEST_F(ShellCallbacks, ListChoiceReadsOneBoundedLine)
{
    const char kPrompt[] = "\nSelect receiver by number to connect to or 0 to exit: ";
    // keys is the typed input, count the number of listed receivers, chosen the expected result
    // and echo what appears after the prompt. keysLeft is how many keys stay unread.
    const struct {
        const char* keys;
        int count;
        int chosen;
        const char* echo;
        size_t keysLeft;
    } cases[] = {
        {"2\n", 3, 2, "2\n", 0},
        {"  3\n", 3, 3, "3\n", 0},
        {"0\n", 3, 0, "0\n", 0},
        {"4\n", 3, 0, "4\n", 0},
        {"-1\n", 3, 0, "-1\n", 0},
        {"abc\n", 3, 0, "\n", 0},
        {"\n", 3, 0, "\n", 0},
        {"", 3, 0, "\n", 0},          // end of input selects nothing
        {"2", 3, 2, "2\n", 0},        // the line ends with the input
        {"1\rsh v\n", 3, 1, "1\n", 5},
        {"00012\n", 20, 1, "1\n", 0},  // only the first four characters count: 1, not 12
        {"12345678901234567890\nexit\n", 5, 0, "1234\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A bare shell with no commands is enough, since listSelection only talks to the terminal.
        cli_def* cli = cli_init();
        FakeCliTerminal term(c.keys);
        cli_set_terminal(cli, &term);
        EXPECT_EQ(listSelection(cli, c.count), c.chosen);
        EXPECT_EQ(term.out, std::string(kPrompt) + c.echo);
        EXPECT_EQ(term.keysLeft(), c.keysLeft);
        // The choice waits for its keys without the idle limit.
        for (int wait : term.waits)
            EXPECT_EQ(wait, 0);
        cli_done(cli);
    }
}

TEST_F(ShellCallbacks, ListChoiceIsAskedOnTheErrorStreamUnderAFilter)
{
    cli_def* cli = cli_init();
    FakeCliTerminal term("1\n");
    cli_set_terminal(cli, &term);
    // With capturing set, the prompt and echo go to the error stream, and the normal output stays
    // empty.
    cli->capturing = true;
    EXPECT_EQ(listSelection(cli, 1), 1);
    EXPECT_EQ(term.out, "");
    EXPECT_EQ(term.err, "\nSelect receiver by number to connect to or 0 to exit: 1\n");
    cli->capturing = false;
    cli_done(cli);
}

TEST_F(ShellCallbacks, IntegerReaders)
{
    // forced decides whether an absent or unreadable word is refused with a message or reported
    // quietly as Absent. Too-large values are refused either way.
    const struct {
        std::vector<std::string> words;
        int index;
        bool forced;
        ArgRead read;
        int value;  // when read
        const char* err;
    } cases[] = {
        {{"42"}, 0, false, ArgRead::Ok, 42, ""},
        {{" -0x1F "}, 0, false, ArgRead::Ok, -31, ""},
        {{"017"}, 0, false, ArgRead::Ok, 15, ""},
        {{"2147483647"}, 0, false, ArgRead::Ok, 2147483647, ""},
        {{"-2147483648"}, 0, false, ArgRead::Ok, -2147483647 - 1, ""},
        {{"2147483648"}, 0, false, ArgRead::Refused, 0, kTooLarge},
        {{"99999999999999999999"}, 0, true, ArgRead::Refused, 0, kTooLarge},
        {{"08"}, 0, false, ArgRead::Absent, 0, ""},
        {{"12abc"}, 0, false, ArgRead::Absent, 0, ""},
        {{""}, 0, false, ArgRead::Absent, 0, ""},
        {{"1"}, 1, false, ArgRead::Absent, 0, ""},
        {{"1"}, 1, true, ArgRead::Refused, 0, "Missing or malformed integer value\n"},
        {{"x"}, 0, true, ArgRead::Refused, 0, "Missing or malformed integer value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.words) + " @" + std::to_string(c.index));
        std::vector<std::string> storage(c.words);
        std::unique_ptr<char*[]> argv(new char*[storage.size()]);
        for (size_t i = 0; i < storage.size(); ++i)
            argv[i] = &storage[i][0];
        // A sentinel value that shows whether mygetIntOpt wrote to value at all.
        int value = -12345;
        testing::internal::CaptureStderr();
        // mygetIntOpt takes the word count and array like a callback, plus the index to read and
        // whether a missing value is an error.
        const ArgRead read = mygetIntOpt(static_cast<int>(storage.size()), argv.get(), c.index, value, c.forced);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(value, c.read == ArgRead::Ok ? c.value : -12345);  // nothing stored unless read
    }
}

}  // namespace
