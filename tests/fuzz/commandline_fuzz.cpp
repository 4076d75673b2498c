// The switch parser: a command line of any words read into the switch record
// (parseSwitches, the part of parseCmdline that does not end the process),
// and the leading-number reader the shell shares with it. The input is the
// words after the program name, separated by NUL bytes.
//
// Checks: no read past a word; the record's texts point at words of the
// command line; value counts stay within what each switch takes; a successful
// parse has no stray words, no message, and every ranged value within its
// range; a failed one has a message; the joined command line is the words
// joined by blanks; the leading number of every word is the one strtol reads,
// or reported as too large exactly when it lies outside the int range.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzSupport.h"

namespace {

using C = s_Cmdline;

const char* C::*const kTexts[] = {
    &C::ip,   &C::pw,    &C::setpassword, &C::save,   &C::load,           &C::gway,       &C::igmp,
    &C::dhcp, &C::shsat, &C::shtun,       &C::lnbpwr, &C::lnbv,           &C::lnbpol,     &C::lnblc,
    &C::lnbt, &C::lnbtf, &C::recm,        &C::isi,    &C::updatefirmware, &C::csv1status, &C::csv2status};

// Each list switch with the most values it takes.
const struct {
    TextValues C::*values;
    int C::*count;
    int most;
} kTextLists[] = {{&C::setip, &C::setipCount, 2},
                  {&C::addpidraw, &C::addpidrawCount, kMaxTextValues},
                  {&C::delpidraw, &C::delpidrawCount, kMaxTextValues},
                  {&C::addvprog, &C::addvprogCount, kMaxTextValues},
                  {&C::modvprog, &C::modvprogCount, kMaxTextValues},
                  {&C::delvprog, &C::delvprogCount, kMaxTextValues},
                  {&C::shprog, &C::shprogCount, 3},
                  {&C::modcod, &C::modcodCount, 2}};

const struct {
    bool C::*given;
    int C::*value;
    int low, high;
} kRanged[] = {{&C::timeoutGiven, &C::timeout, 1, 6000},
               {&C::goldcodeGiven, &C::goldcode, 0, 262141},
               {&C::setisiGiven, &C::setisi, 0, 255}};

bool isWord(const char* text, const std::vector<char*>& argv)
{
    for (size_t i = 1; i + 1 < argv.size(); ++i) {
        if (text == argv[i])
            return true;
    }
    return false;
}

void checkRecord(const s_Cmdline& cmd, ParseStatus status, const std::vector<char*>& argv)
{
    for (const char* C::*text : kTexts)
        FUZZ_CHECK(cmd.*text == nullptr || isWord(cmd.*text, argv));
    for (const auto& list : kTextLists) {
        const int count = cmd.*list.count;
        FUZZ_CHECK(count >= 0 && count <= list.most);
        for (int i = 0; i < count; ++i)
            FUZZ_CHECK(isWord((cmd.*list.values)[static_cast<size_t>(i)], argv));
    }
    for (const IntValues C::*list : {&C::addpidmpe, &C::delpidmpe}) {
        const int count = list == &C::addpidmpe ? cmd.addpidmpeCount : cmd.delpidmpeCount;
        FUZZ_CHECK(count >= 0 && count <= kMaxIntValues);
        for (int i = 0; status == ParseStatus::Ok && i < count; ++i)
            FUZZ_CHECK((cmd.*list)[static_cast<size_t>(i)] >= 0 && (cmd.*list)[static_cast<size_t>(i)] <= 8191);
    }
    if (status != ParseStatus::Ok)
        return;
    FUZZ_CHECK(cmd.strayCount == 0);
    for (const auto& ranged : kRanged)
        FUZZ_CHECK(!(cmd.*ranged.given) || (cmd.*ranged.value >= ranged.low && cmd.*ranged.value <= ranged.high));
}

// leadingInteger against strtol. glibc from 2.38 on also reads a "0b" binary
// prefix in base 0, which the switch parser does not: such words are skipped.
void checkLeadingNumber(const char* word, int base)
{
    const char* digits = word + std::strspn(word, " \t\n\v\f\r");
    digits += *digits == '+' || *digits == '-';
    if (base == 0 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B'))
        return;
    int value = 12345;
    const LeadingNumber result = leadingInteger(word, base, value);
    char* end = nullptr;
    errno = 0;
    const long expected = std::strtol(word, &end, base);
    if (end == word) {
        FUZZ_CHECK(result == LeadingNumber::None && value == 12345);
        return;
    }
    const bool fits = errno != ERANGE && expected >= INT_MIN && expected <= INT_MAX;
    FUZZ_CHECK(result == (fits ? LeadingNumber::Fits : LeadingNumber::TooLarge));
    FUZZ_CHECK(fits ? value == expected : value == 12345);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzWords words(data, size);
    char program[] = "rxmt";
    std::vector<char*> argv{program};
    std::string joined = program;
    for (int i = 0; i < words.count(); ++i) {
        argv.push_back(words.word(i));
        joined += std::string(" ") + words.word(i);
    }
    argv.push_back(nullptr);

    s_Cmdline cmd;
    std::string message;
    const ParseStatus status = parseSwitches(static_cast<int>(argv.size()) - 1, argv.data(), cmd, message);
    FUZZ_CHECK((status == ParseStatus::Ok) == message.empty());
    FUZZ_CHECK(cmd.commandLine != nullptr && joined == cmd.commandLine.get());
    checkRecord(cmd, status, argv);

    for (int i = 0; i < words.count(); ++i) {
        checkLeadingNumber(words.word(i), 10);
        checkLeadingNumber(words.word(i), 0);
    }
    return 0;
}
