/*
 * Parses the program's command-line words into an s_Cmdline record and prints the switch help,
 * both driven by one table of switch definitions. Each table row says how many values a switch
 * takes, how they are read and range-checked, and which record members, reached through member
 * pointers, receive the flag, the value count and the values. parseSwitches walks the words,
 * matches each against the table and lets a Parser read that switch's values, collecting every
 * error text in a message string instead of printing it; parseCmdline wraps it, printing the
 * message and exiting on failure. The integer and float readers accept only whole words and report
 * out-of-range numbers separately from malformed text.
 */
#include "CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Used as the program name in messages when argv gives no first word.
constexpr const char* kProgramName = "rxmt";
constexpr const char* kUsageLine = "Invalid switch.  Type rxmt -help for a list of valid switches.\n\n ";

// Largest and smallest normal magnitudes of a float.
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kFloatMin = 1.1754943508222875e-38;

// Chooses both the reader Parser::readSwitch calls and the value line valueLine prints for a
// switch.
enum class ValueKind {
    None,          // no value
    Text,          // one word, taken whatever it begins with
    OptionalText,  // zero or one word; a word beginning with "-" is not taken
    TextList,      // minValues words taken as they are, then up to maxValues until a dash
    Integer,       // one whole integer
    IntegerList,   // minValues to maxValues whole integers
    Float,         // one decimal number that fits a float
};

// One switch: its name, how its values are read, where they go in the record
// and what the help says about it.
struct SwitchDef {
    const char* name = nullptr;
    ValueKind kind = ValueKind::None;
    // For list kinds, minValues words are required and at most maxValues are taken; the
    // single-value builders set both to 1, OptionalText uses 0 and 1, and flags leave both 0.
    int minValues = 0;
    int maxValues = 0;
    bool ranged = false;  // the values are tested against [low, high]
    int low = 0;
    int high = 0;
    // Member pointers into the record: given is set whenever the switch is seen, count receives
    // the number of value words consumed, and only the value pointer matching kind is filled by a
    // builder while the others stay null.
    bool s_Cmdline::*given = nullptr;
    int s_Cmdline::*count = nullptr;
    const char* s_Cmdline::*text = nullptr;
    int s_Cmdline::*integer = nullptr;
    float s_Cmdline::*real = nullptr;
    TextValues s_Cmdline::*texts = nullptr;
    IntValues s_Cmdline::*integers = nullptr;
    const char* description = nullptr;
    const char* note = nullptr;          // help line before the value line
    const char* defaultValue = nullptr;  // shown after the value line
    // When true, the help stops after this switch's description and waits for one character of
    // input.
    bool pauseAfterDescription = false;
};

// Builders for the table rows, one per kind of value.
constexpr SwitchDef flag(const char* name, bool s_Cmdline::*given, const char* description,
                         bool pause = false)
{
    // Every builder starts here, so every row has a name, a given flag and a description; a plain
    // flag keeps kind None and no count pointer, which readSwitch allows because it returns before
    // writing count for that kind.
    SwitchDef def;
    def.name = name;
    def.given = given;
    def.description = description;
    def.pauseAfterDescription = pause;
    return def;
}

constexpr SwitchDef valued(const char* name, ValueKind kind, int minValues, int maxValues, bool s_Cmdline::*given,
                           int s_Cmdline::*count, const char* description, bool pause = false)
{
    SwitchDef def = flag(name, given, description, pause);
    def.kind = kind;
    def.minValues = minValues;
    def.maxValues = maxValues;
    def.count = count;
    return def;
}

constexpr SwitchDef text(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                         const char* s_Cmdline::*value, const char* description, bool pause = false)
{
    SwitchDef def = valued(name, ValueKind::Text, 1, 1, given, count, description, pause);
    def.text = value;
    return def;
}

constexpr SwitchDef optionalText(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                                 const char* s_Cmdline::*value, const char* description, const char* note)
{
    SwitchDef def = valued(name, ValueKind::OptionalText, 0, 1, given, count, description);
    def.text = value;
    def.note = note;
    return def;
}

constexpr SwitchDef textList(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                             TextValues s_Cmdline::*values, int minValues, int maxValues,
                             const char* description, bool pause = false)
{
    SwitchDef def = valued(name, ValueKind::TextList, minValues, maxValues, given, count, description, pause);
    def.texts = values;
    return def;
}

