// The reading of the sections under CONTENT: CAM programs, PAT entries, the
// transport stream (PIDS mode, PID list and destinations, programs), the IP
// remap table and the CipherSaber settings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <tinyxml.h>

#include "core/ValueTexts.h"
#include "core/itoa.h"
#include "xml/ConfigFileResult.h"
#include "xml/ConfigReader.h"

namespace {

using namespace config_rows;
// The destination mask has one bit per destination entry, so only entries 0 to 15 can be marked in
// it.
constexpr int kMaskBits = 16;

const Row kProgramDestinationRows[] = {
    value("IPAddress", VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_IP, ValueKind::Address),
    value("Port", VPROGRAM_DESTINATION_PORT, VPROGRAM_DESTINATION_PORT, ValueKind::Port),
    value("TTL", VPROGRAM_DESTINATION_TTL, VPROGRAM_DESTINATION_TTL, ValueKind::Byte),
};

const Row kUntypedProgramRows[] = {
    value("Number", kAlways, VPROGRAM_NUMBER, ValueKind::Unsigned16),
    value("IPAddress", VPROGRAM_DESTINATION_IP, VPROGRAM_DESTINATION_IP, ValueKind::Address, "0.0.0.0"),
    value("Port", VPROGRAM_DESTINATION_PORT, VPROGRAM_DESTINATION_PORT, ValueKind::Port, "0"),
};

const Row kCamRows[] = {
    value("WatchdogTimeout", kAlways, CAM_WATCHDOG_INTERVAL, ValueKind::Unsigned16),
};
const Row kCaProgramRows[] = {
    value("Number", kAlways, CA_PROGRAM_NUMBER, ValueKind::Unsigned16),
};
const Row kPatRows[] = {
    value("ProgramNumber", kAlways, PROGRAM_NUMBER, ValueKind::Unsigned16),
    value("PMTPID", kAlways, PMT_PID, ValueKind::Pid),
};

// Each row is read only where the model has its condition parameter; kAlways rows are read on
// every model.
const Row kIpRemapRows[] = {
    trueFalse("Enabled", kAlways, IP_REMAP_ENABLE),
    trueFalse("RemapSourceIP", MCAST_SOURCE_REMAP, MCAST_SOURCE_REMAP),
};
const Row kIpRemapRuleRows[] = {
    value("Original_IP", kAlways, ORIGINAL_IP, ValueKind::Address),
    value("Original_Port", ORIGINAL_PORT, ORIGINAL_PORT, ValueKind::Port, "0"),
    value("New_IP", kAlways, NEW_IP, ValueKind::Address),
    value("New_Port", NEW_PORT, NEW_PORT, ValueKind::Port, "0"),
    value("Mask", kAlways, IP_REMAP_MASK, ValueKind::Address),
    value("TTL", kAlways, IP_REMAP_TTL, ValueKind::Byte),
    code("Action", kAlways, IP_REMAP_ACTION, nullptr),
    code("Source_Remap", SOURCE_SOURCE_REMAP, SOURCE_SOURCE_REMAP, "0"),
    value("Gateway", IP_REMAP_GATEWAY, IP_REMAP_GATEWAY, ValueKind::Address, "0.0.0.0"),
};

const Row kCipherSaberRows[] = {
    value("Iterations", kAlways, CIPHER_SABER_ITERATIONS, ValueKind::Byte),
};
const Row kCipherSaberVersionRows[] = {
    words("Version", CIPHER_SABER_VERSION, CIPHER_SABER_VERSION, "1", "0", "2", "1", "0"),
};

// A table section with rows of its own, and one without.
template <size_t R, size_t C>
constexpr ConfigReader::TableSection section(ReceiverParameter condition, const char* element, const Row (&rows)[R],
                                             const char* child, const Row (&childRows)[C])
{
    // R and C come from the array sizes, so row counts cannot drift from the tables.
    return {condition, element, rows, R, child, childRows, C};
}
template <size_t C>
constexpr ConfigReader::TableSection section(ReceiverParameter condition, const char* element, const char* child,
                                             const Row (&childRows)[C])
{
    return {condition, element, nullptr, 0, child, childRows, C};
}

// Read only on models with a CA program list: first the CAM element's own attributes, then each
// Program child into the entry of its position.
const ConfigReader::TableSection kCamSection =
    section(SIZE_CA_PROGRAM_LIST, "CAM", kCamRows, "Program", kCaProgramRows);
const ConfigReader::TableSection kPatSection = section(SIZE_MINI_PAT_LIST, "PATS", "PAT", kPatRows);
const ConfigReader::TableSection kIpRemapSection =
    section(SIZE_IP_REMAP_LIST, "IP_REMAP_TABLE", kIpRemapRows, "IP_Remap_Rule", kIpRemapRuleRows);

// The flags of a video stream, each with the value stored when the file
// does not name it.
const struct {
    const char* element;
    ReceiverParameter parameter;
    const char* absent;
} kProgramFlags[] = {
    {"TELETEXT", VPROGRAM_TELETEXT_FLAG, "0"},
    {"AUDIO", VPROGRAM_ALL_AUDIO_FLAG, "1"},
    {"CA_DESCRIPTORS", VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, "0"},
    {"PMT", VPROGRAM_PMT_FLAG, "1"},
    {"SDT", VPROGRAM_SDT_FLAG, "1"},
    {"NIT", VPROGRAM_NIT_FLAG, "1"},
    {"CAT", VPROGRAM_CAT_FLAG, "1"},
    {"TDT", VPROGRAM_TDT_FLAG, "1"},
};

// Program types of the typed program table.
enum ProgramType { GENERIC_MPE = 128, GENERIC_PID = 129, VIDEO_STREAM = 130, DATA_STREAM = 131 };

// Runs step(element, index) for the children of `parent` named `name`, in
// document order with index counting from 0, while fewer than `limit` (-1:
// no limit) were walked; stops at the first step that fails. `walked`
// receives the number of children walked.
template <typename Step>
int eachChild(const TiXmlElement* parent, const char* name, int limit, Step step, int* walked = nullptr)
{
    int index = 0;
    int r = CONFIG_LOADED;
    for (const TiXmlElement* e = parent->FirstChildElement(name); e != nullptr && r == CONFIG_LOADED;
         e = e->NextSiblingElement(name)) {
        // The limit is tested before the step, so children past the limit are ignored rather than
        // refused. With limit 2 and three children, steps 0 and 1 run and walked is 2.
        if (limit >= 0 && index >= limit)
            break;
        // A failing child still counts, so walked includes it, but the caller returns the failure
        // first.
        r = step(e, index++);
    }
    if (walked != nullptr)
        *walked = index;
    return r;
}

constexpr int kNoLimit = -1;

}  // namespace

