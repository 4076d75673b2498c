/*
 * Builds and reads the signed table-write messages for the CA program list, the mini-PAT, the CAM
 * watchdog interval, the fixed key table and the IP remap rules. Each table follows one path: a
 * ...From function gathers it from parameter values, and a ...Message function lays it out
 * big-endian in a SignedMessage payload from byte 2. A decode...Reply function reads the same
 * layout back from a reply of exact length, and a ...ValueTexts function turns it into entry
 * texts.
 */
#include "core/TableMessages.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Keycrypt.h"
#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/Receiver.h"
#include "core/itoa.h"

namespace {

// tableMessage subtracts this from a table's full message length to size the payload.
const int kFrameOverhead = static_cast<int>(COMMAND_WORD_LENGTH + RANDOM_LENGTH + SIGNATURE_LENGTH);
// 8191 is the largest 13-bit value, matching the 0x1FFF mask that fixedKeyValueTexts applies to
// the PID.
const uint16_t kFreePid = 8191;

const ReceiverParameter kCaProgramMembers[] = {CA_PROGRAM_NUMBER};
const ReceiverParameter kMiniPatMembers[] = {PROGRAM_NUMBER, PMT_PID};
const ReceiverParameter kCamWatchdogMembers[] = {CAM_WATCHDOG_INTERVAL};
const ReceiverParameter kFixedKeyMembers[] = {FIXED_KEY_PID, FIXED_KEY, FIXED_KEY_SIGN};

// Up to eight pairs of hexadecimal digits; a byte that cannot be read is 0.
void keyBytes(const std::string& text, uint8_t out[8])
{
    // Zero-filling first leaves at 0 every byte after a bad pair and any byte past the end of the
    // text.
    std::memset(out, 0, 8);
    // The bound 2k+1 < size leaves a lone final digit unread, so "a1B2c" gives a1 b2 followed by
    // six zero bytes.
    for (size_t k = 0; k < 8 && 2 * k + 1 < text.size(); ++k) {
        const char hi = text[2 * k];
        const char lo = text[2 * k + 1];
        if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo)))
            return;
        const auto nibble = [](char c) {
            // tolower lets 'A'-'F' read as 'a'-'f'.
            return static_cast<uint8_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                     : std::tolower(c) - 'a' + 10);
        };
        out[k] = static_cast<uint8_t>(nibble(hi) << 4 | nibble(lo));
    }
}

}  // namespace

const ConfigGroup kCaProgramGroup = makeGroup(kCaProgramMembers, kCaProgramMembers);
const ConfigGroup kMiniPatGroup = makeGroup(kMiniPatMembers, kMiniPatMembers);
const ConfigGroup kCamWatchdogIntervalGroup = makeGroup(kCamWatchdogMembers);
const ConfigGroup kFixedKeyTableGroup = makeGroup(kFixedKeyMembers, kFixedKeyMembers);

SignedMessage tableMessage(uint8_t command, int length)
{
    const int payload = length - kFrameOverhead;
    // A length not above the overhead gives an empty payload instead of a negative size.
    return SignedMessage(0x00, command, static_cast<size_t>(payload > 0 ? payload : 0));
}

bool pidField(const ParameterValue* v, uint16_t& pid)
{
    // v must not be null. pid is written only on success, so a failed parse leaves the caller's
    // value as it was.
    if (!v->isSet())
        return false;
    const std::string text = v->getM_value();
    // Only 1 to 4 decimal digits pass: "0100" gives 100, while "+1", "-1" and "12345" fail.
    if (text.empty() || text.size() > 4)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    if (value > kFreePid)
        return false;
    pid = static_cast<uint16_t>(value);
    return true;
}

// ---- CA program list ----

CaProgramTable caProgramTableFrom(ValueReader& values)
{
    CaProgramTable t;
    for (int i = 0; i < CA_TABLE_ENTRIES; ++i)
        t.programs[i] = fieldWord(values.entry(CA_PROGRAM_NUMBER, i));
    return t;
}

