#include "t8/T8RfMessage.h"

#include <cstdio>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

namespace {

// The LNB switches by their bit in the control byte.
const struct {
    ReceiverParameter parameter;
    uint8_t bit;
} kLnbBits[] = {
    {LNB_POWER, T8_LNB_POWER},
    {POLARITY, T8_LNB_POLARITY},
    {BAND, T8_LNB_BAND},
    {HI_VOLTAGE_SWITCH, T8_LNB_HI_VOLTAGE},
    {LONG_LINE_COMPENSATION_SWITCH, T8_LNB_LONG_LINE},
    {POLARITY_SWITCHING_VOLTAGE, T8_LNB_POLARITY_SWITCHING_VOLTAGE},
    {BAND_SWITCHING_TONE_FREQUENCY, T8_LNB_BAND_SWITCHING_TONE},
};

// DVB_SIGNAL_TYPE_CONTROL (0 automatic, 1 DVB-S, 2 DVB-S2) to the code of
// the tuning byte.
int signalTypeCode(int16_t control)
{
    switch (control) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

}  // namespace

T8RfSettings t8RfSettingsFrom(ValueReader& values)
{
    Receiver& r = values.receiver();
    T8RfSettings s;
    s.symbolRate = fieldWord(values.single(SYMBOL_RATE));
    s.lbandTenths = fieldTenths(values.single(LBAND_FREQUENCY));

    for (const auto& lnb : kLnbBits) {
        if (values.single(lnb.parameter)->asFlag())
            s.lnbControl = static_cast<uint8_t>(s.lnbControl | lnb.bit);
    }

    int code = 1;  // DVB-S for a model without the choice
    if (r.hasParameter(DVB_SIGNAL_TYPE_CONTROL))
        code = signalTypeCode(values.single(DVB_SIGNAL_TYPE_CONTROL)->asShort());
    s.tuningControl = static_cast<uint8_t>(code << 1);
    if (values.single(AUTO_SYMBOL_RATE)->asFlag())
        s.tuningControl = static_cast<uint8_t>(s.tuningControl | T8_TUNING_AUTO_SYMBOL_RATE);
    if (r.hasParameter(ISI_ENABLE) && values.single(ISI_ENABLE)->asFlag())
        s.tuningControl = static_cast<uint8_t>(s.tuningControl | T8_TUNING_ISI_ENABLE);

    // In 32 bits, so that the negation of -32768 cannot overflow; the wire
    // keeps the low 16 bits.
    const int32_t lo = values.single(LO_FREQUENCY)->asShort();
    const bool carrierOverLo = values.single(CARRIER_OVER_LO)->asFlag();
    s.lo = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(carrierOverLo ? lo : -lo) & 0xFFFFu));

    if (r.hasParameter(GOLD_CODE))
        s.goldCode = static_cast<uint32_t>(static_cast<uint64_t>(values.single(GOLD_CODE)->asLong()) & 0x3FFFFu);
    if (r.hasParameter(INPUT_STREAM_IDENTIFIER))
        s.isi = fieldWord(values.single(INPUT_STREAM_IDENTIFIER));
    if (r.hasParameter(INPUT_STREAM_IDENTIFIER_MASK))
        s.isiMask = fieldWord(values.single(INPUT_STREAM_IDENTIFIER_MASK));
    if (r.hasParameter(TARGET_MODCOD))
        s.targetModcod = fieldWord(values.single(TARGET_MODCOD));
    return s;
}

SignedMessage t8RfRequest(const T8RfSettings& s)
{
    SignedMessage m = t8Request(T8_RF_CONFIG);
    uint8_t* f = m.data();
    putU16be(f + 2, s.symbolRate);
    putU16be(f + 4, s.lbandTenths);
    f[6] = static_cast<uint8_t>(s.lnbControl & 0x7F);
    f[7] = static_cast<uint8_t>(s.tuningControl & 0x0F);
    putU16be(f + 8, static_cast<uint16_t>(s.lo));
    putU16be(f + 10, static_cast<uint16_t>((s.goldCode >> 16) & 3u));
    putU16be(f + 12, static_cast<uint16_t>(s.goldCode & 0xFFFFu));
    putU16be(f + 14, s.isi);
    putU16be(f + 16, s.isiMask);
    putU16be(f + 18, s.targetModcod);
    return m;
}

bool t8DecodeRfReply(const uint8_t* reply, int length, T8RfSettings& out)
{
    if (!t8IsReplyTo(T8_RF_READ, reply, length, T8_RF_REPLY_LENGTH))
        return false;
    T8RfSettings s;
    s.symbolRate = getU16be(reply + 2);
    s.lbandTenths = getU16be(reply + 4);
    s.lnbControl = reply[6];
    s.tuningControl = reply[7];
    s.lo = static_cast<int16_t>(getU16be(reply + 8));
    s.goldCode = (static_cast<uint32_t>(reply[11] & 3u) << 16) | getU16be(reply + 12);
    s.isi = reply[15];
    s.isiMask = reply[17];
    s.targetModcod = getU16be(reply + 18);
    out = s;
    return true;
}

ValueTexts t8RfValueTexts(const T8RfSettings& s, const Receiver& r)
{
    ValueTexts out;
    addSingle(out, SYMBOL_RATE, unsignedText(s.symbolRate));
    char lband[16];
    std::snprintf(lband, sizeof lband, "%4.1f", s.lbandTenths / 10.0);
    addSingle(out, LBAND_FREQUENCY, lband);
    for (const auto& lnb : kLnbBits)
        addSingle(out, lnb.parameter, flagText(s.lnbControl & lnb.bit));

    addSingle(out, AUTO_SYMBOL_RATE, flagText(s.tuningControl & T8_TUNING_AUTO_SYMBOL_RATE));
    if (r.hasParameter(DVB_SIGNAL_TYPE_CONTROL)) {
        const int code = t8SignalTypeCode(s.tuningControl);
        addSingle(out, DVB_SIGNAL_TYPE_CONTROL, code == 1 ? "1" : code == 2 ? "2" : "0");
    }
    if (r.hasParameter(ISI_ENABLE))
        addSingle(out, ISI_ENABLE, flagText(s.tuningControl & T8_TUNING_ISI_ENABLE));

    const int32_t lo = s.lo;
    addSingle(out, CARRIER_OVER_LO, flagText(lo >= 0));
    addSingle(out, LO_FREQUENCY, unsignedText(static_cast<unsigned>(lo < 0 ? -lo : lo)));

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