// Sections are read in a fixed order and the first failure ends the load, leaving later sections
// unread. TRANSPORT_STREAM is the only required element here. If the model has neither program
// table, r keeps the CONFIG_LOADED from the PID list.
int ConfigReader::content(const TiXmlElement* contentElement)
{
    int r;
    if ((r = tableSection(contentElement, kCamSection)) != CONFIG_LOADED ||
        (r = tableSection(contentElement, kPatSection)) != CONFIG_LOADED)
        return r;
    const TiXmlElement* stream = contentElement->FirstChildElement("TRANSPORT_STREAM");
    if (stream == nullptr)
        return CONFIG_NO_TRANSPORT_STREAM;
    if ((r = pidsMode(stream)) != CONFIG_LOADED || (r = pidList(stream)) != CONFIG_LOADED)
        return r;
    if (has(VPROGRAM_TYPE))
        r = typedPrograms(stream);
    else if (has(SIZE_VPROGRAM_LIST))
        r = untypedPrograms(stream);
    if (r != CONFIG_LOADED || (r = tableSection(contentElement, kIpRemapSection)) != CONFIG_LOADED)
        return r;
    return cipherSaber(contentElement);
}

int ConfigReader::tableSection(const TiXmlElement* contentElement, const TableSection& section)
{
    // A missing element and a model without the table both count as loaded.
    const TiXmlElement* e = has(section.condition) ? contentElement->FirstChildElement(section.element) : nullptr;
    if (e == nullptr)
        return CONFIG_LOADED;
    // Index -1 stores the section's own attributes as plain settings. Each child is stored at its
    // entry index.
    const int r = readRows(e, section.rows, section.rowCount, -1);
    if (r != CONFIG_LOADED)
        return r;
    return eachChild(e, section.child, kNoLimit, [this, &section](const TiXmlElement* child, int i) -> int {
        return readRows(child, section.childRows, section.childRowCount, i);
    });
}

