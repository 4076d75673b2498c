// The steps every family's messages share: whose packets are the receiver's,
// the liveness test by status poll, finding the receiver again after a LAN
// change, sending a signed group message with its commit, reading a table
// back, and the steps of the table groups the TPlus and TJ families share.
#include "core/Receiver.h"

#include "core/ConfigPortTable.h"
#include "core/FamilyMessages.h"
#include "core/MessageFields.h"
#include "core/Password.h"
#include "core/SignedMessage.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"

namespace {

// Receiver.h's default read command.
static_assert(TABLE_READ == 0x01, "the default command of readTableReply");

// The wait of each test after a LAN change.
const int kNetworkCheckMs = 2000;

}  // namespace

// Counts packets from either the current RECEIVER_IP or the pending one not yet applied, so both
// addresses are taken as the receiver's own.
bool Receiver::isOwnAddress(const std::string& address)
{
    return address == getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString() ||
           address == getParameter(RECEIVER_IP, PENDING_PARAMETERS)->asString();
}

// Any answer with at least one byte within `ms` counts as alive; it lands in a local buffer that
// is then dropped.
bool Receiver::statusAnswers(int ms)
{
    unsigned char scratch[STATUS_PACKET_SIZE];
    return pollStatus(scratch, ms) > 0;
}

// Tries the sockets already open first; only when they do not answer are all sockets reopened from
// the PENDING values and tested again, so the whole call can wait about twice `ms`.
bool Receiver::reachAfterNetworkChange(int ms)
{
    if (connected(ms))
        return true;
    KAVIX_ERRORS error = ERR_NONE;
    return _connect(ms, error, PENDING_PARAMETERS, false) && connected(ms);
}

// Signing must come before the send, because sendConfig sends data() as it stands; success means
// an answer at least as long as the message.
bool Receiver::sendSigned(SignedMessage& message, pstruct* block, int portIndex)
{
    message.sign(block);
    return sendConfig(portIndex, message.data(), static_cast<int>(message.size()));
}

// The group is committed only after its send was answered; a failed send leaves it uncommitted.
bool Receiver::sendGroup(const ConfigGroup& group, SignedMessage& message, pstruct* block, int portIndex)
{
    if (!sendSigned(message, block, portIndex))
        return false;
    commitGroup(group);
    return true;
}

// ---- The shared table groups ----

bool Receiver::sendCaProgramGroup(pstruct* block)
{
    // This builder cannot fail; the read-back callback is handed through sendBuiltGroup to
    // valuesComplete.
    return sendBuiltGroup(
        kCaProgramGroup, block, CP_CA,
        [](ValueReader& v, SignedMessage& m) {
            m = caProgramMessage(caProgramTableFrom(v));
            return true;
        },
        [this, block] { return readCaProgramGroup(block); });
}

bool Receiver::readCaProgramGroup(pstruct* block)
{
    // The request is CA_MESSAGE_LENGTH long, while the answer must reach CA_REPLY_LENGTH bytes.
    return readTableGroup(kCaProgramGroup, block, CP_CA, CA_MESSAGE_LENGTH, CA_REPLY_LENGTH, caProgramReplyTexts);
}

bool Receiver::sendMiniPatGroup(pstruct* block)
{
    return sendBuiltGroup(
        kMiniPatGroup, block, CP_PAT,
        [](ValueReader& v, SignedMessage& m) {
            MiniPat pat;
            // When the values do not form a mini PAT the builder fails, so sendBuiltGroup sends
            // nothing and commits nothing.
            if (!miniPatFrom(v, pat))
                return false;
            m = miniPatMessage(pat);
            return true;
        },
        [this, block] { return readMiniPatGroup(block); });
}

bool Receiver::readMiniPatGroup(pstruct* block)
{
    return readTableGroup(kMiniPatGroup, block, CP_PAT, PAT_MESSAGE_LENGTH, PAT_MESSAGE_LENGTH, miniPatReplyTexts);
}

bool Receiver::sendCamWatchdogGroup(pstruct* block)
{
    return sendBuiltGroup(
        kCamWatchdogIntervalGroup, block, CP_CAM_WATCHDOG,
        [](ValueReader& v, SignedMessage& m) {
            m = camWatchdogMessage(fieldWord(v.single(CAM_WATCHDOG_INTERVAL)));
            return true;
        },
        [this, block] { return readCamWatchdogGroup(block); });
}