constexpr SwitchDef integer(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                            int s_Cmdline::*value, const char* description)
{
    SwitchDef def = valued(name, ValueKind::Integer, 1, 1, given, count, description);
    def.integer = value;
    return def;
}

// Marks a row's values for the range tests in readSwitch; only the integer builders use it,
// because readSwitch tests only integers it has read.
constexpr SwitchDef withRange(SwitchDef def, int low, int high)
{
    def.ranged = true;
    def.low = low;
    def.high = high;
    return def;
}

constexpr SwitchDef rangedInteger(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                                  int s_Cmdline::*value, int low, int high, const char* description,
                                  const char* defaultValue = nullptr)
{
    // defaultValue is only text for the help; the parser never writes it into the record.
    SwitchDef def = withRange(integer(name, given, count, value, description), low, high);
    def.defaultValue = defaultValue;
    return def;
}

constexpr SwitchDef integerList(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                                IntValues s_Cmdline::*values, int minValues, int maxValues, int low, int high,
                                const char* description)
{
    SwitchDef def = valued(name, ValueKind::IntegerList, minValues, maxValues, given, count, description);
    def.integers = values;
    return withRange(def, low, high);
}

constexpr SwitchDef real(const char* name, bool s_Cmdline::*given, int s_Cmdline::*count,
                         float s_Cmdline::*value, const char* description)
{
    SwitchDef def = valued(name, ValueKind::Float, 1, 1, given, count, description);
    def.real = value;
    return def;
}

using C = s_Cmdline;

