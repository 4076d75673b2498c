/*
 * Moves a T8 remap table between receiver values and the wire in two forms, selected by `mip`.
 * t8RemapTableFrom gathers the enable word and 16 rules, and t8RemapRequest encodes them into an
 * unsigned T8_REMAP_RULES. t8DecodeRemapReply reads a T8_REMAP_READ reply of the same form, and
 * t8RemapValueTexts turns it back into value texts. The same rule layout code appears in the
 * encoder and the decoder, so a change to one needs the same change in the other.
 */
#include "t8/T8RemapMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/ValueTexts.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

namespace {

// Rules start after the two command bytes and the two-byte enable word.
const int kRulesOffset = 4;
// For example, the last rule (i = 15) starts at 4+16*15 = 244 and ends at 260 in the IP form. In
// the MIP form it starts at 4+26*15 = 394 and ends at 420. Both match where the random word
// begins.
int ruleLength(bool mip) { return mip ? 26 : 16; }

}  // namespace

// Matches the value text against the display texts of codes 1 to 3. Text matching none of them
// gives 0, which the rule layout reads as no rule.
uint16_t t8RemapActionCode(const ParameterValue* action)
{
    const std::string text = action->asString();
    for (int code = 1; code <= 3; ++code) {
        if (text == valueText(IP_REMAP_ACTION, code))
            return static_cast<uint16_t>(code);
    }
    return 0;
}

T8RemapTable t8RemapTableFrom(ValueReader& values, bool mip)
{
    T8RemapTable t;
    t.mip = mip;
    // The enable word stays T8_REMAP_OFF unless IP_REMAP_ENABLE is on. MCAST_SOURCE_REMAP is
    // consulted only then, raising the word to 2.
    if (values.singleIfDeclared(IP_REMAP_ENABLE)->asFlag())
        t.enable = values.singleIfDeclared(MCAST_SOURCE_REMAP)->asFlag() ? T8_REMAP_ON_MCAST_SOURCE : T8_REMAP_ON;
    // All 16 rules are read and sent, including those whose action comes out as 0.
    for (int i = 0; i < T8_REMAP_RULE_COUNT; ++i) {
        T8RemapRule& rule = t.rules[i];
        rule.action = t8RemapActionCode(values.entry(IP_REMAP_ACTION, i));
        rule.ttl = fieldWord(values.entry(IP_REMAP_TTL, i));
        lenientAddressBytes(values.entry(ORIGINAL_IP, i)->asString(), rule.original);
        lenientAddressBytes(values.entry(NEW_IP, i)->asString(), rule.replacement);
        lenientAddressBytes(values.entry(IP_REMAP_MASK, i)->asString(), rule.mask);
        // In the IP form the MIP members keep their zero defaults and are never read.
        if (!mip)
            continue;
        lenientAddressBytes(values.entry(IP_REMAP_GATEWAY, i)->asString(), rule.gateway);
        rule.originalPort = fieldWord(values.entry(ORIGINAL_PORT, i));
        rule.newPort = fieldWord(values.entry(NEW_PORT, i));
        rule.sourceRemap = static_cast<uint16_t>(fieldBit(values.entry(SOURCE_SOURCE_REMAP, i)));
    }
    return t;
}

SignedMessage t8RemapRequest(const T8RemapTable& t)
{
    // The request length follows the form, so the signature lands after the right number of rule
    // bytes.
    SignedMessage m = t8Request(T8_REMAP_RULES, t.mip ? T8_MIP_REMAP_REQUEST_LENGTH : T8_IP_REMAP_REQUEST_LENGTH);
    uint8_t* f = m.data();
    putU16be(f + 2, t.enable);
    for (int i = 0; i < T8_REMAP_RULE_COUNT; ++i) {
        const T8RemapRule& rule = t.rules[i];
        // Rule i's position depends on the form's rule length; a table whose `mip` differs from
        // the model's form would misplace every rule after the first.
        uint8_t* p = f + kRulesOffset + ruleLength(t.mip) * i;
        putU16be(p, rule.action);
        putU16be(p + 2, rule.ttl);
        std::memcpy(p + 4, rule.original, 4);
        std::memcpy(p + 8, rule.replacement, 4);
        std::memcpy(p + 12, rule.mask, 4);
        if (!t.mip)
            continue;
        std::memcpy(p + 16, rule.gateway, 4);
        putU16be(p + 20, rule.originalPort);
        putU16be(p + 22, rule.newPort);
        putU16be(p + 24, rule.sourceRemap);
    }
    return m;
}

