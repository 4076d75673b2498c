/*
 * Maps enumerated parameter values to their display text and parses those texts back. valueText
 * tries three sources in turn: the kTwoValued rows, three parameters with their own rules, and the
 * kTables rows. valueCode follows the same order. For a Search table it runs valueText over every
 * value in [first, last] and keeps the first value whose text matches. Each lookup is a linear
 * scan that stops at the first matching row, so the row order decides which text or value wins.
 */
#include "core/ValueTexts.h"

#include <cstddef>
#include <cstdio>

namespace {

// Parameters with two texts: 0 gives the zero text, every other value the
// nonzero text.
struct TwoValued {
    ReceiverParameter parameter;
    const char* nonzero;
    const char* zero;
};

// valueCode gives 1 for the nonzero text. A value such as 3 therefore reads as "Fault" for
// LNB_FAULT, but that text parses back as 1.
const TwoValued kTwoValued[] = {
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

struct ValueName {
    int value;
    const char* text;
};

// How a text is turned back into a value.
enum class Parse {
    None,    // never: every text gives -1
    List,    // the listed texts only
    Search   // the first value of [first, last] whose text (fallback included) matches
};

struct TextTable {
    ReceiverParameter parameter;
    const ValueName* names;
    size_t count;
    const char* other;  // the text of every value not listed
    Parse parse;
    // first and last bound the Search range. The List and None rows leave them at 0.
    int first;
    int last;
};

// MODULATION is parsed with Parse::None, so these texts only go from value to text and valueCode
// gives -1 for every one of them.
const ValueName kModulation[] = {{0, "QPSK"}, {1, "8PSK"}, {2, "16APSK"}, {3, "32APSK"}};

const ValueName kViterbiRate[] = {
    {0, "Unknown"},  {1, "1/2 QPSK"}, {2, "2/3 QPSK"}, {3, "3/4 QPSK"}, {4, "4/5 QPSK"},
    {5, "5/6 QPSK"}, {6, "6/7 QPSK"}, {7, "7/8 QPSK"}, {8, "8/9 QPSK"},
};

// DVB-S2 MODCOD values (ETSI EN 302 307) and two BPSK rates.
const ValueName kModcod[] = {
    {0, "Unknown"},
    {1, "1/4 QPSK"},
    {2, "1/3 QPSK"},
    {3, "2/5 QPSK"},
    {4, "1/2 QPSK"},
    {5, "3/5 QPSK"},
    {6, "2/3 QPSK"},
    {7, "3/4 QPSK"},
    {8, "4/5 QPSK"},
    {9, "5/6 QPSK"},
    {10, "8/9 QPSK"},
    {11, "9/10 QPSK"},
    {12, "3/5 8PSK"},
    {13, "2/3 8PSK"},
    {14, "3/4 8PSK"},
    {15, "5/6 8PSK"},
    {16, "8/9 8PSK"},
    {17, "9/10 8PSK"},
    {18, "2/3 16APSK"},
    {19, "3/4 16APSK"},
    {20, "4/5 16APSK"},
    {21, "5/6 16APSK"},
    {22, "8/9 16APSK"},
    {23, "9/10 16APSK"},
    {24, "3/4 32APSK"},
    {25, "4/5 32APSK"},
    {26, "5/6 32APSK"},
    {27, "8/9 32APSK"},
    {28, "9/10 32APSK"},
    {29, "1/3 BPSK"},
    {30, "1/4 BPSK"},
};

const ValueName kSignalTypeControl[] = {{0, "Auto"}, {1, "DVBS"}, {2, "DVBS2"}};

const ValueName kServiceType[] = {
    {1, "Digital Television"}, {2, "Digital Radio"}, {3, "Teletext"},  {4, "NVOD Reference"},
    {5, "NVOD Time Shifted"},  {6, "Mosaic"},        {7, "PAL coded"}, {8, "SECAM coded"},
    {9, "D/D2 MAC"},           {10, "FM Radio"},     {11, "NTSC coded"}, {12, "Data Broadcast"},
};

const ValueName kStreamType[] = {
    {1, "MPEG-1 Video"},
    {2, "MPEG-2 Video"},
    {3, "MPEG-1 Audio"},
    {4, "MPEG-2 Audio"},
    {6, "MPEG-2 A/V"},
    {10, "ISO/IEC 13818-6 type A, MPE"},
    {13, "ISO/IEC 13818-6 type D, DSM-CC Sections"},
    {27, "H.264 Video"},
};

const ValueName kCamStatus[] = {{0, "Not Inserted"}, {1, "Initializing"}, {3, "Initialized"}, {7, "Ready"}};

const ValueName kCamType[] = {{0, "CI"}, {1, "CI+"}};

// Two pairs of values share a text. Because the Search range starts at 1 and the first match wins,
// "No Program" parses to 1 and "Decoding" to 3, and value 0 never comes back from a text.
const ValueName kCaProgramStatus[] = {
    {0, "No Program"}, {1, "No Program"}, {2, "Searching"}, {3, "Decoding"}, {4, "Decoding"},
};

const ValueName kMmiMessageType[] = {{1, "MMI Menu"}, {3, "MMI Enquiry"}};

const ValueName kVprogramType[] = {
    {0, "No Stream"}, {128, "Generic MPE"}, {129, "Generic PID"}, {130, "Video Stream"}, {131, "Data Stream"},
};

const ValueName kIpRemapAction[] = {{0, "No Rule"}, {1, "Normal"}, {2, "Forward"}, {3, "Discard"}};

// Expands to the array and its element count, which fill the names and count fields. It only works
// on a real array; given a pointer, the count would be wrong.
#define TABLE(names) names, sizeof(names) / sizeof(names[0])

// For a List row, the other text is not a listed text, so "Unknown Stream Type" parses to -1. For
// a Search row, an unlisted value in range would give the other text: for MODCOD, "Unknown" parses
// to 0 because value 0 is listed with that text. For example, "DVBS2" on DVB_SIGNAL_TYPE_CONTROL
// is found at v = 2.
const TextTable kTables[] = {
    {MODULATION, TABLE(kModulation), "Unknown", Parse::None, 0, 0},
    {VITERBI_RATE, TABLE(kViterbiRate), "Unknown", Parse::Search, 0, 8},
    {MODCOD, TABLE(kModcod), "Unknown", Parse::Search, 0, 30},
    {TARGET_MODCOD, TABLE(kModcod), "Unknown", Parse::Search, 0, 30},
    {DVB_SIGNAL_TYPE_CONTROL, TABLE(kSignalTypeControl), "None", Parse::Search, 0, 2},
    {PROGRAM_GUIDE_PROGRAM_TYPE, TABLE(kServiceType), "Unknown Service Type", Parse::List, 0, 0},
    {PROGRAM_STREAM_TYPE, TABLE(kStreamType), "Unknown Stream Type", Parse::List, 0, 0},
    {CAM_STATUS, TABLE(kCamStatus), "Unknown", Parse::List, 0, 0},
    {CAM_TYPE, TABLE(kCamType), "Unknown", Parse::List, 0, 0},
    {CA_PROGRAM_STATUS, TABLE(kCaProgramStatus), "Unknown", Parse::Search, 1, 4},
    {MMI_MESSAGE_TYPE, TABLE(kMmiMessageType), "Unknown Message Type", Parse::List, 0, 0},
    {VPROGRAM_TYPE, TABLE(kVprogramType), "", Parse::List, 0, 0},
    {IP_REMAP_ACTION, TABLE(kIpRemapAction), "", Parse::List, 0, 0},
};

// Conditional-access systems, by bits 8 to 15 of the system id.
const ValueName kCaSystems[] = {
    {0x0000, "Standardized"}, {0x0100, "Canal Plus"}, {0x0500, "France Telecom"}, {0x0600, "Irdeto"},
    {0x0B00, "Conax"},        {0x0D00, "Philips"},    {0x1700, "Beta Technik"},
};

#undef TABLE

// Receiver models: display text and the name configuration files use.
struct DeviceName {
    int number;
    const char* display;
    const char* rName;
};

// Row n must hold model number n, because valueText and deviceTypeRName index this array directly
// by value. Row 0 has an empty rName, so it has no configuration name.
const DeviceName kDevices[] = {
    {0, "Any", ""},
    {1, "Unknown", "R_T4"},
    {2, "T4 V1", "R_T4_V1"},
    {3, "T4 V2.1", "R_T4_V2_1"},
    {4, "T4 V3", "R_T4_V3"},
    {5, "G4", "R_G4"},
    {6, "T4V", "R_T4V"},
    {7, "T4CA", "R_T4CA"},
    {8, "G4V", "R_G4V"},
    {9, "T4J", "R_T4J"},
    {10, "T4J+", "R_D4OZADE"},
    {11, "T4FK", "R_T4FK"},
    {12, "T4+", "R_T4PLUS"},
    {13, "T4CA Pro", "R_D4IROVI"},
    {14, "T4FK Pro", "R_Z4IZIZO"},
    {15, "T4+ Pro", "R_D4OZEZEVI"},
    {16, "T4+ IP Remap", "R_T4IPREMAP"},
    {17, "T6", "R_T6"},
    {18, "T6 Pro", "R_R6UVE"},
    {19, "T6CA", "R_T6CA"},
    {20, "T6CA Pro", "R_R6IDERO"},
    {21, "T6CA-CS", "R_Z6IRODAZU"},
    {22, "T6CA-CS2", "R_Z6ARUVAVE2"},
    {23, "T6CA-RSA-CS", "R_Z6UDOVORADUZ"},
    {24, "T6FK", "R_T6FK"},
    {25, "T6FK Pro", "R_D6ODURO"},
    {26, "T6V", "R_T6V"},
    {27, "T6VCA", "R_T6VCA"},
    {28, "T6J", "R_T6J"},
    {29, "T8N", "R_T8N"},
    {30, "T8", "R_T8"},
    {31, "T8CA", "R_T8CA"},
    {32, "T8S2", "R_T8S2"},
    {33, "T8D", "R_T8D"},
    {34, "T8E", "R_T8E"},
    {35, "T8R", "R_T8R"},
    {36, "T8M", "R_T8M"},
    {37, "T8MCA", "R_T8MCA"},
    {38, "T8S2CA", "R_T8S2CA"},
    {39, "T8V", "R_T8V"},
    {40, "T8VCA", "R_T8VCA"},
    {41, "T8VS2", "R_T8VS2"},
    {42, "T8VS2CA", "R_T8VS2CA"},
};

constexpr int kLastDevice = 42;
// This only checks the row count, not that each number field equals its row's index.
static_assert(sizeof kDevices / sizeof kDevices[0] == kLastDevice + 1, "one entry per model number");

// Returns the text of the first row with `value`, or nullptr when no row has it. The caller then
// picks a fallback text.
const char* listedText(const ValueName* names, size_t count, int value)
{
    for (size_t i = 0; i < count; ++i)
        if (names[i].value == value)
            return names[i].text;
    return nullptr;
}

// Returns -1 when the text is not listed, so a value of -1 could never be told apart from a miss.
// No table lists -1.
int listedValue(const ValueName* names, size_t count, const std::string& text)
{
    for (size_t i = 0; i < count; ++i)
        if (text == names[i].text)
            return names[i].value;
    return -1;
}

const TwoValued* findTwoValued(ReceiverParameter p)
{
    for (const TwoValued& t : kTwoValued)
        if (t.parameter == p)
            return &t;
    return nullptr;
}

const TextTable* findTable(ReceiverParameter p)
{
    for (const TextTable& t : kTables)
        if (t.parameter == p)
            return &t;
    return nullptr;
}

// Only bits 8 to 15 pick the name. 0x0B12 masks to 0x0B00 and gives that row's text, and 0x0042
// masks to 0 and gives "Standardized". A value whose masked bits are unlisted, such as 0x1234,
// comes out as the hex text "0x1234". valueCode can only return the masked base values, and it
// gives -1 for "No CA System" and for every hex text.
std::string caSystemText(int value)
{
    if (value == 0)
        return "No CA System";
    const char* name = listedText(kCaSystems, sizeof kCaSystems / sizeof kCaSystems[0], value & 0xFF00);
    if (name != nullptr)
        return name;
    char text[16];
    snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
    return text;
}

// "16PSK" and "32PSK" become "16APSK" and "32APSK"; whatever followed the
// first occurrence is dropped.
std::string rewriteModcod(std::string text)
{
    // Each form cuts the text at its first occurrence and appends the replacement. "3/4 16PSK x"
    // becomes "3/4 16APSK", which then parses to 19. "16APSK" does not contain "16PSK", so a text
    // that already uses the A form is left as it is.
    static const char* const kForms[][2] = {{"16PSK", "16APSK"}, {"32PSK", "32APSK"}};
    for (const auto& form : kForms) {
        const size_t at = text.find(form[0]);
        if (at != std::string::npos)
            text = text.substr(0, at) + form[1];
    }
    return text;
}

}  // namespace

std::string deviceTypeRName(int deviceType)
{
    // Model 0 ("Any") and numbers outside 1 to 42 give the empty text.
    if (deviceType < 1 || deviceType > kLastDevice)
        return std::string();
    return kDevices[deviceType].rName;
}

std::string valueText(ReceiverParameter p, int value, bool highVoltage)
{
    // The kTwoValued rows are checked before the switch and before kTables, so they win over any
    // other rule for the same parameter.
    if (const TwoValued* t = findTwoValued(p))
        return value != 0 ? t->nonzero : t->zero;
    switch (p) {
    case POLARITY_SWITCHING_VOLTAGE:
        if (value != 0)
            return "11-15V";
        // highVoltage only affects this case, and only the zero value.
        return highVoltage ? "12-20V" : "13-18V";
    case CA_SYSTEM_ID:
        return caSystemText(value);
    case DEVICE_TYPE:
        // The index is checked first, so any number outside 0 to 42 gives "Unknown".
        return value >= 0 && value <= kLastDevice ? kDevices[value].display : "Unknown";
    default:
        break;
    }
    if (const TextTable* t = findTable(p)) {
        const char* text = listedText(t->names, t->count, value);
        // An unlisted value gives the row's other text; for example, CAM_STATUS 2 gives "Unknown".
        return text != nullptr ? text : t->other;
    }
    // A parameter with no value texts gives the empty text, the same as the "" other text of
    // VPROGRAM_TYPE and IP_REMAP_ACTION.
    return std::string();
}

int valueCode(ReceiverParameter p, const std::string& text)
{
    if (const TwoValued* t = findTwoValued(p)) {
        // A text that matches neither of the two texts gives -1.
        if (text == t->zero)
            return 0;
        return text == t->nonzero ? 1 : -1;
    }
    switch (p) {
    case POLARITY_SWITCHING_VOLTAGE:
        if (text == "11-15V")
            return 1;
        // Both zero texts map to 0, so a text can be parsed without knowing highVoltage.
        return text == "12-20V" || text == "13-18V" ? 0 : -1;
    case CA_SYSTEM_ID:
        return listedValue(kCaSystems, sizeof kCaSystems / sizeof kCaSystems[0], text);
    case DEVICE_TYPE:
        // Display names are tried first, which is how "Any" gives 0. The rName loop starts at 1,
        // so the empty rName of row 0 never matches.
        for (int n = 0; n <= kLastDevice; ++n)
            if (text == kDevices[n].display)
                return n;
        for (int n = 1; n <= kLastDevice; ++n)
            if (text == kDevices[n].rName)
                return n;
        return -1;
    default:
        break;
    }
    const TextTable* t = findTable(p);
    if (t == nullptr)
        return -1;
    switch (t->parse) {
    case Parse::List:
        return listedValue(t->names, t->count, text);
    case Parse::Search: {
        // Only the MODCOD texts are rewritten. The comparison calls valueText with highVoltage
        // false. For example, "3/4 32PSK" becomes "3/4 32APSK", which matches value 24.
        const std::string wanted = (p == MODCOD || p == TARGET_MODCOD) ? rewriteModcod(text) : text;
        for (int v = t->first; v <= t->last; ++v)
            if (wanted == valueText(p, v))
                return v;
        return -1;
    }
    // A None table, like a parameter without a table, parses every text to -1.
    case Parse::None:
        break;
    }
    return -1;
}