SignedMessage caProgramMessage(const CaProgramTable& t)
{
    SignedMessage m = tableMessage(TABLE_WRITE, CA_MESSAGE_LENGTH);
    // Entry i goes to payload bytes 2+2i, so entry 15 ends at byte 33.
    for (int i = 0; i < CA_TABLE_ENTRIES; ++i)
        putU16be(m.data() + 2 + 2 * i, t.programs[i]);
    return m;
}

bool decodeCaProgramReply(const uint8_t* reply, int length, CaProgramTable& out)
{
    // A reply of any other length returns false before out is touched.
    if (reply == nullptr || length != CA_REPLY_LENGTH)
        return false;
    const PacketReader r(reply, length);
    for (int i = 0; i < CA_TABLE_ENTRIES; ++i) {
        out.programs[i] = r.u16(2 + 2 * i);
        // The states follow the program words, starting at byte 34.
        out.states[i] = r.u16(34 + 2 * i);
    }
    return true;
}

ValueTexts caProgramValueTexts(const CaProgramTable& t)
{
    ValueTexts out;
    for (int i = 0; i < CA_TABLE_ENTRIES; ++i) {
        addEntry(out, CA_PROGRAM_NUMBER, i, unsignedText(t.programs[i]));
        addEntry(out, CA_PROGRAM_STATUS, i, unsignedText(t.states[i]));
    }
    return out;
}

bool caProgramReplyTexts(const uint8_t* reply, int length, ValueTexts& texts)
{
    CaProgramTable table;
    if (!decodeCaProgramReply(reply, length, table))
        return false;
    texts = caProgramValueTexts(table);
    return true;
}

// ---- Mini-PAT ----

bool miniPatFrom(ValueReader& values, MiniPat& out)
{
    MiniPat pat;
    for (int i = 0; i < PAT_ENTRIES; ++i) {
        pat.programs[i] = fieldWord(values.entry(PROGRAM_NUMBER, i));
        const ParameterValue* pmt = values.entry(PMT_PID, i);
        // Unset PMT PID entries are not checked. A set one that fails pidField fails the whole
        // table, and out is assigned only after every entry passes.
        if (pmt->isSet() && !pidField(pmt, pat.pmtPids[i]))
            return false;
    }
    out = pat;
    return true;
}

SignedMessage miniPatMessage(const MiniPat& pat)
{
    SignedMessage m = tableMessage(TABLE_WRITE, PAT_MESSAGE_LENGTH);
    for (int i = 0; i < PAT_ENTRIES; ++i) {
        // Each entry takes 4 bytes, with the program number at 2+4i and the PMT PID at 4+4i, so
        // entry 1 uses bytes 6-9.
        putU16be(m.data() + 2 + 4 * i, pat.programs[i]);
        putU16be(m.data() + 4 + 4 * i, pat.pmtPids[i]);
    }
    return m;
}

bool decodeMiniPatReply(const uint8_t* reply, int length, MiniPat& out)
{
    // Replies are expected at the same length as the write message.
    if (reply == nullptr || length != PAT_MESSAGE_LENGTH)
        return false;
    const PacketReader r(reply, length);
    for (int i = 0; i < PAT_ENTRIES; ++i) {
        out.programs[i] = r.u16(2 + 4 * i);
        out.pmtPids[i] = r.u16(4 + 4 * i);
    }
    return true;
}

ValueTexts miniPatValueTexts(const MiniPat& pat)
{
    ValueTexts out;
    for (int i = 0; i < PAT_ENTRIES; ++i) {
        addEntry(out, PROGRAM_NUMBER, i, unsignedText(pat.programs[i]));
        addEntry(out, PMT_PID, i, unsignedText(pat.pmtPids[i]));
    }
    return out;
}

bool miniPatReplyTexts(const uint8_t* reply, int length, ValueTexts& texts)
{
    MiniPat pat;
    if (!decodeMiniPatReply(reply, length, pat))
        return false;
    texts = miniPatValueTexts(pat);
    return true;
}

// ---- CAM watchdog interval ----

SignedMessage camWatchdogMessage(uint16_t interval)
{
    SignedMessage m = tableMessage(TABLE_WRITE, CAM_WATCHDOG_MESSAGE_LENGTH);
    putU16be(m.data() + 2, interval);
    return m;
}

