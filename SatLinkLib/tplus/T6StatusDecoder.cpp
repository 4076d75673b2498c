#include "tplus/T6StatusDecoder.h"

#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFamily.h"
#include "core/T6StatusLayout.h"

namespace {

const T6StatusForm kT6Form = {0, false};

int length()
{
    return receiverFamily(FAMILY_T6).statusLength;
}

// CARRIER_FREQUENCY: the whole MHz of the L-band frequency and the signed
// carrier offset in kHz.
std::string carrierFrequency(const PacketReader& r)
{
    const int whole = r.u16(62) / 10;
    const int offset = r.s16(68);
    char text[48];
    std::snprintf(text, sizeof text, offset > 0 ? "%d MHz (+%d kHz)" : "%d MHz (%d kHz)", whole, offset);
    return text;
}

}  // namespace

// The T6 status packet, 424 bytes: the whole T6 layout (core/T6StatusLayout.h)
// and these of its own:
//
//   offset  width  order  field                              text
//   12      2      BE     bit 0: RSA                         RSA_FLAG
//   14      2      BE     bit 0: CS                          CS_FLAG
//   32      1      -      model type code                    (acceptance)
//   62      2      BE     L-band frequency x 10              CARRIER_FREQUENCY "%d MHz (+%d kHz)": the
//   68      2      BE     signed carrier offset, kHz         whole MHz and the offset
std::string decodeT6Identity(ReceiverParameter p, const uint8_t* packet)
{
    return t6IdentityText(p, packet, length());
}

std::string decodeT6Status(ReceiverParameter p, const uint8_t* packet, int index)
{
    const PacketReader r(packet, length());
    switch (p) {
    case CARRIER_FREQUENCY: return carrierFrequency(r);
    case RSA_FLAG: return flagText(r.u16(12) & 0x0001);
    case CS_FLAG: return flagText(r.u16(14) & 0x0001);
    default: {
        const std::string text = t6DemodulatorText(p, packet, length());
        return !text.empty() ? text : t6LayoutText(p, packet, length(), kT6Form, index);
    }
    }
}
