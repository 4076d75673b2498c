// Applying and reading back the configuration of a TPlus receiver: the order
// of the groups, the build, send and commit of each group's message, the
// reads, the CipherSaber settings and the password change.
#include "tplus/TPlusBase.h"

#include <vector>

#include "core/FamilyMessages.h"
#include "core/MessageFields.h"
#include "core/Password.h"
#include "core/RfSettings.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"
#include "core/itoa.h"
#include "tplus/CipherSaberKeyFile.h"
#include "tplus/TPlusCipherSaberMessage.h"
#include "tplus/TPlusCsServerMessage.h"
#include "tplus/TPlusPidMessage.h"

namespace {

const ReceiverParameter kPidParams[] = {
    PID, STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP,
    PID_DESTINATION_PORT, FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG,
};
const ReceiverParameter kPidTables[] = {PID, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP,
                                        PID_DESTINATION_PORT};
const ReceiverParameter kCaParams[] = {CA_PROGRAM_NUMBER};
const ReceiverParameter kPatParams[] = {PROGRAM_NUMBER, PMT_PID};
const ReceiverParameter kRfParams[] = {
    LBAND_FREQUENCY, SYMBOL_RATE, DVB_SIGNAL_TYPE_CONTROL, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LO_FREQUENCY,
    CARRIER_OVER_LO,
};
const ReceiverParameter kCamWatchdogParams[] = {CAM_WATCHDOG_INTERVAL};
const ReceiverParameter kFixedKeyParams[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN};
const ReceiverParameter kIpRemapParams[] = {IP_REMAP_ENABLE, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL,
                                            IP_REMAP_ACTION};
const ReceiverParameter kIpRemapTables[] = {ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION};
const ReceiverParameter kCipherSaberParams[] = {CIPHER_SABER_ITERATIONS, CIPHER_SABER_VERSION, CIPHER_SABER_KEY_FILE};
const ReceiverParameter kCsServerParams[] = {CS_SERVER_IP, CS_SERVER_PORT};

// A group step and the parameter a model must have for it (ALL_PARAMETERS:
// every model).
struct Step {
    ReceiverParameter gate;
    bool (TPlusBase::*run)();
};

// In the order of apply(ALL_PARAMETERS), the network last.
const Step kApplySteps[] = {
    {ALL_PARAMETERS, &TPlusBase::applyPIDConfig},
    {SIZE_CA_PROGRAM_LIST, &TPlusBase::applyCAConfig},
    {SIZE_MINI_PAT_LIST, &TPlusBase::applyPATConfig},
    {ALL_PARAMETERS, &TPlusBase::applyRFConfig},
    {CAM_WATCHDOG_INTERVAL, &TPlusBase::applyCAMWatchdogInterval},
    {SIZE_FIXED_KEY_LIST, &TPlusBase::applyFixedKeys},
    {SIZE_IP_REMAP_LIST, &TPlusBase::applyIPRemapRules},
    {CIPHER_SABER_ITERATIONS, &TPlusBase::applyCipherSaber},
    {CS_SERVER_IP, &TPlusBase::applyCSServer},
    {ALL_PARAMETERS, &TPlusBase::applyNetworkConfig},
};

// In the order of readCurrentSettings.
const Step kReadSteps[] = {
    {ALL_PARAMETERS, &TPlusBase::readPIDTable},
    {SIZE_MINI_PAT_LIST, &TPlusBase::readPATTable},
    {SIZE_CA_PROGRAM_LIST, &TPlusBase::readCATable},
    {SIZE_CA_PROGRAM_LIST, &TPlusBase::readCAMWatchdogInterval},
    {SIZE_FIXED_KEY_LIST, &TPlusBase::readFixedKeys},
    {SIZE_IP_REMAP_LIST, &TPlusBase::readIPRemapRules},
    {CIPHER_SABER_ITERATIONS, &TPlusBase::readCipherSaber},
    {CS_SERVER_IP, &TPlusBase::readCSServer},
};

}  // namespace

const ConfigGroup TPlusBase::kPidGroup = makeGroup(kPidParams, kPidTables);
const ConfigGroup TPlusBase::kCaGroup = makeGroup(kCaParams, kCaParams);
const ConfigGroup TPlusBase::kPatGroup = makeGroup(kPatParams, kPatParams);
const ConfigGroup TPlusBase::kRfGroup = makeGroup(kRfParams);
const ConfigGroup TPlusBase::kCamWatchdogGroup = makeGroup(kCamWatchdogParams);
const ConfigGroup TPlusBase::kFixedKeyGroup = makeGroup(kFixedKeyParams, kFixedKeyParams);
const ConfigGroup TPlusBase::kIpRemapGroup = makeGroup(kIpRemapParams, kIpRemapTables);
const ConfigGroup TPlusBase::kCipherSaberGroup = makeGroup(kCipherSaberParams);
const ConfigGroup TPlusBase::kCsServerGroup = makeGroup(kCsServerParams);