bool t8DecodeRemapReply(const uint8_t* reply, int length, bool mip, T8RemapTable& out)
{
    // The expected length comes from the form, so a MIP reply decoded as IP, or the reverse, fails
    // the length check and is rejected.
    if (!t8IsReplyTo(T8_REMAP_READ, reply, length, mip ? T8_MIP_REMAP_REPLY_LENGTH : T8_IP_REMAP_REPLY_LENGTH))
        return false;
    T8RemapTable t;
    t.mip = mip;
    // Any enable value is accepted here, including words above 2; t8RemapValueTexts decides how to
    // show them.
    t.enable = getU16be(reply + 2);
    for (int i = 0; i < T8_REMAP_RULE_COUNT; ++i) {
        T8RemapRule& rule = t.rules[i];
        const uint8_t* p = reply + kRulesOffset + ruleLength(mip) * i;
        rule.action = getU16be(p);
        rule.ttl = getU16be(p + 2);
        std::memcpy(rule.original, p + 4, 4);
        std::memcpy(rule.replacement, p + 8, 4);
        std::memcpy(rule.mask, p + 12, 4);
        if (!mip)
            continue;
        std::memcpy(rule.gateway, p + 16, 4);
        rule.originalPort = getU16be(p + 20);
        rule.newPort = getU16be(p + 22);
        rule.sourceRemap = getU16be(p + 24);
    }
    out = t;
    return true;
}

ValueTexts t8RemapValueTexts(const T8RemapTable& t, const Receiver& r)
{
    ValueTexts out;
    const bool mcast = r.hasParameter(MCAST_SOURCE_REMAP);
    const bool enable = r.hasParameter(IP_REMAP_ENABLE);
    if (mcast)
        addSingle(out, MCAST_SOURCE_REMAP, t.enable == T8_REMAP_ON_MCAST_SOURCE ? "1" : "0");
    // Words 0 and 1 give IP_REMAP_ENABLE "0" and "1", and word 2 gives "1". A larger word leaves
    // IP_REMAP_ENABLE out of the texts altogether.
    if (enable && t.enable <= T8_REMAP_ON_MCAST_SOURCE)
        addSingle(out, IP_REMAP_ENABLE, flagText(t.enable != T8_REMAP_OFF));

    for (int i = 0; i < T8_REMAP_RULE_COUNT; ++i) {
        const T8RemapRule& rule = t.rules[i];
        addEntry(out, ORIGINAL_IP, i, addressText(rule.original));
        addEntry(out, NEW_IP, i, addressText(rule.replacement));
        addEntry(out, IP_REMAP_MASK, i, addressText(rule.mask));
        addEntry(out, IP_REMAP_TTL, i, unsignedText(rule.ttl));
        addEntry(out, IP_REMAP_ACTION, i, unsignedText(rule.action));
        // The IP form stops after the five common entries per rule, so MIP-only parameters get no
        // texts.
        if (!t.mip)
            continue;
        addEntry(out, SOURCE_SOURCE_REMAP, i, unsignedText(rule.sourceRemap));
        addEntry(out, ORIGINAL_PORT, i, unsignedText(rule.originalPort));
        addEntry(out, NEW_PORT, i, unsignedText(rule.newPort));
        addEntry(out, IP_REMAP_GATEWAY, i, addressText(rule.gateway));
    }
    return out;
}
