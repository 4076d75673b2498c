// The signed messages that the families after T8 (TPlus, TJ, T6V, T4J) send
// alike: the LAN settings, the reset and factory reset commands and the
// password change, each a SignedMessage without a command word. The builders
// are pure: values in, bytes out; the family signs with its key block
// (except the password change, which is signed with the new password and
// enciphered here) and exchanges them on its configuration sockets.
#ifndef SATLINK_CORE_FAMILYMESSAGES_H
#define SATLINK_CORE_FAMILYMESSAGES_H

#include <cstdint>
#include <string>

#include "core/ConfigGroup.h"
#include "core/Password.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"

// The key block that the TPlus, TJ and T4J families share: the last login or
// password change of any of their receivers decides the key of all of them.
// (The T8, T6V and T6VCA classes each keep a block of their own.)
pstruct* sharedFamilyKeyBlock();

// ---- LAN settings ----

// The parameters of the network message, which clear(false) leaves alone.
extern const ConfigGroup kFamilyNetworkGroup;

struct NetworkFields {
    uint8_t address[4] = {};
    uint8_t netmask[4] = {};
    uint8_t gateway[4] = {};
    uint8_t unicastStatusAddress[4] = {};
    uint16_t unicastStatusPort = 0;
    uint16_t broadcastStatusPort = 0;
    uint16_t igmp = 0;  // 4 when IGMP is on, else 0
};

// The settings to send: each member's pending value, else its current one.
// RECEIVER_IP and SUBNET_MASK must be addresses (four decimal numbers 0-255);
// the gateway and the unicast status address may also be unset or the "0"
// that clearing leaves (sent as 0.0.0.0). False, with nothing to send, for
// any other text: no octet is ever cut to 8 bits.
bool networkFieldsFrom(ValueReader& values, NetworkFields& out);

// The network message of the TPlus, TJ8 and T6V families, 46 bytes:
//
//   offset  width  order  field
//   0       4      -      RECEIVER_IP, in dotted order
//   4       4      -      SUBNET_MASK
//   8       4      -      DEFAULT_GATEWAY_IP
//   12      4      -      UNICAST_STATUS_IP
//   16      2      BE     UNICAST_STATUS_PORT
//   18      2      BE     BROADCAST_STATUS_PORT
//   20      2      BE     IGMP_ENABLE: 4 when on, else 0 (bit 2 of byte 21)
//   22      2      -      0
//   24      2      LE     random
//   26      20     -      signature over bytes 0-25
const int NETWORK_MESSAGE_LENGTH = 46;
SignedMessage networkMessage(const NetworkFields& fields);

// The T4J network message, 48 bytes: the same fields, the unicast status port
// before its address:
//
//   offset  width  order  field
//   0       4      -      RECEIVER_IP
//   4       4      -      SUBNET_MASK
//   8       4      -      DEFAULT_GATEWAY_IP
//   12      2      BE     UNICAST_STATUS_PORT
//   14      4      -      UNICAST_STATUS_IP
//   18      2      BE     BROADCAST_STATUS_PORT
//   20      2      BE     IGMP_ENABLE: 4 when on, else 0
//   22      4      -      0
//   26      2      LE     random
//   28      20     -      signature over bytes 0-27
const int T4J_NETWORK_MESSAGE_LENGTH = 48;
SignedMessage t4jNetworkMessage(const NetworkFields& fields);

// ---- Reset and factory reset ----

// 26 bytes:
//
//   offset  width  order  field
//   0       4      -      the command code (reset_command_code or
//                         factory_reset_command_code, core/Settings.h)
//   4       2      LE     random
//   6       20     -      signature over bytes 0-5
const int COMMAND_CODE_MESSAGE_LENGTH = 26;
SignedMessage commandCodeMessage(const uint8_t* code);

// ---- Password change ----

// 38 bytes, or 36 without the random field (the T4J form):
//
//   offset  width  order  field                                        sent
//   0       6      -      the receiver's MAC address                   TEA block 1
//   6       2      -      0                                            TEA block 1
//   8       8      -      the new password: its first 8 characters,    TEA block 2
//                         zero padded
//   16      2      LE     random (38-byte form only)                   plain
//   16/18   20     -      signature over the bytes before it, as they  plain
//                         were before enciphering, keyed with the MAC
//                         and the new password
//
// `block` takes the receiver's MAC (from `macText`, six hexadecimal bytes
// with single separators; bytes that cannot be read are 0) and the new
// password, and keeps them whatever the receiver later answers; blocks 1 and
// 2 are then enciphered in place with TEA under the 16-byte `key`.
const int PASSWORD_MESSAGE_LENGTH = 38;
const int T4J_PASSWORD_MESSAGE_LENGTH = 36;
SignedMessage passwordChangeMessage(pstruct* block, const std::string& macText, const char* newPassword,
                                    const uint8_t* key, SignedMessage::RandomField random);

#endif
