// Applying and reading back the configuration of a T8 receiver: the order of
// the groups, the commit of a group once the receiver answered it, the store
// of read-back values, and the RF/LNB and network groups.
#include "t8/T8VBase.h"

#include "core/itoa.h"
#include "t8/T8Command.h"
#include "t8/T8NetworkMessage.h"
#include "t8/T8RfMessage.h"

const ReceiverParameter T8VBase::kRfParams[RF_PARAM_COUNT] = {
    DVB_SIGNAL_TYPE_CONTROL, LBAND_FREQUENCY, SYMBOL_RATE, AUTO_SYMBOL_RATE, GOLD_CODE, ISI_ENABLE,
    INPUT_STREAM_IDENTIFIER, INPUT_STREAM_IDENTIFIER_MASK, TARGET_MODCOD, LNB_POWER, BAND, POLARITY,
    HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY,
    LO_FREQUENCY, CARRIER_OVER_LO,
};

namespace {

// The wait for the receiver after a network change.
const int kNetworkCheckMs = 2000;

}  // namespace

bool T8VBase::apply(ReceiverParameter p)
{
    if (p != ALL_PARAMETERS)
        return false;
    // In this order, the network last; the first group that fails ends the
    // apply, and the groups after it stay modified for the next one.
    if (!applyVProgramConfig())
        return false;
    if (!applyRFConfig())
        return false;
    if (!(hasParameter(IP_REMAP_GATEWAY) ? applyMIPRemapRules() : applyIPRemapRules()))
        return false;
    return applyNetworkConfig();
}

bool T8VBase::readCurrentSettings()
{
    // Every read runs, whatever the ones before it gave.
    bool ok = readNetworkConfig();
    ok = readRFConfig() && ok;
    ok = (hasParameter(IP_REMAP_GATEWAY) ? readMIPRemapRules() : readIPRemapRules()) && ok;
    ok = readVProgramList() && ok;
    return ok;
}

bool T8VBase::groupDue(const ReceiverParameter* group, int count) const
{
    for (int k = 0; k < count; ++k) {
        if (m_modified[group[k]])
            return true;
    }
    return false;
}

bool T8VBase::valuesComplete(const std::function<void(T8ValueReader&)>& take, bool (T8VBase::*read)())
{
    T8ValueReader values(*this);
    take(values);
    if (values.complete())
        return true;
    if (!(this->*read)())
        return false;
    T8ValueReader again(*this);
    take(again);
    return again.complete();
}

void T8VBase::commitGroup(const ReceiverParameter* group, int count, const ListId* lists, int listCount)
{
    for (int k = 0; k < listCount; ++k) {
        const ListSpec& shape = kLists[lists[k]];
        for (int row = 0; row < shape.rows; ++row) {
            for (int entry = 0; entry < shape.entries; ++entry) {
                const ParameterValue* pending = m_pendingLists[lists[k]].at(row, entry);
                ParameterValue* current = m_currentLists[lists[k]].at(row, entry);
                if (pending != nullptr && current != nullptr && pending->isSet())
                    current->setM_value(pending->getM_value());
            }
        }
    }
    for (int k = 0; k < count; ++k) {
        const ReceiverParameter p = group[k];
        const ParameterValue* value = getParameter(p, PENDING_PARAMETERS);
        if (value->isSet()) {
            char number[12];
            const std::string text = parameterIsEnumerated(p) ? itoa(value->asShort(), number, 10) : value->asString();
            setCurrentParameter(p, text);
        }
        m_modified[p] = false;
    }
}

void T8VBase::storeValues(const T8ValueTexts& texts)
{
    for (const T8ValueText& t : texts) {
        const ReceiverParameter p = t.parameter;
        if (t.index < 0) {
            setCurrentParameter(p, t.text);
            // A value the user did not change follows the receiver.
            if (parameterWriteable(p) && !m_modified[p] && m_pendingValues[p])
                m_pendingValues[p]->setM_value(t.text);
            continue;
        }
        if (p == MMI_MENU_OPTION) {
            if (m_mmiMenuOptions && t.index < MMI_MENU_OPTIONS)
                m_mmiMenuOptions[t.index].setM_value(t.text);
            continue;
        }
        const int list = listIndex(p);
        if (list < 0)
            continue;
        const int row = t.subIndex < 0 ? 0 : t.index;
        const int entry = t.subIndex < 0 ? t.index : t.subIndex;
        ParameterValue* current = m_currentLists[list].at(row, entry);
        if (current != nullptr)
            current->setM_value(t.text);
        ParameterValue* pending = kLists[list].pending ? m_pendingLists[list].at(row, entry) : nullptr;
        if (pending != nullptr && !m_modified[p])
            pending->setM_value(t.text);
    }
}

bool T8VBase::readReply(T8Command command, uint8_t* reply, int replyLength)
{
    SignedMessage request = t8Request(command);
    return getCommandReply(request, reply, replyLength) == replyLength;
}

// ---- RF and LNB ----

bool T8VBase::applyRFConfig()
{
    if (!groupDue(kRfParams, RF_PARAM_COUNT))
        return true;
    T8RfSettings settings;
    if (!valuesComplete([&settings](T8ValueReader& v) { settings = t8RfSettingsFrom(v); }, &T8VBase::readRFConfig))
        return false;
    SignedMessage message = t8RfRequest(settings);
    if (!sendCommand(message))
        return false;
    commitGroup(kRfParams, RF_PARAM_COUNT, nullptr, 0);
    return true;
}

bool T8VBase::readRFConfig()
{
    uint8_t reply[T8_RF_REPLY_LENGTH] = {};
    T8RfSettings settings;
    if (!readReply(T8_RF_READ, reply, T8_RF_REPLY_LENGTH) || !t8DecodeRfReply(reply, T8_RF_REPLY_LENGTH, settings))
        return false;
    storeValues(t8RfValueTexts(settings, *this));
    return true;
}

// ---- Network ----

bool T8VBase::applyNetworkConfig()
{
    if (!groupDue(kNetworkParams, NETWORK_PARAM_COUNT))
        return true;
    T8NetworkSettings settings;
    T8NetworkRefusal refusal = t8NetworkSettingsFrom(*this, settings);
    if (refusal == T8_NETWORK_UNSET && readNetworkConfig())
        refusal = t8NetworkSettingsFrom(*this, settings);
    if (refusal != T8_NETWORK_OK)
        return false;
    SignedMessage message = t8NetworkRequest(settings);
    if (!sendCommand(message))
        return false;

    // The receiver took the settings; it answers again at its new address
    // and port, and only then are they current.
    if (getParameter(COMMAND_PORT, CURRENT_PARAMETERS)->asShort() !=
        getParameter(COMMAND_PORT, PENDING_PARAMETERS)->asShort())
        disconnect();
    if (!connected(kNetworkCheckMs)) {
        KAVIX_ERRORS error = ERR_NONE;
        if (!_connect(kNetworkCheckMs, error, PENDING_PARAMETERS, false))
            return false;
        if (!connected(kNetworkCheckMs))
            return false;
    }
    commitGroup(kNetworkParams, NETWORK_PARAM_COUNT, nullptr, 0);
    return true;
}

bool T8VBase::readNetworkConfig()
{
    uint8_t reply[T8_NETWORK_REPLY_LENGTH] = {};
    T8NetworkSettings settings;
    if (!readReply(T8_NETWORK_READ, reply, T8_NETWORK_REPLY_LENGTH) ||
        !t8DecodeNetworkReply(reply, T8_NETWORK_REPLY_LENGTH, settings))
        return false;
    storeValues(t8NetworkValueTexts(settings, *this));
    return true;
}