bool Receiver::readCamWatchdogGroup(pstruct* block)
{
    return readTableGroup(kCamWatchdogIntervalGroup, block, CP_CAM_WATCHDOG, CAM_WATCHDOG_MESSAGE_LENGTH,
                          CAM_WATCHDOG_MESSAGE_LENGTH, camWatchdogReplyTexts);
}

bool Receiver::sendFixedKeyGroup(pstruct* block)
{
    return sendBuiltGroup(
        kFixedKeyTableGroup, block, CP_FIXED_KEYS,
        [this](ValueReader&, SignedMessage& m) {
            FixedKeyTable table;
            const bool built = fixedKeyTableFrom(m_tables, table);
            if (built)
                m = fixedKeyMessage(table);
            secureWipe(&table, sizeof table);
            return built;
        },
        [] { return false; });
}

bool Receiver::readFixedKeyEntries(pstruct* block)
{
    // Decoded entries go straight into m_tables with storeRead instead of through storeReadBack,
    // so no group is named here.
    unsigned char reply[FIXED_KEY_MESSAGE_LENGTH] = {};
    FixedKeyTable table;
    if (!readTableReply(block, CP_FIXED_KEYS, FIXED_KEY_MESSAGE_LENGTH, reply, FIXED_KEY_MESSAGE_LENGTH) ||
        !decodeFixedKeyReply(reply, FIXED_KEY_MESSAGE_LENGTH, table))
        return false;
    for (const ValueText& t : fixedKeyValueTexts(table))
        m_tables.storeRead(t.parameter, 0, t.index, t.text, false);
    return true;
}

bool Receiver::sendIpRemapGroup(const ConfigGroup& group, pstruct* block, bool multicastSourceRemap,
                                const std::function<bool()>& read)
{
    // `multicastSourceRemap` selects how ipRemapTableFrom builds the table; the caller supplies
    // the group and its read-back.
    return sendBuiltGroup(
        group, block, CP_IP_REMAP,
        [multicastSourceRemap](ValueReader& v, SignedMessage& m) {
            IpRemapTable table;
            if (!ipRemapTableFrom(v, multicastSourceRemap, table))
                return false;
            m = ipRemapMessage(table);
            return true;
        },
        read);
}

// A group that is not due succeeds without sending. Once the signed message is answered, the
// receiver must answer again within 2 seconds (reopening from the pending values if needed) before
// the group is committed.
bool Receiver::applyNetworkGroup(const ConfigGroup& group, pstruct* block, int portIndex,
                                 SignedMessage (*layout)(const NetworkFields&))
{
    if (!groupDue(group))
        return true;
    ValueReader values(*this);
    NetworkFields fields;
    if (!networkFieldsFrom(values, fields))
        return false;
    SignedMessage message = layout(fields);
    if (!sendSigned(message, block, portIndex) || !reachAfterNetworkChange(kNetworkCheckMs))
        return false;
    commitGroup(group);
    return true;
}

// `valid` is set only by the builder inside valuesComplete; both must be true to send. The message
// is wiped afterwards whether or not it was sent.
bool Receiver::sendBuiltGroup(const ConfigGroup& group, pstruct* block, int portIndex, const MessageBuilder& build,
                              const std::function<bool()>& read)
{
    if (!groupDue(group))
        return true;
    SignedMessage message(0);
    bool valid = false;
    const bool built =
        valuesComplete([&build, &message, &valid](ValueReader& v) { valid = build(v, message); }, read) && valid;
    const bool answered = built && sendGroup(group, message, block, portIndex);
    secureWipe(message.data(), message.size());
    return answered;
}

bool Receiver::readTableReply(pstruct* block, int portIndex, int length, unsigned char* reply, int replyLength,
                              uint8_t command)
{
    // The request names `command` and `length` and is signed with `block`; getConfig accepts an
    // answer of at least `replyLength` bytes.
    SignedMessage request = tableMessage(command, length);
    request.sign(block);
    return getConfig(portIndex, request.data(), reply, static_cast<int>(request.size()), replyLength);
}

bool Receiver::readTableGroup(const ConfigGroup& group, pstruct* block, int portIndex, int length, int replyLength,
                              const ReplyDecoder& decode, uint8_t command)
{
    // The buffer holds MAX_DATAGRAM bytes, so a larger `replyLength` is refused before anything is
    // sent; texts are stored only after decode succeeds.
    unsigned char reply[MAX_DATAGRAM] = {};
    ValueTexts texts;
    if (replyLength > MAX_DATAGRAM || !readTableReply(block, portIndex, length, reply, replyLength, command) ||
        !decode(reply, replyLength, texts))
        return false;
    storeReadBack(texts, group);
    return true;
}
