/*
 * Sets the receiver's tuning and LNB parameters. Every command makes commonChecks, validates its
 * argument, writes through a WriteStep or the writeStep helper, and prints one success or failure
 * message. The three word-valued LNB settings share wordCommand, driven by WordCommand tables that
 * map each accepted word to the values written, and the three on/off settings share lnbSwitch.
 * Symbol rate and frequency refresh the status before and after writing and send their numbers as
 * %g text.
 */
#include "commands/RfCommands.h"

#include <cstdio>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "core/Receiver.h"
#include "core/SettingLimits.h"

namespace {

// One accepted word and the values it writes (a second value only for the
// voltage range).
struct WordChoice {
    const char* word;
    const char* first;
    const char* second;
};

// The first value goes to HI_VOLTAGE_SWITCH, the second to POLARITY_SWITCHING_VOLTAGE: "21v"
// writes 1 and 0, "11-15v" writes 0 and 1.
const WordChoice kVoltageRanges[] = {
    {"11-15v", "0", "1"},
    {"13-18v", "0", "0"},
    {"21v", "1", "0"},
};
const WordChoice kToneFrequencies[] = {
    {"22KHz", "0", nullptr},
    {"44KHz", "1", nullptr},
};
// Vertical and right share 0; horizontal and left share 1.
const WordChoice kPolarizations[] = {
    {"vertical", "0", nullptr},
    {"right", "0", nullptr},
    {"horizontal", "1", nullptr},
    {"left", "1", nullptr},
};

// An LNB command that takes a word: its accepted words (compared in order),
// the parameters they write and its messages. The success format may hold
// one %s, the word as the user typed it.
struct WordCommand {
    const WordChoice* choices;
    size_t count;
    ReceiverParameter first;
    ReceiverParameter second;  // ALL_PARAMETERS: none
    const char* invalid;
    const char* failure;
    const char* success;
};

const WordCommand kVoltageCommand = {
    kVoltageRanges, sizeof kVoltageRanges / sizeof kVoltageRanges[0], HI_VOLTAGE_SWITCH, POLARITY_SWITCHING_VOLTAGE,
    "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n", "\nError changing LNB voltage range.\n",
    "\nLNB voltage range changed to %s.\n"};
const WordCommand kToneFrequencyCommand = {
    kToneFrequencies, sizeof kToneFrequencies / sizeof kToneFrequencies[0], BAND_SWITCHING_TONE_FREQUENCY,
    ALL_PARAMETERS, "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.\n",
    "\nError changing LNB tone frequency.\n", "\nLNB tone frequency changed to %s\n"};
const WordCommand kPolarizationCommand = {
    kPolarizations, sizeof kPolarizations / sizeof kPolarizations[0], POLARITY, ALL_PARAMETERS,
    "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n",
    "Error changing LNB polarization.\n", "LNB polarization changed successfully.\n"};

// The first table entry the word is accepted for wins. The success format receives the typed word;
// the polarization format has no %s, so there the word is not shown.
int wordCommand(const WordCommand& command, const char* word)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    const WordChoice* choice = nullptr;
    for (size_t i = 0; i < command.count && choice == nullptr; ++i)
        if (acceptedWord(word, command.choices[i].word))
            choice = &command.choices[i];
    if (choice == nullptr) {
        std::printf("%s", command.invalid);
        return -1;
    }
    WriteStep step(*rx);
    step.set(command.first, choice->first);
    if (command.second != ALL_PARAMETERS)
        step.set(command.second, choice->second);
    if (!step.commit()) {
        std::printf("%s", command.failure);
        return -1;
    }
    std::printf(command.success, word);
    return 0;
}

// The LNB pattern of a bool switch: checks, one write, one message.
int lnbSwitch(ReceiverParameter parameter, bool on, const char* success, const char* failure)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    // Writes "1" or "0"; the success format receives "on" or "off".
    if (!writeStep(*rx, parameter, on ? "1" : "0")) {
        std::printf("%s", failure);
        return -1;
    }
    std::printf(success, on ? "on" : "off");
    return 0;
}

}  // namespace

