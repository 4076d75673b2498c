// The remap table of a T8 receiver: an enable word and 16 rules, set with
// T8_REMAP_RULES and reported by the T8_REMAP_READ reply. Two forms: the IP
// form (rules of 16 bytes) of the models without IP_REMAP_GATEWAY, and the
// MIP form (rules of 26 bytes, with gateway, ports and a source remap switch)
// of the models with it.
#ifndef SATLINK_T8_T8REMAPMESSAGE_H
#define SATLINK_T8_T8REMAPMESSAGE_H

#include <cstdint>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

class Receiver;

const int T8_REMAP_RULE_COUNT = 16;
const int T8_IP_REMAP_REQUEST_LENGTH = 282;
const int T8_MIP_REMAP_REQUEST_LENGTH = 442;
const int T8_IP_REMAP_REPLY_LENGTH = 260;
const int T8_MIP_REMAP_REPLY_LENGTH = 420;

// Enable word.
const uint16_t T8_REMAP_OFF = 0;
const uint16_t T8_REMAP_ON = 1;
const uint16_t T8_REMAP_ON_MCAST_SOURCE = 2;

struct T8RemapRule {
    uint16_t action = 0;  // 0 no rule, 1 normal, 2 forward, 3 discard
    uint16_t ttl = 0;
    uint8_t original[4] = {};
    uint8_t replacement[4] = {};
    uint8_t mask[4] = {};
    // MIP form only.
    uint8_t gateway[4] = {};
    uint16_t originalPort = 0;
    uint16_t newPort = 0;
    uint16_t sourceRemap = 0;
};

struct T8RemapTable {
    bool mip = false;
    uint16_t enable = T8_REMAP_OFF;
    T8RemapRule rules[T8_REMAP_RULE_COUNT];
};

// The action code of an IP_REMAP_ACTION value: its value text "Normal" 1,
// "Forward" 2, "Discard" 3; anything else 0.
uint16_t t8RemapActionCode(const ParameterValue* action);

// The table to send in form `mip`, from every entry's pending value, else its
// current one. The enable word is 0 while IP_REMAP_ENABLE is off, else 2 when
// the model's MCAST_SOURCE_REMAP is on, else 1. complete() of the reader
// turns false when a value used is set in neither value set.
T8RemapTable t8RemapTableFrom(ValueReader& values, bool mip);

// T8_REMAP_RULES (numbers big-endian, addresses in dotted order), IP form
// 282 bytes, MIP form 442 bytes:
//
//   offset      width  order  field
//   0           1      -      0x80
//   1           1      -      0x09
//   2           2      BE     enable: 0 off, 1 on, 2 on with multicast
//                             source remapping
//   4+16i       16     -      IP rule i, i = 0..15 (IP form):
//   4+26i       26     -      MIP rule i, i = 0..15 (MIP form):
//     +0        2      BE       action: 0 no rule, 1 normal, 2 forward,
//                               3 discard
//     +2        2      BE       TTL
//     +4        4      -        original address
//     +8        4      -        new address
//     +12       4      -        mask
//     +16       4      -        gateway             (MIP form)
//     +20       2      BE       original port       (MIP form)
//     +22       2      BE       new port            (MIP form)
//     +24       2      BE       source remap, 0/1   (MIP form)
//   260 / 420   2      LE     random
//   262 / 422   20     -      signature over the bytes before it
//
// Returned unsigned: the caller signs it with the family's key block.
SignedMessage t8RemapRequest(const T8RemapTable& table);

// T8_REMAP_READ reply, exactly 260 bytes (IP form) or 420 (MIP form): bytes
// 0-1 0x80 0x0A, then the bytes 2 onwards of T8_REMAP_RULES up to its
// `random`. False for any other length or command word.
bool t8DecodeRemapReply(const uint8_t* reply, int length, bool mip, T8RemapTable& out);

// The value texts of a read-back: MCAST_SOURCE_REMAP "0", then by the enable
// word IP_REMAP_ENABLE "0" (0), "1" (1), or MCAST_SOURCE_REMAP "1" and
// IP_REMAP_ENABLE "1" (2), any other word leaving IP_REMAP_ENABLE alone
// (each single value only for a model that declares it); then every rule's
// entries, the MIP ones for the MIP form.
ValueTexts t8RemapValueTexts(const T8RemapTable& table, const Receiver& receiver);

#endif
