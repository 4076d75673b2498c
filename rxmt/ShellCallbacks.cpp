/*
 * Connects the interactive shell's command callbacks to the receiver commands. Each cb_ callback
 * first checks whether the first word asks for usage, then reads and checks its argument words and
 * hands them to one command function, answering that function's result, 0 or -1 (cb_exit_command
 * answers CLI_QUIT). The helpers in the unnamed namespace cover the shapes several callbacks
 * share: screens without arguments, on/off switches, single words, PID lists, raw PID maps and
 * single numbers. The exported readers mygetIntOpt, mygetFloatOpt and mygetIntOpts write their
 * errors to standard error, while usage texts and messages go to standard output. The login,
 * logout, reboot, set-IP and list callbacks keep the prompt host in step with the session through
 * setPromptHost.
 */
#include "ShellCallbacks.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "commands/CommandText.h"
#include "commands/ConfigCommands.h"
#include "commands/Dvbs2Commands.h"
#include "commands/FirmwareCommands.h"
#include "commands/LanCommands.h"
#include "commands/LoginCommands.h"
#include "commands/MpePidCommands.h"
#include "commands/ProgramCommands.h"
#include "commands/ProgramScreens.h"
#include "commands/RawPidMapCommands.h"
#include "commands/RfCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"
#include "core/Receiver.h"
#include "core/ReceiverList.h"
#include "core/ReceiverSearch.h"
#include "shell/CliTerminal.h"
#include "shell/cli.h"

