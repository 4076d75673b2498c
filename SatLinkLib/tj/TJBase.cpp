/*
 * Shared behaviour of the TJ receiver family: the table layout, the identity values taken from a
 * status packet, login and password change, and the order in which configuration groups are
 * applied and read back. Construction from a packet is run by the most-derived class, which calls
 * constructFromPacket so that the model's declarations exist before identity values and capability
 * texts are set. apply and readCurrentSettings call a group's step only when the model declares
 * its list size. The groups here are signed with the shared family key block, while the status
 * rule, RF and network parts come from generation overrides such as TJ8Base.
 */
#include "tj/TJBase.h"

#include "core/FamilyMessages.h"
#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"
#include "core/itoa.h"
#include "tj/TJPidMessage.h"
#include "tj/TJRemapEnable.h"

// Each row holds the table parameter, its index range (1 to 16, or 1 to FIXED_KEY_ENTRIES), a
// flag, where the entries are kept, and the text of a free entry. The fixed-key rows and CA
// program status have no free text.
const TableSpec TJBase::kTables[] = {
    {PID, 1, 16, false, TABLE_PENDING, "8191"},
    {RAW_FORWARD_FLAG, 1, 16, true, TABLE_PENDING, "0"},
    {DESTINATION_MASK, 1, 16, false, TABLE_PENDING, "0"},
    {PID_DESTINATION_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {PID_DESTINATION_PORT, 1, 16, false, TABLE_PENDING, "0"},
    {PROGRAM_NUMBER, 1, 16, false, TABLE_PENDING, "0"},
    {PMT_PID, 1, 16, false, TABLE_PENDING, "0"},
    {CA_PROGRAM_NUMBER, 1, 16, false, TABLE_PENDING, "0"},
    {CA_PROGRAM_STATUS, 1, 16, true, TABLE_CURRENT_WRITABLE, nullptr},
    {FIXED_KEY_PID, 1, FIXED_KEY_ENTRIES, false, TABLE_PENDING, nullptr},
    {FIXED_KEY_SIGN, 1, FIXED_KEY_ENTRIES, true, TABLE_PENDING, nullptr},
    {FIXED_KEY, 1, FIXED_KEY_ENTRIES, false, TABLE_PENDING, nullptr},
    {ORIGINAL_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {NEW_IP, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_MASK, 1, 16, false, TABLE_PENDING, "0.0.0.0"},
    {IP_REMAP_TTL, 1, 16, false, TABLE_PENDING, "0"},
    {IP_REMAP_ACTION, 1, 16, true, TABLE_PENDING, "No Action"},
};
// Counted from the array itself, so adding a row needs no other change here.
const int TJBase::kTableCount = sizeof kTables / sizeof kTables[0];

// These are the login exchange values that login() passes to SignedLogin::run.
const LoginExchange TJBase::kLogin = {6519, 64, 64};

namespace {

// The nine parameters of the PID message: the per-PID tables and also the stream-wide destination
// and forwarding flags, because one message carries both.
const ReceiverParameter kPidParams[] = {PID,
                                        STREAM_DESTINATION_IP,
                                        STREAM_DESTINATION_PORT,
                                        RAW_FORWARD_FLAG,
                                        DESTINATION_MASK,
                                        PID_DESTINATION_IP,
                                        PID_DESTINATION_PORT,
                                        FORWARD_ALL_FLAG,
                                        FORWARD_NULLS_FLAG};
// This is the indexed subset of kPidParams, the parameters stored as 16-entry tables.
const ReceiverParameter kPidTables[] = {PID, RAW_FORWARD_FLAG, DESTINATION_MASK, PID_DESTINATION_IP,
                                        PID_DESTINATION_PORT};
// Remap enable and multicast source remap travel in the same message as the five rule tables.
const ReceiverParameter kIpRemapParams[] = {IP_REMAP_ENABLE, MCAST_SOURCE_REMAP, ORIGINAL_IP,    NEW_IP,
                                            IP_REMAP_MASK,   IP_REMAP_TTL,       IP_REMAP_ACTION};
const ReceiverParameter kIpRemapTables[] = {ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL, IP_REMAP_ACTION};

// Every model stores "16" here without checking a declaration, which matches the 16-entry PID rows
// of kTables.
const char kPidListSize[] = "16";

// The list sizes a model stores when it declares them, in storing order.
const struct {
    ReceiverParameter parameter;
    const char* text;
} kListSizes[] = {
    {SIZE_IP_REMAP_LIST, "16"}, {SIZE_CA_PROGRAM_LIST, "16"}, {SIZE_DESTINATION_LIST, "16"},
    {SIZE_MINI_PAT_LIST, "16"}, {SIZE_FIXED_KEY_LIST, "64"},
};

// Capabilities a model marks "Supported" when it declares them as
// definition values (a writeable setting keeps its own value).
const ReceiverParameter kCapabilities[] = {CODE_DOWNLOAD,   NETWORK_CODE_DOWNLOAD, MPE,
                                           FACTORY_RESET,   AUTO_SYMBOL_RATE,      AUTO_DVBS_TYPE};

// The model whose early DSP firmware lacks multicast source remapping, and
// the first firmware that has it (version 2, revision 10).
const int kMulticastRemapDeviceType = 29;
const int kMulticastRemapVersion = 2;
const int kMulticastRemapRevision = 10;

}  // namespace

// Built at static initialisation from the arrays above; apply and read use the same group, so a
// read-back refreshes exactly what was sent.
const ConfigGroup TJBase::kPidGroup = makeGroup(kPidParams, kPidTables);
const ConfigGroup TJBase::kIpRemapGroup = makeGroup(kIpRemapParams, kIpRemapTables);

TJBase::TJBase() = default;

// The packet is ignored here. Inside a base constructor a virtual call would reach TJBase's own
// versions, so the most-derived class calls constructFromPacket in its own constructor instead.
TJBase::TJBase(const unsigned char*) {}

TJBase::~TJBase() = default;

// The attribute words come from the model's table row; hasParameter answers from them afterwards.
void TJBase::declareParameters(const TJModelInfo& model)
{
    declareAttributeWords(model.declarations, model.declarationCount);
}

// The order matters: attributes first, because setFixedParameters asks hasParameter and
// parameterWriteable, and the tables come after the identity values.
void TJBase::constructFromPacket(const unsigned char* packet)
{
    initAttributes();
    setFixedParameters(packet);
    createIndexedParameters();
}

// Base defaults; each model overrides these with its table row's codes (T8N: type code 144, device
// type 29).
int TJBase::typeIDCode() { return 0; }

int TJBase::receiverTypeCode() { return 1; }

// The port list is shared by both parameter sets, so the ParameterSet argument below is ignored.
int TJBase::numConfigPorts() { return m_ports.count(); }

uint16_t TJBase::configPort(int index, ParameterSet) { return m_ports.port(index); }

void TJBase::createIndexedParameters() { m_tables.define(kTables, kTableCount); }

// ---- Identity ----

void TJBase::setFixedParameters(const unsigned char* packet)
{
    // The type-code byte at the rule's offset must equal the model's code; for T8N, byte 32 must
    // hold 144. Otherwise nothing is set, and the MAC stays empty.
    if (packet == nullptr || packet[statusRule().typeOffset] != typeIDCode())
        return;
    setCurrentParameter(DEVICE_TYPE, decimalText(receiverTypeCode()));
    // These three are set for every model; the MAC is later needed by the status poll, login and
    // password change.
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION})
        setCurrentParameter(p, fixedParamFromStatus(p, packet));
    if (hasParameter(RF_FIRMWARE_VERSION))
        setCurrentParameter(RF_FIRMWARE_VERSION, fixedParamFromStatus(RF_FIRMWARE_VERSION, packet));
    if (hasParameter(FPGA_VERSION)) {
        setCurrentParameter(FPGA_VERSION, fixedParamFromStatus(FPGA_VERSION, packet));
        setCurrentParameter(FPGA_REVISION, fixedParamFromStatus(FPGA_REVISION, packet));
    }
    if (hasParameter(CAM_VERSION)) {
        setCurrentParameter(CAM_VERSION, fixedParamFromStatus(CAM_VERSION, packet));
        setCurrentParameter(CAM_REVISION, fixedParamFromStatus(CAM_REVISION, packet));
    }
    setCurrentParameter(SIZE_PID_LIST, kPidListSize);
    // Only declared list sizes are stored, in kListSizes order; SIZE_FIXED_KEY_LIST is "64", the
    // others "16".
    for (const auto& size : kListSizes) {
        if (hasParameter(size.parameter))
            setCurrentParameter(size.parameter, size.text);
    }
    for (ReceiverParameter p : kCapabilities) {
        // A declared capability that is writeable is a setting, so its value is left to
        // configuration instead of "Supported".
        if (hasParameter(p) && !parameterWriteable(p))
            setCurrentParameter(p, "Supported");
    }

    // This relies on the DSP values set above. For device type 29, DSP 2.9 or 1.x drops multicast
    // source remap from the attributes, while 2.10 or 3.0 keeps it.
    if (receiverTypeCode() == kMulticastRemapDeviceType) {
        const int version = getParameter(DSP_VERSION, CURRENT_PARAMETERS)->asShort();
        const int revision = getParameter(DSP_REVISION, CURRENT_PARAMETERS)->asShort();
        if (version < kMulticastRemapVersion ||
            (version == kMulticastRemapVersion && revision < kMulticastRemapRevision))
            m_attributes[MCAST_SOURCE_REMAP] = 0;
    }
}

