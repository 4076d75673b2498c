#include "commands/Dvbs2Commands.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "core/Receiver.h"
#include "core/SettingLimits.h"

namespace {

constexpr int kMaxGoldCode = static_cast<int>(GOLD_CODE_MAX);
constexpr int kMaxInputStreamId = static_cast<int>(INPUT_STREAM_IDENTIFIER_MAX);
// Longest MODCOD key; a longer text is cut.
constexpr size_t kMaxModcodKey = 63;

// The MODCOD words and their codes; no word is the beginning of another.
struct ModcodWord {
    const char* word;
    int code;
};

const ModcodWord kModcods[] = {
    {"ANY", 0},       {"1/4QPSK", 1},   {"1/3QPSK", 2},   {"2/5QPSK", 3},    {"1/2QPSK", 4},    {"3/5QPSK", 5},
    {"2/3QPSK", 6},   {"3/4QPSK", 7},   {"4/5QPSK", 8},   {"5/6QPSK", 9},    {"8/9QPSK", 10},   {"9/10QPSK", 11},
    {"3/58PSK", 12},  {"2/38PSK", 13},  {"3/48PSK", 14},  {"5/68PSK", 15},   {"8/98PSK", 16},   {"9/108PSK", 17},
    {"2/316PSK", 18}, {"3/416PSK", 19}, {"4/516PSK", 20}, {"5/616PSK", 21},  {"8/916PSK", 22},  {"9/1016PSK", 23},
};

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The words of `text` separated by blanks, at most `max` of them.
size_t splitWords(const char* text, std::string words[], size_t max)
{
    size_t count = 0;
    const char* p = text;
    while (count < max) {
        while (isBlank(*p))
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && !isBlank(*p))
            ++p;
        words[count++].assign(start, static_cast<size_t>(p - start));
    }
    return count;
}

// The key of a MODCOD text: two words joined without a blank, or else the
// whole text as it is; cut to its first 63 characters.
std::string modcodKey(const char* text)
{
    std::string words[2];
    std::string key = splitWords(text, words, 2) == 2 ? words[0] + words[1] : std::string(text);
    if (key.size() > kMaxModcodKey)
        key.resize(kMaxModcodKey);
    return key;
}

// The write step with one value; prints `failure` when it fails.
int writeOne(Receiver& rx, ReceiverParameter parameter, const std::string& value, const char* failure)
{
    if (writeStep(rx, parameter, value))
        return 0;
    std::printf("%s", failure);
    return -1;
}

// A command that writes one number from 0 to `maximum`, with its messages.
struct NumberCommand {
    ReceiverParameter parameter;
    int maximum;
    const char* invalid;
    const char* failure;
    const char* success;
};

const NumberCommand kGoldCodeCommand = {
    GOLD_CODE, kMaxGoldCode, "\nInvalid gold code specified.  Must be between 0 and 262141.\n",
    "\n\aError changing modulator gold code.\n", "\nModulator gold code changed successfully.\n"};
const NumberCommand kInputStreamCommand = {
    INPUT_STREAM_IDENTIFIER, kMaxInputStreamId,
    "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.\n",
    "\n\aError changing Input Stream Identifier.\n", "\nInput Stream Identifier changed successfully.\n"};

int numberCommand(const NumberCommand& command, int value)
{
    Receiver* rx = commonChecks(command.parameter);
    if (rx == nullptr)
        return -1;
    if (value < 0 || value > command.maximum) {
        std::printf("%s", command.invalid);
        return -1;
    }
    if (writeOne(*rx, command.parameter, std::to_string(value), command.failure) != 0)
        return -1;
    std::printf("%s", command.success);
    return 0;
}

}  // namespace

int modcodCode(const char* key)
{
    for (const ModcodWord& m : kModcods)
        if (acceptedWord(key, m.word))
            return m.code;
    return -1;
}

int setGoldCode_command(int code)
{
    return numberCommand(kGoldCodeCommand, code);
}

int isi_command(bool on)
{
    Receiver* rx = commonChecks(ISI_ENABLE);
    if (rx == nullptr)
        return -1;
    // The login and liveness tests are made once more before the change,
    // within the same command.
    rx = loginTest();
    if (rx == nullptr || !livenessTest(*rx))
        return -1;
    if (writeOne(*rx, ISI_ENABLE, on ? "1" : "0", "\nError changing Input Stream Identifier state.\n") != 0)
        return -1;
    std::printf("\nInput Stream Identifier filtering turned %s.\n", on ? "on" : "off");
    return 0;
}

int setISI_command(int isi)
{
    return numberCommand(kInputStreamCommand, isi);
}

int modcod_command(const char* text)
{
    Receiver* rx = commonChecks(TARGET_MODCOD);
    if (rx == nullptr)
        return -1;
    const int code = text != nullptr ? modcodCode(modcodKey(text).c_str()) : -1;
    if (code < 0) {
        std::printf("\nInvalid or unsupported MODCOD specified.\n");
        return -1;
    }
    if (writeOne(*rx, TARGET_MODCOD, std::to_string(code), "\nError changing receiver MODCOD.\n") != 0)
        return -1;
    std::printf("MODCOD changed successfully.\n");
    return 0;
}