namespace {

// Logins from the shell wait this long for the receiver's answer.
constexpr int kShellLoginWaitMs = 4000;
// The list choice: characters of the answer that count, and the most keys
// read while looking for its line end.
constexpr size_t kSelectionChars = 4;
// Bounds the key loop in listSelection, so a key stream without a line end cannot keep it reading
// forever; keys past the first kSelectionChars are read and dropped.
constexpr int kSelectionMaxKeys = CLI_LINE_SIZE;
// MODCOD texts longer than this are cut.
constexpr size_t kMaxModcodText = 63;

// ---- Usage texts ----

const char kUsageLogin[] =
    "\nlogin <ip-address>\nInitiates connection to a receiver identified by the given IP address.\n";
// Each usage text starts and ends with a newline; it is printed to standard output with a 0 result
// when the first word starts with '?', and several callbacks also print it when a needed word is
// missing or unreadable.
const char kUsageSetIp[] =
    "\nip address <ip-address> <net-mask>\nSets the external LAN interface's IP address and network mask.\n"
    "USE WITH CAUTION!\n";
const char kUsageGateway[] = "\ngateway <ip-address>\nSets the receiver's default route (a.k.a. gateway address).\n";
const char kUsageIgmp[] = "\nigmp <on> | <off>\nTurns on or off IGMP functionality on the receiver.\n";
const char kUsageDhcp[] = "\ndhcp <on> | <off>\nTurns on or off DHCP functionality on the receiver.\n";
const char kUsageShowTraffic[] =
    "\nshow traffic\nDisplays traffic statistics for both network and satellite interfaces.\n";
const char kUsageShowSatellite[] =
    "\nshow satellite\nDisplays satellite interface settings and signal quality measures.\n";
const char kUsageShowLnb[] = "\nshow lnb\nDisplays LNB control settings and status.\n";
const char kUsageShowDevice[] = "\nshow device\nDisplays device type and firmware information.\n";
const char kUsageShowLan[] = "\nshow lan interface\nDisplay configuration of receiver's LAN interface.\n";
const char kUsageSymbolRate[] =
    "\ntuner symbolrate <value-MSPS>\nSets the symbol rate for the receiver tuner in mega symbols per second.\n";
const char kUsageFrequency[] =
    "\nreceive frequency <value-MHz>\nSets the receive frequency of the receiver in megahertz.\n";
const char kUsageMode[] =
    "\nreceiver mode <DVB-S> | <DVB-S2>\nConfigure receiver's operating mode as DVB-S or DVB-S2.\n";
const char kUsageLnbPower[] = "\nlnb power <on> | <off>\nTurns on or off power the receiver provides to the LNB.\n";
const char kUsageLnbVoltage[] =
    "\nlnb voltage <11-15v> | <13-18v> | <21v>\nConfigure voltage range used to control receiver's LNB.\n";
const char kUsageLineCompensation[] =
    "\nlnb line compensation <on> | <off>\nTurns on or off long line compensation.\n";
const char kUsageLnbPolarization[] =
    "\nlnb polarization <horizontal> | <vertical> | <left> | <right>\nConfigure LNB polarization.\n";
const char kUsageLnbTone[] = "\nlnb tone <on> | <off>\nTurns on or off a tone the receiver provides to the LNB.\n";
const char kUsageLnbToneFrequency[] =
    "\nlnb frequency <22KHz> | <44KHz>\nSpecifies frequency of tone used for band selection on LNB.\n";
const char kUsageAddPidMpe[] =
    "\nadd pid mpe <value-1> [<value-2> ... <value-n>]\nAdds packet identifiers (PIDs) to the MPE processing list.\n";
const char kUsageDelPidMpe[] = "\ndelete pid mpe <value-1> [<value-2> ... <value-n>]\n"
                               "Removes packet identifiers (PIDs) from the MPE processing list.\n";
const char kUsageShowPids[] = "\nshow pids\nLists the PIDs currently specified to be MPE processed or mapped.\n";
const char kUsageMapPid[] = "\nadd pid raw <ip-address> <port> <pid1> [<pid2>...]\n"
                            "Configure receiver to forward a stream identified by <pid> \nto the provided IP address "
                            "and port.\n";
const char kUsageUnmapPid[] = "\ndel pid raw <ip-address> <port> <pid1> [<pid2>...]\n"
                              "Configure receiver to stop forwarding a stream identified by \na PID, IP address and "
                              "port combination.\n";
const char kUsageShowMap[] = "\nshow map\nLists the PIDs and destinations being mapped by the receiver.\n";
const char kUsageShowGuide[] = "\nshow guide\nDisplays the contents of the program guide.\n";
const char kUsageShowPrograms[] = "\nshow programs <program #> <IP Address> <port>\n"
                                  "Lists the destinations and program numbers for video\nprograms being forwarded.\n";
// Printed when the program word has no leading number or is 0 (result 0), and when the port word
// has no leading number (result -1); kUsageShowPrograms above answers only a '?' request.
const char kUsageShowProgramsNumber[] = "\nshow programs <program #> [<IP Address> <port>]\n"
                                        "Lists the destinations and program numbers for video\nprograms being "
                                        "forwarded.\n";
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
                            "The ISI filter may be used by your receiver to filter\nstreams based on this value when "
                            "it is in DVB-S2 mode.\n";
// cb_modcod_command joins the first two words, so a listed value such as "3/4 QPSK" reaches
// modcod_command as "3/4QPSK", while "ANY" arrives as itself.
const char kUsageModcod[] =
    "\nmodcod <modcod-value> \nSet DVB-S2 modulator MODCOD value to one of:\n"
    "\tANY, 1/4 QPSK, 1/3 QPSK, 2/5 QPSK, 1/2 QPSK, 3/5 QPSK,\n"
    "\t2/3 QPSK, 3/4 QPSK, 4/5 QPSK, 5/6 QPSK, 8/9 QPSK 9/10 QPSK\n"
    "\t3/5 8PSK, 2/3 8PSK, 3/4 8PSK, 5/6 8PSK, 8/9 8PSK, 9/10 8PSK\n"
    "\t2/3 16PSK, 3/4 16PSK, 4/5 16PSK, 5/6 16PSK, 8/9 16PSK, 9/10 16PSK\n"
    "Use value 'ANY' for DVB-S2 single stream operation.  Use a specific\n"
    "MODCOD value to select desired stream when receiving a DVB-S2\nmulti-stream signal.\n";
const char kUsageSetPassword[] = "\nset password\nChange the receiver password.\n";
const char kUsageReboot[] = "\nreboot\nReboots the receiver currently logged into.\n";
const char kUsageLogout[] = "\nlogout\nDisconnects from the Kavix receiver if logged in.\n";
const char kUsageList[] = "\nlist\nList receivers on local subnetwork.\n";
const char kUsageSave[] = "\nsave <filename>\nSave receiver's configuration to given file.\n";
const char kUsageLoad[] = "\nload <filename>\nLoad receiver's configuration from the given file.\n";
const char kUsageUpdateFirmware[] =
    "\nupdate firmware <firmware-code-file>\nUpdates receiver firmware using given code file.\n";
const char kUsageVersion[] = "\nshow version\nDisplays the version of RXMT software being run.\n";
const char kUsageExit[] = "\nexit\nExit RXMT command line interface.\n";

// ---- Messages ----

const char kOnOrOff[] = "\nMust specify either \"on\" or \"off\".\n";
// These messages are written to standard output and paired with a -1 result; kOnOrOff above also
// serves as the missing-word text for the igmp and dhcp callbacks.
const char kVoltageWords[] = "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n";
const char kPolarizationWords[] = "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n";
const char kToneFrequencyWords[] = "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.\n";
const char kNoPids[] = "\nNo valid packet identifiers specified.\n";
const char kBadSymbolRate[] = "\nInvalid symbol rate specified.\n";
const char kBadFrequency[] = "\nInvalid receive frequency specified.\n";
const char kBadProgram[] = "\nInvalid program number specified.\n";
const char kBadPort[] = "\nInvalid port destination specified.\n";
const char kBadAddress[] = "Invalid IP Address specified\n";
// Written to standard error by the integer readers whenever a word holds a complete number outside
// the int range, whether or not the read is forced.
const char kTooLarge[] = "Parameter too large to represent\n";

// ---- Word access ----

// Word i, or null when the line has none: nothing past argc is read.
const char* wordAt(int argc, char** argv, int i)
{
    // Negative indexes and a null argv also give null, which lets callers ask for fixed indexes
    // such as 1 or 2 without first checking argc.
    return argv != nullptr && i >= 0 && i < argc ? argv[i] : nullptr;
}

// Only the first argument word is checked and any word starting with '?' counts, so "?" and "?x"
// both ask for usage while "on ?" does not.
bool usageAsked(int argc, char** argv)
{
    const char* first = wordAt(argc, argv, 0);
    return first != nullptr && first[0] == '?';
}

// Returns `result` unchanged, so a callback can print a message and give its status in a single
// return statement.
int printText(const char* text, int result)
{
    std::fputs(text, stdout);
    return result;
}

// Showing usage, whether asked for or given in place of a command, counts as success, hence the 0.
int printUsage(const char* usage)
{
    return printText(usage, 0);
}

// The cast keeps isspace defined for chars with negative values.
bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// An empty tail counts as blank, so a number that ends its word is accepted.
bool onlyBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return *p == '\0';
}

