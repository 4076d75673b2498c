// Applying and reading back the configuration of a TPlus receiver: the order
// of the groups, the build, send and commit of each group's message, the
// reads, the CipherSaber settings and the password change.
#include "tplus/TPlusBase.h"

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

// Every member of the PID group, singles and tables alike; any modified one makes the group due.
const ReceiverParameter kPidParams[] = {
    PID, STREAM_DESTINATION_IP, STREAM_DESTINATION_PORT, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP,
    PID_DESTINATION_PORT, FORWARD_ALL_FLAG, FORWARD_NULLS_FLAG,
};
// The five members that are tables, indexed by entry.
const ReceiverParameter kPidTables[] = {PID, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP,
                                        PID_DESTINATION_PORT};
// Twelve singles; the RF group has no tables.
const ReceiverParameter kRfParams[] = {
    LBAND_FREQUENCY, SYMBOL_RATE, DVB_SIGNAL_TYPE_CONTROL, LNB_POWER, BAND, POLARITY, HI_VOLTAGE_SWITCH,
    LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY, LO_FREQUENCY,
    CARRIER_OVER_LO,
};
// IP_REMAP_ENABLE is the group's only single; the other five are its tables.
const ReceiverParameter kIpRemapParams[] = {IP_REMAP_ENABLE, ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL,
                                            IP_REMAP_ACTION};
const ReceiverParameter kIpRemapTables[] = {ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION};
// The key file is a member, so naming one makes the group due even with the settings unchanged.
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
const ConfigGroup TPlusBase::kRfGroup = makeGroup(kRfParams);
const ConfigGroup TPlusBase::kIpRemapGroup = makeGroup(kIpRemapParams, kIpRemapTables);
const ConfigGroup TPlusBase::kCipherSaberGroup = makeGroup(kCipherSaberParams);
const ConfigGroup TPlusBase::kCsServerGroup = makeGroup(kCsServerParams);