bool TJBase::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    // The address is checked first; the MAC and type code are then checked against the status
    // rule.
    return isOwnAddress(address) &&
           StatusPoll::accepts(statusRule(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), packet,
                               length);
}

// ---- Login, liveness, password ----

bool TJBase::connected(int ms) { return statusAnswers(ms); }

bool TJBase::login(const std::string& password)
{
    // The current MAC and receiver IP are read at each call, so login follows a changed address
    // once the current values are updated.
    return SignedLogin::run(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                            password, getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), kLogin);
}

bool TJBase::changePassword(const char* newPassword, const unsigned char* key)
{
    // A null password or key returns false before any message is built.
    if (newPassword == nullptr || key == nullptr)
        return false;
    const SignedMessage message =
        passwordChangeMessage(sharedFamilyKeyBlock(), getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(),
                              newPassword, key, SignedMessage::WITH_RANDOM);
    // Sent as built, through sendConfig, on the password port.
    return sendConfig(CP_PASSWORD, message.data(), static_cast<int>(message.size()));
}

// ---- Apply and read order ----

bool TJBase::apply(ReceiverParameter p)
{
    // Alone, the watchdog interval counts as applied on a model without it, and as failed only
    // when its own step fails.
    if (p == CAM_WATCHDOG_INTERVAL)
        return !hasParameter(CAM_WATCHDOG_INTERVAL) || applyCAMWatchdogInterval();
    // Any other single parameter is refused; only the whole set can be applied.
    if (p != ALL_PARAMETERS)
        return false;
    // In this order, the network last; the first group that fails ends the
    // apply, and the groups after it stay modified for the next one.
    return applyPIDConfig() && (!hasParameter(SIZE_CA_PROGRAM_LIST) || applyCAConfig()) &&
           (!hasParameter(SIZE_MINI_PAT_LIST) || applyPATConfig()) && applyRFConfig() &&
           (!hasParameter(CAM_WATCHDOG_INTERVAL) || applyCAMWatchdogInterval()) &&
           (!hasParameter(SIZE_FIXED_KEY_LIST) || applyFixedKeys()) &&
           (!hasParameter(SIZE_IP_REMAP_LIST) || applyIPRemapRules()) && applyNetworkConfig();
}