// Malformed covers null, empty, non-numeric words and numbers with trailing text; TooLarge covers
// only a complete number outside the int range.
enum class WholeInt { Ok, Malformed, TooLarge };

// One whole integer in automatic base, white space around it allowed.
WholeInt readWholeInt(const char* word, int& value)
{
    if (word == nullptr)
        return WholeInt::Malformed;
    // strtoll sets errno only on failure, so errno is cleared first to tell a fresh ERANGE from an
    // old one.
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "0x1F" as 31 and "010" as 8; strtoll itself skips leading white space and a
    // sign.
    const long long v = std::strtoll(word, &end, 0);
    // Nothing converted, or anything but blanks after the number, makes the word malformed: "12 "
    // passes, while "12a" and "" do not.
    if (end == word || !onlyBlanks(end))
        return WholeInt::Malformed;
    // ERANGE covers words beyond long long; the range test covers values that fit long long but
    // not int, so "3000000000" gives TooLarge.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return WholeInt::TooLarge;
    value = static_cast<int>(v);
    return WholeInt::Ok;
}

// A number word the callback cannot do without: read not forced; when it
// cannot be read the usage text is printed and false answered.
bool requireInt(int argc, char** argv, int index, int& value, const char* usage)
{
    // Not forced, so a missing or malformed word adds no standard-error line and only the usage
    // text is shown; an out-of-range word still gets kTooLarge on standard error from mygetIntOpt
    // before the usage.
    if (mygetIntOpt(argc, argv, index, value, false) == ArgRead::Ok)
        return true;
    std::fputs(usage, stdout);
    return false;
}

// ---- Shapes shared by several callbacks ----

int screenCommand(int argc, char** argv, const char* usage, int (*command)())
{
    // Screens take no arguments: any words other than a leading '?' are ignored and the command
    // runs.
    if (usageAsked(argc, argv))
        return printUsage(usage);
    return command();
}

