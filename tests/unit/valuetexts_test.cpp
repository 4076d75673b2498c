/*
 * Tests the conversion between parameter codes and display texts, both ways, through
 * TestReceiver's enumToString and stringToEnum and through EnumeratedReceiverParameter::asString.
 * Most tests build a model in which every code exists, so the rows check only the text tables and
 * their fallbacks. A parse result of -1 means the text was not accepted. Other tests show that a
 * parameter must exist in the model for it to be converted. They also show that
 * POLARITY_SWITCHING_VOLTAGE depends on the receiver's current HI_VOLTAGE_SWITCH, and that a value
 * object cuts its stored number to a 16-bit code before the lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestReceiver.h"
#include "core/EnumeratedReceiverParameter.h"
#include "core/ValueTexts.h"

namespace {

// Flag word for a readable, short, enumerated status parameter; the last presence test shows that
// PARAM_EXISTS alone is enough for texts to be converted.
constexpr uint16_t kEnumStatus = PARAM_EXISTS | PARAM_READABLE | PARAM_TYPE_SHORT | PARAM_ENUMERATED | PARAM_STATUS;
// The same flags plus PARAM_WRITEABLE; the models built in this file use this word for their
// parameters.
constexpr uint16_t kEnumConfig = kEnumStatus | PARAM_WRITEABLE;

// A model that has every parameter with value texts (and SYMBOL_RATE).
std::vector<TestReceiver::Word> everyEnumerated()
{
    std::vector<TestReceiver::Word> words;
    // Starts at 1, so code 0 is left out, and stops before MAX_RECEIVER_PARAM, giving one word for
    // each code in between.
    for (int code = 1; code < MAX_RECEIVER_PARAM; ++code)
        words.push_back({static_cast<ReceiverParameter>(code), kEnumConfig});
    return words;
}

// One expected rendering: enumToString(p, value) must give text.
struct TextCase {
    ReceiverParameter p;
    int value;
    const char* text;
};

// One expected parse: stringToEnum(p, text) must give value, with -1 meaning the text is rejected.
struct ParseCase {
    ReceiverParameter p;
    const char* text;
    int value;
};

}  // namespace

TEST(ValueTexts, TwoValuedParameters)
{
    // For each two-valued parameter, zero renders the zero text and any other code renders the
    // nonzero text; parsing gives back only 0 or 1.
    const struct {
        ReceiverParameter p;
        const char* nonzero;
        const char* zero;
    } cases[] = {
        {DVB_SIGNAL_TYPE, "DVBS2", "DVBS"},
        {SIGNAL_LOCK, "Locked", "No Lock"},
        {DATA_LOCK, "Locked", "No Lock"},
        {LNB_FAULT, "Fault", "No Fault"},
        {SPECTRAL_INVERSION_FLAG, "Normal", "Inverted"},
        {PILOT_SYMBOL_FLAG, "On", "Off"},
        {FRAME_LENGTH, "Short", "Long"},
        {CA_PROGRAM_SCRAMBLED_FLAG, "Scrambled", "Clear"},
        {MMI_FLAG, "Message Available", "No Message"},
        {MMI_ANSWER_BLIND, "Answer Blind", "Answer Clear"},
        {IGMP_ENABLE, "Enabled", "Disabled"},
        {DHCP_ENABLE, "Enabled", "Disabled"},
        {CARRIER_OVER_LO, "Carrier Freq. >= L.O. Freq.", "Carrier Freq. < L.O. Freq."},
        {ISI_ENABLE, "Enabled", "Disabled"},
        {LNB_POWER, "On", "Off"},
        {BAND, "High", "Low"},
        {POLARITY, "Horizontal/Left", "Vertical/Right"},
        {HI_VOLTAGE_SWITCH, "On", "Off"},
        {LONG_LINE_COMPENSATION_SWITCH, "On", "Off"},
        {BAND_SWITCHING_TONE_FREQUENCY, "44 kHz", "22 kHz"},
        {RAW_FORWARD_FLAG, "RAW", "MPE"},
        {VPROGRAM_ALL_AUDIO_FLAG, "Forwarding All Audio", "Forwarding Selected Audio"},
        {VPROGRAM_TELETEXT_FLAG, "Forwarding Teletex", "Teletext Off"},
        {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, "Removing CA Descriptors", "CA Descriptors Intact"},
        {VPROGRAM_PMT_FLAG, "Forwarding PMT", "No PMT"},
        {VPROGRAM_SDT_FLAG, "Forwarding SDT", "No SDT"},
        {VPROGRAM_NIT_FLAG, "Forwarding NIT", "No NIT"},
        {VPROGRAM_CAT_FLAG, "Forwarding CAT", "No CAT"},
        {VPROGRAM_TDT_FLAG, "Forwarding TDT", "No TDT"},
        {RSA_FLAG, "Has Key", "No Key"},
        {CS_FLAG, "Has Key", "No Key"},
        {FORWARD_ALL_FLAG, "Filters Off", "Filtering"},
        {FORWARD_NULLS_FLAG, "NULLS On", "No NULLS"},
        {CIPHER_SABER_VERSION, "2", "1"},
        {IP_REMAP_ENABLE, "Enabled", "Disabled"},
        {MCAST_SOURCE_REMAP, "Enabled", "Disabled"},
        {SOURCE_SOURCE_REMAP, "Enabled", "Disabled"},
        {FIXED_KEY_SIGN, "Odd", "Even"},
    };
    TestReceiver model(everyEnumerated());
    for (const auto& c : cases) {
        // Tags each failure with the parameter's name, since one loop covers every row.
        SCOPED_TRACE(parameterName(c.p));
        EXPECT_EQ(model.enumToString(c.p, 0), c.zero);
        EXPECT_EQ(model.enumToString(c.p, 1), c.nonzero);
        // The codes 5 and -1 show that any nonzero code, a negative one included, takes the
        // nonzero text, not only 1.
        EXPECT_EQ(model.enumToString(c.p, 5), c.nonzero);
        EXPECT_EQ(model.enumToString(c.p, -1), c.nonzero);
        EXPECT_EQ(model.stringToEnum(c.p, c.zero), 0);
        EXPECT_EQ(model.stringToEnum(c.p, c.nonzero), 1);
        // Matching is exact: a trailing blank, like an empty string, is rejected with -1.
        EXPECT_EQ(model.stringToEnum(c.p, std::string(c.nonzero) + " "), -1);
        EXPECT_EQ(model.stringToEnum(c.p, ""), -1);

        // Built from the parameter alone, the value is unset, and the check below shows it renders
        // as code 0.
        EnumeratedReceiverParameter v(c.p);
        EXPECT_EQ(v.asString(), c.zero);  // unset renders code 0
        // The stored "2" is nonzero, so it renders as the nonzero text even though parsing that
        // text gives 1.
        v.setM_value("2");
        EXPECT_EQ(v.asString(), c.nonzero);
    }
    // Case matters: the lower-case form of a listed text does not parse.
    EXPECT_EQ(model.stringToEnum(SIGNAL_LOCK, "locked"), -1);
}

TEST(ValueTexts, ListedTextsAndTheirFallbacks)
{
    // The rows show the fallbacks for unlisted codes: "Unknown" or a parameter-specific unknown
    // text; an empty text for VPROGRAM_TYPE, IP_REMAP_ACTION and parameters with no texts such as
    // SYMBOL_RATE; and lower-case hex for CA_SYSTEM_ID, where -1 prints as 0xffffffff. Several
    // codes can share a text, as 0 and 1 do for CA_PROGRAM_STATUS and 0x0500 to 0x05FF do for one
    // CA system.
    const TextCase cases[] = {
        {MODULATION, 0, "QPSK"}, {MODULATION, 3, "32APSK"}, {MODULATION, 4, "Unknown"}, {MODULATION, -1, "Unknown"},
        {VITERBI_RATE, 0, "Unknown"}, {VITERBI_RATE, 6, "6/7 QPSK"}, {VITERBI_RATE, 8, "8/9 QPSK"},
        {VITERBI_RATE, 9, "Unknown"},
        {MODCOD, 0, "Unknown"}, {MODCOD, 1, "1/4 QPSK"}, {MODCOD, 11, "9/10 QPSK"}, {MODCOD, 12, "3/5 8PSK"},
        {MODCOD, 18, "2/3 16APSK"}, {MODCOD, 24, "3/4 32APSK"}, {MODCOD, 28, "9/10 32APSK"},
        {MODCOD, 30, "1/4 BPSK"}, {MODCOD, 31, "Unknown"}, {TARGET_MODCOD, 29, "1/3 BPSK"},
        {DVB_SIGNAL_TYPE_CONTROL, 0, "Auto"}, {DVB_SIGNAL_TYPE_CONTROL, 2, "DVBS2"},
        {DVB_SIGNAL_TYPE_CONTROL, 3, "None"},
        {PROGRAM_GUIDE_PROGRAM_TYPE, 1, "Digital Television"}, {PROGRAM_GUIDE_PROGRAM_TYPE, 12, "Data Broadcast"},
        {PROGRAM_GUIDE_PROGRAM_TYPE, 0, "Unknown Service Type"},
        {PROGRAM_STREAM_TYPE, 6, "MPEG-2 A/V"}, {PROGRAM_STREAM_TYPE, 13, "ISO/IEC 13818-6 type D, DSM-CC Sections"},
        {PROGRAM_STREAM_TYPE, 27, "H.264 Video"}, {PROGRAM_STREAM_TYPE, 5, "Unknown Stream Type"},
        {CAM_STATUS, 0, "Not Inserted"}, {CAM_STATUS, 7, "Ready"}, {CAM_STATUS, 2, "Unknown"},
        {CAM_TYPE, 1, "CI+"}, {CAM_TYPE, 2, "Unknown"},
        {CA_PROGRAM_STATUS, 0, "No Program"}, {CA_PROGRAM_STATUS, 1, "No Program"},
        {CA_PROGRAM_STATUS, 2, "Searching"}, {CA_PROGRAM_STATUS, 4, "Decoding"}, {CA_PROGRAM_STATUS, 5, "Unknown"},
        {MMI_MESSAGE_TYPE, 1, "MMI Menu"}, {MMI_MESSAGE_TYPE, 3, "MMI Enquiry"},
        {MMI_MESSAGE_TYPE, 2, "Unknown Message Type"},
        {VPROGRAM_TYPE, 0, "No Stream"}, {VPROGRAM_TYPE, 131, "Data Stream"}, {VPROGRAM_TYPE, 5, ""},
        {IP_REMAP_ACTION, 3, "Discard"}, {IP_REMAP_ACTION, 4, ""}, {IP_REMAP_ACTION, -1, ""},
        {CA_SYSTEM_ID, 0, "No CA System"}, {CA_SYSTEM_ID, 0x25, "Standardized"}, {CA_SYSTEM_ID, 0x0100, "Canal Plus"},
        {CA_SYSTEM_ID, 0x05FF, "France Telecom"}, {CA_SYSTEM_ID, 0x0612, "Irdeto"}, {CA_SYSTEM_ID, 0x0B12, "Conax"},
        {CA_SYSTEM_ID, 0x0D00, "Philips"}, {CA_SYSTEM_ID, 0x1701, "Beta Technik"},
        {CA_SYSTEM_ID, 0x4A10, "0x4a10"}, {CA_SYSTEM_ID, -1, "0xffffffff"}, {CA_SYSTEM_ID, 0x12345, "0x12345"},
        {DEVICE_TYPE, 0, "Any"}, {DEVICE_TYPE, 1, "Unknown"}, {DEVICE_TYPE, 3, "T4 V2.1"},
        {DEVICE_TYPE, 13, "T4CA Pro"}, {DEVICE_TYPE, 30, "T8"}, {DEVICE_TYPE, 42, "T8VS2CA"},
        {DEVICE_TYPE, 43, "Unknown"}, {DEVICE_TYPE, -1, "Unknown"},
        {POLARITY_SWITCHING_VOLTAGE, 2, "11-15V"}, {POLARITY_SWITCHING_VOLTAGE, -1, "11-15V"},
        {SYMBOL_RATE, 27500, ""}, {RECEIVER_IP, 0, ""}, {PROGRAM_NAME, 1, ""},
    };
    // Every code exists in this model, so these rows test the text tables only.
    TestReceiver model(everyEnumerated());
    for (const TextCase& c : cases)
        EXPECT_EQ(model.enumToString(c.p, c.value), c.text) << parameterName(c.p) << " " << c.value;
}

TEST(ValueTexts, TextsBackToValues)
{
    // Parsing is not always the inverse of rendering. Fallback texts such as "None", "Unknown
    // Service Type" and "No CA System" give -1. A text shared by several codes parses to one of
    // them: "No Program" to 1, "Decoding" to 3 although 4 renders it, and "France Telecom" to
    // 1280, the start of its range. Device types accept both the display names and the R_ names,
    // case-sensitively.
    const ParseCase cases[] = {
        {CIPHER_SABER_VERSION, "1", 0}, {CIPHER_SABER_VERSION, "2", 1},
        {MODULATION, "8PSK", -1}, {MODULATION, "Unknown", -1},
        {VITERBI_RATE, "8/9 QPSK", 8}, {VITERBI_RATE, "Unknown", 0}, {VITERBI_RATE, "1/4 QPSK", -1},
        {MODCOD, "Unknown", 0}, {MODCOD, "1/4 BPSK", 30}, {MODCOD, "2/3 16PSK", 18},
        {MODCOD, "2/3 16PSK rate", 18}, {MODCOD, "2/3 16APSK", 18}, {MODCOD, "16PSK", -1},
        {TARGET_MODCOD, "3/4 32PSK", 24}, {TARGET_MODCOD, "9/10 32APSK", 28}, {TARGET_MODCOD, "2/3 8psk", -1},
        {DVB_SIGNAL_TYPE_CONTROL, "Auto", 0}, {DVB_SIGNAL_TYPE_CONTROL, "DVBS2", 2},
        {DVB_SIGNAL_TYPE_CONTROL, "None", -1},
        {PROGRAM_GUIDE_PROGRAM_TYPE, "Mosaic", 6}, {PROGRAM_GUIDE_PROGRAM_TYPE, "Unknown Service Type", -1},
        {PROGRAM_STREAM_TYPE, "H.264 Video", 27}, {PROGRAM_STREAM_TYPE, "Unknown Stream Type", -1},
        {CAM_STATUS, "Ready", 7}, {CAM_STATUS, "Initialized", 3}, {CAM_STATUS, "Unknown", -1},
        {CAM_TYPE, "CI", 0}, {CAM_TYPE, "CI+", 1}, {CAM_TYPE, "Unknown", -1},
        {CA_PROGRAM_STATUS, "No Program", 1}, {CA_PROGRAM_STATUS, "Searching", 2},
        {CA_PROGRAM_STATUS, "Decoding", 3}, {CA_PROGRAM_STATUS, "Unknown", -1},
        {MMI_MESSAGE_TYPE, "MMI Enquiry", 3}, {MMI_MESSAGE_TYPE, "Unknown Message Type", -1},
        {VPROGRAM_TYPE, "Video Stream", 130}, {VPROGRAM_TYPE, "", -1},
        {IP_REMAP_ACTION, "No Rule", 0}, {IP_REMAP_ACTION, "Discard", 3}, {IP_REMAP_ACTION, "", -1},
        {CA_SYSTEM_ID, "Standardized", 0}, {CA_SYSTEM_ID, "Canal Plus", 256}, {CA_SYSTEM_ID, "France Telecom", 1280},
        {CA_SYSTEM_ID, "Irdeto", 1536}, {CA_SYSTEM_ID, "Conax", 2816}, {CA_SYSTEM_ID, "Philips", 3328},
        {CA_SYSTEM_ID, "Beta Technik", 5888}, {CA_SYSTEM_ID, "No CA System", -1}, {CA_SYSTEM_ID, "0x4a10", -1},
        {POLARITY_SWITCHING_VOLTAGE, "11-15V", 1}, {POLARITY_SWITCHING_VOLTAGE, "12-20V", 0},
        {POLARITY_SWITCHING_VOLTAGE, "13-18V", 0}, {POLARITY_SWITCHING_VOLTAGE, "13-18v", -1},
        {DEVICE_TYPE, "Any", 0}, {DEVICE_TYPE, "Unknown", 1}, {DEVICE_TYPE, "T8VCA", 40},
        {DEVICE_TYPE, "R_T8VCA", 40}, {DEVICE_TYPE, "R_T4", 1}, {DEVICE_TYPE, "T4 V2.1", 3},
        {DEVICE_TYPE, "R_T4_V2_1", 3}, {DEVICE_TYPE, "R_D4OZADE", 10}, {DEVICE_TYPE, "R_Z6UDOVORADUZ", 23},
        {DEVICE_TYPE, "R_T8VS2CA", 42}, {DEVICE_TYPE, "r_t8vca", -1}, {DEVICE_TYPE, "T8VCA_CONFIG", -1},
        {DEVICE_TYPE, "", -1},
        {SYMBOL_RATE, "27500", -1}, {SYMBOL_RATE, "", -1},
    };
    // The MODCOD rows show that a PSK name is accepted for the APSK one and that trailing words
    // are ignored: "2/3 16PSK rate" still gives 18, while "16PSK" alone gives -1.
    TestReceiver model(everyEnumerated());
    for (const ParseCase& c : cases) {
        // Held in a named std::string so that the check below can see whether stringToEnum changed
        // the caller's text.
        const std::string text = c.text;
        EXPECT_EQ(model.stringToEnum(c.p, text), c.value) << parameterName(c.p) << " '" << c.text << "'";
        EXPECT_EQ(text, c.text);  // the caller's text is not rewritten
    }
}

TEST(ValueTexts, OnlyParametersTheModelHasAreConverted)
{
    // In a model holding only SYMBOL_RATE, other parameters and the arbitrary codes 229, -3 and
    // 500 all give an empty text or -1.
    TestReceiver without({{SYMBOL_RATE, kEnumConfig}});
    EXPECT_EQ(without.enumToString(CAM_STATUS, 7), "");
    EXPECT_EQ(without.stringToEnum(CAM_STATUS, "Ready"), -1);
    EXPECT_EQ(without.enumToString(static_cast<ReceiverParameter>(229), 0), "");
    EXPECT_EQ(without.enumToString(static_cast<ReceiverParameter>(-3), 0), "");
    EXPECT_EQ(without.stringToEnum(static_cast<ReceiverParameter>(500), "Locked"), -1);

    // Only the exists bit counts, not readable or writeable.
    TestReceiver with({{CAM_STATUS, PARAM_EXISTS}});
    // CAM_STATUS has only PARAM_EXISTS here, yet code 7 still converts both ways.
    EXPECT_EQ(with.enumToString(CAM_STATUS, 7), "Ready");
    EXPECT_EQ(with.stringToEnum(CAM_STATUS, "Ready"), 7);
}

TEST(ValueTexts, PolarityVoltageFollowsTheCurrentHighVoltageSwitch)
{
    // Without HI_VOLTAGE_SWITCH in the model, zero renders "13-18V".
    TestReceiver noSwitch({{POLARITY_SWITCHING_VOLTAGE, kEnumConfig}});
    EXPECT_EQ(noSwitch.enumToString(POLARITY_SWITCHING_VOLTAGE, 0), "13-18V");

    TestReceiver model({{POLARITY_SWITCHING_VOLTAGE, kEnumConfig}, {HI_VOLTAGE_SWITCH, kEnumConfig}});
    EXPECT_EQ(model.enumToString(POLARITY_SWITCHING_VOLTAGE, 0), "13-18V");  // unset
    // A current switch value of 0 keeps the zero text at "13-18V".
    model.setCurrentParameter(HI_VOLTAGE_SWITCH, "0");
    EXPECT_EQ(model.enumToString(POLARITY_SWITCHING_VOLTAGE, 0), "13-18V");
    // With the current switch at 1, zero renders "12-20V"; the pending 0 set next is ignored, so
    // only the current copy decides.
    model.setCurrentParameter(HI_VOLTAGE_SWITCH, "1");
    model.setParameter(HI_VOLTAGE_SWITCH, "0");  // pending, not yet applied
    EXPECT_EQ(model.enumToString(POLARITY_SWITCHING_VOLTAGE, 0), "12-20V");
    EXPECT_EQ(model.enumToString(POLARITY_SWITCHING_VOLTAGE, 1), "11-15V");
    // "12-20V" parses to 0 just as "13-18V" does, so both zero texts map back to the same code.
    EXPECT_EQ(model.stringToEnum(POLARITY_SWITCHING_VOLTAGE, "12-20V"), 0);

    // A value object has no receiver: it never renders "12-20V".
    EnumeratedReceiverParameter v(POLARITY_SWITCHING_VOLTAGE, "0");
    EXPECT_EQ(v.asString(), "13-18V");
    // A nonzero code renders "11-15V" with or without a receiver.
    v.setM_value("1");
    EXPECT_EQ(v.asString(), "11-15V");
}

TEST(ValueTexts, EnumeratedValuesRenderTheirSixteenBitCode)
{
    // Stored texts are read as numbers and cut to 16 bits before the lookup. "abc" counts as 0,
    // "0.4" and "0.6" round to 0 and 1, and "65536" wraps to 0. "-256" becomes 0xff00, "-1"
    // becomes 0xffff, an unlisted device type, and 65578 = 65536 + 42 lands on device type 42.
    const struct {
        ReceiverParameter p;
        const char* stored;
        const char* text;
    } cases[] = {
        {SIGNAL_LOCK, "2", "Locked"},
        {SIGNAL_LOCK, "abc", "No Lock"},
        {SIGNAL_LOCK, "0.4", "No Lock"},
        {SIGNAL_LOCK, "0.6", "Locked"},
        {SIGNAL_LOCK, "65536", "No Lock"},
        {CA_SYSTEM_ID, "2816", "Conax"},
        {CA_SYSTEM_ID, "0", "No CA System"},
        {CA_SYSTEM_ID, "65536", "No CA System"},
        {CA_SYSTEM_ID, "65280", "0xff00"},
        {CA_SYSTEM_ID, "-256", "0xff00"},
        {CA_SYSTEM_ID, "19000", "0x4a38"},
        {DEVICE_TYPE, "30", "T8"},
        {DEVICE_TYPE, "43", "Unknown"},
        {DEVICE_TYPE, "-1", "Unknown"},
        {DEVICE_TYPE, "65578", "T8VS2CA"},  // 2^16 + 42
        {VPROGRAM_TYPE, "5", ""},
        {VPROGRAM_TYPE, "130", "Video Stream"},
        {IP_REMAP_ACTION, "3", "Discard"},
        {IP_REMAP_ACTION, "-1", ""},
        {MODCOD, "65535", "Unknown"},
        {CAM_STATUS, "7", "Ready"},
        {SYMBOL_RATE, "27500", ""},
        {ALL_PARAMETERS, "1", ""},
    };
    for (const auto& c : cases) {
        EnumeratedReceiverParameter v(c.p, c.stored);
        EXPECT_EQ(v.asString(), c.text) << parameterName(c.p) << " '" << c.stored << "'";
    }

    // Clearing the set flag makes the object render code 0 even though a nonzero text is stored.
    EnumeratedReceiverParameter unset(SIGNAL_LOCK);
    unset.setM_value("1");
    unset.setM_isSet(false);
    EXPECT_EQ(unset.asString(), "No Lock");
    // A plain ParameterValue renders an empty text.
    ParameterValue plain;
    EXPECT_EQ(plain.asString(), "");
}

TEST(ValueTexts, DeviceTypeRNames)
{
    // deviceTypeRName gives the R_ form for listed codes and an empty text for 0 and for 43, past
    // the end of the list.
    EXPECT_EQ(deviceTypeRName(1), "R_T4");
    EXPECT_EQ(deviceTypeRName(14), "R_Z4IZIZO");
    EXPECT_EQ(deviceTypeRName(42), "R_T8VS2CA");
    EXPECT_EQ(deviceTypeRName(0), "");
    EXPECT_EQ(deviceTypeRName(43), "");
}
