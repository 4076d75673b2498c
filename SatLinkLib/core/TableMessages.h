// The table messages that the TPlus and TJ families send alike: the CA program
// list, the mini-PAT, the CAM watchdog interval, the fixed key table and the
// IP remap rules, with their read-back replies; and the frame of every table
// message of the families after T8: a command word (00 02 write, 00 01 read),
// a payload, `random` and the signature (core/SignedMessage.h).
//
// The builders are pure: values in, bytes out (unsigned: the family signs
// with its key block). A builder that meets a value it must not send answers
// false and nothing is sent: every PID is a whole number 0-8191 (8191 marks a
// free entry) and every address four decimal numbers 0-255 (the "0" that
// clearing leaves, and an unset value, are 0.0.0.0). The decoders take a
// reply of exactly its length and give the value texts a read-back stores.
#ifndef SATLINK_CORE_TABLEMESSAGES_H
#define SATLINK_CORE_TABLEMESSAGES_H

#include <cstdint>

#include "core/ConfigGroup.h"
#include "core/SignedMessage.h"
#include "core/TableStore.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const uint8_t TABLE_READ = 0x01;
const uint8_t TABLE_WRITE = 0x02;

// The configuration groups of the CA programs (CA_PROGRAM_NUMBER), the
// mini-PAT (PROGRAM_NUMBER, PMT_PID), the CAM watchdog interval
// (CAM_WATCHDOG_INTERVAL) and the fixed keys (FIXED_KEY_PID, FIXED_KEY,
// FIXED_KEY_SIGN): their members, the tables among them (core/ConfigGroup.h).
// The IP remap group is each family's (its members differ).
extern const ConfigGroup kCaProgramGroup;
extern const ConfigGroup kMiniPatGroup;
extern const ConfigGroup kCamWatchdogIntervalGroup;
extern const ConfigGroup kFixedKeyTableGroup;

// A zero-filled table message of `length` bytes in all with the command word
// 00 `command` (00 00 for the one read that uses it).
SignedMessage tableMessage(uint8_t command, int length);

// A PID text as it is sent: a whole number 0-8191; false for anything else
// (an unset value included).
bool pidField(const ParameterValue* v, uint16_t& pid);

// ---- CA program list ----
//
// Write and read request, 56 bytes:
//   offset  width  order  field
//   0       2      -      00 02 (write) / 00 01 (read)
//   2+2i    2      BE     CA_PROGRAM_NUMBER entry i, i = 0..15 (0 in a read)
//   34      2      LE     random
//   36      20     -      signature over bytes 0-35
// Read reply, 66 bytes:
//   0       2      -      not interpreted
//   2+2i    2      BE     CA_PROGRAM_NUMBER entry i
//   34+2i   2      BE     CA_PROGRAM_STATUS entry i (0/1 no program,
//                         2 searching, 3/4 decoding)
const int CA_TABLE_ENTRIES = 16;
const int CA_MESSAGE_LENGTH = 56;
const int CA_REPLY_LENGTH = 66;
struct CaProgramTable {
    uint16_t programs[CA_TABLE_ENTRIES] = {};
    uint16_t states[CA_TABLE_ENTRIES] = {};
};
CaProgramTable caProgramTableFrom(ValueReader& values);
SignedMessage caProgramMessage(const CaProgramTable& table);
bool decodeCaProgramReply(const uint8_t* reply, int length, CaProgramTable& out);
// CA_PROGRAM_NUMBER and CA_PROGRAM_STATUS entries, as decimal texts.
ValueTexts caProgramValueTexts(const CaProgramTable& table);
// A read reply straight to caProgramValueTexts (the decoder a read-back step
// takes, core/Receiver.h readTableGroup); false when it is not one.
bool caProgramReplyTexts(const uint8_t* reply, int length, ValueTexts& texts);

// ---- Mini-PAT ----
//
// Write, read request and reply, 88 bytes:
//   offset  width  order  field
//   0       2      -      00 02 (write) / 00 01 (read)
//   2+4i    2      BE     PROGRAM_NUMBER entry i, i = 0..15
//   4+4i    2      BE     PMT_PID entry i
//   66      2      LE     random
//   68      20     -      signature over bytes 0-67
const int PAT_ENTRIES = 16;
const int PAT_MESSAGE_LENGTH = 88;
struct MiniPat {
    uint16_t programs[PAT_ENTRIES] = {};
    uint16_t pmtPids[PAT_ENTRIES] = {};
};
// False when a PMT_PID is not a PID.
bool miniPatFrom(ValueReader& values, MiniPat& out);
SignedMessage miniPatMessage(const MiniPat& pat);
bool decodeMiniPatReply(const uint8_t* reply, int length, MiniPat& out);
// PROGRAM_NUMBER and PMT_PID entries, as unsigned decimal texts.
ValueTexts miniPatValueTexts(const MiniPat& pat);
// A read reply straight to miniPatValueTexts; false when it is not one.
bool miniPatReplyTexts(const uint8_t* reply, int length, ValueTexts& texts);