// A word beginning with "on" or "off" (any case) switches the feature.
int onOffCommand(int argc, char** argv, const char* usage, int (*command)(bool))
{
    if (usageAsked(argc, argv))
        return printUsage(usage);
    const char* word = wordAt(argc, argv, 0);
    // "on" is tested before "off"; a word matching neither ends in kOnOrOff with -1, and the
    // command is not called.
    if (acceptedWord(word, "on"))
        return command(true);
    if (acceptedWord(word, "off"))
        return command(false);
    return printText(kOnOrOff, -1);
}

// Word 1 handed to the command; `missing` (when given) refuses a line
// without it.
int wordCommand(int argc, char** argv, const char* usage, const char* missing, int (*command)(const char*))
{
    if (usageAsked(argc, argv))
        return printUsage(usage);
    const char* word = wordAt(argc, argv, 0);
    // Without a `missing` text a null word is passed on, so the command itself answers a bare
    // line, as for save, load, gateway, receiver mode and set password.
    if (word == nullptr && missing != nullptr)
        return printText(missing, -1);
    return command(word);
}

int pidListCommand(int argc, char** argv, const char* usage, int (*command)(const int*, int))
{
    if (usageAsked(argc, argv))
        return printUsage(usage);
    IntOpts pids{};
    // Every word from the first is read as a PID, at least one and at most kMaxIntOpts; reading
    // stops at the first non-number, so "100 200 x 300" gives the PIDs 100 and 200. A result of 0
    // or -1 ends in kNoPids.
    const int count = argc > 0 ? mygetIntOpts(argc, argv, 0, pids, 1, kMaxIntOpts) : 0;
    if (count > 0)
        return command(pids.data(), count);
    return printText(kNoPids, -1);
}

// Address, port, then PIDs: one command call per PID, stopping at the first
// that fails.
int rawMapCommand(int argc, char** argv, const char* usage, int (*command)(int, const char*, int, bool))
{
    // Three words are the fewest that carry an address, a port and one PID; fewer words show the
    // usage with a 0 result.
    if (usageAsked(argc, argv) || argc < 3)
        return printUsage(usage);
    int port = 0;
    if (!requireInt(argc, argv, 1, port, usage))
        return -1;
    int result = 0;
    // Each PID word is checked only just before its own call, so in "<address> 5000 100 x" PID 100
    // has already been handed to the command when the bad word prints the usage and -1 is
    // returned.
    for (int i = 2; i < argc; ++i) {
        int pid = 0;
        if (!requireInt(argc, argv, i, pid, usage))
            return -1;
        // The address word goes to the command as typed, and every call passes true as the last
        // argument.
        result = command(pid, argv[0], port, true);
        if (result != 0)
            break;
    }
    return result;
}

// One number word for the command; no word prints the usage text.
int numberCommand(int argc, char** argv, const char* usage, int (*command)(int))
{
    // A bare line shows the usage with 0, while a word that is not a whole number shows it with -1
    // through requireInt.
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(usage);
    int value = 0;
    if (!requireInt(argc, argv, 0, value, usage))
        return -1;
    return command(value);
}

// The list of receivers found on the local subnet: their addresses, in
// list order, with the listing printed.
std::vector<std::string> listLocalReceivers()
{
    // The list and the search live only for this call; discoverLocal's answer is discarded, so the
    // list's contents alone decide what is printed and returned.
    ReceiverList list;
    ReceiverSearch search;
    (void)search.discoverLocal(&list);
    std::vector<std::string> addresses;
    for (int i = 0; i < list.count(); ++i) {
        Receiver* rx = list.getReceiver(i);
        // Only entries holding a DISCOVERY_REQUEST parameter are listed; the others are skipped
        // here but still freed in the loop below.
        if (rx == nullptr || !rx->hasParameter(DISCOVERY_REQUEST))
            continue;
        const std::string ip = rx->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString();
        const std::string model =
            printable(rx->enumToString(DEVICE_TYPE, rx->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asShort()));
        const std::string mac = printable(rx->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString());
        // The printed number is the address's position plus one, which is how listSelection and
        // cb_list_command pick addresses[number - 1].
        addresses.push_back(ip);
        std::printf("%d. %s\tIP address: %s\tMAC: %s\n", static_cast<int>(addresses.size()), model.c_str(),
                    printable(ip).c_str(), mac.c_str());
    }
    // The listed objects are only for the listing; a login makes its own.
    for (int i = 0; i < list.count(); ++i) {
        // Every entry, listed or skipped, is disconnected and deleted here, so only the address
        // strings outlive the call.
        Receiver* rx = list.getReceiver(i);
        if (rx != nullptr) {
            rx->disconnect();
            delete rx;
        }
    }
    return addresses;
}