// The switches, in the order of matching and of the help.
constexpr SwitchDef kSwitches[] = {
    text("-ip", &C::ipGiven, &C::ipCount, &C::ip, "IP Address of receiver to communicate with"),
    text("-pw", &C::pwGiven, &C::pwCount, &C::pw, "Configuration password of Kavix receiver"),
    rangedInteger("-timeout", &C::timeoutGiven, &C::timeoutCount, &C::timeout, 1, 6000,
                  "Number of milliseconds to wait for login response from Kavix receiver", "1000"),
    text("-setpassword", &C::setpasswordGiven, &C::setpasswordCount, &C::setpassword,
         "Change the login password for the T4 to a new value"),
    flag("-help", &C::helpGiven, "Display help on available switches"),
    flag("-reboot", &C::rebootGiven, "Tell the receiver to reboot"),
    flag("-list", &C::listGiven, "Display list of receivers on the local subnet."),
    text("-save", &C::saveGiven, &C::saveCount, &C::save,
         "Save current receiver configuration to the given file name."),
    text("-load", &C::loadGiven, &C::loadCount, &C::load,
         "Load receiver configuration from the given file name."),
    flag("-shdev", &C::shdevGiven, "Displays information about the receiver."),
    flag("-xmlstatus", &C::xmlstatusGiven, "Displays receiver status in XML stream.", true),
    textList("-setip", &C::setipGiven, &C::setipCount, &C::setip, 2, 2,
             "Set receiver's IP address and netmask  \n\t\t  eg. -setip 192.168.0.1 255.255.255.0 "),
    flag("-shlan", &C::shlanGiven, "Display current network settings including default gateway"),
    text("-gway", &C::gwayGiven, &C::gwayCount, &C::gway, "Set the default route (gateway) of receiver"),
    text("-igmp", &C::igmpGiven, &C::igmpCount, &C::igmp,
         "Control IGMP mode of operation on LAN interface by specifying 'on' or 'off'"),
    text("-dhcp", &C::dhcpGiven, &C::dhcpCount, &C::dhcp,
         "Control DHCP mode of operation on LAN interface by specifying 'on' or 'off'"),
    real("-sym", &C::symGiven, &C::symCount, &C::sym, "Set symbol rate in mega symbols per second (MSPS)"),
    real("-rfreq", &C::rfreqGiven, &C::rfreqCount, &C::rfreq, "Sets the receive frequency in megahertz (MHz)"),
    optionalText("-shsat", &C::shsatGiven, &C::shsatCount, &C::shsat,
                 "Display satellite interface settings and signal quality.",
                 "-shsat <filename> to output to a CSV file."),
    optionalText("-shtun", &C::shtunGiven, &C::shtunCount, &C::shtun,
                 "Display satellite interface settings and signal quality.",
                 "-shtun <filename> to output to a CSV file."),
    flag("-shtraf", &C::shtrafGiven, "Display traffic statistics for the satellite and Ethernet interfaces."),
    text("-lnbpwr", &C::lnbpwrGiven, &C::lnbpwrCount, &C::lnbpwr,
         "Controls whether receiver provides power to LNB by specifying 'on' or 'off'."),
    text("-lnbv", &C::lnbvGiven, &C::lnbvCount, &C::lnbv,
         "Used to specify voltage range used to control LNB by specifying '11-15v' or '13-18v'.", true),
    text("-lnbpol", &C::lnbpolGiven, &C::lnbpolCount, &C::lnbpol,
         "Select polarization of LNB as 'horizontal', 'left', 'vertical' or 'right'."),
    text("-lnblc", &C::lnblcGiven, &C::lnblcCount, &C::lnblc,
         "Configure receiver to enable long line compensation mode by specifying 'on' or 'off'."),
    text("-lnbt", &C::lnbtGiven, &C::lnbtCount, &C::lnbt,
         "Turns on or off the receiver's LNB control tone by specifying 'on' or 'off'."),
    text("-lnbtf", &C::lnbtfGiven, &C::lnbtfCount, &C::lnbtf,
         "Sets the frequency of the LNB control tone by specifying '22KHz' or '44KHz'."),
    flag("-shlnb", &C::shlnbGiven, "Display LNB settings and status"),
    text("-recm", &C::recmGiven, &C::recmCount, &C::recm,
         "Sets operating mode of receiver as either 'DVB-S' or 'DVB-S2'."),
    integerList("-addpidmpe", &C::addpidmpeGiven, &C::addpidmpeCount, &C::addpidmpe, 1, kMaxIntValues, 0,
                8191, "Specifies DVB packet identifiers containing MPE data to be processed by the receiver."),
    integerList("-delpidmpe", &C::delpidmpeGiven, &C::delpidmpeCount, &C::delpidmpe, 1, kMaxIntValues, 0,
                8191, "Deletes packet identifiers containing MPE data from list processed by the receiver."),
    flag("-shpid", &C::shpidGiven, "Display list of packet identifiers to be processed by the receiver"),
    textList("-addpidraw", &C::addpidrawGiven, &C::addpidrawCount, &C::addpidraw, 3, kMaxTextValues,
             "Maps packets with given identifier to the provided IP address and port."),
    textList("-delpidraw", &C::delpidrawGiven, &C::delpidrawCount, &C::delpidraw, 3, kMaxTextValues,
             "Deletes the mapping identified by the specified PID, IP address and port."),
    flag("-shmap", &C::shmapGiven, "Shows mapped destinations with their PIDs."),
    textList("-addvprog", &C::addvprogGiven, &C::addvprogCount, &C::addvprog, 3, kMaxTextValues,
             "Forwards video programs with given identifier to the provided IP address and port.", true),
    textList("-modvprog", &C::modvprogGiven, &C::modvprogCount, &C::modvprog, 3, kMaxTextValues,
             "Modifies video programs with given identifier to the provided IP address and port."),
    textList("-delvprog", &C::delvprogGiven, &C::delvprogCount, &C::delvprog, 1, kMaxTextValues,
             "Stops the forwarding of a video program with given identifier and destination specified by an "
             "IP address and port."),
    integer("-adddprog", &C::adddprogGiven, &C::adddprogCount, &C::adddprog,
            "Configures processing of data in the given program."),
    integer("-deldprog", &C::deldprogGiven, &C::deldprogCount, &C::deldprog,
            "Stops the processing of data in the given program."),
    textList("-shprog", &C::shprogGiven, &C::shprogCount, &C::shprog, 0, 3,
             "Displays video programs being forwarded."),
    flag("-shguide", &C::shguideGiven, "Displays received program guide."),
    rangedInteger("-goldcode", &C::goldcodeGiven, &C::goldcodeCount, &C::goldcode, 0, 262141,
                  "Modulator gold code in use for signal being received."),
    text("-isi", &C::isiGiven, &C::isiCount, &C::isi,
         "Controls whether Input Stream Identifier (ISI) filtering is done.  Specify 'on' or 'off'."),
    rangedInteger("-setisi", &C::setisiGiven, &C::setisiCount, &C::setisi, 0, 255,
                  "Specifies Input Stream Identifier (ISI) value to use for filtering."),
    textList("-modcod", &C::modcodGiven, &C::modcodCount, &C::modcod, 1, 2,
             "MODCOD in use for received DVB-S2 signal."),
    text("-updatefirmware", &C::updatefirmwareGiven, &C::updatefirmwareCount, &C::updatefirmware,
         "Loads new firmware from given file into receiver."),
    text("-csv1status", &C::csv1statusGiven, &C::csv1statusCount, &C::csv1status,
         "Exports a CSV File containing status information. Specify Filename.", true),
    text("-csv2status", &C::csv2statusGiven, &C::csv2statusCount, &C::csv2status,
         "Exports a CSV File containing extended status information. Specify Filename."),
};