int ConfigReader::pidsMode(const TiXmlElement* stream)
{
    static const char* const kAllWords[] = {"ALL", "ALL Minus NULL", nullptr};
    static const char* const kOtherWords[] = {"By VProgram", "Selected", "By Program"};
    const char* mode = given(stream, "PIDS");
    // all is 0 for "ALL" and 1 for "ALL Minus NULL". A missing PIDS attribute gives -1, the same
    // as a selected mode.
    const int all = mode != nullptr ? wordIndex(kAllWords, mode) : -1;
    // A word in neither list is refused.
    if (mode != nullptr && all < 0 && wordIndex(kOtherWords, mode) < 0)
        return CONFIG_BAD_VALUE;
    if (all < 0) {
        // Selected PIDs and programs, read below in every mode.
        if (has(FORWARD_ALL_FLAG))
            store(FORWARD_ALL_FLAG, "0");
        if (has(FORWARD_NULLS_FLAG))
            store(FORWARD_NULLS_FLAG, "0");
        return CONFIG_LOADED;
    }
    if (has(FORWARD_ALL_FLAG))
        store(FORWARD_ALL_FLAG, "1");
    // "ALL" forwards null packets too ("1"); "ALL Minus NULL" stores "0".
    store(FORWARD_NULLS_FLAG, all == 1 ? "0" : "1");
    static const Row kStreamDestinationRows[] = {
        value("IPAddress", kAlways, STREAM_DESTINATION_IP, ValueKind::Address),
        value("Port", kAlways, STREAM_DESTINATION_PORT, ValueKind::Port),
    };
    // The stream-wide destination is read only in the ALL modes.
    const TiXmlElement* destination = stream->FirstChildElement("DESTINATION");
    return destination != nullptr ? readRows(destination, kStreamDestinationRows) : CONFIG_LOADED;
}

int ConfigReader::mergeDestination(const TiXmlElement* destination, int& entry)
{
    // -1 tells the caller that no destination entry was used.
    entry = -1;
    const char* addressText = given(destination, "IPAddress");
    const char* portText = given(destination, "Port");
    if (addressText == nullptr || portText == nullptr)
        return CONFIG_LOADED;  // nothing to enter
    std::string address;
    std::string port;
    if (!valid(ValueKind::Address, addressText, address) || !valid(ValueKind::Port, portText, port))
        return CONFIG_BAD_VALUE;
    // 0.0.0.0 port 0 is what a free entry holds: it is no destination.
    if (address == "0.0.0.0" && port == "0")
        return CONFIG_LOADED;
    // The port is already canonical decimal. The pending port is also cast to uint16_t, so both
    // sides compare as 0 to 65535.
    const uint16_t wanted = static_cast<uint16_t>(std::strtoul(port.c_str(), nullptr, 10));
    const int entries = size(SIZE_DESTINATION_LIST);
    auto pendingAddress = [&](int j) {
        return m_rx.getIndexedParameter(PID_DESTINATION_IP, j, PENDING_PARAMETERS)->asString();
    };
    auto pendingPort = [&](int j) {
        return static_cast<uint16_t>(m_rx.getIndexedParameter(PID_DESTINATION_PORT, j, PENDING_PARAMETERS)->asShort());
    };
    // An entry that already holds it, else the first free one.
    for (int j = 0; j < entries; ++j) {
        if (pendingAddress(j) == address && pendingPort(j) == wanted) {
            entry = j;
            return CONFIG_LOADED;
        }
    }
    for (int j = 0; j < entries; ++j) {
        if (pendingAddress(j) == "0.0.0.0" && pendingPort(j) == 0) {
            store(PID_DESTINATION_IP, j, address);
            store(PID_DESTINATION_PORT, j, port);
            entry = j;
            return CONFIG_LOADED;
        }
    }
    // entry stays -1, so the caller sets no mask bit.
    return CONFIG_LOADED;  // table full: the destination is dropped
}

int ConfigReader::pidList(const TiXmlElement* stream)
{
    if (!has(SIZE_PID_LIST))
        return CONFIG_LOADED;
    // The PID children are not capped by the list size; the index is their document position.
    return eachChild(stream, "PID", kNoLimit,
                     [this](const TiXmlElement* pid, int index) -> int { return pidEntry(pid, index); });
}