// Text for the user while a command runs: on the terminal, or on its error
// stream while the command's output is being captured for a filter.
void tellUser(cli_def* cli, const char* text)
{
    // Flushing first keeps earlier printf output ahead of text written straight to the terminal.
    std::fflush(stdout);
    if (cli->capturing)
        cli->terminal->writeError(text, std::strlen(text));
    else
        cli->terminal->write(text, std::strlen(text));
}

}  // namespace

// ---- Argument readers ----

ArgRead mygetIntOpt(int argc, char** argv, int index, int& value, bool forced)
{
    int read = 0;
    // Ok stores the value; TooLarge prints kTooLarge and refuses even when not forced; anything
    // else is Absent when not forced, or Refused with a standard-error line when forced. `value`
    // is left untouched unless the answer is Ok.
    switch (readWholeInt(wordAt(argc, argv, index), read)) {
    case WholeInt::Ok:
        value = read;
        return ArgRead::Ok;
    case WholeInt::TooLarge:
        std::fputs(kTooLarge, stderr);
        return ArgRead::Refused;
    case WholeInt::Malformed:
        break;
    }
    if (!forced)
        return ArgRead::Absent;
    std::fputs("Missing or malformed integer value\n", stderr);
    return ArgRead::Refused;
}

ArgRead mygetFloatOpt(int argc, char** argv, int index, float& value, bool forced)
{
    const char* word = wordAt(argc, argv, index);
    bool ok = false;
    if (word != nullptr) {
        const char* p = word;
        while (isBlank(*p))
            ++p;
        // The blanks and sign are skipped only for the shape test below; strtof then reads the
        // whole word from its start.
        if (*p == '+' || *p == '-')
            ++p;
        // Decimal only: no "inf", "nan" or hexadecimal forms.
        const bool decimal = (std::isdigit(static_cast<unsigned char>(*p)) ||
                              (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))) &&
                             !(p[0] == '0' && (p[1] == 'x' || p[1] == 'X'));
        // So "12.5", "-.5" and "1e3" go on to strtof, while "inf", "0x10" and "." are refused
        // before it.
        if (decimal) {
            errno = 0;
            char* end = nullptr;
            const float v = std::strtof(word, &end);
            // ERANGE refuses values strtof cannot represent, such as "1e40"; trailing blanks are
            // allowed, as for integers.
            if (end != word && onlyBlanks(end) && errno != ERANGE) {
                value = v;
                ok = true;
            }
        }
    }
    if (ok)
        return ArgRead::Ok;
    // Malformed and out-of-range words share this path, so the forced message does not tell them
    // apart.
    if (!forced)
        return ArgRead::Absent;
    std::fputs("Missing or malformed float value after option \n", stderr);
    return ArgRead::Refused;
}

int mygetIntOpts(int argc, char** argv, int index, IntOpts& values, int minimum, int maximum)
{
    // The clamp keeps the number of stored values at or below kMaxIntOpts, whatever the caller
    // passes.
    if (maximum > kMaxIntOpts)
        maximum = kMaxIntOpts;
    // Too few words left is answered with 0 and a standard-error line, before any word is read.
    if (argc - index < minimum) {
        std::fprintf(stderr, "Option wants at least %d parameters\n", minimum);
        return 0;
    }
    int count = 0;
    // Words are read in order from `index`; reading stops at the first one that is not a whole
    // number, and words after it are ignored even when numeric.
    for (int i = index; i < argc && count < maximum; ++i) {
        int value = 0;
        const WholeInt read = readWholeInt(argv[i], value);
        if (read == WholeInt::TooLarge) {
            std::fputs(kTooLarge, stderr);
            // A single out-of-range word rejects the whole list, even after valid values were
            // stored.
            return -1;
        }
        if (read != WholeInt::Ok)
            break;
        values[static_cast<size_t>(count++)] = value;
    }
    // So 0 means too few words, -1 too few numbers before the stop or an out-of-range word, and
    // any other answer is the count stored.
    if (count < minimum) {
        std::fputs("Parameter should be an integer value\n", stderr);
        return -1;
    }
    return count;
}

// ---- Prompt and list choice ----