// ---- CAM watchdog interval ----
//
// Write, read request and reply, 26 bytes:
//   offset  width  order  field
//   0       2      -      00 02 (write) / 00 01 (read)
//   2       2      BE     CAM_WATCHDOG_INTERVAL (0 in a read)
//   4       2      LE     random
//   6       20     -      signature over bytes 0-5
const int CAM_WATCHDOG_MESSAGE_LENGTH = 26;
SignedMessage camWatchdogMessage(uint16_t interval);
bool decodeCamWatchdogReply(const uint8_t* reply, int length, uint16_t& interval);
// A read reply straight to its CAM_WATCHDOG_INTERVAL text; false when it is
// not one.
bool camWatchdogReplyTexts(const uint8_t* reply, int length, ValueTexts& texts);

// ---- Fixed key table ----
//
// Write, read request and reply, 664 bytes:
//   offset   width  order  field
//   0        2      -      00 02 (write) / 00 01 (read)
//   2+10i    2      BE     entry i, i = 0..63: FIXED_KEY_PID, with bit 0x2000
//                          set for an odd key (FIXED_KEY_SIGN on)
//   4+10i    8      -      entry i: the 8 bytes of FIXED_KEY, first byte first
//   2-641    640    -      in a write, the 64 entries enciphered as a whole
//                          with encryptCSAkeys (80 blocks of 8 bytes that do
//                          not follow the entries) before signing
//   642      2      LE     random
//   644      20     -      signature over bytes 0-643 (the enciphered entries)
// A read request carries nothing enciphered; the reply's entries are taken
// as received.
const int FIXED_KEY_ENTRIES = 64;
const int FIXED_KEY_MESSAGE_LENGTH = 664;
struct FixedKeyTable {
    uint16_t words[FIXED_KEY_ENTRIES] = {};
    uint8_t keys[FIXED_KEY_ENTRIES][8] = {};
};
// The table from the PENDING entries of `tables` alone: every entry of
// FIXED_KEY_PID, FIXED_KEY_SIGN and FIXED_KEY must have been set (a pending
// entry never falls back to bytes read from the receiver, which may be
// enciphered), and every PID must be one; false otherwise. A key text gives
// its first eight pairs of hexadecimal digits; a byte that cannot be read is
// 0.
bool fixedKeyTableFrom(const TableStore& tables, FixedKeyTable& out);
// The write, its entries enciphered; the caller signs it.
SignedMessage fixedKeyMessage(const FixedKeyTable& table);
bool decodeFixedKeyReply(const uint8_t* reply, int length, FixedKeyTable& out);
// FIXED_KEY_PID (word & 0x1FFF), FIXED_KEY_SIGN (bit 0x2000) and FIXED_KEY
// (16 lower-case hexadecimal digits) entries.
ValueTexts fixedKeyValueTexts(const FixedKeyTable& table);

// ---- IP remap rules ----
//
// Write, read request and reply, 282 bytes:
//   offset    width  order  field
//   0         2      -      00 02 (write) / 00 01 (read)
//   2         2      BE     enable word: 0 off, 1 on (2 on, with multicast
//                           source remapping, in the families that have it)
//   4+16i     2      BE     rule i, i = 0..15: action (1 Normal, 2 Forward,
//                           3 Discard, 0 anything else)
//   6+16i     2      BE     IP_REMAP_TTL
//   8+16i     4      -      ORIGINAL_IP
//   12+16i    4      -      NEW_IP
//   16+16i    4      -      IP_REMAP_MASK
//   260       2      LE     random
//   262       20     -      signature over bytes 0-261
const int IP_REMAP_RULES = 16;
const int IP_REMAP_MESSAGE_LENGTH = 282;
struct IpRemapRule {
    uint16_t action = 0;
    uint16_t ttl = 0;
    uint8_t original[4] = {};
    uint8_t replacement[4] = {};
    uint8_t mask[4] = {};
};
struct IpRemapTable {
    uint16_t enable = 0;
    IpRemapRule rules[IP_REMAP_RULES];
};
// The rules and the enable word (IP_REMAP_ENABLE on or off; 2 when it is on
// and `multicastSourceRemap` and MCAST_SOURCE_REMAP are on). False when an
// address is not one.
bool ipRemapTableFrom(ValueReader& values, bool multicastSourceRemap, IpRemapTable& out);
SignedMessage ipRemapMessage(const IpRemapTable& table);
bool decodeIpRemapReply(const uint8_t* reply, int length, IpRemapTable& out);
// The rules' entries: ORIGINAL_IP, NEW_IP, IP_REMAP_MASK, IP_REMAP_TTL and
// IP_REMAP_ACTION (the word as received). The enable word is each family's.
ValueTexts ipRemapRuleValueTexts(const IpRemapTable& table);

#endif
