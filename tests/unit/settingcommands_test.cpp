/*
 * Runs each setting command against a logged-in test receiver and checks four results: the exact
 * printed text, the return code, the one parameter map the command applied, and how many status
 * refreshes it made. Each case installs a new receiver whose words are the parameters the commands
 * write, all read-write, with the automatic features added only when the case asks for them. The
 * failure test makes either the apply or a single parameter fail. It then checks that the command
 * reports the failure, leaves nothing pending and keeps the session and login. The address test
 * checks that a successful address change deletes the device and ends the login.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "CommandTestReceiver.h"
#include "commands/Dvbs2Commands.h"
#include "commands/LanCommands.h"
#include "commands/RfCommands.h"
#include "commands/Session.h"

namespace {

using Sent = std::map<ReceiverParameter, std::string>;

// Rejection texts as the commands print them, compared byte for byte by capture, so spacing,
// leading and trailing newlines and wording must match exactly.
const char kSymbolRateRange[] = "\nInvalid symbol rate specified.  Valid range is 0.128 to 45.0 MSPS.\n";
const char kFrequencyRange[] = "\nInvalid frequency specified.  Valid range is 950 to 2150 MHz.\n";
const char kVoltageWords[] = "\nInvalid voltage range.  Must be one of: 11-15v, 13-18v or 21v\n";
const char kToneWords[] = "\nInvalid tone frequency given.  Must be 22KHz or 44KHz.\n";
const char kPolarizationWords[] =
    "\nInvalid parameter.  Must specify one of: horizontal, vertical, left or right.\n";
// Kept verbatim, including the wording and the newline in the middle, because the printed text is
// compared whole.
const char kModeWords[] =
    "\nError: Invalid receiver mode specified.  Must one of DVB-S, \nDVBS, DVB-S2, DVBS2, or AUTO.\n";
// Printed for AUTO only when the receiver was installed without the automatic words, as in the
// "mode auto unsupported" case.
const char kNoAutoMode[] = "\nError: Invalid receiver mode specified.  AUTO not supported on this model.\n";
const char kGoldRange[] = "\nInvalid gold code specified.  Must be between 0 and 262141.\n";
const char kIsiRange[] = "\nInvalid Input Stream Identifier specified.  Must be between 0 and 255.\n";
const char kBadModcod[] = "\nInvalid or unsupported MODCOD specified.\n";

// The parameters the setting commands write; the automatic features are
// added per case.
std::vector<TestReceiver::Word> settingWords(bool withAuto)
{
    // One word per parameter, in no required order; the receiver exposes only these.
    std::vector<TestReceiver::Word> words;
    for (ReceiverParameter p :
         {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, IGMP_ENABLE, DHCP_ENABLE, SYMBOL_RATE, LBAND_FREQUENCY,
          HI_VOLTAGE_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LNB_POWER,
          LONG_LINE_COMPENSATION_SWITCH, BAND, POLARITY, DVB_SIGNAL_TYPE_CONTROL, GOLD_CODE, ISI_ENABLE,
          INPUT_STREAM_IDENTIFIER, TARGET_MODCOD})
        words.push_back({p, CommandTestReceiver::RW});
    // AUTO_SYMBOL_RATE is writable, while AUTO_DVBS_TYPE only exists. With them, sym writes
    // AUTO_SYMBOL_RATE next to the rate and AUTO mode is accepted; without them, sym 0 is a range
    // error and AUTO is refused.
    if (withAuto) {
        words.push_back({AUTO_SYMBOL_RATE, CommandTestReceiver::RW});
        words.push_back({AUTO_DVBS_TYPE, PARAM_EXISTS});
    }
    return words;
}

// One command call and everything it must produce; check reads every field.
struct Case {
    const char* name;
    bool withAuto;
    // Returns the command's own result; capture stores it and returns what the call printed.
    std::function<int()> run;
    const char* output;
    // 0 when the command succeeded, -1 for every rejected input in these tables.
    int result;
    Sent sent;          // what the one apply sent; empty: no apply at all
    // For example, sym makes 2 refreshes when it applies and 1 when it rejects its input, while
    // the LNB, mode and DVB-S2 commands make none.
    int statusReads;    // status refreshes made
};

class SettingCommands : public ::testing::Test {
protected:
    // Ends the session after each test, so the next installLoggedIn starts without a device from
    // before.
    void TearDown() override { endSession(); }

    void check(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // Installed anew for each case, so the applied maps and refresh count checked below belong
        // to this case alone.
        CommandTestReceiver& rx = installLoggedIn(settingWords(c.withAuto));
        int result = 0;
        EXPECT_EQ(capture(c.run, result), c.output);
        EXPECT_EQ(result, c.result);
        // An empty expected map means apply was never called, not that it was called with nothing.
        if (c.sent.empty()) {
            EXPECT_TRUE(rx.applied.empty());
        } else {
            // ASSERT rather than EXPECT, so applied[0] is only read when it exists.
            ASSERT_EQ(rx.applied.size(), 1u);
            EXPECT_EQ(rx.applied[0], c.sent);
        }
        EXPECT_EQ(rx.statusReads, c.statusReads);
        // Holds for accepted and rejected input alike: nothing may stay written but unapplied.
        EXPECT_FALSE(rx.anythingPending());
    }
};

}  // namespace

// Symbol rate is given in MSPS and sent in thousands: 27.5 gives "27500" and 0.128 gives "128".
// 1.2345678 gives "1234.57", six significant digits. The range 0.128 to 45.0 includes both ends,
// so 0.127 and 45.001 fail. 0 means automatic and needs the auto word. Frequency 950 to 2150 also
// includes both ends, and 1234.5 keeps its fraction.
TEST_F(SettingCommands, RfAndLnbValues)
{
    // Voltage maps to two switches: 21V gives high 1 and polarity 0, 11-15v gives 0 and 1, and
    // 13-18Volt gives 0 and 0, with the given text echoed back. Polarization RIGHT gives 0; lefty
    // and Horizontal give 1; vert fails. Mode dvb-s2 and DVBS2 give 2, DVB-S and dvbs give 1, and
    // AUTO gives 0, with letter case ignored.
    const Case cases[] = {
        {"sym 27.5", true, [] { return sym_command(27.5f); }, "\nSymbol rate set.\n", 0,
         {{AUTO_SYMBOL_RATE, "0"}, {SYMBOL_RATE, "27500"}}, 2},
        {"sym 27.5 without auto rate", false, [] { return sym_command(27.5f); }, "\nSymbol rate set.\n", 0,
         {{SYMBOL_RATE, "27500"}}, 2},
        {"sym auto", true, [] { return sym_command(0.0f); }, "\nSymbol rate set.\n", 0,
         {{AUTO_SYMBOL_RATE, "1"}, {SYMBOL_RATE, "0"}}, 2},
        {"sym 0 without auto rate", false, [] { return sym_command(0.0f); }, kSymbolRateRange, -1, {}, 1},
        {"sym six digits", false, [] { return sym_command(1.2345678f); }, "\nSymbol rate set.\n", 0,
         {{SYMBOL_RATE, "1234.57"}}, 2},
        {"sym lowest", false, [] { return sym_command(0.128f); }, "\nSymbol rate set.\n", 0, {{SYMBOL_RATE, "128"}}, 2},
        {"sym highest", false, [] { return sym_command(45.0f); }, "\nSymbol rate set.\n", 0,
         {{SYMBOL_RATE, "45000"}}, 2},
        {"sym too low", true, [] { return sym_command(0.127f); }, kSymbolRateRange, -1, {}, 1},
        {"sym too high", true, [] { return sym_command(45.001f); }, kSymbolRateRange, -1, {}, 1},
        {"sym negative", true, [] { return sym_command(-1.0f); }, kSymbolRateRange, -1, {}, 1},
        {"rfreq lowest", false, [] { return rfreq_command(950.0f); }, "\nReceive frequency set.\n", 0,
         {{LBAND_FREQUENCY, "950"}}, 2},
        {"rfreq highest", false, [] { return rfreq_command(2150.0f); }, "\nReceive frequency set.\n", 0,
         {{LBAND_FREQUENCY, "2150"}}, 2},
        {"rfreq fraction", false, [] { return rfreq_command(1234.5f); }, "\nReceive frequency set.\n", 0,
         {{LBAND_FREQUENCY, "1234.5"}}, 2},
        {"rfreq too low", false, [] { return rfreq_command(949.9f); }, kFrequencyRange, -1, {}, 1},
        {"rfreq too high", false, [] { return rfreq_command(2150.1f); }, kFrequencyRange, -1, {}, 1},
        {"voltage 21V", false, [] { return lnbvoltage_command("21V"); }, "\nLNB voltage range changed to 21V.\n", 0,
         {{HI_VOLTAGE_SWITCH, "1"}, {POLARITY_SWITCHING_VOLTAGE, "0"}}, 0},
        {"voltage 11-15v", false, [] { return lnbvoltage_command("11-15v"); },
         "\nLNB voltage range changed to 11-15v.\n", 0,
         {{HI_VOLTAGE_SWITCH, "0"}, {POLARITY_SWITCHING_VOLTAGE, "1"}}, 0},
        {"voltage 13-18Volt", false, [] { return lnbvoltage_command("13-18Volt"); },
         "\nLNB voltage range changed to 13-18Volt.\n", 0,
         {{HI_VOLTAGE_SWITCH, "0"}, {POLARITY_SWITCHING_VOLTAGE, "0"}}, 0},
        {"voltage 12v", false, [] { return lnbvoltage_command("12v"); }, kVoltageWords, -1, {}, 0},
        {"voltage none", false, [] { return lnbvoltage_command(nullptr); }, kVoltageWords, -1, {}, 0},
        {"tone 44khz", false, [] { return lnbtonefreq_command("44khz"); }, "\nLNB tone frequency changed to 44khz\n",
         0, {{BAND_SWITCHING_TONE_FREQUENCY, "1"}}, 0},
        {"tone 22KHz", false, [] { return lnbtonefreq_command("22KHz"); }, "\nLNB tone frequency changed to 22KHz\n",
         0, {{BAND_SWITCHING_TONE_FREQUENCY, "0"}}, 0},
        {"tone 33KHz", false, [] { return lnbtonefreq_command("33KHz"); }, kToneWords, -1, {}, 0},
        {"polarization RIGHT", false, [] { return lnbpolarization_command("RIGHT"); },
         "LNB polarization changed successfully.\n", 0, {{POLARITY, "0"}}, 0},
        {"polarization lefty", false, [] { return lnbpolarization_command("lefty"); },
         "LNB polarization changed successfully.\n", 0, {{POLARITY, "1"}}, 0},
        {"polarization Horizontal", false, [] { return lnbpolarization_command("Horizontal"); },
         "LNB polarization changed successfully.\n", 0, {{POLARITY, "1"}}, 0},
        {"polarization vert", false, [] { return lnbpolarization_command("vert"); }, kPolarizationWords, -1, {}, 0},
        {"power on", false, [] { return lnbpower_command(true); }, "\nLNB powered on.\n", 0, {{LNB_POWER, "1"}}, 0},
        {"power off", false, [] { return lnbpower_command(false); }, "\nLNB powered off.\n", 0, {{LNB_POWER, "0"}},
         0},
        {"long line on", false, [] { return linecompensation_command(true); },
         "\nLong line compensation turned on.\n", 0, {{LONG_LINE_COMPENSATION_SWITCH, "1"}}, 0},
        {"tone off", false, [] { return lnbtone_command(false); }, "\nLNB tone turned off.\n", 0, {{BAND, "0"}}, 0},
        {"mode dvb-s2", false, [] { return receivermode_command("dvb-s2"); },
         "Receiver mode changed successfully.\n", 0, {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 0},
        {"mode DVBS2", false, [] { return receivermode_command("DVBS2"); }, "Receiver mode changed successfully.\n",
         0, {{DVB_SIGNAL_TYPE_CONTROL, "2"}}, 0},
        {"mode DVB-S", false, [] { return receivermode_command("DVB-S"); }, "Receiver mode changed successfully.\n",
         0, {{DVB_SIGNAL_TYPE_CONTROL, "1"}}, 0},
        {"mode dvbs", false, [] { return receivermode_command("dvbs"); }, "Receiver mode changed successfully.\n", 0,
         {{DVB_SIGNAL_TYPE_CONTROL, "1"}}, 0},
        {"mode AUTO", true, [] { return receivermode_command("AUTO"); }, "Receiver mode changed successfully.\n", 0,
         {{DVB_SIGNAL_TYPE_CONTROL, "0"}}, 0},
        {"mode auto unsupported", false, [] { return receivermode_command("auto"); }, kNoAutoMode, -1, {}, 0},
        {"mode S2", true, [] { return receivermode_command("S2"); }, kModeWords, -1, {}, 0},
        {"mode none", true, [] { return receivermode_command(nullptr); }, kModeWords, -1, {}, 0},
    };
    // Cases run in table order; each check installs its own receiver.
    for (const Case& c : cases)
        check(c);
}

// Gold codes 0 to 262141 and ISI values 0 to 255 include both ends. MODCOD ignores letter case,
// allows a blank or none between rate and modulation, and ignores a third word. "9/10 16PSK extra"
// gives 23. "9/10QPSKX" is still read as 11. Both "any" and "ANYTHING" give 0. A leading blank,
// "1/4 8PSK" and 32APSK are refused.
TEST_F(SettingCommands, Dvbs2Values)
{
    const Case cases[] = {
        {"gold highest", false, [] { return setGoldCode_command(262141); },
         "\nModulator gold code changed successfully.\n", 0, {{GOLD_CODE, "262141"}}, 0},
        {"gold 0", false, [] { return setGoldCode_command(0); }, "\nModulator gold code changed successfully.\n", 0,
         {{GOLD_CODE, "0"}}, 0},
        {"gold too high", false, [] { return setGoldCode_command(262142); }, kGoldRange, -1, {}, 0},
        {"gold negative", false, [] { return setGoldCode_command(-1); }, kGoldRange, -1, {}, 0},
        {"isi on", false, [] { return isi_command(true); }, "\nInput Stream Identifier filtering turned on.\n", 0,
         {{ISI_ENABLE, "1"}}, 0},
        {"isi off", false, [] { return isi_command(false); }, "\nInput Stream Identifier filtering turned off.\n", 0,
         {{ISI_ENABLE, "0"}}, 0},
        {"set isi 255", false, [] { return setISI_command(255); }, "\nInput Stream Identifier changed successfully.\n",
         0, {{INPUT_STREAM_IDENTIFIER, "255"}}, 0},
        {"set isi 256", false, [] { return setISI_command(256); }, kIsiRange, -1, {}, 0},
        {"set isi -1", false, [] { return setISI_command(-1); }, kIsiRange, -1, {}, 0},
        {"modcod two words", false, [] { return modcod_command("8/9 16PSK"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "22"}}, 0},
        {"modcod lower case", false, [] { return modcod_command("8/916psk"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "22"}}, 0},
        {"modcod third word ignored", false, [] { return modcod_command("9/10 16PSK extra"); },
         "MODCOD changed successfully.\n", 0, {{TARGET_MODCOD, "23"}}, 0},
        {"modcod any", false, [] { return modcod_command("any"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "0"}}, 0},
        {"modcod ANYTHING", false, [] { return modcod_command("ANYTHING"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "0"}}, 0},
        {"modcod longer word", false, [] { return modcod_command("9/10QPSKX"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "11"}}, 0},
        {"modcod 1/4QPSK", false, [] { return modcod_command("1/4QPSK"); }, "MODCOD changed successfully.\n", 0,
         {{TARGET_MODCOD, "1"}}, 0},
        {"modcod leading blank", false, [] { return modcod_command(" 8/916PSK"); }, kBadModcod, -1, {}, 0},
        {"modcod 1/4 8PSK", false, [] { return modcod_command("1/4 8PSK"); }, kBadModcod, -1, {}, 0},
        {"modcod 32APSK", false, [] { return modcod_command("3/4 32APSK"); }, kBadModcod, -1, {}, 0},
        {"modcod none", false, [] { return modcod_command(nullptr); }, kBadModcod, -1, {}, 0},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(SettingCommands, LanValues)
{
    const Case cases[] = {
        {"gateway 0.0.0.0", false, [] { return gateway_command("0.0.0.0"); },
         "Invalid gateway IP address specified.\n", -1, {}, 0},
        {"gateway none", false, [] { return gateway_command(nullptr); }, "Invalid gateway IP address specified.\n", -1,
         {}, 0},
        {"gateway canonical", false, [] { return gateway_command("10.0.00.1"); },
         "\nDefault gateway configuration OK \a \n", 0, {{DEFAULT_GATEWAY_IP, "10.0.0.1"}}, 1},
        {"gateway with a tail", false, [] { return gateway_command("10.0.0.1x"); },
         "Invalid gateway IP address specified.\n", -1, {}, 0},
        {"igmp Off", false, [] { return igmp_command("Off"); }, "\nIGMP OFF. \a \n", 0, {{IGMP_ENABLE, "0"}}, 1},
        {"igmp empty", false, [] { return igmp_command(""); }, "\nIGMP configuration failed.\n", -1, {}, 0},
        {"dhcp ON", false, [] { return dhcp_command("ON"); }, "\nDHCP ON. \a \n", 0, {{DHCP_ENABLE, "1"}}, 1},
        {"dhcp none", false, [] { return dhcp_command(nullptr); }, "\nDHCP configuration failed.\n", -1, {}, 0},
        {"setip bad mask", false, [] { return setip_command("10.1.2.3", "255.255.255.253"); },
         "Invalid receiver IP address or net mask specified.\n", -1, {}, 0},
        {"setip bad address", false, [] { return setip_command("10.1.2.0", "255.255.255.0"); },
         "Invalid receiver IP address or net mask specified.\n", -1, {}, 0},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(SettingCommands, AddressChangeEndsTheLogin)
{
    CommandTestReceiver& rx = installLoggedIn(settingWords(false));
    // The address read before the change; the session must still report it afterwards.
    rx.setCurrent({{RECEIVER_IP, "10.0.0.9"}});
    session().loginAccepted("secret");
    std::vector<Sent> applied;
    bool deleted = false;
    // The apply and the deletion are recorded outside the receiver because the command deletes the
    // device, after which rx can no longer be read.
    rx.appliedOutside = &applied;
    rx.deletedOutside = &deleted;
    int result = -1;
    EXPECT_EQ(capture([] { return setip_command("010.1.2.3", "255.255.255.0"); }, result),
              "\nIP address configuration OK \n");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (Sent{{RECEIVER_IP, "10.1.2.3"}, {SUBNET_MASK, "255.255.255.0"}}));
    EXPECT_TRUE(deleted);
    // After the address change the device handle is cleared and the login ends. The stored device
    // address keeps its old value, and the password stored by loginAccepted is emptied.
    EXPECT_EQ(session().hdev(), nullptr);
    EXPECT_FALSE(session().loggedIn());
    EXPECT_STREQ(session().deviceIPStr(), "10.0.0.9");
    EXPECT_STREQ(session().password(), "");
}

TEST_F(SettingCommands, FailedChangeLeavesNothingPendingAndKeepsTheLogin)
{
    struct Failure {
        const char* name;
        // The parameter gets a second word with no flags after its read-write one; the apply
        // itself then answers true.
        ReceiverParameter missing;  // ALL_PARAMETERS: the apply fails instead
        std::function<int()> run;
        const char* output;
    };
    const Failure failures[] = {
        {"setip", ALL_PARAMETERS, [] { return setip_command("10.1.2.3", "255.255.0.0"); },
         "\nIP address configuration failed.\a \n"},
        {"setip without mask", SUBNET_MASK, [] { return setip_command("10.1.2.3", "255.255.0.0"); },
         "\nIP address configuration failed.\a \n"},
        {"gateway", ALL_PARAMETERS, [] { return gateway_command("10.1.2.1"); },
         "\nDefault gateway configuration failed.\n"},
        {"igmp", IGMP_ENABLE, [] { return igmp_command("on"); }, "\nIGMP configuration failed.\n"},
        {"dhcp", ALL_PARAMETERS, [] { return dhcp_command("off"); }, "\nDHCP configuration failed.\n"},
        {"sym", ALL_PARAMETERS, [] { return sym_command(2.0f); }, "\nSymbol rate configuration failed.\n"},
        {"sym without rate", SYMBOL_RATE, [] { return sym_command(0.0f); }, "\nSymbol rate configuration failed.\n"},
        {"rfreq", ALL_PARAMETERS, [] { return rfreq_command(1000.0f); }, "\nReceive frequency configuration failed.\n"},
        {"voltage", POLARITY_SWITCHING_VOLTAGE, [] { return lnbvoltage_command("21v"); },
         "\nError changing LNB voltage range.\n"},
        {"tone frequency", ALL_PARAMETERS, [] { return lnbtonefreq_command("44KHz"); },
         "\nError changing LNB tone frequency.\n"},
        {"polarization", ALL_PARAMETERS, [] { return lnbpolarization_command("left"); },
         "Error changing LNB polarization.\n"},
        {"power", LNB_POWER, [] { return lnbpower_command(true); }, "\nError changing LNB power.\n"},
        {"long line", ALL_PARAMETERS, [] { return linecompensation_command(false); },
         "\nError changing long line compensation.\n"},
        {"tone", ALL_PARAMETERS, [] { return lnbtone_command(true); }, "\nError changing LNB tone setting.\n"},
        {"mode", ALL_PARAMETERS, [] { return receivermode_command("DVBS2"); }, "\nError changing receiver mode.\n"},
        {"gold", ALL_PARAMETERS, [] { return setGoldCode_command(7); }, "\n\aError changing modulator gold code.\n"},
        {"isi", ALL_PARAMETERS, [] { return isi_command(true); }, "\nError changing Input Stream Identifier state.\n"},
        {"set isi", ALL_PARAMETERS, [] { return setISI_command(7); }, "\n\aError changing Input Stream Identifier.\n"},
        {"modcod", ALL_PARAMETERS, [] { return modcod_command("ANY"); }, "\nError changing receiver MODCOD.\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        std::vector<TestReceiver::Word> words = settingWords(true);
        // Appended after settingWords, so the flagless word comes last for that parameter.
        if (f.missing != ALL_PARAMETERS)
            words.push_back({f.missing, 0});
        CommandTestReceiver& rx = installLoggedIn(words);
        // With ALL_PARAMETERS the apply answers false, so the command fails at the apply;
        // otherwise the apply would succeed, and the command must fail at the missing parameter.
        rx.applyAnswer = f.missing != ALL_PARAMETERS;
        int result = 0;
        EXPECT_EQ(capture(f.run, result), f.output);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(rx.anythingPending());
        // Unlike a successful address change, a failure leaves the same device installed and the
        // login in place.
        EXPECT_EQ(session().hdev(), &rx);
        EXPECT_TRUE(session().loggedIn());
        // A missing parameter must stop the command before any apply is made.
        if (f.missing != ALL_PARAMETERS) {
            EXPECT_TRUE(rx.applied.empty());
        }
    }
}