// Each read call stands on the left of &&, so an earlier failure cannot skip it; ok ends false if
// any read failed.
bool TJBase::readCurrentSettings()
{
    // Every read runs, whatever the ones before it gave.
    bool ok = readPIDTable();
    if (hasParameter(SIZE_MINI_PAT_LIST))
        ok = readPATTable() && ok;
    // The watchdog interval is read whenever the model has the CA program list, not by checking
    // CAM_WATCHDOG_INTERVAL as apply does.
    if (hasParameter(SIZE_CA_PROGRAM_LIST)) {
        ok = readCATable() && ok;
        ok = readCAMWatchdogInterval() && ok;
    }
    if (hasParameter(SIZE_FIXED_KEY_LIST))
        ok = readFixedKeys() && ok;
    if (hasParameter(SIZE_IP_REMAP_LIST))
        ok = readIPRemapRules() && ok;
    return ok;
}

bool TJBase::sendTableGroup(const ConfigGroup& group, int portIndex, const MessageBuilder& build,
                            const std::function<bool()>& read)
{
    // Every TJ table group goes through here, signed with the family key block; read is the
    // read-back step passed on with it.
    return sendBuiltGroup(group, sharedFamilyKeyBlock(), portIndex, build, read);
}

bool TJBase::readTableGroup(const ConfigGroup& group, int portIndex, int length, int replyLength,
                            const ReplyDecoder& decode)
{
    // The explicit Receiver:: is needed because this overload, with its different signature, hides
    // the base class's readTableGroup.
    return Receiver::readTableGroup(group, sharedFamilyKeyBlock(), portIndex, length, replyLength, decode);
}

