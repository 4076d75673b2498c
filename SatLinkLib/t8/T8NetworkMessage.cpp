/*
 * Carries the T8 network settings between a receiver's values and the wire. t8NetworkSettingsFrom
 * validates and collects them, and t8NetworkRequest lays them into an unsigned T8_NETWORK_CONFIG
 * for the caller to sign. On the way back, t8DecodeNetworkReply reads a T8_NETWORK_READ reply, and
 * t8NetworkValueTexts turns the result into value texts.
 */
#include "t8/T8NetworkMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

namespace {

// A set address text of four numbers 0-255 into `out`.
T8NetworkRefusal takeAddress(ValueReader& values, ReceiverParameter p, uint8_t out[4])
{
    // The unset check comes first, so an unset address reports T8_NETWORK_UNSET rather than a bad
    // address. The bytes are converted only after isAddressText has accepted the text.
    const ParameterValue* v = values.single(p);
    if (!v->isSet())
        return T8_NETWORK_UNSET;
    const std::string text = v->asString();
    if (!isAddressText(text))
        return T8_NETWORK_BAD_ADDRESS;
    lenientAddressBytes(text, out);
    return T8_NETWORK_OK;
}

}  // namespace

T8NetworkRefusal t8NetworkSettingsFrom(Receiver& receiver, T8NetworkSettings& out)
{
    ValueReader values(receiver);
    // Built in a local copy so `out` is left untouched whenever a value is refused.
    T8NetworkSettings s;
    T8NetworkRefusal r;
    // Checked in a fixed order: address, mask, gateway, port, IGMP, then DHCP. The first failure
    // is the reason returned.
    if ((r = takeAddress(values, RECEIVER_IP, s.address)) != T8_NETWORK_OK)
        return r;
    if ((r = takeAddress(values, SUBNET_MASK, s.netmask)) != T8_NETWORK_OK)
        return r;
    if ((r = takeAddress(values, DEFAULT_GATEWAY_IP, s.gateway)) != T8_NETWORK_OK)
        return r;

    const ParameterValue* port = values.single(COMMAND_PORT);
    if (!port->isSet())
        return T8_NETWORK_UNSET;
    const int64_t number = port->asLong();
    // The range check runs before the narrowing cast; without it, 70000 would silently become 4464
    // in 16 bits.
    if (number < 1 || number > 65535)
        return T8_NETWORK_BAD_PORT;
    s.commandPort = static_cast<uint16_t>(number);

    const ParameterValue* igmp = values.single(IGMP_ENABLE);
    if (!igmp->isSet())
        return T8_NETWORK_UNSET;
    if (igmp->asFlag())
        s.flags = static_cast<uint16_t>(s.flags | T8_NET_IGMP);
    // DHCP is required only where the model declares it. Models without it send the DHCP bit
    // clear.
    if (receiver.hasParameter(DHCP_ENABLE)) {
        const ParameterValue* dhcp = values.single(DHCP_ENABLE);
        if (!dhcp->isSet())
            return T8_NETWORK_UNSET;
        if (dhcp->asFlag())
            s.flags = static_cast<uint16_t>(s.flags | T8_NET_DHCP);
    }
    out = s;
    return T8_NETWORK_OK;
}

SignedMessage t8NetworkRequest(const T8NetworkSettings& s)
{
    SignedMessage m = t8Request(T8_NETWORK_CONFIG);
    uint8_t* f = m.data();
    std::memcpy(f + 2, s.address, 4);
    std::memcpy(f + 6, s.netmask, 4);
    std::memcpy(f + 10, s.gateway, 4);
    putU16be(f + 14, s.commandPort);
    // Only the IGMP and DHCP bits are sent; any other bit in flags is dropped.
    putU16be(f + 16, static_cast<uint16_t>(s.flags & (T8_NET_IGMP | T8_NET_DHCP)));
    return m;
}

bool t8DecodeNetworkReply(const uint8_t* reply, int length, T8NetworkSettings& out)
{
    // t8IsReplyTo checks the command word and demands exactly 18 bytes, so the fixed offsets below
    // stay inside the reply.
    if (!t8IsReplyTo(T8_NETWORK_READ, reply, length, T8_NETWORK_REPLY_LENGTH))
        return false;
    T8NetworkSettings s;
    std::memcpy(s.address, reply + 2, 4);
    std::memcpy(s.netmask, reply + 6, 4);
    std::memcpy(s.gateway, reply + 10, 4);
    s.commandPort = getU16be(reply + 14);
    // The whole flags word is kept. The value texts look only at the two known bits.
    s.flags = getU16be(reply + 16);
    out = s;
    return true;
}

ValueTexts t8NetworkValueTexts(const T8NetworkSettings& s, const Receiver& receiver)
{
    ValueTexts out;
    addSingle(out, RECEIVER_IP, addressText(s.address));
    addSingle(out, SUBNET_MASK, addressText(s.netmask));
    addSingle(out, DEFAULT_GATEWAY_IP, addressText(s.gateway));
    addSingle(out, COMMAND_PORT, unsignedText(s.commandPort));
    addSingle(out, IGMP_ENABLE, flagText(s.flags & T8_NET_IGMP));
    if (receiver.hasParameter(DHCP_ENABLE))
        addSingle(out, DHCP_ENABLE, flagText(s.flags & T8_NET_DHCP));
    return out;
}
