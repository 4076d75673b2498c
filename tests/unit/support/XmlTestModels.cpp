/*
 * Describes two receiver models as data (attribute words, plus table layouts with their size
 * parameters, counts and free texts) and turns them into test receivers: a TableReceiver for
 * either model, or the real T8VS2 object for the T8 one. makeXmlReceiver declares every table
 * word, sets DEVICE_TYPE and the size parameters, adds the tables, and only then runs the model's
 * fill function, which writes current values through the generic Receiver interface so it serves
 * any receiver class. differences walks the same model data to compare two receivers entry by
 * entry. fixtureText reads input files, and TempFolder gives each test a scratch folder under /tmp
 * that is removed when it is destroyed.
 */
#include "XmlTestModels.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "T8TestModels.h"
#include "commands/Session.h"

namespace {

constexpr uint16_t RW = CommandTestReceiver::RW;
constexpr uint16_t RO = CommandTestReceiver::RO;
// Configuration words are writeable; identifiers, definitions and status words are built on RO.
// RECEIVER_IP is the one word below that is both configuration and identifier.
constexpr uint16_t kConfig = RW | PARAM_CONFIG;
constexpr uint16_t kConfigEnum = kConfig | PARAM_ENUMERATED;
constexpr uint16_t kIdentifier = RO | PARAM_IDENTIFIER;
constexpr uint16_t kDefinition = RO | PARAM_DEFINITION;
constexpr uint16_t kStatus = RO | PARAM_STATUS;
// Every table word of a model gets this; makeXmlReceiver adds PARAM_ENUMERATED when the table's
// flag says so.
constexpr uint16_t kTable = RW | PARAM_INDEXED | PARAM_CONFIG;

// Plain parameters get kConfig and enumerated ones kConfigEnum, plain ones first, in the order
// given.
std::vector<TestReceiver::Word> configWords(std::initializer_list<ReceiverParameter> plain,
                                            std::initializer_list<ReceiverParameter> enumerated)
{
    std::vector<TestReceiver::Word> words;
    for (ReceiverParameter p : plain)
        words.push_back({p, kConfig});
    for (ReceiverParameter p : enumerated)
        words.push_back({p, kConfigEnum});
    return words;
}

// Declared ahead so the model builders below can store them as fill pointers before their
// definitions.
void fillT8Program(Receiver& rx);
void fillFlatPid(Receiver& rx);

XmlModel makeT8Program()
{
    XmlModel m;
    m.deviceType = 41;  // T8VS2
    m.fill = fillT8Program;
    m.words = configWords(
        {SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT, LBAND_FREQUENCY, LO_FREQUENCY, SYMBOL_RATE,
         AUTO_SYMBOL_RATE, GOLD_CODE, INPUT_STREAM_IDENTIFIER, INPUT_STREAM_IDENTIFIER_MASK, STREAM_DESTINATION_IP,
         STREAM_DESTINATION_PORT, IP_REMAP_ENABLE},
        {IGMP_ENABLE, DHCP_ENABLE, DVB_SIGNAL_TYPE_CONTROL, TARGET_MODCOD, ISI_ENABLE, CARRIER_OVER_LO, LNB_POWER,
         BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE,
         BAND_SWITCHING_TONE_FREQUENCY, FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG, MCAST_SOURCE_REMAP});
    // Identity, definition and status words follow the configuration words.
    m.words.push_back({RECEIVER_MAC, kIdentifier});
    m.words.push_back({RECEIVER_IP, kConfig | PARAM_IDENTIFIER});
    m.words.push_back({DEVICE_TYPE, kDefinition | PARAM_ENUMERATED});
    // Read-only definitions. makeXmlReceiver sets their current values to the tables' row and
    // column counts.
    for (ReceiverParameter p : {SIZE_VPROGRAM_LIST, SIZE_VPROGRAM_PID_LIST, SIZE_IP_REMAP_LIST})
        m.words.push_back({p, kDefinition});
    m.words.push_back({SIGNAL_LOCK, kStatus | PARAM_ENUMERATED});
    m.words.push_back({CARRIER_TO_NOISE, kStatus});
    // Each row reads: parameter, row-size parameter, column-size parameter, rows, columns, free
    // text, enumerated. VPROGRAM_PID is the only two-level table here, 4 programs of 4 PIDs each,
    // free at 8191; every other table has one level (ALL_PARAMETERS, 0 columns).
    m.tables = {
        {VPROGRAM_TYPE, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", true},
        {VPROGRAM_NUMBER, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", false},
        {VPROGRAM_DESTINATION_IP, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0.0.0.0", false},
        {VPROGRAM_DESTINATION_PORT, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", false},
        {VPROGRAM_DESTINATION_TTL, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", false},
        {VPROGRAM_TELETEXT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", true},
        {VPROGRAM_ALL_AUDIO_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "0", true},
        {VPROGRAM_PMT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_SDT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_NIT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_CAT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_TDT_FLAG, SIZE_VPROGRAM_LIST, ALL_PARAMETERS, 4, 0, "1", true},
        {VPROGRAM_PID, SIZE_VPROGRAM_LIST, SIZE_VPROGRAM_PID_LIST, 4, 4, "8191", false},
        {ORIGINAL_IP, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 3, 0, "0.0.0.0", false},
        {NEW_IP, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 3, 0, "0.0.0.0", false},
        {IP_REMAP_MASK, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 3, 0, "0.0.0.0", false},
        {IP_REMAP_TTL, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 3, 0, "0", false},
        {IP_REMAP_ACTION, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 3, 0, "0", true},
    };
    return m;
}

XmlModel makeFlatPid()
{
    XmlModel m;
    m.deviceType = 21;  // T6CA-CS
    m.fill = fillFlatPid;
    m.words = configWords({SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP, UNICAST_STATUS_PORT,
                           BROADCAST_STATUS_PORT, CS_SERVER_IP, CS_SERVER_PORT, LBAND_FREQUENCY, LO_FREQUENCY,
                           SYMBOL_RATE, CAM_WATCHDOG_INTERVAL, CIPHER_SABER_ITERATIONS, CIPHER_SABER_KEY_FILE,
                           IP_REMAP_ENABLE},
                          {IGMP_ENABLE, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH,
                           BAND_SWITCHING_TONE_FREQUENCY, CIPHER_SABER_VERSION});
    m.words.push_back({RECEIVER_MAC, kIdentifier});
    m.words.push_back({RECEIVER_IP, kConfig | PARAM_IDENTIFIER});
    m.words.push_back({DEVICE_TYPE, kDefinition | PARAM_ENUMERATED});
    for (ReceiverParameter p : {SIZE_PID_LIST, SIZE_DESTINATION_LIST, SIZE_MINI_PAT_LIST, SIZE_CA_PROGRAM_LIST,
                                SIZE_IP_REMAP_LIST, SIZE_FIXED_KEY_LIST})
        m.words.push_back({p, kDefinition});
    m.words.push_back({SIGNAL_LOCK, kStatus | PARAM_ENUMERATED});
    // An indexed status word that is not in the tables list; makeXmlReceiver adds its table
    // separately, sized by SIZE_CA_PROGRAM_LIST.
    m.words.push_back({CA_PROGRAM_STATUS, kStatus | PARAM_INDEXED | PARAM_ENUMERATED});
    // All of these tables have one level. The IP remap list has 2 rows in this model, against 3 in
    // the T8 one.
    m.tables = {
        {PID, SIZE_PID_LIST, ALL_PARAMETERS, 6, 0, "8191", false},
        {RAW_FORWARD_FLAG, SIZE_PID_LIST, ALL_PARAMETERS, 6, 0, "0", true},
        {DESTINATION_MASK, SIZE_PID_LIST, ALL_PARAMETERS, 6, 0, "0", false},
        {PID_DESTINATION_IP, SIZE_DESTINATION_LIST, ALL_PARAMETERS, 3, 0, "0.0.0.0", false},
        {PID_DESTINATION_PORT, SIZE_DESTINATION_LIST, ALL_PARAMETERS, 3, 0, "0", false},
        {PROGRAM_NUMBER, SIZE_MINI_PAT_LIST, ALL_PARAMETERS, 3, 0, "0", false},
        {PMT_PID, SIZE_MINI_PAT_LIST, ALL_PARAMETERS, 3, 0, "0", false},
        {CA_PROGRAM_NUMBER, SIZE_CA_PROGRAM_LIST, ALL_PARAMETERS, 3, 0, "0", false},
        {ORIGINAL_IP, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0.0.0.0", false},
        {ORIGINAL_PORT, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0", false},
        {NEW_IP, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0.0.0.0", false},
        {NEW_PORT, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0", false},
        {IP_REMAP_MASK, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0.0.0.0", false},
        {IP_REMAP_TTL, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0", false},
        {IP_REMAP_ACTION, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0", true},
        {SOURCE_SOURCE_REMAP, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0", true},
        {IP_REMAP_GATEWAY, SIZE_IP_REMAP_LIST, ALL_PARAMETERS, 2, 0, "0.0.0.0", false},
        {FIXED_KEY_PID, SIZE_FIXED_KEY_LIST, ALL_PARAMETERS, 2, 0, "8191", false},
        {FIXED_KEY, SIZE_FIXED_KEY_LIST, ALL_PARAMETERS, 2, 0, "0000000000000000", false},
        {FIXED_KEY_SIGN, SIZE_FIXED_KEY_LIST, ALL_PARAMETERS, 2, 0, "0", true},
    };
    return m;
}

// Current values set through the receiver interface, so that they serve any
// receiver class: single values, and entries of one- and two-level tables.
void put(Receiver& rx, const std::vector<std::pair<ReceiverParameter, const char*>>& values)
{
    // Each value goes in as index 0 through setCurrentParameter, and whatever that call answers is
    // ignored.
    for (const auto& v : values)
        (void)rx.setCurrentParameter(v.first, v.second, 0);
}
void put(Receiver& rx, ReceiverParameter p, int i, const std::string& text)
{
    // Writes into the current value object the receiver returns for entry i; the caller keeps i
    // within the table's size.
    rx.getIndexedParameter(p, i, CURRENT_PARAMETERS)->setM_value(text);
}
void put(Receiver& rx, ReceiverParameter p, int i, int j, const std::string& text)
{
    rx.getDblIndexedParameter(p, i, j, CURRENT_PARAMETERS)->setM_value(text);
}

void putSlot(Receiver& rx, int slot, const char* type, const char* number, const char* ip = "0.0.0.0",
             const char* port = "0")
{
    put(rx, VPROGRAM_TYPE, slot, type);
    put(rx, VPROGRAM_NUMBER, slot, number);
    put(rx, VPROGRAM_DESTINATION_IP, slot, ip);
    put(rx, VPROGRAM_DESTINATION_PORT, slot, port);
}

// Reads the size from the receiver's own current value when it declares the parameter. For
// example, a T8 receiver whose SIZE_VPROGRAM_PID_LIST is 4 answers 4; a receiver without that
// parameter answers `fallback`.
int sizeOf(Receiver& rx, ReceiverParameter size, int fallback)
{
    return rx.hasParameter(size) ? rx.getParameter(size, CURRENT_PARAMETERS)->asShort() : fallback;
}

// Every table entry of `model` at its free value, the value the family's
// clear gives it, at the receiver's sizes; the pending values stay as the
// clear left them until the caller cancels.
void putFreeEntries(const XmlModel& model, Receiver& rx)
{
    // clear(true) writes the family's free values into the pending set, network settings included.
    // The loops below copy each pending entry into the current set.
    rx.clear(true);
    for (const XmlTable& t : model.tables) {
        // Sizes come from the receiver when it has them, so the real T8VS2 class uses its own
        // counts. A one-level table gets 0 columns.
        const int rows = sizeOf(rx, t.rowsSize, t.rows);
        const int cols = t.colsSize == ALL_PARAMETERS ? 0 : sizeOf(rx, t.colsSize, t.cols);
        for (int i = 0; i < rows; ++i) {
            // Only a one-level table copies entry i itself; a two-level table copies just its (i,
            // j) entries.
            if (cols == 0)
                put(rx, t.parameter, i, rx.getIndexedParameter(t.parameter, i, PENDING_PARAMETERS)->getM_value());
            for (int j = 0; j < cols; ++j) {
                const ParameterValue* pending = rx.getDblIndexedParameter(t.parameter, i, j, PENDING_PARAMETERS);
                put(rx, t.parameter, i, j, pending->getM_value());
            }
        }
    }
}

// The text of a value; an unset value has none.
std::string shown(const ParameterValue* v)
{
    // Because an unset value reads as "", differences treats an unset value and an empty text as
    // equal.
    return v->isSet() ? v->getM_value() : std::string();
}

void fillT8Program(Receiver& rx)
{
    // Every single value the model declares, identity and status included, goes into the current
    // set.
    put(rx, {{RECEIVER_MAC, "02-48-17-ab-0c-09"}, {RECEIVER_IP, "127.0.0.9"}, {SUBNET_MASK, "255.0.0.0"},
             {DEFAULT_GATEWAY_IP, "127.0.0.1"}, {COMMAND_PORT, "9000"}, {IGMP_ENABLE, "1"},
             {DHCP_ENABLE, "0"}, {LBAND_FREQUENCY, "1450.5"}, {LO_FREQUENCY, "10750"},
             {SYMBOL_RATE, "27500.000000"}, {AUTO_SYMBOL_RATE, "0"}, {GOLD_CODE, "0"},
             {DVB_SIGNAL_TYPE_CONTROL, "2"}, {TARGET_MODCOD, "13"}, {ISI_ENABLE, "1"},
             {INPUT_STREAM_IDENTIFIER, "7"}, {INPUT_STREAM_IDENTIFIER_MASK, "255"}, {CARRIER_OVER_LO, "1"},
             {LNB_POWER, "1"}, {BAND, "0"}, {POLARITY, "1"}, {HI_VOLTAGE_SWITCH, "1"},
             {LONG_LINE_COMPENSATION_SWITCH, "0"}, {POLARITY_SWITCHING_VOLTAGE, "0"},
             {BAND_SWITCHING_TONE_FREQUENCY, "0"}, {FORWARD_ALL_FLAG, "0"}, {FORWARD_NULLS_FLAG, "0"},
             {STREAM_DESTINATION_IP, "0.0.0.0"}, {STREAM_DESTINATION_PORT, "0"}, {IP_REMAP_ENABLE, "1"},
             {MCAST_SOURCE_REMAP, "1"}, {SIGNAL_LOCK, "1"}, {CARRIER_TO_NOISE, "9.5"}});
    // Slot 0: a video stream; 1: a data stream; 2: a generic MPE program;
    // 3: a generic PID program (number 0).
    putSlot(rx, 0, "130", "101", "239.1.1.1", "5000");
    // Only slots 0 and 3 get a TTL; slots 1 and 2 keep whatever the receiver held.
    put(rx, VPROGRAM_DESTINATION_TTL, 0, "16");
    const ReceiverParameter flagTables[] = {VPROGRAM_TELETEXT_FLAG, VPROGRAM_ALL_AUDIO_FLAG,
                                            VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
                                            VPROGRAM_SDT_FLAG, VPROGRAM_NIT_FLAG, VPROGRAM_CAT_FLAG,
                                            VPROGRAM_TDT_FLAG};
    // Paired by position with flagTables, so VPROGRAM_ALL_AUDIO_FLAG, the second entry, gets "0";
    // the loop count 8 is the length of both arrays.
    const char* flags[] = {"1", "0", "1", "1", "0", "1", "1", "0"};
    for (int f = 0; f < 8; ++f)
        put(rx, flagTables[f], 0, flags[f]);
    // A receiver reports the unused PIDs of a program's list as 8191.
    for (int slot : {0, 3})
        for (int j = 0; j < sizeOf(rx, SIZE_VPROGRAM_PID_LIST, 0); ++j)
            put(rx, VPROGRAM_PID, slot, j, "8191");
    // Slots 0 and 3 had every PID set to 8191 just above (none at all when the receiver lacks
    // SIZE_VPROGRAM_PID_LIST, since sizeOf then answers 0); their first two PIDs are now given
    // real values.
    put(rx, VPROGRAM_PID, 0, 0, "512");
    put(rx, VPROGRAM_PID, 0, 1, "514");
    putSlot(rx, 1, "131", "202");
    putSlot(rx, 2, "128", "1001");
    putSlot(rx, 3, "129", "0", "10.0.0.5", "6000");
    put(rx, VPROGRAM_DESTINATION_TTL, 3, "4");
    put(rx, VPROGRAM_PID, 3, 0, "33");
    put(rx, VPROGRAM_PID, 3, 1, "34");
    // Columns: original IP, new IP, mask, TTL, action. Only rows 0 and 1 are written, so row 2 of
    // the 3-row list keeps its earlier value.
    const char* rules[][5] = {{"239.1.1.1", "239.2.2.2", "255.255.255.255", "8", "2"},
                              {"10.1.0.0", "192.168.7.0", "255.255.0.0", "0", "1"}};
    for (int r = 0; r < 2; ++r) {
        put(rx, ORIGINAL_IP, r, rules[r][0]);
        put(rx, NEW_IP, r, rules[r][1]);
        put(rx, IP_REMAP_MASK, r, rules[r][2]);
        put(rx, IP_REMAP_TTL, r, rules[r][3]);
        put(rx, IP_REMAP_ACTION, r, rules[r][4]);
    }
}

void fillFlatPid(Receiver& rx)
{
    put(rx, {{RECEIVER_MAC, "02-48-17-ab-0c-15"}, {RECEIVER_IP, "127.0.0.21"}, {SUBNET_MASK, "255.255.255.0"},
             {DEFAULT_GATEWAY_IP, "127.0.0.254"}, {UNICAST_STATUS_IP, "127.0.0.50"}, {UNICAST_STATUS_PORT, "7000"},
             {BROADCAST_STATUS_PORT, "8309"}, {IGMP_ENABLE, "0"}, {CS_SERVER_IP, "127.0.0.60"},
             {CS_SERVER_PORT, "4000"}, {LBAND_FREQUENCY, "1200"}, {SYMBOL_RATE, "30000.000000"},
             {LO_FREQUENCY, "5150"}, {LNB_POWER, "1"}, {BAND, "1"}, {POLARITY, "0"}, {HI_VOLTAGE_SWITCH, "1"},
             {LONG_LINE_COMPENSATION_SWITCH, "1"}, {BAND_SWITCHING_TONE_FREQUENCY, "1"},
             {CAM_WATCHDOG_INTERVAL, "30"}, {CIPHER_SABER_ITERATIONS, "20"}, {CIPHER_SABER_VERSION, "1"},
             {CIPHER_SABER_KEY_FILE, "keys.bin"}, {IP_REMAP_ENABLE, "0"}, {SIGNAL_LOCK, "0"}});
    // PIDs: 100 MPE; 200 RAW to destinations 0 and 1; 300 RAW to 1; 400 RAW
    // to none. Destination 2 is used by no PID.
    const char* pids[][3] = {{"100", "0", "0"}, {"200", "1", "49152"}, {"300", "1", "16384"}, {"400", "1", "0"}};
    // Each row holds a PID, its raw-forward flag and its destination-mask text, for entries 0 to 3
    // of the PID list.
    for (int i = 0; i < 4; ++i) {
        put(rx, PID, i, pids[i][0]);
        put(rx, RAW_FORWARD_FLAG, i, pids[i][1]);
        put(rx, DESTINATION_MASK, i, pids[i][2]);
    }
    // IP and port for all 3 rows of the destination list.
    const char* destinations[][2] = {{"239.0.0.1", "5001"}, {"239.0.0.2", "40000"}, {"10.9.9.9", "7777"}};
    for (int j = 0; j < 3; ++j) {
        put(rx, PID_DESTINATION_IP, j, destinations[j][0]);
        put(rx, PID_DESTINATION_PORT, j, destinations[j][1]);
    }
    // Rows 0 and 1 of the 3-row mini PAT and CA program lists are written; row 2 keeps its earlier
    // value.
    put(rx, PROGRAM_NUMBER, 0, "10");
    put(rx, PMT_PID, 0, "1000");
    put(rx, PROGRAM_NUMBER, 1, "30");
    put(rx, PMT_PID, 1, "1030");
    put(rx, CA_PROGRAM_NUMBER, 0, "101");
    put(rx, CA_PROGRAM_NUMBER, 1, "102");
    // Only row 0 of the 2-row IP remap list and of the fixed key list is filled.
    put(rx, ORIGINAL_IP, 0, "192.168.1.10");
    put(rx, ORIGINAL_PORT, 0, "1234");
    put(rx, NEW_IP, 0, "10.0.0.10");
    put(rx, NEW_PORT, 0, "4321");
    put(rx, IP_REMAP_MASK, 0, "255.255.255.255");
    put(rx, IP_REMAP_TTL, 0, "32");
    put(rx, IP_REMAP_ACTION, 0, "3");
    put(rx, SOURCE_SOURCE_REMAP, 0, "1");
    put(rx, IP_REMAP_GATEWAY, 0, "192.168.1.1");
    put(rx, FIXED_KEY_PID, 0, "77");
    put(rx, FIXED_KEY, 0, "0123456789abcdef");
    put(rx, FIXED_KEY_SIGN, 0, "1");
}

}  // namespace

// A function-local static: it is built once, on the first call, and every caller then shares that
// same object.
const XmlModel& t8ProgramModel()
{
    static const XmlModel model = makeT8Program();
    return model;
}

const XmlModel& flatPidModel()
{
    static const XmlModel model = makeFlatPid();
    return model;
}

std::unique_ptr<TableReceiver> makeXmlReceiver(const XmlModel& model, bool filled)
{
    // The model's words are copied and each table word is appended, so the receiver declares the
    // tables as indexed configuration.
    std::vector<TestReceiver::Word> words = model.words;
    for (const XmlTable& t : model.tables)
        words.push_back({t.parameter, static_cast<uint16_t>(kTable | (t.enumerated ? PARAM_ENUMERATED : 0))});
    auto rx = std::make_unique<TableReceiver>(words);
    // The device type goes in as the text of its number, as in "41".
    rx->setCurrent({{DEVICE_TYPE, std::to_string(model.deviceType)}});
    for (const XmlTable& t : model.tables) {
        // Size parameters are set before addTable. Tables that share a size parameter give it the
        // same count in each model, so setting it again leaves the value unchanged.
        rx->setCurrent({{t.rowsSize, std::to_string(t.rows)}});
        if (t.colsSize != ALL_PARAMETERS)
            rx->setCurrent({{t.colsSize, std::to_string(t.cols)}});
        rx->addTable(t.parameter, t.rows, t.cols, t.freeText, t.enumerated);
    }
    // Only the flat-PID model declares this word. Its row count is the SIZE_CA_PROGRAM_LIST value
    // set in the loop above (3), or 0 if that size is absent.
    if (rx->hasParameter(CA_PROGRAM_STATUS))
        rx->addTable(CA_PROGRAM_STATUS, sizeOf(*rx, SIZE_CA_PROGRAM_LIST, 0), 0, "0", true);
    // The fill comes after every table exists, because its put calls write into entry objects the
    // receiver already holds.
    if (filled)
        model.fill(*rx);
    return rx;
}

std::unique_ptr<Receiver> makeT8VS2(bool filled)
{
    // The factory may answer null, in which case nothing is filled and null is returned.
    std::unique_ptr<Receiver> rx = makeT8Model(kCodeT8VS2);
    if (rx && filled) {
        // First every entry goes to its free value and then the model's values overwrite it. The
        // pending values left by the clear are then handed to cancel, as putFreeEntries expects of
        // its caller.
        putFreeEntries(t8ProgramModel(), *rx);
        t8ProgramModel().fill(*rx);
        rx->cancel();
    }
    return rx;
}

TableReceiver& installXmlReceiver(std::unique_ptr<TableReceiver> receiver)
{
    // The reference is taken before the move, because `receiver` is empty afterwards; the object
    // itself lives on, owned by the session.
    TableReceiver& rx = *receiver;
    // The session's login steps run in order: begin, attach the receiver, then accept the
    // password.
    session().beginLogin();
    session().setReceiver(std::move(receiver));
    session().loginAccepted("secret");
    return rx;
}

std::vector<std::string> differences(const XmlModel& model, Receiver& a, Receiver& b, ParameterSet bSet,
                                     const std::vector<ReceiverParameter>& skip)
{
    // A plain linear search through `skip`, which is a short list.
    auto skipped = [&](ReceiverParameter p) { return std::find(skip.begin(), skip.end(), p) != skip.end(); };
    std::vector<std::string> out;
    for (const TestReceiver::Word& w : model.words) {
        // Words without PARAM_WRITEABLE (identifiers, definitions, status) are never compared.
        if (!(w.second & PARAM_WRITEABLE) || skipped(w.first))
            continue;
        const std::string textA = shown(a.getParameter(w.first, CURRENT_PARAMETERS));
        // `a` is always read from its current set; only `b` is read from `bSet`.
        const std::string textB = shown(b.getParameter(w.first, bSet));
        if (textA != textB)
            out.push_back(parameterName(w.first) + ": " + textA + " / " + textB);
    }
    for (const XmlTable& t : model.tables) {
        if (skipped(t.parameter))
            continue;
        // Rows and columns come from `a`, falling back to the model's counts, so entries `b` has
        // beyond those sizes are never looked at.
        const int rows = sizeOf(a, t.rowsSize, t.rows);
        const int cols = t.colsSize == ALL_PARAMETERS ? 0 : sizeOf(a, t.colsSize, t.cols);
        for (int i = 0; i < rows; ++i) {
            // A two-level entry appends its column to this label, giving name[0][1].
            const std::string row = parameterName(t.parameter) + "[" + std::to_string(i) + "]";
            if (cols == 0) {
                const std::string textA = shown(a.getIndexedParameter(t.parameter, i, CURRENT_PARAMETERS));
                const std::string textB = shown(b.getIndexedParameter(t.parameter, i, bSet));
                if (textA != textB)
                    out.push_back(row + ": " + textA + " / " + textB);
            }
            for (int j = 0; j < cols; ++j) {
                const std::string textA = shown(a.getDblIndexedParameter(t.parameter, i, j, CURRENT_PARAMETERS));
                const std::string textB = shown(b.getDblIndexedParameter(t.parameter, i, j, bSet));
                if (textA != textB)
                    out.push_back(row + "[" + std::to_string(j) + "]: " + textA + " / " + textB);
            }
        }
    }
    return out;
}

std::string readFileText(const std::string& path)
{
    // If the file cannot be opened, nothing is extracted and the result is "".
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fixtureText(const std::string& name)
{
    const std::string here = __FILE__;  // tests/unit/support/XmlTestModels.cpp
    // The inner rfind finds the slash before the file name and the outer one the slash before
    // "support". For example, "/src/tests/unit/support/XmlTestModels.cpp" gives "/src/tests/unit".
    // This needs __FILE__ to hold at least two slashes.
    const std::string unit = here.substr(0, here.rfind('/', here.rfind('/') - 1));
    return readFileText(unit + "/fixtures/" + name);
}

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/rxmt-xml-XXXXXX";
    // mkdtemp replaces the X characters inside `pattern` itself. On failure the path stays empty
    // and the destructor does nothing.
    const char* made = mkdtemp(pattern);
    m_path = made != nullptr ? made : "";
}

TempFolder::~TempFolder()
{
    if (m_path.empty())
        return;
    // One level of files and empty folders is all the tests make.
    for (const std::string& name : entries())
        if (std::remove(file(name).c_str()) != 0)
            rmdir(file(name).c_str());
    // The folder itself goes last, after its entries, since rmdir removes only an empty folder.
    rmdir(m_path.c_str());
}

std::string TempFolder::write(const std::string& name, const std::string& text) const
{
    // The stream is a temporary, closed at the end of this statement, so the text is flushed
    // before the path is handed back.
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* d = opendir(m_path.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // Sorting makes the answer independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}