bool TPlusBase::apply(ReceiverParameter p)
{
    if (p == CAM_WATCHDOG_INTERVAL)
        return !hasParameter(p) || applyCAMWatchdogInterval();
    // Any parameter other than these two gives false.
    if (p != ALL_PARAMETERS)
        return false;
    for (const Step& step : kApplySteps) {
        // A gated step the model lacks is skipped, not failed; the first step that returns false
        // ends the loop, leaving every later group, the network included, unsent and modified.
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

// ---- PID table ----

bool TPlusBase::applyPIDConfig()
{
    TPlusPidTable table;
    bool streamDestination = false;
    // Taken before the send, because the commit clears the modified flags that make the group due.
    const bool due = groupDue(kPidGroup);
    // The builder fills table and streamDestination for use after the send; readPIDTable is the
    // read-back run first when a needed value is missing.
    if (!sendBuiltGroup(
            kPidGroup, sharedFamilyKeyBlock(), CP_PID,
            [&table, &streamDestination](ValueReader& v, SignedMessage& m) {
                // A value the message cannot carry, such as a PID outside 0-8191, fails the group
                // before anything is sent.
                if (!tplusPidTableFrom(v, table, streamDestination))
                    return false;
                m = tplusPidMessage(table);
                return true;
            },
            [this] { return readPIDTable(); }))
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
    // Request and reply are both TPLUS_PID_MESSAGE_LENGTH bytes; a reply that does not decode
    // fails the read and stores nothing.
    return readTableGroup(kPidGroup, sharedFamilyKeyBlock(), CP_PID, TPLUS_PID_MESSAGE_LENGTH, TPLUS_PID_MESSAGE_LENGTH,
                          [this](const uint8_t* reply, int length, ValueTexts& texts) {
                              TPlusPidTable table;
                              if (!decodeTPlusPidReply(reply, length, table))
                                  return false;
                              texts = tplusPidValueTexts(table, *this);
                              return true;
                          });
}

// ---- CA programs, mini-PAT, CAM watchdog (the core's steps) ----

bool TPlusBase::applyCAConfig()
{
    return sendCaProgramGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::readCATable()
{
    return readCaProgramGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::applyPATConfig()
{
    return sendMiniPatGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::readPATTable()
{
    return readMiniPatGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::applyCAMWatchdogInterval()
{
    return sendCamWatchdogGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::readCAMWatchdogInterval()
{
    return readCamWatchdogGroup(sharedFamilyKeyBlock());
}

// ---- RF ----

bool TPlusBase::applyRFConfig()
{
    // The build cannot fail; the generation supplies the DVB-S2 bit and RF byte 5, and since RF
    // values come from the status packet, the read-back is a fresh status.
    return sendBuiltGroup(
        kRfGroup, sharedFamilyKeyBlock(), CP_RF,
        [this](ValueReader& v, SignedMessage& m) {
            m = rf30Message(rf30FieldsFrom(v, m_generation.dvbs2Bit, m_generation.rfByte5));
            return true;
        },
        [this] { return refreshStatus(); });
}

// ---- Fixed keys (the core's steps) ----

bool TPlusBase::applyFixedKeys()
{
    return sendFixedKeyGroup(sharedFamilyKeyBlock());
}

bool TPlusBase::readFixedKeys()
{
    return readFixedKeyEntries(sharedFamilyKeyBlock());
}

// ---- IP remap rules ----

bool TPlusBase::applyIPRemapRules()
{
    // IP remap values known neither as pending nor as current are read back by readIPRemapRules
    // first.
    return sendIpRemapGroup(kIpRemapGroup, sharedFamilyKeyBlock(), false, [this] { return readIPRemapRules(); });
}

bool TPlusBase::readIPRemapRules()
{
    return readTableGroup(kIpRemapGroup, sharedFamilyKeyBlock(), CP_IP_REMAP, IP_REMAP_MESSAGE_LENGTH,
                          IP_REMAP_MESSAGE_LENGTH, [](const uint8_t* reply, int length, ValueTexts& texts) {
                              IpRemapTable table;
                              if (!decodeIpRemapReply(reply, length, table))
                                  return false;
                              texts = ipRemapRuleValueTexts(table);
                              // The enable flag is a single outside the rule tables, so it is
                              // added to the texts by hand.
                              addSingle(texts, IP_REMAP_ENABLE, unsignedText(table.enable));
                              return true;
                          });
}

// ---- CipherSaber ----

bool TPlusBase::applyCipherSaber()
{
    // Nothing modified: success with nothing sent.
    if (!groupDue(kCipherSaberGroup))
        return true;
    CipherSaberSettings settings;
    // Settings come from pending values, else current ones; a missing value runs readCipherSaber
    // first, and a failed read fails the group.
    if (!valuesComplete([&settings](ValueReader& v) { settings = cipherSaberSettingsFrom(v); },
                        [this] { return readCipherSaber(); }))
        return false;
    // A key goes only with a key file named since the last send, and only
    // once its digest matched.
    const std::string path =
        m_modified[CIPHER_SABER_KEY_FILE] ? getParameter(CIPHER_SABER_KEY_FILE, PENDING_PARAMETERS)->asString() : "";
    // Zeroed, so a settings-only send carries no key bytes.
    uint8_t key[CIPHER_SABER_KEY_LENGTH] = {};
    if (!path.empty() && !readCipherSaberKeyFile(path, key))
        return false;
    // A null key gives the settings-only message; the key buffer is wiped as soon as the message
    // is built.
    SignedMessage message = cipherSaberMessage(settings, path.empty() ? nullptr : key);
    secureWipe(key, sizeof key);
    const bool answered = sendGroup(kCipherSaberGroup, message, sharedFamilyKeyBlock(), CP_CIPHER_SABER);
    // The built message may hold the key, so it is wiped whether or not the receiver answered.
    secureWipe(message.data(), message.size());
    if (!answered)
        return false;
    // What was sent is current; the key file is sent once.
    setCurrentParameter(CIPHER_SABER_ITERATIONS, unsignedText(settings.iterations));
    setCurrentParameter(CIPHER_SABER_VERSION, unsignedText(settings.version));
    // Pending values that are set take the current text, so pending and current agree after the
    // send.
    for (ReceiverParameter p : {CIPHER_SABER_ITERATIONS, CIPHER_SABER_VERSION}) {
        ParameterValue* pending = m_pendingValues[p].get();
        if (pending != nullptr && pending->isSet())
            pending->setM_value(getParameter(p, CURRENT_PARAMETERS)->getM_value());
    }
    // Both key file values are emptied so the key goes only once; a later key needs a newly named
    // file.
    if (m_pendingValues[CIPHER_SABER_KEY_FILE])
        m_pendingValues[CIPHER_SABER_KEY_FILE]->setM_value("");
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "");
    return true;
}

bool TPlusBase::readCipherSaber()
{
    if (!readTableGroup(
            kCipherSaberGroup, sharedFamilyKeyBlock(), CP_CIPHER_SABER, CIPHER_SABER_MESSAGE_LENGTH,
            CIPHER_SABER_MESSAGE_LENGTH,
            [this](const uint8_t* reply, int length, ValueTexts& texts) {
                CipherSaberSettings settings;
                if (!decodeCipherSaberReply(reply, length, settings))
                    return false;
                // The version text is produced only for models that declare CIPHER_SABER_VERSION.
                texts = cipherSaberValueTexts(settings, hasParameter(CIPHER_SABER_VERSION));
                return true;
            },
            CIPHER_SABER_READ))
        return false;
    // A read yields no file name, so after a successful read the current key file is emptied.
    setCurrentParameter(CIPHER_SABER_KEY_FILE, "");
    return true;
}

// ---- CipherSaber server ----

bool TPlusBase::applyCSServer()
{
    CsServer server;
    // As in applyPIDConfig, due is taken before the commit clears the flags.
    const bool due = groupDue(kCsServerGroup);
    if (!sendBuiltGroup(
            kCsServerGroup, sharedFamilyKeyBlock(), CP_CS_SERVER,
            [&server](ValueReader& v, SignedMessage& m) {
                if (!csServerFrom(v, server))
                    return false;
                m = csServerMessage(server);
                return true;
            },
            [this] { return readCSServer(); }))
        return false;
    // What was sent is current.
    if (due) {
        // The texts of the server just sent replace the current values, as a read-back would.
        for (const ValueText& t : csServerValueTexts(server))
            setCurrentParameter(t.parameter, t.text);
    }
    return true;
}

bool TPlusBase::readCSServer()
{
    return readTableGroup(kCsServerGroup, sharedFamilyKeyBlock(), CP_CS_SERVER, CS_SERVER_MESSAGE_LENGTH,
                          CS_SERVER_MESSAGE_LENGTH, [](const uint8_t* reply, int length, ValueTexts& texts) {
                              CsServer server;
                              if (!decodeCsServerReply(reply, length, server))
                                  return false;
                              texts = csServerValueTexts(server);
                              return true;
                          });
}

// ---- Network ----

bool TPlusBase::applyNetworkConfig()
{
    // Nothing modified: success with nothing sent.
    if (!groupDue(kFamilyNetworkGroup))
        return true;
    // The fields built here are thrown away; this only makes sure every network value is known,
    // taking a fresh status when one is missing, and applyNetworkGroup builds the message itself
    // with networkMessage.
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
    // A null password or key fails with nothing sent.
    if (newPassword == nullptr || key == nullptr)
        return false;
    SignedMessage message =
        passwordChangeMessage(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                              newPassword, key, SignedMessage::WITH_RANDOM);
    const bool answered = sendConfig(CP_PASSWORD, message.data(), static_cast<int>(message.size()));
    // The message carries the new password, so it is wiped after the send, answered or not.
    secureWipe(message.data(), message.size());
    return answered;
}