// Ties the table to a fixed row count, so adding or removing a switch also requires changing this
// check.
static_assert(sizeof(kSwitches) / sizeof(kSwitches[0]) == 49, "the command line has 49 switches");

// Exact, case-sensitive comparison with each row in table order; no abbreviations are accepted, so
// "-IP" or "-he" finds nothing and parseSwitches reports it as an unknown option because it begins
// with a dash.
const SwitchDef* findSwitch(const char* word)
{
    for (const SwitchDef& def : kSwitches) {
        if (std::strcmp(def.name, word) == 0)
            return &def;
    }
    return nullptr;
}

void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendFormat(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // The first pass fits most messages in the 512-byte stack buffer; n is the full length the
    // text needs, not counting the terminator.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative result is an encoding error, and then nothing is appended.
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    // Text of 512 bytes or more was cut short, so it is formatted again into a string of exactly n
    // + 1 bytes; va_start is called anew because the first vsnprintf used up the argument list.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    out.append(big.data(), static_cast<size_t>(n));
}

bool isSpace(char c)
{
    // The six white-space characters of the C locale, tested directly.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a digit in bases up to 16; 99 for anything else.
int digitValue(char c)
{
    // Converted to unsigned char first because the ctype functions need non-negative input.
    // Letters a-f and A-F give 10 to 15, so a caller's test digitValue(c) < radix stops at the
    // first character that is not a digit of that radix; 99 is above every radix used.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isdigit(u))
        return u - '0';
    if (std::isxdigit(u))
        return std::tolower(u) - 'a' + 10;
    return 99;
}

// The number at the start of a word, read like strtol but saturating.
struct IntegerScan {
    bool digits = false;    // at least one digit was read
    bool overflow = false;  // the number lies outside the int range
    int value = 0;          // valid when digits && !overflow
    const char* end = nullptr;  // first character after the number (the word itself without digits)
};

IntegerScan scanInteger(const char* word, int base)
{
    // Skips leading white space and one sign. With base 0 the radix follows C rules: "0x" or "0X"
    // before a hex digit means 16, a leading 0 means 8, anything else 10; any other base reads
    // decimal. For example "0x1F" gives 31, "017" gives 15, and "08" reads only the 0 and leaves
    // end at the 8.
    IntegerScan scan;
    scan.end = word;
    const char* p = word;
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int radix = 10;
    if (base == 0) {
        // The third character is checked so that "0x" alone, or "0xg", is read as the single octal
        // digit 0 with end pointing at the x.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
            radix = 16;
            p += 2;
        } else if (p[0] == '0') {
            radix = 8;
        }
    }
    // Magnitudes past 2^31 are not needed to decide; stop growing there.
    constexpr unsigned long long kLimit = 2147483648ULL;
    unsigned long long magnitude = 0;
    while (digitValue(*p) < radix) {
        scan.digits = true;
        // Once magnitude passes 2^31 it is frozen, at most 2^31 * 16 + 15, so any number of
        // further digits cannot wrap the unsigned long long.
        if (magnitude <= kLimit)
            magnitude = magnitude * static_cast<unsigned long long>(radix) + static_cast<unsigned long long>(digitValue(*p));
        ++p;
    }
    // Without digits end stays at the word start, so a caller sees nothing consumed.
    if (!scan.digits)
        return scan;
    scan.end = p;
    // A negative number may reach 2^31 in magnitude while a positive one must stay below it:
    // "-2147483648" fits, "2147483648" overflows.
    if (negative) {
        scan.overflow = magnitude > kLimit;
        if (!scan.overflow)
            scan.value = static_cast<int>(-static_cast<long long>(magnitude));
    } else {
        scan.overflow = magnitude > kLimit - 1;
        if (!scan.overflow)
            scan.value = static_cast<int>(magnitude);
    }
    return scan;
}

enum class WholeInteger { Malformed, TooLarge, Ok };

