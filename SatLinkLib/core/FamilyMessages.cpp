/*
 * Builds the bodies of the messages shared by the later families. Network settings are first
 * gathered into NetworkFields from a ValueReader, then laid out by one routine; its two layouts
 * differ only in where the unicast status address and port go. Each builder sizes its
 * SignedMessage as the wire length less the random and signature fields. Only the password change
 * is filled, signed and enciphered here, and it writes into the key block it is given.
 */
#include "core/FamilyMessages.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/Receiver.h"

pstruct* sharedFamilyKeyBlock()
{
    // One zero-initialised block for the whole process; every caller gets the same pointer, so a
    // login through any of the three families changes the key for all of them.
    static pstruct block = {};
    return &block;
}

namespace {

const ReceiverParameter kNetworkParams[] = {RECEIVER_IP,         SUBNET_MASK,           DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP,
                                            UNICAST_STATUS_PORT, BROADCAST_STATUS_PORT, IGMP_ENABLE};

}  // namespace

const ConfigGroup kFamilyNetworkGroup = makeGroup(kNetworkParams);

bool networkFieldsFrom(ValueReader& values, NetworkFields& out)
{
    // Filled in a local copy and assigned to out only at the end, so an unreadable address leaves
    // the caller's fields untouched.
    NetworkFields f;
    const bool addressesValid = addressBytes(values.single(RECEIVER_IP)->asString(), f.address) &&
                                addressBytes(values.single(SUBNET_MASK)->asString(), f.netmask) &&
                                messageAddressBytes(values.single(DEFAULT_GATEWAY_IP), f.gateway) &&
                                messageAddressBytes(values.singleIfDeclared(UNICAST_STATUS_IP),
                                                    f.unicastStatusAddress);
    if (!addressesValid)
        return false;
    f.unicastStatusPort = fieldWord(values.singleIfDeclared(UNICAST_STATUS_PORT));
    f.broadcastStatusPort = fieldWord(values.singleIfDeclared(BROADCAST_STATUS_PORT));
    // On becomes 4, which is bit 2 of the low byte, as the wire field expects; any nonzero bit
    // counts as on.
    f.igmp = fieldBit(values.single(IGMP_ENABLE)) != 0 ? 4 : 0;
    out = f;
    return true;
}

namespace {

// Where each layout puts the fields after the first three addresses.
struct NetworkLayout {
    int length;
    int unicastAddress;
    int unicastPort;
};

SignedMessage networkLayout(const NetworkFields& f, const NetworkLayout& layout)
{
    SignedMessage m(static_cast<size_t>(layout.length) - RANDOM_LENGTH - SIGNATURE_LENGTH);
    uint8_t* p = m.data();
    std::memcpy(p + 0, f.address, 4);
    std::memcpy(p + 4, f.netmask, 4);
    std::memcpy(p + 8, f.gateway, 4);
    // Only these two offsets move: 12 and 16 in the 46-byte form, 14 and 12 in the T4J form; bytes
    // 18 to 21 sit at the same offsets in both.
    std::memcpy(p + layout.unicastAddress, f.unicastStatusAddress, 4);
    putU16be(p + layout.unicastPort, f.unicastStatusPort);
    putU16be(p + 18, f.broadcastStatusPort);
    putU16be(p + 20, f.igmp);
    return m;
}

}  // namespace

SignedMessage networkMessage(const NetworkFields& f) { return networkLayout(f, {NETWORK_MESSAGE_LENGTH, 12, 16}); }

SignedMessage t4jNetworkMessage(const NetworkFields& f)
{
    return networkLayout(f, {T4J_NETWORK_MESSAGE_LENGTH, 14, 12});
}

SignedMessage commandCodeMessage(const uint8_t* code)
{
    SignedMessage m(COMMAND_CODE_MESSAGE_LENGTH - RANDOM_LENGTH - SIGNATURE_LENGTH);
    std::memcpy(m.data(), code, 4);
    return m;
}

SignedMessage passwordChangeMessage(pstruct* block, const std::string& macText, const char* newPassword,
                                    const uint8_t* key, SignedMessage::RandomField random)
{
    // Cleared first so that MAC bytes that cannot be read end up 0 instead of keeping the previous
    // receiver's bytes.
    std::memset(block->mac, 0, sizeof block->mac);
    setKeyBlockMac(block, macText.c_str());
    setKeyBlockPassword(block, newPassword);
    SignedMessage m(16, random);
    uint8_t* p = m.data();
    std::memcpy(p, block->mac, 6);
    std::memcpy(p + 8, block->password, 8);
    // Signed over the plain bytes and only then enciphered; reversing the order would sign the
    // ciphertext instead.
    m.sign(block);
    encrypt(key, p);
    encrypt(key, p + 8);
    return m;
}
