/*
 * Turns parameter values taken through a ValueReader into RF tuning fields and their big-endian
 * wire bytes, and turns wire values back into parameter texts. kLnbBits is shared by both
 * directions: lnbControlByte builds the control byte from it, and addLnbValueTexts splits the byte
 * back into switches. rfSettingsFrom feeds putRfSettings with an 18-byte block, and rf30FieldsFrom
 * feeds rf30Message with a shorter 8-byte layout carried in a SignedMessage.
 */
#include "core/RfSettings.h"

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/Receiver.h"
#include "core/itoa.h"

// Its size is fixed by RF_SETTINGS_PARAMETER_COUNT, so the initializer list must not hold more
// entries than that.
const ReceiverParameter kRfSettingsParams[RF_SETTINGS_PARAMETER_COUNT] = {
    DVB_SIGNAL_TYPE_CONTROL, LBAND_FREQUENCY, SYMBOL_RATE, AUTO_SYMBOL_RATE, GOLD_CODE, ISI_ENABLE,
    INPUT_STREAM_IDENTIFIER, INPUT_STREAM_IDENTIFIER_MASK, TARGET_MODCOD, LNB_POWER, BAND, POLARITY,
    HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE, BAND_SWITCHING_TONE_FREQUENCY,
    LO_FREQUENCY, CARRIER_OVER_LO,
};

namespace {

// The LNB switches by their bit in the control byte.
const struct {
    ReceiverParameter parameter;
    uint8_t bit;
} kLnbBits[] = {
    {LNB_POWER, LNB_POWER_BIT},
    {POLARITY, LNB_POLARITY_BIT},
    {BAND, LNB_BAND_BIT},
    {HI_VOLTAGE_SWITCH, LNB_HI_VOLTAGE_BIT},
    {LONG_LINE_COMPENSATION_SWITCH, LNB_LONG_LINE_BIT},
    {POLARITY_SWITCHING_VOLTAGE, LNB_POLARITY_SWITCHING_VOLTAGE_BIT},
    {BAND_SWITCHING_TONE_FREQUENCY, LNB_BAND_SWITCHING_TONE_BIT},
};

// DVB_SIGNAL_TYPE_CONTROL (0 automatic, 1 DVB-S, 2 DVB-S2) to the code of
// the tuning byte.
int signalTypeCode(int16_t control)
{
    // Example: automatic (0) becomes tuning code 3. Any value outside 0-2 becomes code 0.
    switch (control) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

}  // namespace

// Codes 1 and 2 map back to DVB-S and DVB-S2. Every other code, including 3, reads as automatic
// "0".
std::string signalTypeControlText(uint8_t tuning)
{
    const int code = tuningSignalTypeCode(tuning);
    return code == 1 ? "1" : code == 2 ? "2" : "0";
}

// Returns 0 for a parameter that is not one of the LNB switches.
uint8_t lnbSwitchBit(ReceiverParameter p)
{
    for (const auto& lnb : kLnbBits) {
        if (lnb.parameter == p)
            return lnb.bit;
    }
    return 0;
}

// ORs in the bit of each switch whose value fieldBit reads as set; the byte starts at 0.
uint8_t lnbControlByte(ValueReader& values)
{
    uint8_t control = 0;
    for (const auto& lnb : kLnbBits) {
        if (fieldBit(values.singleIfDeclared(lnb.parameter)))
            control = static_cast<uint8_t>(control | lnb.bit);
    }
    return control;
}

// Example: LO 100 with carrier-over-LO false gives -100, which is 0xFF9C on the wire.
int16_t signedLoFrequency(ValueReader& values)
{
    // In 32 bits, so that the negation of -32768 cannot overflow; the wire
    // keeps the low 16 bits.
    const int32_t lo = values.single(LO_FREQUENCY)->asShort();
    const bool carrierOverLo = values.single(CARRIER_OVER_LO)->asFlag();
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(carrierOverLo ? lo : -lo) & 0xFFFFu));
}

// Adds only the switches the receiver has, each as the flag text of its bit in `control`.
void addLnbValueTexts(ValueTexts& out, uint8_t control, const Receiver& receiver)
{
    for (const auto& lnb : kLnbBits) {
        if (receiver.hasParameter(lnb.parameter))
            addSingle(out, lnb.parameter, flagText(control & lnb.bit));
    }
}

// Widening to 32 bits lets -32768 become 32768 instead of overflowing.
std::string loFrequencyText(int16_t lo)
{
    const int32_t value = lo;
    return decimalText(value < 0 ? -value : value);
}