bool TPlusBase::apply(ReceiverParameter p)
{
    if (p == CAM_WATCHDOG_INTERVAL)
        return !hasParameter(p) || applyCAMWatchdogInterval();
    if (p != ALL_PARAMETERS)
        return false;
    for (const Step& step : kApplySteps) {
        if ((step.gate == ALL_PARAMETERS || hasParameter(step.gate)) && !(this->*step.run)())
            return false;
    }
    return true;
}

bool TPlusBase::readCurrentSettings()
{
    bool ok = true;
    for (const Step& step : kReadSteps) {
        if (step.gate == ALL_PARAMETERS || hasParameter(step.gate))
            ok = (this->*step.run)() && ok;
    }
    return ok;
}

bool TPlusBase::applyGroup(const ConfigGroup& group, int portIndex, const std::function<bool(ValueReader&)>& build,
                           SignedMessage& message, const std::function<bool()>& read)
{
    if (!groupDue(group))
        return true;
    bool sendable = false;
    if (!valuesComplete([&build, &sendable](ValueReader& v) { sendable = build(v); }, read) || !sendable)
        return false;
    return sendGroup(group, message, sharedFamilyKeyBlock(), portIndex);
}

template <class Table>
bool TPlusBase::readReply(int portIndex, uint8_t command, int length, int replyLength,
                          bool (*decode)(const uint8_t*, int, Table&), Table& out)
{
    SignedMessage request = tableMessage(command, length);
    request.sign(sharedFamilyKeyBlock());
    std::vector<uint8_t> reply(static_cast<size_t>(replyLength));
    return getConfig(portIndex, request.data(), reply.data(), length, replyLength) &&
           decode(reply.data(), replyLength, out);
}

// ---- PID table ----

bool TPlusBase::applyPIDConfig()
{
    TPlusPidTable table;
    bool streamDestination = false;
    SignedMessage message = tableMessage(TABLE_WRITE, TPLUS_PID_MESSAGE_LENGTH);
    const bool due = groupDue(kPidGroup);
    if (!applyGroup(
            kPidGroup, CP_PID,
            [&](ValueReader& v) {
                if (!tplusPidTableFrom(v, table, streamDestination))
                    return false;
                message = tplusPidMessage(table);
                return true;
            },
            message, [this] { return readPIDTable(); }))
        return false;
    // In forward-all mode the stream destination took slot 0: what went on
    // the wire is current.
    if (due && streamDestination) {
        m_tables.storeRead(PID_DESTINATION_IP, 0, 0, addressText(table.addresses[0]), false);
        m_tables.storeRead(PID_DESTINATION_PORT, 0, 0, unsignedText(table.ports[0]), false);
        m_tables.storeRead(DESTINATION_MASK, 0, 0, unsignedText(table.masks[0]), false);
    }
    return true;
}

bool TPlusBase::readPIDTable()
{
    TPlusPidTable table;
    if (!readReply(CP_PID, TABLE_READ, TPLUS_PID_MESSAGE_LENGTH, TPLUS_PID_MESSAGE_LENGTH, decodeTPlusPidReply, table))
        return false;
    storeReadBack(tplusPidValueTexts(table, *this), kPidGroup);
    return true;
}

// ---- CA programs, mini-PAT, CAM watchdog ----

bool TPlusBase::applyCAConfig()
{
    SignedMessage message = tableMessage(TABLE_WRITE, CA_MESSAGE_LENGTH);
    return applyGroup(
        kCaGroup, CP_CA,
        [&message](ValueReader& v) {
            message = caProgramMessage(caProgramTableFrom(v));
            return true;
        },
        message, [this] { return readCATable(); });
}

bool TPlusBase::readCATable()
{
    CaProgramTable table;
    if (!readReply(CP_CA, TABLE_READ, CA_MESSAGE_LENGTH, CA_REPLY_LENGTH, decodeCaProgramReply, table))
        return false;
    storeReadBack(caProgramValueTexts(table), kCaGroup);
    return true;
}

