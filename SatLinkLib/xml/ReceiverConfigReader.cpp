// Receiver::loadConfigFromXML and the reading of the sections outside
// CONTENT: the opening checks, NETWORK, SIGNAL, LNB and CARRIER_TO_LO.
#include "core/Receiver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tinyxml.h>

#include "core/SettingLimits.h"
#include "core/ValueTexts.h"
#include "core/itoa.h"
#include "xml/ConfigFileResult.h"
#include "xml/ConfigReader.h"
#include "xml/XmlFile.h"

namespace {

using namespace config_rows;

// The first model number of the T8 family; files do not cross this line.
constexpr int kFirstT8Model = 30;

// The receiver's own address, mask and gateway are never sent from a file
// (the load keeps the receiver's own): whole dotted quads are enough.
const Row kNetworkRows[] = {
    value("ReceiverIP", kAlways, RECEIVER_IP, ValueKind::Address),
    value("SubnetMask", kAlways, SUBNET_MASK, ValueKind::Address),
    value("DefaultGateway", kAlways, DEFAULT_GATEWAY_IP, ValueKind::Address),
    value("StatusDestinationIP", UNICAST_STATUS_IP, UNICAST_STATUS_IP, ValueKind::Address),
    value("StatusDestinationPort", UNICAST_STATUS_PORT, UNICAST_STATUS_PORT, ValueKind::Port),
    onOff("IGMPFilter", kAlways, IGMP_ENABLE),
    onOff("DHCP", DHCP_ENABLE, DHCP_ENABLE),
};

const Row kNetworkPortRows[] = {
    required("CommandPort", COMMAND_PORT, COMMAND_PORT, ValueKind::CommandPort),
    value("CSServerIP", CS_SERVER_IP, CS_SERVER_IP, ValueKind::Address),
    value("CSServerPort", CS_SERVER_PORT, CS_SERVER_PORT, ValueKind::Port),
};

const Row kSignalRows[] = {
    required("RF", kAlways, LBAND_FREQUENCY, ValueKind::LBandFrequency),
    onOff("AutoSR", AUTO_SYMBOL_RATE, AUTO_SYMBOL_RATE),
    value("GoldCode", GOLD_CODE, GOLD_CODE, ValueKind::GoldCode, ""),
    code("MODCOD", TARGET_MODCOD, TARGET_MODCOD, "0"),
    {"SearchType", DVB_SIGNAL_TYPE_CONTROL, DVB_SIGNAL_TYPE_CONTROL, Rule::Words, ValueKind::Number,
     {"DVBS2", "DVBS", "AUTO"}, {"2", "1", "0"}, "0", false},
};

const Row kLnbSpecRows[] = {
    value("LOFrequency", LO_FREQUENCY, LO_FREQUENCY, ValueKind::LoFrequency, ""),
    words("HiLowBandTone", BAND_SWITCHING_TONE_FREQUENCY, BAND_SWITCHING_TONE_FREQUENCY, "22", "0", "44", "1", "0"),
};

const Row kLnbControlRows[] = {
    onOff("Power", kAlways, LNB_POWER),
    words("Band", kAlways, BAND, "High", "1", "Low", "0", "0"),
    words("Polarization", kAlways, POLARITY, "Horizontal/Left", "1", "Vertical/Right", "0", "0"),
    onOff("LongLineCompensation", LONG_LINE_COMPENSATION_SWITCH, LONG_LINE_COMPENSATION_SWITCH),
};

// PolaritySwitchingVoltages: HI_VOLTAGE_SWITCH and POLARITY_SWITCHING_VOLTAGE.
const struct {
    const char* text;
    const char* high;
    const char* polarity;
} kVoltages[] = {
    {"11 & 15", "0", "1"},
    {"13 & 18", "0", "0"},
    {"12 & 20", "1", "0"},
};

}  // namespace

// ---- Shared helpers ----

const char* ConfigReader::given(const TiXmlElement* element, const char* attribute)
{
    return element != nullptr ? element->Attribute(attribute) : nullptr;
}