// A word that is one integer with automatic base, white space around it allowed.
WholeInteger readWholeInteger(const char* word, int& value)
{
    // Uses automatic base, so "0x10" and "020" both give 16. Malformed is tested before overflow,
    // so "99999999999x" is Malformed rather than TooLarge; value is written only on Ok.
    IntegerScan scan = scanInteger(word, 0);
    if (!scan.digits)
        return WholeInteger::Malformed;
    const char* p = scan.end;
    while (isSpace(*p))
        ++p;
    if (*p != '\0')
        return WholeInteger::Malformed;
    if (scan.overflow)
        return WholeInteger::TooLarge;
    value = scan.value;
    return WholeInteger::Ok;
}

// A word that is one decimal floating-point number, white space around it
// allowed. Infinities, NaN and hexadecimal forms are not decimal numbers.
bool readWholeDouble(const char* word, double& value, bool& outOfRange)
{
    // The prefix check rejects words strtod would accept but a switch value must not be: "inf",
    // "nan", "0x1p3" and a bare "."; ".5" and "-3" pass.
    const char* p = word;
    while (isSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    bool startsDecimal = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
    if (!startsDecimal || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        return false;
    char* end = nullptr;
    // errno is cleared first so that ERANGE seen afterwards comes from this conversion; it marks
    // both overflow and underflow, which checkFloatConversion tells apart by whether the value is
    // infinite.
    errno = 0;
    value = std::strtod(word, &end);
    outOfRange = errno == ERANGE;
    if (end == word)
        return false;
    while (isSpace(*end))
        ++end;
    // Only trailing white space may follow the number, so "12.5 " passes and "1e" or "3MHz" fail.
    return *end == '\0';
}

// Reads the values of one switch occurrence. Each reader returns the index
// of the last word it consumed, or -1 after writing the error message.
class Parser {
public:
    // Borrows argv and the caller's message string; every reader appends its error text there, so
    // the Parser must not outlive either.
    Parser(int argc, char** argv, const char* program, std::string& message)
        : argc_(argc), argv_(argv), program_(program), message_(message)
    {
    }

    // index is the position of the switch word itself; values start at index + 1, and the returned
    // last index lets the caller resume at last + 1.
    int readSwitch(const SwitchDef& def, int index, s_Cmdline& cmd);

private:
    bool haveWord(int index) const { return index < argc_; }

    int getStringOpt(int index, const char*& value, bool forced);
    int getStringOpts(int index, TextValues& values, int minValues, int maxValues);
    int getIntOpt(int index, int& value);
    int getIntOpts(int index, IntValues& values, int minValues, int maxValues);
    int getFloatOpt(int index, float& value);
    bool checkFloatConversion(double value, bool outOfRange, const char* switchWord, const char* valueWord);
    bool checkIntLower(const char* switchWord, const int* values, int count, int maximum);
    bool checkIntHigher(const char* switchWord, const int* values, int count, int minimum);
    bool haveAtLeast(int index, int minValues);  // at least minValues words follow the switch
    void tooLarge(const char* valueWord, const char* switchWord);

    int argc_;
    char** argv_;
    const char* program_;
    std::string& message_;
};

bool Parser::haveAtLeast(int index, int minValues)
{
    // argc_ - index - 1 is the number of words after the switch, whatever they look like; with 5
    // words and a switch at index 3 only one follows, so a switch needing 2 fails here.
    if (argc_ - index - 1 >= minValues)
        return true;
    appendFormat(message_, "%s: option `%s' wants at least %d parameters\n", program_, argv_[index], minValues);
    return false;
}

void Parser::tooLarge(const char* valueWord, const char* switchWord)
{
    appendFormat(message_, "%s: parameter `%s' of option `%s' to large to represent\n", program_, valueWord,
                 switchWord);
}

int Parser::getStringOpt(int index, const char*& value, bool forced)
{
    // value is cleared first, so an optional switch without a word leaves a null pointer. A forced
    // (Text) value takes the next word even if it begins with a dash, so "-pw -secret" gives
    // "-secret"; an optional one leaves such a word to be read as the next switch and returns
    // index, a count of 0.
    value = nullptr;
    if (haveWord(index + 1) && (forced || argv_[index + 1][0] != '-')) {
        value = argv_[index + 1];
        return index + 1;
    }
    if (forced) {
        appendFormat(message_, "%s: missing string after option `%s'\n", program_, argv_[index]);
        return -1;
    }
    return index;
}

int Parser::getStringOpts(int index, TextValues& values, int minValues, int maxValues)
{
    // The first minValues words are taken whatever they look like; after them, words are taken
    // until maxValues or one beginning with a dash. For -shprog (0 to 3), "-shprog a b -list"
    // stores a and b, -list ends the loop and becomes the next switch, and the count is 2. Entries
    // 0 to maxValues - 1 of values may be written.
    if (!haveAtLeast(index, minValues))
        return -1;
    int n = 0;
    while (n < maxValues && haveWord(index + 1 + n)) {
        const char* word = argv_[index + 1 + n];
        if (n >= minValues && word[0] == '-')
            break;
        values[static_cast<size_t>(n)] = word;
        ++n;
    }
    return index + n;
}

int Parser::getIntOpt(int index, int& value)
{
    // A missing word and a malformed one give the same message; only a number outside the int
    // range gets its own.
    if (haveWord(index + 1)) {
        switch (readWholeInteger(argv_[index + 1], value)) {
        case WholeInteger::Ok:
            return index + 1;
        case WholeInteger::TooLarge:
            tooLarge(argv_[index + 1], argv_[index]);
            return -1;
        case WholeInteger::Malformed:
            break;
        }
    }
    appendFormat(message_, "%s: missing or malformed integer value after option `%s'\n", program_, argv_[index]);
    return -1;
}

int Parser::getIntOpts(int index, IntValues& values, int minValues, int maxValues)
{
    // Signed words count as integers, so "-5" is taken as a value rather than a switch, and the
    // range tests then reject it for -addpidmpe.
    if (!haveAtLeast(index, minValues))
        return -1;
    int n = 0;
    while (n < maxValues && haveWord(index + 1 + n)) {
        const char* word = argv_[index + 1 + n];
        int value = 0;
        WholeInteger read = readWholeInteger(word, value);
        if (read == WholeInteger::TooLarge) {
            tooLarge(word, argv_[index]);
            return -1;
        }
        // A non-integer after the required values ends the list and is left for the main loop, so
        // "-addpidmpe 100 -list" stores 100 and then reads -list as a switch; before minValues it
        // is an error.
        if (read == WholeInteger::Malformed) {
            if (n >= minValues)
                break;
            appendFormat(message_, "%s: parameter `%s' of `%s' should be an integer value\n", program_, word,
                         argv_[index]);
            return -1;
        }
        values[static_cast<size_t>(n)] = value;
        ++n;
    }
    return index + n;
}

int Parser::getFloatOpt(int index, float& value)
{
    // The number is read as a double and narrowed to float only after checkFloatConversion accepts
    // it, so the record member is untouched on failure.
    double number = 0.0;
    bool outOfRange = false;
    if (!haveWord(index + 1) || !readWholeDouble(argv_[index + 1], number, outOfRange)) {
        appendFormat(message_, "%s: missing or malformed float value after option `%s'\n", program_, argv_[index]);
        return -1;
    }
    if (!checkFloatConversion(number, outOfRange, argv_[index], argv_[index + 1]))
        return -1;
    value = static_cast<float>(number);
    return index + 1;
}

bool Parser::checkFloatConversion(double value, bool outOfRange, const char* switchWord, const char* valueWord)
{
    // An infinity from an overflowing strtod, or a finite value above kFloatMax, is too large;
    // underflow, or a nonzero value below the smallest normal float, is too small. For example
    // 1e39 fits a double but exceeds 3.4e38, so it is "large"; 1e-39 is nonzero and below
    // 1.18e-38, so it is "small"; 0 passes.
    double magnitude = std::fabs(value);
    const char* verdict = nullptr;
    if ((outOfRange && std::isinf(value)) || (std::isfinite(value) && magnitude > kFloatMax))
        verdict = "large";
    else if ((outOfRange && !std::isinf(value)) || (value != 0.0 && magnitude < kFloatMin))
        verdict = "small";
    if (verdict == nullptr)
        return true;
    appendFormat(message_, "%s: parameter `%s' of option `%s' to %s to represent\n", program_, valueWord, switchWord,
                 verdict);
    return false;
}

bool Parser::checkIntLower(const char* switchWord, const int* values, int count, int maximum)
{
    // Stops at the first value above maximum and reports its 1-based position: "-addpidmpe 5 9000"
    // names parameter 2 with max=8191.
    for (int i = 0; i < count; ++i) {
        if (values[i] > maximum) {
            appendFormat(message_, "%s: parameter %d of option `%s' greater than max=%d\n", program_, i + 1,
                         switchWord, maximum);
            return false;
        }
    }
    return true;
}

bool Parser::checkIntHigher(const char* switchWord, const int* values, int count, int minimum)
{
    // The lower-bound twin of checkIntLower; readSwitch runs the upper test first, so a list with
    // values past both bounds reports only the upper one.
    for (int i = 0; i < count; ++i) {
        if (values[i] < minimum) {
            appendFormat(message_, "%s: parameter %d of option `%s' smaller than min=%d\n", program_, i + 1,
                         switchWord, minimum);
            return false;
        }
    }
    return true;
}

int Parser::readSwitch(const SwitchDef& def, int index, s_Cmdline& cmd)
{
    // Dispatches on the row's kind and writes straight into the record through the row's member
    // pointers. The value count is derived as last - index, the words consumed after the switch:
    // "-setip a b" at index 4 returns 6, so count is 2.
    const int* checked = nullptr;  // the integers read, for the range tests
    int last = index;
    switch (def.kind) {
    // A flag has no count member, so it returns before count is written.
    case ValueKind::None:
        return index;
    case ValueKind::Text:
    case ValueKind::OptionalText:
        last = getStringOpt(index, cmd.*def.text, def.kind == ValueKind::Text);
        break;
    case ValueKind::TextList:
        last = getStringOpts(index, cmd.*def.texts, def.minValues, def.maxValues);
        break;
    case ValueKind::Integer:
        last = getIntOpt(index, cmd.*def.integer);
        // Only the integer kinds set checked; the range tests below run on the values just stored.
        checked = &(cmd.*def.integer);
        break;
    case ValueKind::IntegerList:
        last = getIntOpts(index, cmd.*def.integers, def.minValues, def.maxValues);
        checked = (cmd.*def.integers).data();
        break;
    case ValueKind::Float:
        last = getFloatOpt(index, cmd.*def.real);
        break;
    }
    if (last < 0)
        return -1;
    // count is stored even when the range tests then fail; a repeated switch overwrites its values
    // and count from the later occurrence.
    int count = last - index;
    cmd.*def.count = count;
    // Upper bound first, then lower; the first failing test ends the parse with its message.
    if (def.ranged && checked != nullptr) {
        if (!checkIntLower(def.name, checked, count, def.high) || !checkIntHigher(def.name, checked, count, def.low))
            return -1;
    }
    return last;
}

// Joins every word with single blanks; null when memory runs out.
std::unique_ptr<char[]> catArgv(int argc, char** argv)
{
    // One extra byte per word covers a blank or the terminator, and the initial 1 covers the
    // terminator when there are no words. For {"rxmt", "-list"} this allocates 1 + 5 + 6 = 12
    // bytes for the 10 characters of "rxmt -list" and its terminator.
    size_t length = 1;
    for (int i = 0; i < argc; ++i)
        length += std::strlen(argv[i]) + 1;
    // nothrow new yields null instead of throwing, which parseSwitches reports as out of memory.
    std::unique_ptr<char[]> line(new (std::nothrow) char[length]);
    if (!line)
        return line;
    char* p = line.get();
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            *p++ = ' ';
        size_t n = std::strlen(argv[i]);
        std::memcpy(p, argv[i], n);
        p += n;
    }
    *p = '\0';
    return line;
}

// The value line of a switch's help, derived from how its values are read.
std::string valueLine(const SwitchDef& def)
{
    // For example -setip gives "2 char* values", -timeout "1 int value between 1 and 6000" and
    // -shprog "0...3 char* values"; IntegerList always shows the span form.
    std::string line;
    switch (def.kind) {
    case ValueKind::None:
        return line;
    case ValueKind::Text:
        line = "1 char* value";
        break;
    case ValueKind::OptionalText:
        line = "0...1 char* values";
        break;
    case ValueKind::TextList:
        if (def.minValues == def.maxValues)
            appendFormat(line, "%d char* values", def.minValues);
        else
            appendFormat(line, "%d...%d char* values", def.minValues, def.maxValues);
        break;
    case ValueKind::Integer:
        line = "1 int value";
        break;
    case ValueKind::IntegerList:
        appendFormat(line, "%d...%d int values", def.minValues, def.maxValues);
        break;
    case ValueKind::Float:
        line = "1 float value";
        break;
    }
    if (def.ranged)
        appendFormat(line, " between %d and %d", def.low, def.high);
    return line;
}

}  // namespace

