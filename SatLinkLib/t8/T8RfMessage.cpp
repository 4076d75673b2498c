/*
 * Encodes the RF settings into an unsigned T8_RF_CONFIG and decodes the 20-byte T8_RF_READ reply
 * back into RfSettings. It also renders those settings as value texts. Texts for the DVB-S2 fields
 * appear only for models that declare them.
 */
#include "t8/T8RfMessage.h"

#include <cstdio>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/Receiver.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

SignedMessage t8RfRequest(const RfSettings& s)
{
    SignedMessage m = t8Request(T8_RF_CONFIG);
    // putRfSettings writes the 18-byte block at offset 2, right after the command bytes.
    putRfSettings(m.data() + 2, s);
    return m;
}

bool t8DecodeRfReply(const uint8_t* reply, int length, RfSettings& out)
{
    if (!t8IsReplyTo(T8_RF_READ, reply, length, T8_RF_REPLY_LENGTH))
        return false;
    RfSettings s;
    s.symbolRate = getU16be(reply + 2);
    s.lbandTenths = getU16be(reply + 4);
    s.lnbControl = reply[6];
    s.tuningControl = reply[7];
    // The LO word is read as signed, so 0xFFF6 becomes -10.
    s.lo = static_cast<int16_t>(getU16be(reply + 8));
    // The gold code is 18 bits: the low two bits of byte 11 become bits 16-17, above bytes 12-13.
    // For example, 0x03, 0xFF, 0xFF gives 0x3FFFF, which is 262143.
    s.goldCode = (static_cast<uint32_t>(reply[11] & 3u) << 16) | getU16be(reply + 12);
    // Only the low byte of the input stream identifier (and of its mask at byte 17) is kept from
    // the reply.
    s.isi = reply[15];
    s.isiMask = reply[17];
    s.targetModcod = getU16be(reply + 18);
    out = s;
    return true;
}

ValueTexts t8RfValueTexts(const RfSettings& s, const Receiver& r)
{
    ValueTexts out;
    addSingle(out, SYMBOL_RATE, unsignedText(s.symbolRate));
    char lband[16];
    // The value is held in tenths; for example, 12345 prints as "1234.5".
    std::snprintf(lband, sizeof lband, "%4.1f", s.lbandTenths / 10.0);
    addSingle(out, LBAND_FREQUENCY, lband);
    addLnbValueTexts(out, s.lnbControl, r);

    addSingle(out, AUTO_SYMBOL_RATE, flagText(s.tuningControl & TUNING_AUTO_SYMBOL_RATE));
    if (r.hasParameter(DVB_SIGNAL_TYPE_CONTROL))
        addSingle(out, DVB_SIGNAL_TYPE_CONTROL, signalTypeControlText(s.tuningControl));
    if (r.hasParameter(ISI_ENABLE))
        addSingle(out, ISI_ENABLE, flagText(s.tuningControl & TUNING_ISI_ENABLE));

    addLoValueTexts(out, s.lo);

    if (r.hasParameter(GOLD_CODE))
        addSingle(out, GOLD_CODE, unsignedText(s.goldCode & 0x3FFFFu));
    if (r.hasParameter(INPUT_STREAM_IDENTIFIER))
        addSingle(out, INPUT_STREAM_IDENTIFIER, unsignedText(s.isi));
    if (r.hasParameter(INPUT_STREAM_IDENTIFIER_MASK))
        addSingle(out, INPUT_STREAM_IDENTIFIER_MASK, unsignedText(s.isiMask));
    if (r.hasParameter(TARGET_MODCOD))
        addSingle(out, TARGET_MODCOD, unsignedText(s.targetModcod));
    return out;
}
