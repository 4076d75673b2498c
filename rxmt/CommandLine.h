// The switch-mode command line: the table of switches, the parsed record
// and the switch help.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

// The version the switch help and the shell report.
constexpr const char* kRxmtVersion = "2.1.10";

// Room for the values of the list switches: every list switch has a bounded
// number of values, so the record holds them in place.
constexpr int kMaxTextValues = 64;  // -addpidraw, -delpidraw, -addvprog, ...
constexpr int kMaxIntValues = 16;   // -addpidmpe, -delpidmpe

using TextValues = std::array<const char*, kMaxTextValues>;
using IntValues = std::array<int, kMaxIntValues>;

// The parsed command line. For every switch `<name>Given` tells whether it
// occurred; switches with values also hold `<name>` and `<name>Count` (the
// number of values read for its last occurrence). Texts point at the
// command-line words themselves.
struct s_Cmdline {
    bool ipGiven = false;
    const char* ip = nullptr;
    int ipCount = 0;
    bool pwGiven = false;
    const char* pw = nullptr;
    int pwCount = 0;
    // A missing -timeout reads as a given wait of 1000 ms.
    bool timeoutGiven = true;
    int timeout = 1000;
    int timeoutCount = 1;
    bool setpasswordGiven = false;
    const char* setpassword = nullptr;
    int setpasswordCount = 0;
    bool helpGiven = false;
    bool rebootGiven = false;
    bool listGiven = false;
    bool saveGiven = false;
    const char* save = nullptr;
    int saveCount = 0;
    bool loadGiven = false;
    const char* load = nullptr;
    int loadCount = 0;
    bool shdevGiven = false;
    bool xmlstatusGiven = false;
    bool setipGiven = false;
    TextValues setip{};
    int setipCount = 0;
    bool shlanGiven = false;
    bool gwayGiven = false;
    const char* gway = nullptr;
    int gwayCount = 0;
    bool igmpGiven = false;
    const char* igmp = nullptr;
    int igmpCount = 0;
    bool dhcpGiven = false;
    const char* dhcp = nullptr;
    int dhcpCount = 0;
    bool symGiven = false;
    float sym = 0.0f;
    int symCount = 0;
    bool rfreqGiven = false;
    float rfreq = 0.0f;
    int rfreqCount = 0;
    bool shsatGiven = false;
    const char* shsat = nullptr;
    int shsatCount = 0;
    bool shtunGiven = false;
    const char* shtun = nullptr;
    int shtunCount = 0;
    bool shtrafGiven = false;
    bool lnbpwrGiven = false;
    const char* lnbpwr = nullptr;
    int lnbpwrCount = 0;
    bool lnbvGiven = false;
    const char* lnbv = nullptr;
    int lnbvCount = 0;
    bool lnbpolGiven = false;
    const char* lnbpol = nullptr;
    int lnbpolCount = 0;
    bool lnblcGiven = false;
    const char* lnblc = nullptr;
    int lnblcCount = 0;
    bool lnbtGiven = false;
    const char* lnbt = nullptr;
    int lnbtCount = 0;
    bool lnbtfGiven = false;
    const char* lnbtf = nullptr;
    int lnbtfCount = 0;
    bool shlnbGiven = false;
    bool recmGiven = false;
    const char* recm = nullptr;
    int recmCount = 0;
    bool addpidmpeGiven = false;
    IntValues addpidmpe{};
    int addpidmpeCount = 0;
    bool delpidmpeGiven = false;
    IntValues delpidmpe{};
    int delpidmpeCount = 0;
    bool shpidGiven = false;
    bool addpidrawGiven = false;
    TextValues addpidraw{};
    int addpidrawCount = 0;
    bool delpidrawGiven = false;
    TextValues delpidraw{};
    int delpidrawCount = 0;
    bool shmapGiven = false;
    bool addvprogGiven = false;
    TextValues addvprog{};
    int addvprogCount = 0;
    bool modvprogGiven = false;
    TextValues modvprog{};
    int modvprogCount = 0;
    bool delvprogGiven = false;
    TextValues delvprog{};
    int delvprogCount = 0;
    bool adddprogGiven = false;
    int adddprog = 0;
    int adddprogCount = 0;
    bool deldprogGiven = false;
    int deldprog = 0;
    int deldprogCount = 0;
    bool shprogGiven = false;
    TextValues shprog{};
    int shprogCount = 0;
    bool shguideGiven = false;
    bool goldcodeGiven = false;
    int goldcode = 0;
    int goldcodeCount = 0;
    bool isiGiven = false;
    const char* isi = nullptr;
    int isiCount = 0;
    bool setisiGiven = false;
    int setisi = 0;
    int setisiCount = 0;
    bool modcodGiven = false;
    TextValues modcod{};
    int modcodCount = 0;
    bool updatefirmwareGiven = false;
    const char* updatefirmware = nullptr;
    int updatefirmwareCount = 0;
    bool csv1statusGiven = false;
    const char* csv1status = nullptr;
    int csv1statusCount = 0;
    bool csv2statusGiven = false;
    const char* csv2status = nullptr;
    int csv2statusCount = 0;

    // Words that belong to no switch (0 in every record parseCmdline returns).
    int strayCount = 0;
    // Every word of the command line joined by single blanks.
    std::unique_ptr<char[]> commandLine;
};

enum class ParseStatus {
    Ok,
    Error,          // the message is the whole report
    UnknownOption,  // the message is followed by the usage line
};

// Reads the command line into `cmd`. On failure `message` holds the exact
// text for standard error (for UnknownOption without the usage line). The
// first bad switch or value in command-line order decides the message.
ParseStatus parseSwitches(int argc, char** argv, s_Cmdline& cmd, std::string& message);

// Reads the command line into the process-wide record and returns it. Any
// error is reported on standard error and ends the process with status 1.
const s_Cmdline& parseCmdline(int argc, char** argv);

// Prints the invalid-switch line on standard error and ends the process with
// status 1.
[[noreturn]] void usage();

// Writes the switch help to `out`, pausing four times for one character of
// `in` each.
void printSwitchHelp(std::FILE* out, std::FILE* in);

// The switch help on standard error, paused on standard input.
void verboseUsage();

// The result of reading the leading number of a word.
enum class LeadingNumber {
    None,      // the word does not begin with a number
    Fits,      // the number fits an int and is stored
    TooLarge,  // the word begins with a number outside the int range
};

// Reads the number at the start of `word` (after white space and a sign) and
// ignores what follows it. `base` 10 reads decimal; `base` 0 also reads "0x"
// hexadecimal and leading-"0" octal. The value is stored only for Fits.
LeadingNumber leadingInteger(const char* word, int base, int& value);