void setPromptHost(cli_def* cli, bool loggedIn)
{
    if (loggedIn) {
        // The prompt host becomes "RXMT " followed by the session's device address, passed through
        // printable first; logged out it is "RXMT" alone.
        const std::string host = std::string("RXMT ") + printable(session().deviceIPStr());
        cli_set_hostname(cli, host.c_str());
    } else {
        cli_set_hostname(cli, "RXMT");
    }
}

int listSelection(cli_def* cli, int count)
{
    tellUser(cli, "\nSelect receiver by number to connect to or 0 to exit: ");
    // The terminal does not echo: the answer is shown once it is read.
    char answer[kSelectionChars + 1] = {};
    size_t kept = 0;
    // At most kSelectionMaxKeys keys are read; a negative key, a newline or a carriage return ends
    // the answer.
    for (int keys = 0; keys < kSelectionMaxKeys; ++keys) {
        const int c = cli->terminal->readKey(0);
        if (c < 0 || c == '\n' || c == '\r')
            break;
        // Only the first kSelectionChars characters are kept, so "12345" is read as 1234; the
        // zeroed buffer keeps the answer terminated.
        if (kept < kSelectionChars)
            answer[kept++] = static_cast<char>(c);
    }
    int number = 0;
    // The answer's leading decimal number decides: "2x" selects 2, while an empty answer or "x2"
    // answers 0 with only a newline echoed.
    if (leadingInteger(answer, 10, number) != LeadingNumber::Fits) {
        tellUser(cli, "\n");
        return 0;
    }
    char echo[32];
    std::snprintf(echo, sizeof echo, "%d\n", number);
    tellUser(cli, echo);
    // Numbers outside 1..count are echoed but answer 0, the same as choosing 0 to exit; for
    // example 7 with three receivers gives 0, and so does "-1".
    return number >= 1 && number <= count ? number : 0;
}

// ---- Callbacks ----

int cb_login_command(cli_def* cli, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageLogin);
    // Word 0 is the address (null when absent) and the shell waits kShellLoginWaitMs; the prompt
    // follows the result, so a failed login also drops an earlier address from the prompt.
    const int result = login_command(wordAt(argc, argv, 0), kShellLoginWaitMs, true, nullptr);
    setPromptHost(cli, result == 0);
    return result;
}

int cb_setpassword_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageSetPassword, nullptr, setpassword_command);
}

int cb_exit_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageExit);
    // Answers CLI_QUIT so the shell ends; extra words are ignored.
    return CLI_QUIT;
}

int cb_logout_command(cli_def* cli, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageLogout);
    // The prompt is reset before logout_command runs, whatever it answers.
    setPromptHost(cli, false);
    return logout_command();
}

int cb_version_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageVersion);
    std::printf("\nRXMT Version %s\n", kRxmtVersion);
    return 0;
}

int cb_showdevice_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowDevice, showdevice_command);
}

int cb_reboot_command(cli_def* cli, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageReboot);
    // The prompt returns to the plain form whatever reboot_command answers.
    const int result = reboot_command();
    setPromptHost(cli, false);
    return result;
}

int cb_list_command(cli_def* cli, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageList);
    // Discovery and printing happen inside listLocalReceivers; an empty result prints a notice and
    // answers 0 without asking for a choice.
    const std::vector<std::string> addresses = listLocalReceivers();
    if (addresses.empty()) {
        std::printf("No local receivers found.\n");
        return 0;
    }
    const int chosen = listSelection(cli, static_cast<int>(addresses.size()));
    // A chosen entry is logged into and the prompt set to the logged-in form without looking at
    // the login's answer; 0 or an invalid choice leaves the prompt and session as they were, and
    // the callback answers 0 either way.
    if (chosen > 0) {
        (void)login_command(addresses[static_cast<size_t>(chosen - 1)].c_str(), kShellLoginWaitMs, true, nullptr);
        std::printf("\n");
        setPromptHost(cli, true);
    }
    return 0;
}

int cb_save_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageSave, nullptr, save_command);
}

int cb_load_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageLoad, nullptr, load_command);
}

int cb_setip_command(cli_def* cli, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageSetIp);
    // Word 0 is the address and word 1 the mask, each null when missing; only a result of 0 resets
    // the prompt to the plain form.
    const int result = setip_command(wordAt(argc, argv, 0), wordAt(argc, argv, 1));
    if (result == 0)
        setPromptHost(cli, false);
    return result;
}

int cb_showlaninterface_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowLan, showlaninterface_command);
}

