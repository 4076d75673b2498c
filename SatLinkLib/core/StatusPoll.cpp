/*
 * Decides whether a datagram is a given receiver's status packet, and polls for one. run hands the
 * fixed request, a try plan and accepts (as its filter) to Exchange::run, which fills the caller's
 * buffer. familyStatusRule builds the rule from the family table.
 */
#include "core/StatusPoll.h"

#include "core/Exchange.h"
#include "core/ReceiverFactory.h"

const uint8_t StatusPoll::REQUEST[REQUEST_LENGTH] = {'G', 'G', 'H', 'H', 'I', 'I'};

StatusPacketRule familyStatusRule(ReceiverFamilyId family, int typeCode, int altTypeCode)
{
    const ReceiverFamily& f = receiverFamily(family);
    return StatusPacketRule{f.statusLength, f.statusMacOffset, 32, typeCode, altTypeCode};
}

bool StatusPoll::accepts(const StatusPacketRule& rule, const std::string& macText, const uint8_t* packet, int length)
{
    if (packet == nullptr || length != rule.length || rule.macOffset < 0 || rule.macOffset + 6 > length ||
        rule.typeOffset < 0 || rule.typeOffset >= length)
        return false;
    // An empty macText rejects every packet, so a receiver with no MAC text never matches.
    if (macText.empty() || ReceiverFactory::MACText(packet + rule.macOffset) != macText)
        return false;
    const int code = packet[rule.typeOffset];
    return code == rule.typeCode || (rule.altTypeCode >= 0 && code == rule.altTypeCode);
}

int StatusPoll::run(UdpSocket* socket, const StatusPacketRule& rule, const std::string& macText, int waitMs,
                    uint8_t* buffer, int capacity)
{
    // A buffer smaller than the packet length could never hold a match, so no request is sent.
    if (buffer == nullptr || capacity < rule.length)
        return 0;
    const Exchange::Plan plan = {TRIES, waitMs, Exchange::REFUSED_ENDS_TRY, nullptr};
    const int n = Exchange::run(
        socket, REQUEST, sizeof REQUEST, plan,
        [&rule, &macText](const uint8_t* d, int length) { return accepts(rule, macText, d, length); }, buffer,
        static_cast<size_t>(capacity));
    return n > 0 ? n : 0;
}
