// The T8_RF_READ reply: the RF and LNB settings a T8 receiver reports, and the
// value texts each T8 model stores from them.
//
// Checks: only 20 bytes with the command word 0x80 0x0D decode; the settings
// rebuilt into a T8_RF_CONFIG request give back the reply's bytes (less the
// bits the reply does not carry); the texts are short numbers in the model's
// parameters.
#include <cstdint>

#include "FuzzSupport.h"
#include "T8FuzzSupport.h"
#include "t8/T8RfMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    RfSettings settings;
    // The reply carries bits 0-1 of byte 11 and the low bytes of the input
    // stream identifier and its mask; the request keeps 7 LNB bits and 4
    // tuning bits.
    auto mask = [](int i) -> uint8_t {
        switch (i) {
        case 6:
            return 0x7F;
        case 7:
            return 0x0F;
        case 10:
        case 14:
        case 16:
            return 0x00;
        case 11:
            return 0x03;
        default:
            return 0xFF;
        }
    };
    if (decodesLikeItsRequest(reply, T8_RF_REPLY_LENGTH, 0x0D, t8DecodeRfReply, t8RfRequest, mask, settings))
        checkModelTexts(settings, t8RfValueTexts, 0, 0, 8);
    return 0;
}
