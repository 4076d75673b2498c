/*
 * Holds the T8 command table and builds and recognises request and reply frames. Every request
 * builder goes through t8Request, which looks up the command's group, number and length in
 * kT8Commands and sizes a SignedMessage's payload. Short requests and the password change sign
 * themselves; the others leave signing to the caller, using t8KeyBlock. The reply tests compare
 * the first two bytes with the command word, and the length with the table's value or a given one.
 */
#include "t8/T8Command.h"

#include <cassert>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/ReceiverFactory.h"

// Request and reply sizes in bytes.
const T8CommandInfo kT8Commands[T8_COMMAND_COUNT] = {
    // group          number  request  reply           alt req  alt reply  signed
    {T8_GROUP_CONFIG, 0, 42, T8_REPLY_ECHO, 0, 0, true},      // T8_RF_CONFIG
    {T8_GROUP_CONFIG, 1, 40, T8_REPLY_ECHO, 0, 0, true},      // T8_NETWORK_CONFIG
    {T8_GROUP_CONFIG, 2, 24, 94, 0, 0, true},                 // T8_STATUS_POLL
    {T8_GROUP_CONFIG, 3, 40, T8_REPLY_ECHO, 0, 0, true},      // T8_CHANGE_PASSWORD
    {T8_GROUP_CONFIG, 4, 24, T8_REPLY_ECHO, 0, 0, true},      // T8_FACTORY_RESET
    {T8_GROUP_CONFIG, 5, 28, T8_REPLY_ANY, 0, 0, true},       // T8_STREAM_INFO
    {T8_GROUP_CONFIG, 6, 512, T8_REPLY_ECHO, 0, 0, true},     // T8_VPROGRAM_CONFIG
    {T8_GROUP_CONFIG, 7, 24, 490, 0, 0, true},                // T8_VPROGRAM_READ
    {T8_GROUP_CONFIG, 8, 28, 1048, 0, 0, true},               // T8_PROGRAM_NAMES
    {T8_GROUP_CONFIG, 9, 282, T8_REPLY_ECHO, 442, T8_REPLY_ECHO, true},  // T8_REMAP_RULES (IP, MIP)
    {T8_GROUP_CONFIG, 10, 24, 260, 24, 420, true},            // T8_REMAP_READ (IP, MIP)
    {T8_GROUP_CONFIG, 11, 24, T8_REPLY_ECHO, 0, 0, true},     // T8_RESET
    {T8_GROUP_CONFIG, 12, 24, 40, 0, 0, false},               // T8_PROBE
    {T8_GROUP_CONFIG, 13, 24, 20, 0, 0, true},                // T8_RF_READ
    {T8_GROUP_CONFIG, 14, 24, 18, 0, 0, true},                // T8_NETWORK_READ
    {T8_GROUP_CAM, 5, 1050, 1028, 0, 0, true},                // T8_CAM_READ_MMI
    {T8_GROUP_CAM, 6, 1050, T8_REPLY_ECHO, 0, 0, true},       // T8_CAM_SEND_MMI
    {T8_GROUP_CAM, 7, 1050, 1028, 0, 0, true},                // T8_CAM_PRODUCT_INFO
};

const T8CommandInfo& t8CommandInfo(T8Command command)
{
    assert(command >= 0 && command < T8_COMMAND_COUNT);
    return kT8Commands[command];
}

pstruct* t8KeyBlock()
{
    // One zero-initialised block serves the whole program, and every caller gets the same pointer.
    // A login or password change that writes it is therefore seen by every later signed request.
    static pstruct block = {};
    return &block;
}

SignedMessage t8Request(T8Command command, int requestLength)
{
    const T8CommandInfo& info = t8CommandInfo(command);
    if (requestLength == 0)
        requestLength = info.requestLength;
    // Our own layouts: one of the command's two forms.
    assert(requestLength == info.requestLength ||
           (info.altRequestLength != 0 && requestLength == info.altRequestLength));
    const size_t overhead = COMMAND_WORD_LENGTH + RANDOM_LENGTH + SIGNATURE_LENGTH;
    // The payload is the whole frame minus the command word, random and signature. For example,
    // 512 bytes for T8_VPROGRAM_CONFIG leaves 488, and a 24-byte request leaves none. A shorter
    // length gives 0 instead of wrapping.
    const size_t payload = requestLength > static_cast<int>(overhead) ? static_cast<size_t>(requestLength) - overhead : 0;
    return SignedMessage(info.group, info.number, payload);
}

SignedMessage t8ShortRequest(T8Command command, pstruct* block, uint16_t random)
{
    SignedMessage m = t8Request(command, T8_SHORT_REQUEST_LENGTH);
    m.sign(block, random);
    return m;
}

SignedMessage t8ChangePasswordRequest(const char* macText, const char* newPassword, const uint8_t* key,
                                      uint16_t random, pstruct* working)
{
    // The block must hold the new MAC and password before signing, because the signature is keyed
    // with them.
    setKeyBlockMac(working, macText);
    setKeyBlockPassword(working, newPassword);

    SignedMessage m = t8Request(T8_CHANGE_PASSWORD);
    uint8_t* frame = m.data();
    std::memcpy(frame + 2, working->mac, MAC_LENGTH);
    frame[8] = 0;
    frame[9] = 0;
    std::memcpy(frame + 10, working->password, PASSWORD_LENGTH);
    // Signing comes before enciphering, so the signature covers the plain bytes 0-19. Each 8-byte
    // TEA block is then enciphered in place.
    m.sign(working, random);
    encrypt(key, frame + 2);
    encrypt(key, frame + 10);
    return m;
}

bool t8RepliesTo(const uint8_t* request, const uint8_t* reply, int length)
{
    // The length test comes first, so a reply shorter than 2 bytes is never read.
    return length >= 2 && reply[0] == request[0] && reply[1] == request[1];
}

bool t8ReplyMatches(const uint8_t* request, const uint8_t* reply, int length, int replyLength)
{
    if (length > T8_MAX_DATAGRAM || !t8RepliesTo(request, reply, length))
        return false;
    // With T8_REPLY_ANY, any length up to T8_MAX_DATAGRAM passes; otherwise the length must equal
    // replyLength.
    return replyLength == T8_REPLY_ANY || length == replyLength;
}

bool t8StatusReplyAccepted(const uint8_t* reply, int length)
{
    const T8CommandInfo& info = t8CommandInfo(T8_STATUS_POLL);
    return length == T8_STATUS_REPLY_LENGTH && reply[0] == info.group && reply[1] == info.number;
}

bool t8ProbeReplyMatches(const uint8_t* reply, int length, const std::string& macText, int deviceCode)
{
    const T8CommandInfo& info = t8CommandInfo(T8_PROBE);
    // The exact length check ensures bytes 20-25 exist before the MAC text is built from them.
    if (length != T8_PROBE_REPLY_LENGTH || reply[0] != info.group || reply[1] != info.number)
        return false;
    if (macText != ReceiverFactory::MACText(reply + 20))
        return false;
    return getU16be(reply + 2) == deviceCode;
}

bool t8IsReplyTo(T8Command command, const uint8_t* reply, int length, int expectedLength, bool orLonger)
{
    const T8CommandInfo& info = t8CommandInfo(command);
    // The length < 2 test guards the command-word read even when expectedLength is 0 or negative.
    if (length < 2 || length < expectedLength || (!orLonger && length != expectedLength))
        return false;
    return reply[0] == info.group && reply[1] == info.number;
}
