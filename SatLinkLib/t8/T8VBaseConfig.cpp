// Applying and reading back the configuration of a T8 receiver: the order of
// the groups, the commit of a group once the receiver answered it, the store
// of read-back values, and the RF/LNB and network groups.
#include "t8/T8VBase.h"

#include "core/ValueReader.h"
#include "t8/T8Command.h"
#include "t8/T8NetworkMessage.h"
#include "t8/T8RfMessage.h"

namespace {

// The wait for the receiver after a network change.
const int kNetworkCheckMs = 2000;

}  // namespace

const ConfigGroup T8VBase::kRfGroup = makeGroup(kRfSettingsParams);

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

bool T8VBase::readReply(T8Command command, uint8_t* reply, int replyLength)
{
    SignedMessage request = t8Request(command);
    return getCommandReply(request, reply, replyLength) == replyLength;
}

// ---- RF and LNB ----

bool T8VBase::applyRFConfig()
{
    if (!groupDue(kRfGroup))
        return true;
    RfSettings settings;
    if (!valuesComplete([&settings](ValueReader& v) { settings = rfSettingsFrom(v); },
                        [this] { return readRFConfig(); }))
        return false;
    SignedMessage message = t8RfRequest(settings);
    if (!sendCommand(message))
        return false;
    commitGroup(kRfGroup);
    return true;
}

bool T8VBase::readRFConfig()
{
    uint8_t reply[T8_RF_REPLY_LENGTH] = {};
    RfSettings settings;
    if (!readReply(T8_RF_READ, reply, T8_RF_REPLY_LENGTH) || !t8DecodeRfReply(reply, T8_RF_REPLY_LENGTH, settings))
        return false;
    storeReadBack(t8RfValueTexts(settings, *this), kRfGroup);
    return true;
}

// ---- Network ----

bool T8VBase::applyNetworkConfig()
{
    if (!groupDue(kNetworkGroup))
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
    if (!reachAfterNetworkChange(kNetworkCheckMs))
        return false;
    commitGroup(kNetworkGroup);
    return true;
}

bool T8VBase::readNetworkConfig()
{
    uint8_t reply[T8_NETWORK_REPLY_LENGTH] = {};
    T8NetworkSettings settings;
    if (!readReply(T8_NETWORK_READ, reply, T8_NETWORK_REPLY_LENGTH) ||
        !t8DecodeNetworkReply(reply, T8_NETWORK_REPLY_LENGTH, settings))
        return false;
    storeReadBack(t8NetworkValueTexts(settings, *this), kNetworkGroup);
    return true;
}