// ---- PID table ----

bool TJBase::applyPIDConfig()
{
    return sendTableGroup(
        kPidGroup, CP_PID,
        [](ValueReader& v, SignedMessage& m) {
            TJPidTable table;
            // When tjPidTableFrom cannot form the table, the builder reports false and leaves the
            // message unset.
            if (!tjPidTableFrom(v, table))
                return false;
            m = tjPidMessage(table);
            return true;
        },
        [this] { return readPIDTable(); });
}

bool TJBase::readPIDTable()
{
    // The request and the reply have the same length, TJ_PID_MESSAGE_LENGTH; decodeTJPidReply
    // rejects any other reply, and the lambda then reports failure.
    return readTableGroup(kPidGroup, CP_PID, TJ_PID_MESSAGE_LENGTH, TJ_PID_MESSAGE_LENGTH,
                          [this](const uint8_t* reply, int length, ValueTexts& texts) {
                              TJPidTable table;
                              if (!decodeTJPidReply(reply, length, table))
                                  return false;
                              // The receiver is passed so that the value texts can take the
                              // model's declarations into account.
                              texts = tjPidValueTexts(table, *this);
                              return true;
                          });
}

// ---- CA programs, mini-PAT, CAM watchdog, fixed keys (the core's steps) ----

bool TJBase::applyCAConfig()
{
    // This and the following CA, mini-PAT, watchdog and fixed-key steps hand over to core steps
    // with the family key block; apply and readCurrentSettings decide whether a model runs them.
    return sendCaProgramGroup(sharedFamilyKeyBlock());
}

bool TJBase::readCATable()
{
    return readCaProgramGroup(sharedFamilyKeyBlock());
}

bool TJBase::applyPATConfig()
{
    return sendMiniPatGroup(sharedFamilyKeyBlock());
}

bool TJBase::readPATTable()
{
    return readMiniPatGroup(sharedFamilyKeyBlock());
}

bool TJBase::applyCAMWatchdogInterval()
{
    return sendCamWatchdogGroup(sharedFamilyKeyBlock());
}

bool TJBase::readCAMWatchdogInterval()
{
    return readCamWatchdogGroup(sharedFamilyKeyBlock());
}

bool TJBase::applyFixedKeys()
{
    return sendFixedKeyGroup(sharedFamilyKeyBlock());
}

bool TJBase::readFixedKeys()
{
    return readFixedKeyEntries(sharedFamilyKeyBlock());
}

// ---- IP remap rules ----

bool TJBase::applyIPRemapRules()
{
    // The read-back after sending is readIPRemapRules, so a successful send refreshes the current
    // rule values.
    return sendIpRemapGroup(kIpRemapGroup, sharedFamilyKeyBlock(), true, [this] { return readIPRemapRules(); });
}

bool TJBase::readIPRemapRules()
{
    // The request and the reply have the same length, IP_REMAP_MESSAGE_LENGTH.
    return readTableGroup(kIpRemapGroup, CP_IP_REMAP, IP_REMAP_MESSAGE_LENGTH, IP_REMAP_MESSAGE_LENGTH,
                          [](const uint8_t* reply, int length, ValueTexts& texts) {
                              IpRemapTable table;
                              if (!decodeIpRemapReply(reply, length, table))
                                  return false;
                              texts = ipRemapRuleValueTexts(table);
                              // The shared rule texts do not include the enable setting; this adds
                              // the TJ texts for table.enable.
                              addTJRemapEnableTexts(texts, table.enable);
                              return true;
                          });
}