int ConfigReader::pidEntry(const TiXmlElement* pid, int index)
{
    static const char* const kProcessing[] = {"RAW", "MPE", nullptr};
    const char* processing = given(pid, "Processing");
    // A PID without Processing is taken as MPE (index 1).
    const int kind = processing != nullptr ? wordIndex(kProcessing, processing) : 1;
    if (kind < 0)
        return CONFIG_BAD_VALUE;
    const bool raw = kind == 0;
    // A RAW PID on a model without raw forwarding is skipped whole, destinations included.
    if (raw && !has(RAW_FORWARD_FLAG))
        return CONFIG_LOADED;
    // "NULL" (or no number) carries destinations without a PID.
    const char* number = given(pid, "Number");
    const bool carriesPid = number != nullptr && std::strcmp(number, "NULL") != 0;
    if (carriesPid) {
        std::string pidText;
        if (!valid(ValueKind::Pid, number, pidText))
            return CONFIG_BAD_VALUE;
        // The PID and its raw flag share index with the DESTINATION_MASK entry widened below.
        store(PID, index, pidText);
        store(RAW_FORWARD_FLAG, index, raw ? "1" : "0");
    }
    // Destinations are read only for RAW PIDs.
    if (!raw)
        return CONFIG_LOADED;
    // Destinations of a "NULL" PID are still entered into the shared destination table; they just
    // mark no PID's mask.
    return eachChild(pid, "DESTINATION", kNoLimit, [&](const TiXmlElement* destination, int) -> int {
        int entry = -1;
        const int r = mergeDestination(destination, entry);
        // An unused entry, an entry beyond the 16 mask bits, or a PID-less element leaves the mask
        // as it was.
        if (r != CONFIG_LOADED || entry < 0 || entry >= kMaskBits || !carriesPid)
            return r;
        // Widen the PID's mask by the entry's bit (bit 15 is entry 0).
        const ParameterValue* mask = m_rx.getIndexedParameter(DESTINATION_MASK, index, PENDING_PARAMETERS);
        // The OR keeps bits from earlier DESTINATION children. Entry 0 gives 0x8000 and entry 3
        // gives 0x1000, so both together store 36864.
        const unsigned widened = static_cast<uint16_t>(mask->asShort()) | (0x8000u >> entry);
        store(DESTINATION_MASK, index, unsignedText(widened));
        return CONFIG_LOADED;
    });
}

int ConfigReader::untypedPrograms(const TiXmlElement* stream)
{
    // Capped at the table size; extra PROGRAM children are ignored.
    return eachChild(stream, "PROGRAM", size(SIZE_VPROGRAM_LIST), [this](const TiXmlElement* program, int k) -> int {
        return readRows(program, kUntypedProgramRows, k);
    });
}

int ConfigReader::programDestination(const TiXmlElement* program, int k)
{
    const TiXmlElement* destination = program->FirstChildElement("DESTINATION");
    return destination != nullptr ? readRows(destination, kProgramDestinationRows, k) : CONFIG_LOADED;
}

int ConfigReader::programFlags(const TiXmlElement* program, int k)
{
    const TiXmlElement* flags = program->FirstChildElement("FLAGS");
    for (const auto& f : kProgramFlags) {
        // The default is stored first, so a flag that is missing, or a program without FLAGS, gets
        // its default.
        store(f.parameter, k, f.absent);
        const char* text = elementText(flags != nullptr ? flags->FirstChildElement(f.element) : nullptr);
        if (text == nullptr)
            continue;
        // Either of the flag's two texts.
        const int code = valueCode(f.parameter, text);
        // valueCode must know the text; any non-zero code is stored as "1".
        if (code < 0)
            return CONFIG_BAD_VALUE;
        store(f.parameter, k, code != 0 ? "1" : "0");
    }
    return CONFIG_LOADED;
}

int ConfigReader::programPids(const TiXmlElement* program, const char* name, int k)
{
    const int pids = size(SIZE_VPROGRAM_PID_LIST);
    int walked = 0;
    const int r = eachChild(
        program, name, pids,
        [this, k](const TiXmlElement* e, int j) -> int {
            // An element with no text child yields "", which fails the PID check and refuses the
            // file.
            const char* text = elementText(e);
            std::string pid;
            if (text == nullptr)
                return CONFIG_LOADED;
            if (!valid(ValueKind::Pid, text, pid))
                return CONFIG_BAD_VALUE;
            (void)m_rx.setDblIndexedParameter(VPROGRAM_PID, k, j, pid);
            return CONFIG_LOADED;
        },
        &walked);
    if (r != CONFIG_LOADED)
        return r;
    // The rest of the program's list is free.
    for (int j = walked; j < pids; ++j)
        (void)m_rx.setDblIndexedParameter(VPROGRAM_PID, k, j, "8191");
    return CONFIG_LOADED;
}