// %g keeps six significant digits and no trailing zeros: 27500 becomes "27500", 1450.5 becomes
// "1450.5", and 1234567 becomes "1.23457e+06".
std::string defaultFloatText(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

int sym_command(float rate)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    const bool hasAuto = rx->hasParameter(AUTO_SYMBOL_RATE);
    const double wide = rate;
    // A rate of 0 skips the range test only when the model has AUTO_SYMBOL_RATE, where 0 selects
    // automatic rate.
    if (!(rate == 0 && hasAuto) && !symbolRateInRange(wide)) {
        std::printf("\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n");
        return -1;
    }
    WriteStep step(*rx);
    float kilosymbols = 0;
    // The rate is in MSPS and is written in kilosymbols: 27.5 gives 27500, sent as "27500", with
    // automatic rate turned off when the model has it. Otherwise automatic rate is turned on and
    // SYMBOL_RATE is written as "0".
    if (rate > 0) {
        kilosymbols = static_cast<float>(wide * 1000.0);
        if (hasAuto)
            step.setUntested(AUTO_SYMBOL_RATE, "0");
    } else {
        step.setUntested(AUTO_SYMBOL_RATE, "1");
    }
    if (!step.set(SYMBOL_RATE, defaultFloatText(kilosymbols)).commit()) {
        std::printf("\nSymbol rate configuration failed.\n");
        return -1;
    }
    refreshStatus(*rx);
    std::printf("\nSymbol rate set.\n");
    return 0;
}

int rfreq_command(float frequency)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    // The frequency is in MHz and is written unscaled as %g text.
    if (!lbandFrequencyInRange(frequency)) {
        std::printf("\nInvalid frequency specified.  Valid range is 950 to 2150 MHz.\n");
        return -1;
    }
    if (!writeStep(*rx, LBAND_FREQUENCY, defaultFloatText(frequency))) {
        std::printf("\nReceive frequency configuration failed.\n");
        return -1;
    }
    refreshStatus(*rx);
    std::printf("\nReceive frequency set.\n");
    return 0;
}

int lnbvoltage_command(const char* word)
{
    return wordCommand(kVoltageCommand, word);
}

int lnbtonefreq_command(const char* word)
{
    return wordCommand(kToneFrequencyCommand, word);
}

int lnbpolarization_command(const char* word)
{
    return wordCommand(kPolarizationCommand, word);
}

int lnbpower_command(bool on)
{
    return lnbSwitch(LNB_POWER, on, "\nLNB powered %s.\n", "\nError changing LNB power.\n");
}

int linecompensation_command(bool on)
{
    return lnbSwitch(LONG_LINE_COMPENSATION_SWITCH, on, "\nLong line compensation turned %s.\n",
                     "\nError changing long line compensation.\n");
}

int lnbtone_command(bool on)
{
    return lnbSwitch(BAND, on, "\nLNB tone turned %s.\n", "\nError changing LNB tone setting.\n");
}

int receivermode_command(const char* word)
{
    static const char kMustBeOneOf[] = "Must one of DVB-S, \nDVBS, DVB-S2, DVBS2, or AUTO.\n";
    Receiver* rx = commonChecks(DVB_SIGNAL_TYPE_CONTROL);
    if (rx == nullptr)
        return -1;
    if (word == nullptr) {
        std::printf("\nError: Invalid receiver mode specified.  %s", kMustBeOneOf);
        return -1;
    }
    const char* value = nullptr;
    // The DVB-S2 words are tested before the DVB-S words; they write 2 and 1, and AUTO writes 0
    // only on a model with AUTO_DVBS_TYPE.
    if (acceptedWord(word, "DVB-S2") || acceptedWord(word, "DVBS2"))
        value = "2";
    else if (acceptedWord(word, "DVB-S") || acceptedWord(word, "DVBS"))
        value = "1";
    else if (acceptedWord(word, "AUTO") && rx->hasParameter(AUTO_DVBS_TYPE))
        value = "0";
    if (value == nullptr) {
        // AUTO on a model without it gets its own message, not the list of accepted words.
        std::printf("\nError: Invalid receiver mode specified.  %s",
                    acceptedWord(word, "AUTO") ? "AUTO not supported on this model.\n" : kMustBeOneOf);
        return -1;
    }
    if (!writeStep(*rx, DVB_SIGNAL_TYPE_CONTROL, value)) {
        std::printf("\nError changing receiver mode.\n");
        return -1;
    }
    std::printf("Receiver mode changed successfully.\n");
    return 0;
}