bool decodeCamWatchdogReply(const uint8_t* reply, int length, uint16_t& interval)
{
    if (reply == nullptr || length != CAM_WATCHDOG_MESSAGE_LENGTH)
        return false;
    interval = getU16be(reply + 2);
    return true;
}

bool camWatchdogReplyTexts(const uint8_t* reply, int length, ValueTexts& texts)
{
    uint16_t interval = 0;
    if (!decodeCamWatchdogReply(reply, length, interval))
        return false;
    // The CA program and mini-PAT reply functions assign a fresh set, but this one clears texts
    // and then adds the single value.
    texts.clear();
    addSingle(texts, CAM_WATCHDOG_INTERVAL, unsignedText(interval));
    return true;
}

// ---- Fixed key table ----

bool fixedKeyTableFrom(const TableStore& tables, FixedKeyTable& out)
{
    FixedKeyTable t;
    for (int i = 0; i < FIXED_KEY_ENTRIES; ++i) {
        // The three values come from row i of the pending parameters. A missing slot, or an unset
        // sign or key, fails the whole table.
        const ParameterValue* pid = tables.slot(FIXED_KEY_PID, PENDING_PARAMETERS, 0, i);
        const ParameterValue* sign = tables.slot(FIXED_KEY_SIGN, PENDING_PARAMETERS, 0, i);
        const ParameterValue* key = tables.slot(FIXED_KEY, PENDING_PARAMETERS, 0, i);
        if (pid == nullptr || sign == nullptr || key == nullptr || !sign->isSet() || !key->isSet())
            return false;
        uint16_t word = 0;
        if (!pidField(pid, word))
            return false;
        // The sign sets bit 13 above the 13-bit PID, so PID 256 with the sign gives 0x2100.
        t.words[i] = static_cast<uint16_t>(word | (fieldBit(sign) ? 0x2000u : 0u));
        keyBytes(key->getM_value(), t.keys[i]);
    }
    out = t;
    return true;
}

SignedMessage fixedKeyMessage(const FixedKeyTable& t)
{
    SignedMessage m = tableMessage(TABLE_WRITE, FIXED_KEY_MESSAGE_LENGTH);
    uint8_t* p = m.data();
    for (int i = 0; i < FIXED_KEY_ENTRIES; ++i) {
        // Entries are 10 bytes each from byte 2, a 2-byte word followed by the 8 key bytes, so
        // entry 1 starts at byte 12.
        putU16be(p + 2 + 10 * i, t.words[i]);
        std::memcpy(p + 4 + 10 * i, t.keys[i], 8);
    }
    // Encryption runs in place over the whole entry block, so it must come after every word and
    // key is written.
    encryptCSAkeys(p + 2, FIXED_KEY_ENTRIES);
    return m;
}

bool decodeFixedKeyReply(const uint8_t* reply, int length, FixedKeyTable& out)
{
    if (reply == nullptr || length != FIXED_KEY_MESSAGE_LENGTH)
        return false;
    for (int i = 0; i < FIXED_KEY_ENTRIES; ++i) {
        out.words[i] = getU16be(reply + 2 + 10 * i);
        // The key bytes are copied as they stand in the reply.
        std::memcpy(out.keys[i], reply + 4 + 10 * i, 8);
    }
    return true;
}

ValueTexts fixedKeyValueTexts(const FixedKeyTable& t)
{
    ValueTexts out;
    for (int i = 0; i < FIXED_KEY_ENTRIES; ++i) {
        // The PID is the low 13 bits and the sign is bit 13, which undoes the packing done in
        // fixedKeyTableFrom.
        addEntry(out, FIXED_KEY_PID, i, unsignedText(t.words[i] & 0x1FFFu));
        addEntry(out, FIXED_KEY_SIGN, i, flagText((t.words[i] & 0x2000u) != 0));
        // The 16 hex digits plus the terminator fill the 17 bytes.
        char key[17];
        const uint8_t* k = t.keys[i];
        std::snprintf(key, sizeof key, "%02x%02x%02x%02x%02x%02x%02x%02x", k[0], k[1], k[2], k[3], k[4], k[5], k[6],
                      k[7]);
        addEntry(out, FIXED_KEY, i, key);
    }
    return out;
}

