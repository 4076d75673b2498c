// Receiver::saveConfigToXML: the receiver's whole configuration, from its
// current values, as one XML document. Every model writes the same layout;
// what a model lacks is left out by hasParameter tests or written with the
// empty value. A document holds only values that came from the receiver (or
// that an apply committed): one the model has but never read is no setting
// of the receiver, and a file holding it would hand a made-up value to the
// next load, so nothing is written then.
#include "core/Receiver.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include <tinyxml.h>

#include "core/ValueTexts.h"
#include "xml/ConfigFileResult.h"
#include "xml/XmlFile.h"

namespace {

constexpr int kFreePid = 8191;

// Builds the configuration tree from the receiver's current values. Every value goes through value
// or at, so any value the model has but never read sets m_unread. saveConfigToXML checks that flag
// after build.
class ConfigWriter {
public:
    // Only a reference is kept, so the receiver must outlive the writer.
    explicit ConfigWriter(Receiver& receiver) : m_rx(receiver) {}

    // The root element, or null when the receiver's DEVICE_TYPE names no model.
    TiXmlElement* build();
    // False when the document took a value the model has that was never
    // read: its status or read-back did not come, and the document would
    // hold an empty or made-up value in its place.
    bool valuesRead() const { return !m_unread; }

private:
    // A value never read is written as the empty text (an enumerated value
    // would otherwise render the text of 0).
    static std::string textOf(const ParameterValue* v) { return v->isSet() ? v->asString() : std::string(); }
    // A value or table entry, noted when it was never read.
    const ParameterValue* read(const ParameterValue* v)
    {
        // The flag is sticky. Once any plain or table value taken during the build is unset,
        // valuesRead stays false for this writer.
        if (!v->isSet())
            m_unread = true;
        return v;
    }

    bool has(ReceiverParameter p) const { return m_rx.hasParameter(p); }
    // A value the model lacks reads as the empty value without being noted.
    const ParameterValue* value(ReceiverParameter p)
    {
        // The lookup runs even for a parameter the model lacks. Only the noting depends on has, so
        // a lacking parameter gives back getParameter's empty value unnoted.
        const ParameterValue* v = m_rx.getParameter(p, CURRENT_PARAMETERS);
        return has(p) ? read(v) : v;
    }
    const ParameterValue* at(ReceiverParameter p, int i)
    {
        // Table entries are always noted, with no has test. Optional columns must be tested with
        // has before this is called, as pidList does for RAW_FORWARD_FLAG and DESTINATION_MASK.
        return read(m_rx.getIndexedParameter(p, i, CURRENT_PARAMETERS));
    }
    std::string text(ReceiverParameter p) { return textOf(value(p)); }
    bool flag(ReceiverParameter p) { return value(p)->asFlag(); }
    int number(ReceiverParameter p) { return value(p)->asShort(); }
    std::string entry(ReceiverParameter p, int i) { return textOf(at(p, i)); }
    bool entryFlag(ReceiverParameter p, int i) { return at(p, i)->asFlag(); }
    int entryNumber(ReceiverParameter p, int i) { return at(p, i)->asShort(); }
    // A table size: its number, 0 when the model lacks it or it reads negative.
    int size(ReceiverParameter p)
    {
        // When the model lacks the size, number is not called at all, so nothing is noted and the
        // table is skipped. A size reading -1 gives 0, so its loop runs zero times.
        const int n = has(p) ? number(p) : 0;
        return n > 0 ? n : 0;
    }
    std::string onOff(ReceiverParameter p) { return flag(p) ? "ON" : "OFF"; }

    static TiXmlElement* child(TiXmlNode* parent, const char* name)
    {
        // Once linked, the new element belongs to the parent. ToElement turns the returned node
        // back into an element.
        return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
    }
    static void textChild(TiXmlNode* parent, const char* name, const std::string& value)
    {
        // Every text and attribute passes through xmlSafeText before it enters the tree.
        child(parent, name)->LinkEndChild(new TiXmlText(xmlSafeText(value)));
    }
    static void attribute(TiXmlElement* element, const char* name, const std::string& value)
    {
        element->SetAttribute(name, xmlSafeText(value));
    }