const char* ConfigReader::elementText(const TiXmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first != nullptr ? first->ToText() : nullptr;
    return text != nullptr ? text->Value() : "";
}

bool ConfigReader::valid(ValueKind kind, const char* text, std::string& stored)
{
    return text != nullptr && checkValue(kind, text, stored);
}

int ConfigReader::wordIndex(const char* const* words, const char* text)
{
    for (int i = 0; i < 3 && words[i] != nullptr; ++i)
        if (std::strcmp(words[i], text) == 0)
            return i;
    return -1;
}

int ConfigReader::size(ReceiverParameter p)
{
    const int n = has(p) ? m_rx.getParameter(p, CURRENT_PARAMETERS)->asShort() : 0;
    return n > 0 ? n : 0;
}

int ConfigReader::readRows(const TiXmlElement* element, const Row* rows, size_t count, int index)
{
    for (size_t r = 0; r < count; ++r) {
        const Row& row = rows[r];
        if (row.condition != kAlways && !has(row.condition))
            continue;
        const char* text = given(element, row.attribute);
        std::string stored;
        if (text == nullptr) {
            if (row.required && m_rx.parameterWriteable(row.target))
                return CONFIG_BAD_VALUE;
            if (row.absent == nullptr)
                continue;
            stored = row.absent;
        } else if (text[0] == '\0') {
            // No value: refused for a setting that would be sent.
            if (m_rx.parameterWriteable(row.target))
                return CONFIG_BAD_VALUE;
            continue;
        } else if (row.rule == Rule::Value) {
            if (!checkValue(row.kind, text, stored))
                return CONFIG_BAD_VALUE;
        } else if (row.rule == Rule::Words) {
            const int i = wordIndex(row.words, text);
            if (i < 0)
                return CONFIG_BAD_VALUE;
            stored = row.values[i];
        } else {
            const int number = valueCode(row.target, text);
            if (number < 0)
                return CONFIG_BAD_VALUE;
            stored = decimalText(number);
        }
        if (index < 0)
            store(row.target, stored);
        else
            store(row.target, index, stored);
    }
    return CONFIG_LOADED;
}

// ---- Opening steps ----

int ConfigReader::read(const TiXmlDocument& document, bool withNetwork)
{
    // The status port is not in the file: the receiver keeps its own.
    const ParameterValue* broadcast = m_rx.getParameter(BROADCAST_STATUS_PORT, CURRENT_PARAMETERS);
    const bool keepBroadcast = has(BROADCAST_STATUS_PORT) && broadcast->isSet();
    const std::string broadcastPort = broadcast->asString();

    m_rx.clear(withNetwork);

    // The root is the first node, whatever its kind: a declaration is refused.
    const TiXmlNode* first = document.FirstChild();
    if (first == nullptr)
        return CONFIG_NOT_A_CONFIG;
    const std::string name = first->ValueStr();
    const size_t suffix = name.find("_CONFIG");
    if (suffix == std::string::npos)
        return CONFIG_NOT_A_CONFIG;
    const int fileModel = m_rx.stringToEnum(DEVICE_TYPE, "R_" + name.substr(0, suffix));
    const int ownModel = m_rx.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asShort();
    if ((fileModel >= kFirstT8Model) != (ownModel >= kFirstT8Model))
        return CONFIG_OTHER_FAMILY;

    const TiXmlElement* root = first->ToElement();
    const TiXmlElement* contentElement = root != nullptr ? root->FirstChildElement("CONTENT") : nullptr;
    if (contentElement == nullptr)
        return CONFIG_NO_CONTENT;
    const TiXmlElement* satellite = root->FirstChildElement("SATELLITE");
    if (satellite == nullptr)
        return CONFIG_NO_SATELLITE;
    const TiXmlElement* lnbElement = satellite->FirstChildElement("LNB");
    if (lnbElement == nullptr)
        return CONFIG_NO_LNB;
    const TiXmlElement* spec = lnbElement->FirstChildElement("LNBSpec");
    if (spec == nullptr)
        return CONFIG_NO_LNB_SPEC;
    const TiXmlElement* control = lnbElement->FirstChildElement("LNBControl");
    if (control == nullptr)
        return CONFIG_NO_LNB_CONTROL;
    const TiXmlElement* signalElement = satellite->FirstChildElement("SIGNAL");
    if (signalElement == nullptr)
        return CONFIG_NO_SIGNAL;
    const TiXmlElement* carrier = has(CARRIER_OVER_LO) ? satellite->FirstChildElement("CARRIER_TO_LO") : nullptr;

    int r;
    if (withNetwork) {
        const TiXmlElement* networkElement = root->FirstChildElement("NETWORK");
        if (networkElement == nullptr)
            return CONFIG_NO_NETWORK;
        if ((r = readRows(networkElement, kNetworkRows)) != CONFIG_LOADED)
            return r;
        if (keepBroadcast)
            store(BROADCAST_STATUS_PORT, broadcastPort);
        if ((r = readRows(networkElement, kNetworkPortRows)) != CONFIG_LOADED)
            return r;
    }
    if ((r = signal(signalElement)) != CONFIG_LOADED)
        return r;
    if ((r = lnb(spec, control)) != CONFIG_LOADED)
        return r;
    if ((r = carrierOverLo(carrier)) != CONFIG_LOADED)
        return r;
    return content(contentElement);
}

