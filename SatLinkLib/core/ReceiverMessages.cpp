// The steps every family's messages share: whose packets are the receiver's,
// the liveness test by status poll, finding the receiver again after a LAN
// change, and sending a signed group message with its commit.
#include "core/Receiver.h"

#include "core/FamilyMessages.h"
#include "core/SignedMessage.h"
#include "core/TableMessages.h"
#include "core/ValueReader.h"

namespace {

// The wait of each test after a LAN change.
const int kNetworkCheckMs = 2000;

}  // namespace

bool Receiver::isOwnAddress(const std::string& address)
{
    return address == getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString() ||
           address == getParameter(RECEIVER_IP, PENDING_PARAMETERS)->asString();
}

bool Receiver::statusAnswers(int ms)
{
    unsigned char scratch[STATUS_PACKET_SIZE];
    return pollStatus(scratch, ms) > 0;
}

bool Receiver::reachAfterNetworkChange(int ms)
{
    if (connected(ms))
        return true;
    KAVIX_ERRORS error = ERR_NONE;
    return _connect(ms, error, PENDING_PARAMETERS, false) && connected(ms);
}

bool Receiver::sendSigned(SignedMessage& message, pstruct* block, int portIndex)
{
    message.sign(block);
    return sendConfig(portIndex, message.data(), static_cast<int>(message.size()));
}

bool Receiver::sendGroup(const ConfigGroup& group, SignedMessage& message, pstruct* block, int portIndex)
{
    if (!sendSigned(message, block, portIndex))
        return false;
    commitGroup(group);
    return true;
}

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

bool Receiver::sendBuiltGroup(const ConfigGroup& group, pstruct* block, int portIndex, const MessageBuilder& build,
                              const std::function<bool()>& read)
{
    if (!groupDue(group))
        return true;
    SignedMessage message(0);
    bool valid = false;
    if (!valuesComplete([&build, &message, &valid](ValueReader& v) { valid = build(v, message); }, read) || !valid)
        return false;
    return sendGroup(group, message, block, portIndex);
}

bool Receiver::readTableReply(pstruct* block, int portIndex, int length, unsigned char* reply, int replyLength)
{
    SignedMessage request = tableMessage(TABLE_READ, length);
    request.sign(block);
    return getConfig(portIndex, request.data(), reply, static_cast<int>(request.size()), replyLength);
}

bool Receiver::readTableGroup(const ConfigGroup& group, pstruct* block, int portIndex, int length, int replyLength,
                              const ReplyDecoder& decode)
{
    unsigned char reply[MAX_DATAGRAM] = {};
    ValueTexts texts;
    if (replyLength > MAX_DATAGRAM || !readTableReply(block, portIndex, length, reply, replyLength) ||
        !decode(reply, replyLength, texts))
        return false;
    storeReadBack(texts, group);
    return true;
}