    void network(TiXmlElement* root);
    void satellite(TiXmlElement* root);
    void signal(TiXmlElement* satellite);
    void lnb(TiXmlElement* satellite);
    void content(TiXmlElement* root);
    void transportStream(TiXmlElement* content);
    void pidList(TiXmlElement* stream);
    void destination(TiXmlElement* parent, ReceiverParameter address, ReceiverParameter port, int j);
    void videoPrograms(TiXmlElement* stream);
    void programDestination(TiXmlElement* program, int k);
    void programPids(TiXmlElement* program, const char* name, int k);
    void pats(TiXmlElement* content);
    void cam(TiXmlElement* content);
    void ipRemap(TiXmlElement* content);
    void cipherSaber(TiXmlElement* content);

    // The symbol rate as the reader takes it back: in kilosymbols per
    // second, or, below 200 (which the reader counts as megasymbols per
    // second), in megasymbols per second.
    std::string symbolRateText();

    Receiver& m_rx;
    // read sets this and nothing clears it, so valuesRead describes everything this writer has
    // read since it was made.
    bool m_unread = false;
};

TiXmlElement* ConfigWriter::build()
{
    // The first two characters of the model name are dropped before _CONFIG is added. DEVICE_TYPE
    // is read twice here, and each read notes it when unset. A number of 0 or 1, or a name of two
    // characters or fewer, gives no root at all.
    const std::string model = deviceTypeRName(number(DEVICE_TYPE));
    // Model 1 has no name of its own; every model class has a number above it.
    if (number(DEVICE_TYPE) < 2 || model.size() <= 2)
        return nullptr;
    // The root is returned without a parent, so the caller owns it. saveConfigToXML holds it in a
    // unique_ptr.
    TiXmlElement* root = new TiXmlElement(model.substr(2) + "_CONFIG");
    // Sections are appended in this fixed order. Each helper links its element under its parent
    // before filling it.
    network(root);
    satellite(root);
    content(root);
    return root;
}

void ConfigWriter::network(TiXmlElement* root)
{
    TiXmlElement* e = child(root, "NETWORK");
    // The three addresses are written even on models that lack them, then as the empty value. The
    // later attributes appear only where the model has them.
    attribute(e, "ReceiverIP", text(RECEIVER_IP));
    attribute(e, "SubnetMask", text(SUBNET_MASK));
    attribute(e, "DefaultGateway", text(DEFAULT_GATEWAY_IP));
    if (has(UNICAST_STATUS_IP))
        attribute(e, "StatusDestinationIP", text(UNICAST_STATUS_IP));
    if (has(UNICAST_STATUS_PORT))
        attribute(e, "StatusDestinationPort", text(UNICAST_STATUS_PORT));
    if (has(COMMAND_PORT))
        attribute(e, "CommandPort", text(COMMAND_PORT));
    // IGMPFilter is always written. On a model without IGMP_ENABLE it carries whatever asFlag
    // gives for the empty value.
    attribute(e, "IGMPFilter", onOff(IGMP_ENABLE));
    if (has(DHCP_ENABLE))
        attribute(e, "DHCP", onOff(DHCP_ENABLE));
    if (has(CS_SERVER_IP))
        attribute(e, "CSServerIP", text(CS_SERVER_IP));
    if (has(CS_SERVER_PORT))
        attribute(e, "CSServerPort", text(CS_SERVER_PORT));
}

void ConfigWriter::satellite(TiXmlElement* root)
{
    TiXmlElement* e = child(root, "SATELLITE");
    signal(e);
    lnb(e);
    if (has(CARRIER_OVER_LO))
        textChild(e, "CARRIER_TO_LO", text(CARRIER_OVER_LO));
}

void ConfigWriter::signal(TiXmlElement* satellite)
{
    TiXmlElement* e = child(satellite, "SIGNAL");
    attribute(e, "RF", text(LBAND_FREQUENCY));
    attribute(e, "SymbolRate", symbolRateText());
    if (has(AUTO_SYMBOL_RATE))
        attribute(e, "AutoSR", onOff(AUTO_SYMBOL_RATE));
    if (has(GOLD_CODE))
        attribute(e, "GoldCode", text(GOLD_CODE));
    // Any value other than 1 or 2 is written as AUTO. For example, 0 gives AUTO, 1 gives DVBS and
    // 2 gives DVBS2.
    const int searchType = number(DVB_SIGNAL_TYPE_CONTROL);
    attribute(e, "SearchType", searchType == 2 ? "DVBS2" : searchType == 1 ? "DVBS" : "AUTO");
    if (has(TARGET_MODCOD))
        attribute(e, "MODCOD", text(TARGET_MODCOD));
    // has is tested before the flag is read, so a model without ISI_ENABLE is never noted. The
    // identifier is written only while ISI is on.
    if (has(ISI_ENABLE) && flag(ISI_ENABLE))
        attribute(e, "ISI", text(INPUT_STREAM_IDENTIFIER));
}

std::string ConfigWriter::symbolRateText()
{
    const ParameterValue* rate = value(SYMBOL_RATE);
    const double ksps = rate->asFloat();
    // Unset, zero, negative and rates of 200 or more go out as their own text. For example, 27500
    // is written unchanged, while 150 is converted below.
    if (!rate->isSet() || !(ksps > 0 && ksps < 200))
        return textOf(rate);
    char text[64];
    // 150 kilosymbols per second becomes "0.15". The reader sees a number below 200 and takes it
    // as 0.15 megasymbols per second, which is the same rate. %.9g keeps up to nine significant
    // digits.
    std::snprintf(text, sizeof text, "%.9g", ksps / 1000.0);
    return text;
}

void ConfigWriter::lnb(TiXmlElement* satellite)
{
    TiXmlElement* e = child(satellite, "LNB");
    TiXmlElement* spec = child(e, "LNBSpec");
    if (has(LO_FREQUENCY))
        attribute(spec, "LOFrequency", text(LO_FREQUENCY));
    // The voltage pair is written only when the model has both switches. For example, high on and
    // low off gives "12 & 20".
    if (has(HI_VOLTAGE_SWITCH) && has(POLARITY_SWITCHING_VOLTAGE)) {
        const bool high = flag(HI_VOLTAGE_SWITCH);
        const bool low = flag(POLARITY_SWITCHING_VOLTAGE);
        // Both on has no text of its own: no attribute (the loader keeps both off).
        if (high && !low)
            attribute(spec, "PolaritySwitchingVoltages", "12 & 20");
        else if (!high && low)
            attribute(spec, "PolaritySwitchingVoltages", "11 & 15");
        else if (!high && !low)
            attribute(spec, "PolaritySwitchingVoltages", "13 & 18");
    }
    // A set flag gives 44; an unset or off flag gives 22.
    if (has(BAND_SWITCHING_TONE_FREQUENCY))
        attribute(spec, "HiLowBandTone", flag(BAND_SWITCHING_TONE_FREQUENCY) ? "44" : "22");

    TiXmlElement* control = child(e, "LNBControl");
    // The high-voltage state appears once. It goes in LNBSpec when both switches exist, and here
    // only when the model lacks the polarity voltage parameter.
    if (has(HI_VOLTAGE_SWITCH) && !has(POLARITY_SWITCHING_VOLTAGE))
        attribute(control, "HiVoltageMode", onOff(HI_VOLTAGE_SWITCH));
    attribute(control, "Power", onOff(LNB_POWER));
    // POLARITY and BAND are read without a has test. A model lacking them gets the text for an off
    // flag.
    attribute(control, "Polarization", flag(POLARITY) ? "Horizontal/Left" : "Vertical/Right");
    attribute(control, "Band", flag(BAND) ? "High" : "Low");
    attribute(control, "LongLineCompensation", onOff(LONG_LINE_COMPENSATION_SWITCH));
}

void ConfigWriter::content(TiXmlElement* root)
{
    TiXmlElement* e = child(root, "CONTENT");
    transportStream(e);
    // Each optional section is written only when the model has its size parameter, or its
    // iteration count for CIPHER_SABER.
    if (has(SIZE_MINI_PAT_LIST))
        pats(e);
    if (has(SIZE_CA_PROGRAM_LIST))
        cam(e);
    if (has(SIZE_IP_REMAP_LIST))
        ipRemap(e);
    if (has(CIPHER_SABER_ITERATIONS))
        cipherSaber(e);
}

void ConfigWriter::transportStream(TiXmlElement* content)
{
    TiXmlElement* e = child(content, "TRANSPORT_STREAM");
    // Forwarding everything takes precedence. Next come per-program entries on models with
    // VPROGRAM_TYPE; otherwise the PID list is written. For example, FORWARD_ALL on with
    // FORWARD_NULLS off gives "ALL Minus NULL".
    if (has(FORWARD_ALL_FLAG) && flag(FORWARD_ALL_FLAG)) {
        attribute(e, "PIDS", has(FORWARD_NULLS_FLAG) && flag(FORWARD_NULLS_FLAG) ? "ALL" : "ALL Minus NULL");
        TiXmlElement* d = child(e, "DESTINATION");
        attribute(d, "IPAddress", text(STREAM_DESTINATION_IP));
        attribute(d, "Port", text(STREAM_DESTINATION_PORT));
    } else if (has(VPROGRAM_TYPE)) {
        attribute(e, "PIDS", "By VProgram");
        videoPrograms(e);
    } else {
        // Without a PID table, size returns 0, so no numbered PID entries are written. The NULL
        // entry and the program entries still follow.
        attribute(e, "PIDS", has(SIZE_PID_LIST) ? "Selected" : "By Program");
        pidList(e);
    }
}

void ConfigWriter::destination(TiXmlElement* parent, ReceiverParameter address, ReceiverParameter port, int j)
{
    TiXmlElement* d = child(parent, "DESTINATION");
    attribute(d, "IPAddress", entry(address, j));
    attribute(d, "Port", entry(port, j));
}

void ConfigWriter::pidList(TiXmlElement* stream)
{
    const int pids = size(SIZE_PID_LIST);
    const int destinations = size(SIZE_DESTINATION_LIST);
    // Bit 15 of a destination mask is destination 0.
    auto bit = [](int j) -> uint16_t { return j < 16 ? static_cast<uint16_t>(0x8000u >> j) : 0; };
    uint16_t used = 0;
    for (int i = 0; i < pids; ++i) {
        // The PID entry is read, and noted if unset, before the skip test.
        if (entryNumber(PID, i) == kFreePid)
            continue;
        TiXmlElement* e = child(stream, "PID");
        attribute(e, "Number", entry(PID, i));
        if (has(RAW_FORWARD_FLAG) && entryFlag(RAW_FORWARD_FLAG, i)) {
            attribute(e, "Processing", "RAW");
            if (has(DESTINATION_MASK)) {
                // Only the low 16 bits of the mask entry are kept. Each set bit within the
                // destination count adds a DESTINATION child to this PID.
                const uint16_t mask = static_cast<uint16_t>(entryNumber(DESTINATION_MASK, i));
                for (int j = 0; j < destinations; ++j) {
                    if ((mask & bit(j)) == 0)
                        continue;
                    // used collects every destination that some RAW PID has already written.
                    used = static_cast<uint16_t>(used | bit(j));
                    destination(e, PID_DESTINATION_IP, PID_DESTINATION_PORT, j);
                }
            }
        } else {
            attribute(e, "Processing", "MPE");
        }
    }
    // Destinations no RAW PID uses travel under a PID numbered "NULL".
    if (used != 0xFFFF) {
        TiXmlElement* e = child(stream, "PID");
        attribute(e, "Number", "NULL");
        attribute(e, "Processing", "RAW");
        for (int j = 0; j < destinations; ++j)
            if ((used & bit(j)) == 0 && entryNumber(PID_DESTINATION_PORT, j) != 0)
                destination(e, PID_DESTINATION_IP, PID_DESTINATION_PORT, j);
    }
    const int programs = size(SIZE_VPROGRAM_LIST);
    for (int k = 0; k < programs; ++k) {
        // A program number of 0 marks an empty slot and is skipped.
        if (entryNumber(VPROGRAM_NUMBER, k) == 0)
            continue;
        TiXmlElement* e = child(stream, "PROGRAM");
        attribute(e, "Number", entry(VPROGRAM_NUMBER, k));
        // The address and port are attributes of PROGRAM here, unlike the DESTINATION child used
        // in VProgram mode. They appear only when the model has the port column and the port is
        // nonzero.
        if (has(VPROGRAM_DESTINATION_PORT) && entryNumber(VPROGRAM_DESTINATION_PORT, k) != 0) {
            attribute(e, "IPAddress", entry(VPROGRAM_DESTINATION_IP, k));
            attribute(e, "Port", entry(VPROGRAM_DESTINATION_PORT, k));
        }
    }
}

void ConfigWriter::programDestination(TiXmlElement* program, int k)
{
    TiXmlElement* d = child(program, "DESTINATION");
    attribute(d, "IPAddress", entry(VPROGRAM_DESTINATION_IP, k));
    attribute(d, "Port", entry(VPROGRAM_DESTINATION_PORT, k));
    // TTL is optional per model. IPAddress and Port are always read from the entry.
    if (has(VPROGRAM_DESTINATION_TTL))
        attribute(d, "TTL", entry(VPROGRAM_DESTINATION_TTL, k));
}

void ConfigWriter::programPids(TiXmlElement* program, const char* name, int k)
{
    // Every program uses the same PID count. Each entry, including the ones holding kFreePid that
    // are skipped, is read and noted.
    const int pids = size(SIZE_VPROGRAM_PID_LIST);
    for (int j = 0; j < pids; ++j) {
        // Entries are addressed by program k and by PID slot j within that program.
        const ParameterValue* pid = read(m_rx.getDblIndexedParameter(VPROGRAM_PID, k, j, CURRENT_PARAMETERS));
        if (pid->asShort() != kFreePid)
            textChild(program, name, textOf(pid));
    }
}

void ConfigWriter::videoPrograms(TiXmlElement* stream)
{
    // Elements under FLAGS follow this table's order, and each flag is written as its entry text.
    static const struct {
        const char* element;
        ReceiverParameter flag;
    } kFlags[] = {
        {"TELETEXT", VPROGRAM_TELETEXT_FLAG}, {"AUDIO", VPROGRAM_ALL_AUDIO_FLAG},
        {"CA_DESCRIPTORS", VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG}, {"PMT", VPROGRAM_PMT_FLAG},
        {"SDT", VPROGRAM_SDT_FLAG}, {"NIT", VPROGRAM_NIT_FLAG}, {"CAT", VPROGRAM_CAT_FLAG},
        {"TDT", VPROGRAM_TDT_FLAG},
    };
    const int programs = size(SIZE_VPROGRAM_LIST);
    for (int k = 0; k < programs; ++k) {
        const int type = entryNumber(VPROGRAM_TYPE, k);
        // Type 0 marks an empty slot. Its other columns are not read at all.
        if (type == 0)
            continue;
        TiXmlElement* e = child(stream, "PROGRAM");
        // The Type attribute takes the entry's text, while the switch chooses the layout from its
        // number. A type outside 128–131 writes only this attribute.
        attribute(e, "Type", entry(VPROGRAM_TYPE, k));
        switch (type) {
        case 130: {  // video stream
            textChild(e, "PROGRAM_NUMBER", entry(VPROGRAM_NUMBER, k));
            programDestination(e, k);
            TiXmlElement* flags = child(e, "FLAGS");
            for (const auto& f : kFlags)
                textChild(flags, f.element, entry(f.flag, k));
            programPids(e, "AUDIO_PID", k);
            break;
        }
        case 131:  // data stream
            textChild(e, "PROGRAM_NUMBER", entry(VPROGRAM_NUMBER, k));
            break;
        case 128:  // generic MPE: the program number is the PID
            textChild(e, "PID", entry(VPROGRAM_NUMBER, k));
            break;
        case 129:  // generic PID
            programDestination(e, k);
            programPids(e, "PID", k);
            break;
        default:
            break;
        }
    }
}

void ConfigWriter::pats(TiXmlElement* content)
{
    TiXmlElement* e = child(content, "PATS");
    const int entries = size(SIZE_MINI_PAT_LIST);
    for (int i = 0; i < entries; ++i) {
        // Entries with program number 0 are skipped. A skipped entry's PMT PID is never read.
        if (entryNumber(PROGRAM_NUMBER, i) == 0)
            continue;
        TiXmlElement* pat = child(e, "PAT");
        attribute(pat, "ProgramNumber", entry(PROGRAM_NUMBER, i));
        attribute(pat, "PMTPID", entry(PMT_PID, i));
    }
}

void ConfigWriter::cam(TiXmlElement* content)
{
    TiXmlElement* e = child(content, "CAM");
    if (has(CAM_WATCHDOG_INTERVAL))
        attribute(e, "WatchdogTimeout", text(CAM_WATCHDOG_INTERVAL));
    const int entries = size(SIZE_CA_PROGRAM_LIST);
    // Each nonzero CA program number gets its own Program child. A zero number is read but writes
    // nothing.
    for (int i = 0; i < entries; ++i)
        if (entryNumber(CA_PROGRAM_NUMBER, i) != 0)
            attribute(child(e, "Program"), "Number", entry(CA_PROGRAM_NUMBER, i));
}

void ConfigWriter::ipRemap(TiXmlElement* content)
{
    TiXmlElement* e = child(content, "IP_REMAP_TABLE");
    // IP_REMAP_ENABLE is read without a has test. The section exists only when the model has the
    // remap table size.
    attribute(e, "Enabled", flag(IP_REMAP_ENABLE) ? "true" : "false");
    if (has(MCAST_SOURCE_REMAP))
        attribute(e, "RemapSourceIP", flag(MCAST_SOURCE_REMAP) ? "true" : "false");
    const int rules = size(SIZE_IP_REMAP_LIST);
    for (int i = 0; i < rules; ++i) {
        // The test compares text. An unset address reads as empty text, so it is not skipped: the
        // rule is written, and the read is noted.
        if (entry(ORIGINAL_IP, i) == "0.0.0.0")
            continue;
        TiXmlElement* rule = child(e, "IP_Remap_Rule");
        attribute(rule, "Original_IP", entry(ORIGINAL_IP, i));
        if (has(ORIGINAL_PORT))
            attribute(rule, "Original_Port", entry(ORIGINAL_PORT, i));
        attribute(rule, "New_IP", entry(NEW_IP, i));
        if (has(NEW_PORT))
            attribute(rule, "New_Port", entry(NEW_PORT, i));
        attribute(rule, "Mask", entry(IP_REMAP_MASK, i));
        attribute(rule, "TTL", entry(IP_REMAP_TTL, i));
        attribute(rule, "Action", entry(IP_REMAP_ACTION, i));
        if (has(SOURCE_SOURCE_REMAP))
            attribute(rule, "Source_Remap", entry(SOURCE_SOURCE_REMAP, i));
        if (has(IP_REMAP_GATEWAY))
            attribute(rule, "Gateway", entry(IP_REMAP_GATEWAY, i));
    }
}

void ConfigWriter::cipherSaber(TiXmlElement* content)
{
    TiXmlElement* e = child(content, "CIPHER_SABER");
    // Iterations is always written, since content calls this only when the model has it. Version
    // is optional.
    attribute(e, "Iterations", text(CIPHER_SABER_ITERATIONS));
    if (has(CIPHER_SABER_VERSION))
        attribute(e, "Version", text(CIPHER_SABER_VERSION));
}

}  // namespace

int Receiver::saveConfigToXML(const std::string& fileName)
{
    ConfigWriter writer(*this);
    // build runs before either check, because it is the walk that sets the unread flag. When a
    // check fails, the unique_ptr frees the tree and no file is touched.
    std::unique_ptr<TiXmlElement> root(writer.build());
    if (!root)
        return CONFIG_SAVE_NO_MODEL_NAME;
    // A model name is checked before values, so a receiver lacking both reports the missing name.
    if (!writer.valuesRead())
        return CONFIG_SAVE_VALUE_NOT_READ;
    TiXmlDocument document;
    // Ownership passes to the document only after both checks pass. Success or a write failure is
    // then reported from saveXmlFile's result.
    document.LinkEndChild(root.release());
    return saveXmlFile(document, fileName) ? CONFIG_SAVED : CONFIG_SAVE_WRITE_FAILED;
}
