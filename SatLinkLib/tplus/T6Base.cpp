/*
 * Ties the T6 generation's constants and status decoders into TPlusBase, which calls them for
 * identity and status values.
 */
#include "tplus/T6Base.h"

#include "tplus/T6StatusDecoder.h"

const TPlusGeneration T6Base::kGeneration = {FAMILY_T6, ConfigPortTable::IP_REMAP_PORT, true, 0};

T6Base::T6Base(const TPlusModelInfo& model, uint16_t deviceCode) : TPlusBase(kGeneration, model, deviceCode) {}

T6Base::~T6Base() = default;

std::string T6Base::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    // A null packet gives "" here; decodeStatus needs no such check, since dynamicParamFromStatus
    // screens null first.
    return packet != nullptr ? decodeT6Identity(p, packet) : std::string();
}

std::string T6Base::decodeStatus(ReceiverParameter p, const unsigned char* packet, int index)
{
    return decodeT6Status(p, packet, index);
}