int cb_gateway_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageGateway, nullptr, gateway_command);
}

int cb_igmp_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageIgmp, kOnOrOff, igmp_command);
}

int cb_dhcp_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageDhcp, kOnOrOff, dhcp_command);
}

int cb_sym_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageSymbolRate);
    // "AUTO" is tested before the number and is sent as a rate of 0.
    if (acceptedWord(wordAt(argc, argv, 0), "AUTO"))
        return sym_command(0);
    float rate = 0;
    // Not forced, so a bad or missing rate gets only kBadSymbolRate on standard output, with -1;
    // the frequency callback below works the same way.
    if (mygetFloatOpt(argc, argv, 0, rate, false) != ArgRead::Ok)
        return printText(kBadSymbolRate, -1);
    return sym_command(rate);
}

int cb_rfreq_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageFrequency);
    float frequency = 0;
    if (mygetFloatOpt(argc, argv, 0, frequency, false) != ArgRead::Ok)
        return printText(kBadFrequency, -1);
    return rfreq_command(frequency);
}

int cb_showsatelliteinterface_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowSatellite, showsatelliteinterface_command);
}

int cb_showtraffic_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowTraffic, showtraffic_command);
}

int cb_showlnb_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowLnb, showlnb_command);
}

int cb_receivermode_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageMode, nullptr, receivermode_command);
}

int cb_lnbpower_command(cli_def*, const char*, char** argv, int argc)
{
    return onOffCommand(argc, argv, kUsageLnbPower, lnbpower_command);
}

int cb_lnbvoltage_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageLnbVoltage, kVoltageWords, lnbvoltage_command);
}

int cb_linecompensation_command(cli_def*, const char*, char** argv, int argc)
{
    return onOffCommand(argc, argv, kUsageLineCompensation, linecompensation_command);
}

int cb_lnbpolarization_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageLnbPolarization, kPolarizationWords, lnbpolarization_command);
}

int cb_lnbtone_command(cli_def*, const char*, char** argv, int argc)
{
    return onOffCommand(argc, argv, kUsageLnbTone, lnbtone_command);
}

int cb_lnbtonefrequency_command(cli_def*, const char*, char** argv, int argc)
{
    return wordCommand(argc, argv, kUsageLnbToneFrequency, kToneFrequencyWords, lnbtonefreq_command);
}

int cb_addpidmpe_command(cli_def*, const char*, char** argv, int argc)
{
    return pidListCommand(argc, argv, kUsageAddPidMpe, addpidmpe_command);
}

int cb_mappid_command(cli_def*, const char*, char** argv, int argc)
{
    return rawMapCommand(argc, argv, kUsageMapPid, mappid_command);
}

int cb_delpidmpe_command(cli_def*, const char*, char** argv, int argc)
{
    return pidListCommand(argc, argv, kUsageDelPidMpe, delpidmpe_command);
}

int cb_unmappid_command(cli_def*, const char*, char** argv, int argc)
{
    return rawMapCommand(argc, argv, kUsageUnmapPid, unmappid_command);
}

int cb_showpids_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowPids, showpids_command);
}

int cb_showmap_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowMap, showmap_command);
}

int cb_sleep_command(cli_def*, const char*, char** argv, int argc)
{
    int seconds = 0;
    // No usage request is checked here: a missing, unreadable or non-positive count does nothing
    // and answers 0.
    if (mygetIntOpt(argc, argv, 0, seconds, false) == ArgRead::Ok && seconds > 0) {
        unsigned left = static_cast<unsigned>(seconds);
        // sleep answers the seconds still left when a signal cuts it short, so the loop keeps
        // sleeping until the full count has passed.
        while (left > 0)
            left = sleep(left);
    }
    return 0;
}

int cb_showGuide_command(cli_def*, const char*, char** argv, int argc)
{
    return screenCommand(argc, argv, kUsageShowGuide, showGuide_command);
}