// Zero counts as carrier over LO, since signedLoFrequency leaves a value unsigned in that case.
std::string carrierOverLoText(int16_t lo) { return flagText(lo >= 0); }

void addLoValueTexts(ValueTexts& out, int16_t lo)
{
    addSingle(out, CARRIER_OVER_LO, carrierOverLoText(lo));
    addSingle(out, LO_FREQUENCY, loFrequencyText(lo));
}

// The signal type code sits in bits 1-2 of the tuning byte; DVB-S2 gives code 2, which is 0x04.
// Gold code is cut to its low 18 bits. The fields for ISI, mask, target MODCOD and gold code are
// filled only when the model has that parameter; otherwise they keep RfSettings' defaults.
RfSettings rfSettingsFrom(ValueReader& values)
{
    Receiver& r = values.receiver();
    RfSettings s;
    s.symbolRate = fieldWord(values.single(SYMBOL_RATE));
    s.lbandTenths = fieldTenths(values.single(LBAND_FREQUENCY));
    s.lnbControl = lnbControlByte(values);

    int code = 1;  // DVB-S for a model without the choice
    if (r.hasParameter(DVB_SIGNAL_TYPE_CONTROL))
        code = signalTypeCode(values.single(DVB_SIGNAL_TYPE_CONTROL)->asShort());
    s.tuningControl = static_cast<uint8_t>(code << 1);
    if (values.single(AUTO_SYMBOL_RATE)->asFlag())
        s.tuningControl = static_cast<uint8_t>(s.tuningControl | TUNING_AUTO_SYMBOL_RATE);
    if (r.hasParameter(ISI_ENABLE) && values.single(ISI_ENABLE)->asFlag())
        s.tuningControl = static_cast<uint8_t>(s.tuningControl | TUNING_ISI_ENABLE);

    s.lo = signedLoFrequency(values);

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

// Writes 18 bytes: symbol rate at 0, L-band tenths at 2, LNB control (low 7 bits) at 4, tuning
// control (low 4 bits) at 5, LO at 6, gold code high 2 bits at 8 and low 16 bits at 10, ISI at 12,
// mask at 14, MODCOD at 16. `out` must hold 18 bytes.
void putRfSettings(uint8_t* out, const RfSettings& s)
{
    putU16be(out + 0, s.symbolRate);
    putU16be(out + 2, s.lbandTenths);
    out[4] = static_cast<uint8_t>(s.lnbControl & 0x7F);
    out[5] = static_cast<uint8_t>(s.tuningControl & 0x0F);
    putU16be(out + 6, static_cast<uint16_t>(s.lo));
    putU16be(out + 8, static_cast<uint16_t>((s.goldCode >> 16) & 3u));
    putU16be(out + 10, static_cast<uint16_t>(s.goldCode & 0xFFFFu));
    putU16be(out + 12, s.isi);
    putU16be(out + 14, s.isiMask);
    putU16be(out + 16, s.targetModcod);
}

// Bit 0x80 of the control byte, which putRfSettings masks off, carries DVB-S2 here. It is set only
// when `dvbs2Bit` is true and the signal type is 2. `byte5` is passed through unchanged.
Rf30Fields rf30FieldsFrom(ValueReader& values, bool dvbs2Bit, uint8_t byte5)
{
    Rf30Fields f;
    f.symbolRate = fieldWord(values.single(SYMBOL_RATE));
    f.lbandTenths = fieldTenths(values.single(LBAND_FREQUENCY));
    f.control = lnbControlByte(values);
    if (dvbs2Bit && values.singleIfDeclared(DVB_SIGNAL_TYPE_CONTROL)->asShort() == 2)
        f.control = static_cast<uint8_t>(f.control | 0x80);
    f.byte5 = byte5;
    f.lo = signedLoFrequency(values);
    return f;
}

// The payload is the message length less the random and signature lengths. Only its first 8 bytes
// are filled here.
SignedMessage rf30Message(const Rf30Fields& f)
{
    SignedMessage m(RF30_MESSAGE_LENGTH - RANDOM_LENGTH - SIGNATURE_LENGTH);
    uint8_t* p = m.data();
    putU16be(p + 0, f.symbolRate);
    putU16be(p + 2, f.lbandTenths);
    p[4] = f.control;
    p[5] = f.byte5;
    putU16be(p + 6, static_cast<uint16_t>(f.lo));
    return m;
}