LeadingNumber leadingInteger(const char* word, int base, int& value)
{
    // Unlike the switch readers, trailing text is ignored: "12abc" gives Fits with 12. Base 0
    // selects automatic base as in scanInteger and any other base reads decimal; value is written
    // only on Fits, and a number outside the int range gives TooLarge.
    IntegerScan scan = scanInteger(word, base == 0 ? 0 : 10);
    if (!scan.digits)
        return LeadingNumber::None;
    if (scan.overflow)
        return LeadingNumber::TooLarge;
    value = scan.value;
    return LeadingNumber::Fits;
}

ParseStatus parseSwitches(int argc, char** argv, s_Cmdline& cmd, std::string& message)
{
    // The record is reset and message cleared on entry, so nothing from an earlier call remains. A
    // missing argv or first word is treated as no words, with kProgramName in messages.
    cmd = s_Cmdline();
    message.clear();
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        argc = 0;
    const char* program = argc > 0 ? argv[0] : kProgramName;
    // The joined line is built even for zero words, in which case it is empty.
    cmd.commandLine = catArgv(argc, argv);
    if (!cmd.commandLine) {
        appendFormat(message, "%s: out of memory\n", program);
        return ParseStatus::Error;
    }
    Parser parser(argc, argv, program, message);
    int index = 1;
    // Words are walked from index 1; each switch's reader returns the last word it used and the
    // walk resumes after it.
    while (index < argc) {
        const char* word = argv[index];
        const SwitchDef* def = findSwitch(word);
        if (def == nullptr) {
            // A dash word that is no switch ends the parse at once; any other loose word is only
            // counted, and the total is reported after the walk.
            if (word[0] == '-') {
                appendFormat(message, "\n%s: unknown option `%s'\n\n", program, word);
                return ParseStatus::UnknownOption;
            }
            ++cmd.strayCount;
            ++index;
            continue;
        }
        // given is set before the values are read, so it is true even when reading them fails.
        cmd.*def->given = true;
        int last = parser.readSwitch(*def, index, cmd);
        if (last < 0)
            return ParseStatus::Error;
        index = last + 1;
    }
    if (cmd.strayCount > 0) {
        appendFormat(message, "%s: There are %d arguments not associated with any option\n", program,
                     cmd.strayCount);
        return ParseStatus::Error;
    }
    return ParseStatus::Ok;
}