int ConfigReader::typedProgram(const TiXmlElement* program, int k)
{
    static const struct {
        const char* text;
        ProgramType type;
        bool needsDestination;  // only on models with program destinations
    } kTypes[] = {
        {"Video Stream", VIDEO_STREAM, true},
        {"Data Stream", DATA_STREAM, false},
        {"Generic MPE", GENERIC_MPE, false},
        {"Generic PID", GENERIC_PID, true},
    };
    const char* typeText = given(program, "Type");
    // A program without Type stores nothing for entry k, though it still counts among the walked
    // programs.
    if (typeText == nullptr)
        return CONFIG_LOADED;
    const auto* type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [typeText](const auto& t) { return std::strcmp(t.text, typeText) == 0; });
    if (type == std::end(kTypes))
        return CONFIG_BAD_VALUE;
    // Types that need a destination are skipped on models without program destinations, leaving
    // entry k unwritten.
    if (type->needsDestination && !has(VPROGRAM_DESTINATION_PORT))
        return CONFIG_LOADED;
    // The type is stored as its enum number, for example "130" for a video stream.
    store(VPROGRAM_TYPE, k, decimalText(type->type));
    // The program number is the text of a child: PROGRAM_NUMBER, or the first
    // PID of a generic MPE program.
    if (type->type != GENERIC_PID) {
        const bool mpe = type->type == GENERIC_MPE;
        // A generic MPE program takes its number from its first PID child, checked as 0 to 8191.
        // The other types use PROGRAM_NUMBER, checked as 0 to 65535. A missing child leaves the
        // number unwritten.
        const char* numberText = elementText(program->FirstChildElement(mpe ? "PID" : "PROGRAM_NUMBER"));
        std::string number;
        if (numberText != nullptr) {
            if (!valid(mpe ? ValueKind::Pid : ValueKind::Unsigned16, numberText, number))
                return CONFIG_BAD_VALUE;
            store(VPROGRAM_NUMBER, k, number);
        }
    }
    // Data Stream and Generic MPE programs read nothing beyond their type and number.
    int r = CONFIG_LOADED;
    if (type->type == VIDEO_STREAM) {
        if ((r = programDestination(program, k)) == CONFIG_LOADED && (r = programFlags(program, k)) == CONFIG_LOADED)
            r = programPids(program, "AUDIO_PID", k);
    } else if (type->type == GENERIC_PID) {
        if ((r = programDestination(program, k)) == CONFIG_LOADED)
            r = programPids(program, "PID", k);
    }
    return r;
}

int ConfigReader::typedPrograms(const TiXmlElement* stream)
{
    const int programs = size(SIZE_VPROGRAM_LIST);
    int walked = 0;
    const int r = eachChild(
        stream, "PROGRAM", programs,
        [this](const TiXmlElement* program, int k) -> int { return typedProgram(program, k); },
        &walked);
    if (r != CONFIG_LOADED)
        return r;
    // Entries the file does not fill become empty programs.
    for (int k = walked; k < programs; ++k)
        store(VPROGRAM_TYPE, k, "0");
    return CONFIG_LOADED;
}

int ConfigReader::cipherSaber(const TiXmlElement* contentElement)
{
    // Read only on models with CipherSaber iterations; a missing element counts as loaded.
    const TiXmlElement* e = has(CIPHER_SABER_ITERATIONS) ? contentElement->FirstChildElement("CIPHER_SABER") : nullptr;
    if (e == nullptr)
        return CONFIG_LOADED;
    int r = readRows(e, kCipherSaberRows);
    if (r != CONFIG_LOADED)
        return r;
    // A load never names a key file.
    store(CIPHER_SABER_KEY_FILE, "");
    // Receiver::loadConfigFromXML checks this after a successful load and clears the key file's
    // modified flag, so the empty name stored here is not sent.
    m_keyFileStored = true;
    // The version is read last, so it is skipped when the iterations are refused.
    return readRows(e, kCipherSaberVersionRows);
}