int cb_showPrograms_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv))
        return printUsage(kUsageShowPrograms);
    // With no words all programs are shown; a word count other than 0, 1 or 3 answers 0 with no
    // output.
    if (argc == 0)
        return showPrograms_command();
    if (argc != 1 && argc != 3)
        return 0;
    // The leading decimal numbers of the program and port words; a program
    // of 0, or a word without a number, asks for the usage.
    int program = 0;
    // Only the leading number counts, so "12abc" is program 12; 0 or a word without a number shows
    // the usage with 0.
    if (leadingInteger(argv[0], 10, program) != LeadingNumber::Fits || program == 0)
        return printUsage(kUsageShowProgramsNumber);
    if (argc == 1)
        return showPrograms_command(program);
    int port = 0;
    // The port word is read the same way, but here a failure answers -1; the address word is
    // passed on without a check.
    if (leadingInteger(argv[2], 10, port) != LeadingNumber::Fits)
        return printText(kUsageShowProgramsNumber, -1);
    return showPrograms_command(program, argv[1], port);
}

int cb_addVProgram_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageAddVProgram);
    int program = 0;
    int port = 0;
    // The program is at index 0 and the port at index 2; a line of fewer than three words fails
    // the port read, so argv[1] is used only once three words exist. The whole word list also goes
    // to addVProgram_command.
    if (!requireInt(argc, argv, 0, program, kUsageAddVProgram) || !requireInt(argc, argv, 2, port, kUsageAddVProgram))
        return -1;
    return addVProgram_command(program, argv[1], port, argv, argc);
}

int cb_modVProgram_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageModVProgram);
    // The checks run in the order word count, address, program, port, and the first failure
    // decides the message.
    if (argc < 3)
        return printText(kUsageModVProgram, -1);
    if (!validIP(argv[1]))
        return printText(kBadAddress, -1);
    int program = 0;
    // Forced reads also print the reader's standard-error line before kBadProgram or kBadPort; the
    // program must not be negative and the port must lie in 0..65535.
    if (mygetIntOpt(argc, argv, 0, program, true) != ArgRead::Ok || program < 0)
        return printText(kBadProgram, -1);
    int port = 0;
    if (mygetIntOpt(argc, argv, 2, port, true) != ArgRead::Ok || port < 0 || port > 65535)
        return printText(kBadPort, -1);
    return modVProgram_command(program, argv[1], port, argv, argc);
}

int cb_delVProgram_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageDelVProgram);
    int program = 0;
    if (!requireInt(argc, argv, 0, program, kUsageDelVProgram))
        return -1;
    // One word deletes by program number alone; otherwise word 2 must be a port, so a two-word
    // line shows the usage with -1.
    if (argc == 1)
        return delVProgram_command(program);
    int port = 0;
    if (!requireInt(argc, argv, 2, port, kUsageDelVProgram))
        return -1;
    return delVProgram_command(program, argv[1], port);
}

int cb_addDProgram_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageAddDProgram);
    int program = 0;
    if (!requireInt(argc, argv, 0, program, kUsageAddDProgram))
        return -1;
    return addVProgram_command(program, "0.0.0.0", 0, nullptr, argc);
}

int cb_delDProgram_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageDelDProgram);
    int program = 0;
    if (!requireInt(argc, argv, 0, program, kUsageDelDProgram))
        return -1;
    return delVProgram_command(program, "0.0.0.0", 0);
}

int cb_setgoldcode_command(cli_def*, const char*, char** argv, int argc)
{
    return numberCommand(argc, argv, kUsageGoldCode, setGoldCode_command);
}

int cb_ISI_command(cli_def*, const char*, char** argv, int argc)
{
    // A bare line shows the usage here, before onOffCommand would look for "on" or "off".
    if (argc < 1)
        return printUsage(kUsageIsi);
    return onOffCommand(argc, argv, kUsageIsi, isi_command);
}

int cb_setISI_command(cli_def*, const char*, char** argv, int argc)
{
    return numberCommand(argc, argv, kUsageSetIsi, setISI_command);
}

int cb_modcod_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageModcod);
    // "3/4 QPSK" arrives as two words; the command compares "3/4QPSK".
    char text[kMaxModcodText + 1];
    // snprintf cuts the joined text to kMaxModcodText characters; words after the second are
    // ignored, and a single word such as "ANY" is passed alone.
    std::snprintf(text, sizeof text, "%s%s", argv[0], argc >= 2 ? argv[1] : "");
    return modcod_command(text);
}

int cb_updatefirmware_command(cli_def*, const char*, char** argv, int argc)
{
    if (usageAsked(argc, argv) || argc < 1)
        return printUsage(kUsageUpdateFirmware);
    // The file word is passed as typed; reading the file and sending it are left to
    // updateFirmware_command.
    return updateFirmware_command(argv[0]);
}