// ---- IP remap rules ----

bool ipRemapTableFrom(ValueReader& values, bool multicastSourceRemap, IpRemapTable& out)
{
    IpRemapTable t;
    const bool on = fieldBit(values.single(IP_REMAP_ENABLE)) != 0;
    const bool multicast = multicastSourceRemap && fieldBit(values.singleIfDeclared(MCAST_SOURCE_REMAP)) != 0;
    // The enable word is 0 for off, 1 for on, and 2 for on with multicast source remap. The last
    // applies only when the caller passes multicastSourceRemap and the MCAST_SOURCE_REMAP field is
    // set.
    t.enable = static_cast<uint16_t>(!on ? 0 : multicast ? 2 : 1);
    for (int i = 0; i < IP_REMAP_RULES; ++i) {
        IpRemapRule& rule = t.rules[i];
        const int16_t action = values.entry(IP_REMAP_ACTION, i)->asShort();
        // Actions outside 1-3, such as 0 or 5, are stored as 0.
        rule.action = static_cast<uint16_t>(action >= 1 && action <= 3 ? action : 0);
        rule.ttl = fieldWord(values.entry(IP_REMAP_TTL, i));
        // Any address that messageAddressBytes rejects fails the whole table, and out is left
        // untouched.
        if (!messageAddressBytes(values.entry(ORIGINAL_IP, i), rule.original) ||
            !messageAddressBytes(values.entry(NEW_IP, i), rule.replacement) ||
            !messageAddressBytes(values.entry(IP_REMAP_MASK, i), rule.mask))
            return false;
    }
    out = t;
    return true;
}

SignedMessage ipRemapMessage(const IpRemapTable& t)
{
    SignedMessage m = tableMessage(TABLE_WRITE, IP_REMAP_MESSAGE_LENGTH);
    uint8_t* p = m.data();
    putU16be(p + 2, t.enable);
    for (int i = 0; i < IP_REMAP_RULES; ++i) {
        // Rule i occupies 16 bytes from 4+16i (action, TTL, original, replacement, mask), so rule
        // 2 starts at byte 36.
        uint8_t* rule = p + 4 + 16 * i;
        putU16be(rule + 0, t.rules[i].action);
        putU16be(rule + 2, t.rules[i].ttl);
        std::memcpy(rule + 4, t.rules[i].original, 4);
        std::memcpy(rule + 8, t.rules[i].replacement, 4);
        std::memcpy(rule + 12, t.rules[i].mask, 4);
    }
    return m;
}

bool decodeIpRemapReply(const uint8_t* reply, int length, IpRemapTable& out)
{
    if (reply == nullptr || length != IP_REMAP_MESSAGE_LENGTH)
        return false;
    // Reads back the same layout that ipRemapMessage writes.
    out.enable = getU16be(reply + 2);
    for (int i = 0; i < IP_REMAP_RULES; ++i) {
        const uint8_t* rule = reply + 4 + 16 * i;
        out.rules[i].action = getU16be(rule + 0);
        out.rules[i].ttl = getU16be(rule + 2);
        std::memcpy(out.rules[i].original, rule + 4, 4);
        std::memcpy(out.rules[i].replacement, rule + 8, 4);
        std::memcpy(out.rules[i].mask, rule + 12, 4);
    }
    return true;
}

ValueTexts ipRemapRuleValueTexts(const IpRemapTable& t)
{
    ValueTexts out;
    // Only the rules become texts here; the enable word does not.
    for (int i = 0; i < IP_REMAP_RULES; ++i) {
        addEntry(out, ORIGINAL_IP, i, addressText(t.rules[i].original));
        addEntry(out, NEW_IP, i, addressText(t.rules[i].replacement));
        addEntry(out, IP_REMAP_MASK, i, addressText(t.rules[i].mask));
        addEntry(out, IP_REMAP_TTL, i, unsignedText(t.rules[i].ttl));
        addEntry(out, IP_REMAP_ACTION, i, unsignedText(t.rules[i].action));
    }
    return out;
}