// ---- Sections ----

int ConfigReader::signal(const TiXmlElement* element)
{
    int r = readRows(element, kSignalRows);
    if (r != CONFIG_LOADED)
        return r;
    // Below 200 the rate is in megasymbols per second; stored in kilosymbols
    // per second with six decimals. It must be a rate the symbol rate
    // command takes (0 only on a model with automatic symbol rate).
    const char* rate = given(element, "SymbolRate");
    if (m_rx.parameterWriteable(SYMBOL_RATE)) {
        std::string checked;
        if (rate == nullptr || !checkValue(ValueKind::Number, rate, checked))
            return CONFIG_BAD_VALUE;
        float ksps = std::strtof(checked.c_str(), nullptr);
        if (ksps < 200)
            ksps = static_cast<float>(static_cast<double>(ksps) * 1000.0);
        const bool automatic = ksps == 0 && has(AUTO_SYMBOL_RATE);
        if (!std::isfinite(ksps) || !(automatic || symbolRateInRange(static_cast<double>(ksps) / 1000.0)))
            return CONFIG_BAD_VALUE;
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(ksps));
        store(SYMBOL_RATE, text);
    }
    // A present ISI turns input stream selection on with the full mask.
    if (has(ISI_ENABLE)) {
        const char* isi = given(element, "ISI");
        std::string stream;
        if (isi != nullptr && !checkValue(ValueKind::Byte, isi, stream))
            return CONFIG_BAD_VALUE;
        store(ISI_ENABLE, isi != nullptr ? "1" : "0");
        store(INPUT_STREAM_IDENTIFIER, isi != nullptr ? stream : "0");
        store(INPUT_STREAM_IDENTIFIER_MASK, isi != nullptr ? "255" : "0");
    }
    return CONFIG_LOADED;
}

