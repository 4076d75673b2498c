// The network settings of a T8 receiver: the T8_NETWORK_CONFIG request that
// sets them and the T8_NETWORK_READ reply that reports them.
#ifndef SATLINK_T8_T8NETWORKMESSAGE_H
#define SATLINK_T8_T8NETWORKMESSAGE_H

#include <cstdint>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

const int T8_NETWORK_REPLY_LENGTH = 18;

// Bits of the network flags word.
const uint16_t T8_NET_DHCP = 0x0002;
const uint16_t T8_NET_IGMP = 0x0004;

struct T8NetworkSettings {
    uint8_t address[4] = {};
    uint8_t netmask[4] = {};
    uint8_t gateway[4] = {};
    uint16_t commandPort = 0;
    uint16_t flags = 0;
};

// Why the settings to send could not be taken.
enum T8NetworkRefusal {
    T8_NETWORK_OK,
    T8_NETWORK_UNSET,        // a value is set in neither value set
    T8_NETWORK_BAD_ADDRESS,  // an address is not four numbers 0-255
    T8_NETWORK_BAD_PORT,     // the command port is outside 1-65535
};

// The settings to send: each member's pending value, else its current one.
// RECEIVER_IP, SUBNET_MASK and DEFAULT_GATEWAY_IP must be four decimal
// numbers 0-255 and COMMAND_PORT a number 1-65535; otherwise nothing is to be
// sent and the reason is returned.
T8NetworkRefusal t8NetworkSettingsFrom(Receiver& receiver, T8NetworkSettings& out);

// T8_NETWORK_CONFIG, 40 bytes:
//
//   offset  width  order  field
//   0       1      -      0x80
//   1       1      -      0x01
//   2       4      -      receiver address, dotted order
//   6       4      -      subnet mask, dotted order
//   10      4      -      default gateway, dotted order
//   14      2      BE     command port
//   16      2      BE     flags: bit 2 IGMP, bit 1 DHCP; other bits 0
//   18      2      LE     random
//   20      20     -      signature over bytes 0-19
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8NetworkRequest(const T8NetworkSettings& settings);

// T8_NETWORK_READ reply, exactly 18 bytes: bytes 0-1 0x80 0x0E, bytes 2-17
// laid out as bytes 2-17 of T8_NETWORK_CONFIG. False for any other length or
// command word.
bool t8DecodeNetworkReply(const uint8_t* reply, int length, T8NetworkSettings& out);

// The value texts of a read-back: RECEIVER_IP, SUBNET_MASK,
// DEFAULT_GATEWAY_IP, COMMAND_PORT, IGMP_ENABLE, and DHCP_ENABLE for models
// that declare it.
ValueTexts t8NetworkValueTexts(const T8NetworkSettings& settings, const Receiver& receiver);

#endif