const s_Cmdline& parseCmdline(int argc, char** argv)
{
    // The record is static so the returned reference stays valid after the call; each call
    // overwrites it. Any failure prints the collected message to standard error and exits with
    // status 1.
    static s_Cmdline cmd;
    std::string message;
    ParseStatus status = parseSwitches(argc, argv, cmd, message);
    if (status == ParseStatus::Ok)
        return cmd;
    std::fputs(message.c_str(), stderr);
    // usage exits by itself, so for an unknown option the lines after it are not reached.
    if (status == ParseStatus::UnknownOption)
        usage();
    std::fflush(stderr);
    std::exit(1);
}

void usage()
{
    // Prints the one-line hint to standard error and ends the process with status 1; it never
    // returns.
    std::fputs(kUsageLine, stderr);
    std::fflush(stderr);
    std::exit(1);
}

void printSwitchHelp(std::FILE* out, std::FILE* in)
{
    static const char kIndent[] = "                     ";  // 21 blanks
    // Names are right-aligned in 19 columns and, with ": ", descriptions start at column 22; the
    // 21-blank indent lines the note, value and default lines up under them. For a switch with
    // pauseAfterDescription, one character is read from in before its further lines.
    std::fputs("      rxmt -ip <ip-address> -pw <password> [ optional switches ]\n", out);
    for (const SwitchDef& def : kSwitches) {
        std::fprintf(out, "%19s: %s\n", def.name, def.description);
        if (def.pauseAfterDescription) {
            std::fputs("-- More --\n", out);
            // Flushing first makes the prompt visible before fgetc blocks.
            std::fflush(out);
            (void)std::fgetc(in);
        }
        if (def.note != nullptr)
            std::fprintf(out, "%s%s\n", kIndent, def.note);
        std::string values = valueLine(def);
        if (!values.empty())
            std::fprintf(out, "%s%s\n", kIndent, values.c_str());
        if (def.defaultValue != nullptr)
            std::fprintf(out, "%sdefault: `%s'\n", kIndent, def.defaultValue);
    }
    std::fprintf(out, "  version: %s\n  ", kRxmtVersion);
    std::fflush(out);
}

void verboseUsage()
{
    // Writes the help to standard error and takes pause keystrokes from standard input; unlike
    // usage, it returns.
    printSwitchHelp(stderr, stdin);
}