bool TPlusBase::applyPATConfig()
{
    SignedMessage message = tableMessage(TABLE_WRITE, PAT_MESSAGE_LENGTH);
    return applyGroup(
        kPatGroup, CP_PAT,
        [&message](ValueReader& v) {
            MiniPat pat;
            if (!miniPatFrom(v, pat))
                return false;
            message = miniPatMessage(pat);
            return true;
        },
        message, [this] { return readPATTable(); });
}

bool TPlusBase::readPATTable()
{
    MiniPat pat;
    if (!readReply(CP_PAT, TABLE_READ, PAT_MESSAGE_LENGTH, PAT_MESSAGE_LENGTH, decodeMiniPatReply, pat))
        return false;
    storeReadBack(miniPatValueTexts(pat), kPatGroup);
    return true;
}

bool TPlusBase::applyCAMWatchdogInterval()
{
    SignedMessage message = tableMessage(TABLE_WRITE, CAM_WATCHDOG_MESSAGE_LENGTH);
    return applyGroup(
        kCamWatchdogGroup, CP_CAM_WATCHDOG,
        [&message](ValueReader& v) {
            message = camWatchdogMessage(fieldWord(v.single(CAM_WATCHDOG_INTERVAL)));
            return true;
        },
        message, [this] { return readCAMWatchdogInterval(); });
}

bool TPlusBase::readCAMWatchdogInterval()
{
    uint16_t interval = 0;
    if (!readReply(CP_CAM_WATCHDOG, TABLE_READ, CAM_WATCHDOG_MESSAGE_LENGTH, CAM_WATCHDOG_MESSAGE_LENGTH,
                   decodeCamWatchdogReply, interval))
        return false;
    ValueTexts texts;
    addSingle(texts, CAM_WATCHDOG_INTERVAL, unsignedText(interval));
    storeReadBack(texts, kCamWatchdogGroup);
    return true;
}

// ---- RF ----

bool TPlusBase::applyRFConfig()
{
    SignedMessage message = rf30Message(Rf30Fields());
    return applyGroup(
        kRfGroup, CP_RF,
        [this, &message](ValueReader& v) {
            message = rf30Message(rf30FieldsFrom(v, m_generation.dvbs2Bit, m_generation.rfByte5));
            return true;
        },
        message, [this] { return refreshStatus(); });
}

// ---- Fixed keys ----

bool TPlusBase::applyFixedKeys()
{
    SignedMessage message = tableMessage(TABLE_WRITE, FIXED_KEY_MESSAGE_LENGTH);
    FixedKeyTable table;
    // Built from the pending entries alone: nothing is read first.
    const bool answered = applyGroup(
        kFixedKeyGroup, CP_FIXED_KEYS,
        [this, &message, &table](ValueReader&) {
            if (!fixedKeyTableFrom(m_tables, table))
                return false;
            message = fixedKeyMessage(table);
            return true;
        },
        message, [] { return false; });
    secureWipe(&table, sizeof table);
    secureWipe(message.data(), message.size());
    return answered;
}

bool TPlusBase::readFixedKeys()
{
    FixedKeyTable table;
    if (!readReply(CP_FIXED_KEYS, TABLE_READ, FIXED_KEY_MESSAGE_LENGTH, FIXED_KEY_MESSAGE_LENGTH, decodeFixedKeyReply,
                   table))
        return false;
    for (const ValueText& t : fixedKeyValueTexts(table))
        m_tables.storeRead(t.parameter, 0, t.index, t.text, false);
    return true;
}

// ---- IP remap rules ----

bool TPlusBase::applyIPRemapRules()
{
    SignedMessage message = tableMessage(TABLE_WRITE, IP_REMAP_MESSAGE_LENGTH);
    return applyGroup(
        kIpRemapGroup, CP_IP_REMAP,
        [&message](ValueReader& v) {
            IpRemapTable table;
            if (!ipRemapTableFrom(v, false, table))
                return false;
            message = ipRemapMessage(table);
            return true;
        },
        message, [this] { return readIPRemapRules(); });
}

bool TPlusBase::readIPRemapRules()
{
    IpRemapTable table;
    if (!readReply(CP_IP_REMAP, TABLE_READ, IP_REMAP_MESSAGE_LENGTH, IP_REMAP_MESSAGE_LENGTH, decodeIpRemapReply, table))
        return false;
    ValueTexts texts = ipRemapRuleValueTexts(table);
    addSingle(texts, IP_REMAP_ENABLE, unsignedText(table.enable));
    storeReadBack(texts, kIpRemapGroup);
    return true;
}