int ConfigReader::lnb(const TiXmlElement* spec, const TiXmlElement* control)
{
    int r = readRows(spec, kLnbSpecRows);
    if (r == CONFIG_LOADED)
        r = readRows(control, kLnbControlRows);
    if (r != CONFIG_LOADED)
        return r;
    // HiVoltageMode, where given, decides alone; else the voltage pair. An
    // empty one is no value: refused where the model has the switch, else
    // as if absent.
    static const char* const kOnOff[] = {"ON", "OFF", nullptr};
    const char* mode = given(control, "HiVoltageMode");
    if (mode != nullptr && mode[0] == '\0' && !has(HI_VOLTAGE_SWITCH))
        mode = nullptr;
    if (mode != nullptr) {
        const int i = wordIndex(kOnOff, mode);
        if (i < 0)
            return CONFIG_BAD_VALUE;
        if (has(HI_VOLTAGE_SWITCH))
            store(HI_VOLTAGE_SWITCH, i == 0 ? "1" : "0");
        return CONFIG_LOADED;
    }
    const char* voltages = given(spec, "PolaritySwitchingVoltages");
    if (voltages == nullptr || (voltages[0] == '\0' && !has(HI_VOLTAGE_SWITCH) && !has(POLARITY_SWITCHING_VOLTAGE)))
        return CONFIG_LOADED;
    for (const auto& v : kVoltages) {
        if (std::strcmp(v.text, voltages) != 0)
            continue;
        if (has(HI_VOLTAGE_SWITCH))
            store(HI_VOLTAGE_SWITCH, v.high);
        if (has(POLARITY_SWITCHING_VOLTAGE))
            store(POLARITY_SWITCHING_VOLTAGE, v.polarity);
        return CONFIG_LOADED;
    }
    return CONFIG_BAD_VALUE;
}

int ConfigReader::carrierOverLo(const TiXmlElement* carrier)
{
    if (!has(CARRIER_OVER_LO))
        return CONFIG_LOADED;
    // Carrier at or above the LO unless the file says below.
    const char* text = elementText(carrier);
    const int code = text != nullptr ? m_rx.stringToEnum(CARRIER_OVER_LO, text) : 1;
    if (code < 0)
        return CONFIG_BAD_VALUE;
    if (code == 1) {
        store(CARRIER_OVER_LO, "1");
        return CONFIG_LOADED;
    }
    store(CARRIER_OVER_LO, "0");
    return CONFIG_LOADED;
}

// ---- The receiver's member ----

int Receiver::loadConfigFromXML(const std::string& fileName, bool withNetwork)
{
    // The file does not carry the fixed keys: whatever the family's clear
    // does, their pending entries and flags come out of a load as they went
    // in, so a load never sends them, nor makes bytes read from the receiver
    // (which may be enciphered) into keys to send.
    static const ReceiverParameter kFixedKeyTables[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN};
    const size_t tables = sizeof kFixedKeyTables / sizeof kFixedKeyTables[0];
    std::vector<ParameterValue> keptEntries;
    bool keptModified[tables] = {};
    for (size_t t = 0; t < tables; ++t) {
        const ReceiverParameter p = kFixedKeyTables[t];
        keptModified[t] = m_modified[p];
        const TableSpec* spec = m_tables.spec(p);
        for (int i = 0; spec != nullptr && i < spec->entries; ++i) {
            const ParameterValue* pending = m_tables.slot(p, PENDING_PARAMETERS, 0, i);
            keptEntries.push_back(pending != nullptr ? *pending : ParameterValue());
        }
    }

    TiXmlDocument document;
    ConfigReader reader(*this);
    const int result = loadXmlFile(fileName, document) ? reader.read(document, withNetwork) : CONFIG_CANNOT_LOAD;
    if (result != CONFIG_LOADED) {
        // Nothing a partly read file stored may be sent by a later apply.
        cancel();
        return result;
    }
    if (reader.keyFileStored())
        m_modified[CIPHER_SABER_KEY_FILE] = false;

    size_t k = 0;
    for (size_t t = 0; t < tables; ++t) {
        const ReceiverParameter p = kFixedKeyTables[t];
        m_modified[p] = keptModified[t];
        const TableSpec* spec = m_tables.spec(p);
        for (int i = 0; spec != nullptr && i < spec->entries; ++i, ++k) {
            ParameterValue* pending = m_tables.slot(p, PENDING_PARAMETERS, 0, i);
            if (pending != nullptr) {
                pending->setM_value(keptEntries[k].getM_value());
                pending->setM_isSet(keptEntries[k].isSet());
            }
        }
    }
    return CONFIG_LOADED;
}