// ---- CipherSaber ----

bool TPlusBase::applyCipherSaber()
{
    if (!groupDue(kCipherSaberGroup))
        return true;
    CipherSaberSettings settings;
    if (!valuesComplete([&settings](ValueReader& v) { settings = cipherSaberSettingsFrom(v); },
                        [this] { return readCipherSaber(); }))
        return false;
    // A key goes only with a key file named since the last send, and only
    // once its digest matched.
    const std::string path =
        m_modified[CIPHER_SABER_KEY_FILE] ? getParameter(CIPHER_SABER_KEY_FILE, PENDING_PARAMETERS)->asString() : "";
    uint8_t key[CIPHER_SABER_KEY_LENGTH] = {};
    if (!path.empty() && !readCipherSaberKeyFile(path, key))
        return false;
    SignedMessage message = cipherSaberMessage(settings, path.empty() ? nullptr : key);
    secureWipe(key, sizeof key);
    const bool answered = sendGroup(kCipherSaberGroup, message, sharedFamilyKeyBlock(), CP_CIPHER_SABER);
    secureWipe(message.data(), message.size());
    if (!answered)
        return false;
    // What was sent is current; the key file is sent once.
    setCurrentParameter(CIPHER_SABER_ITERATIONS, unsignedText(settings.iterations));
    setCurrentParameter(CIPHER_SABER_VERSION, unsignedText(settings.version));
    for (ReceiverParameter p : {CIPHER_SABER_ITERATIONS, CIPHER_SABER_VERSION}) {
        ParameterValue* pending = m_pendingValues[p].get();
        if (pending != nullptr && pending->isSet())
            pending->setM_value(getParameter(p, CURRENT_PARAMETERS)->getM_value());
    }
    if (m_pendingValues[CIPHER_SABER_KEY_FILE])
        m_pendingValues[CIPHER_SABER_KEY_FILE]->setM_value("");
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "");
    return true;
}

bool TPlusBase::readCipherSaber()
{
    CipherSaberSettings settings;
    if (!readReply(CP_CIPHER_SABER, CIPHER_SABER_READ, CIPHER_SABER_MESSAGE_LENGTH, CIPHER_SABER_MESSAGE_LENGTH,
                   decodeCipherSaberReply, settings))
        return false;
    storeReadBack(cipherSaberValueTexts(settings, hasParameter(CIPHER_SABER_VERSION)), kCipherSaberGroup);
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "");
    return true;
}

// ---- CipherSaber server ----

bool TPlusBase::applyCSServer()
{
    SignedMessage message = tableMessage(TABLE_WRITE, CS_SERVER_MESSAGE_LENGTH);
    CsServer server;
    const bool due = groupDue(kCsServerGroup);
    if (!applyGroup(
            kCsServerGroup, CP_CS_SERVER,
            [&message, &server](ValueReader& v) {
                if (!csServerFrom(v, server))
                    return false;
                message = csServerMessage(server);
                return true;
            },
            message, [this] { return readCSServer(); }))
        return false;
    // What was sent is current.
    if (due) {
        for (const ValueText& t : csServerValueTexts(server))
            setCurrentParameter(t.parameter, t.text);
    }
    return true;
}

bool TPlusBase::readCSServer()
{
    CsServer server;
    if (!readReply(CP_CS_SERVER, TABLE_READ, CS_SERVER_MESSAGE_LENGTH, CS_SERVER_MESSAGE_LENGTH, decodeCsServerReply,
                   server))
        return false;
    storeReadBack(csServerValueTexts(server), kCsServerGroup);
    return true;
}

// ---- Network ----

bool TPlusBase::applyNetworkConfig()
{
    if (!groupDue(kFamilyNetworkGroup))
        return true;
    if (!valuesComplete(
            [](ValueReader& v) {
                NetworkFields fields;
                networkFieldsFrom(v, fields);
            },
            [this] { return refreshStatus(); }))
        return false;
    return applyNetworkGroup(kFamilyNetworkGroup, sharedFamilyKeyBlock(), CP_NETWORK, networkMessage);
}

// ---- Password ----

bool TPlusBase::changePassword(const char* newPassword, const unsigned char* key)
{
    if (newPassword == nullptr || key == nullptr)
        return false;
    SignedMessage message =
        passwordChangeMessage(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                              newPassword, key, SignedMessage::WITH_RANDOM);
    const bool answered = sendConfig(CP_PASSWORD, message.data(), static_cast<int>(message.size()));
    secureWipe(message.data(), message.size());
    return answered;
}
