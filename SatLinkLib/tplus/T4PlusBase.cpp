/*
 * Hands TPlusBase the T4-plus generation constants and sends identity and status texts to the
 * T4-plus decoder.
 */
#include "tplus/T4PlusBase.h"

#include "tplus/T4PlusStatusDecoder.h"

const TPlusGeneration T4PlusBase::kGeneration = {FAMILY_T4PLUS, ConfigPortTable::T4PLUS_IP_REMAP_PORT, false, 8};

T4PlusBase::T4PlusBase(const TPlusModelInfo& model, uint16_t deviceCode) : TPlusBase(kGeneration, model, deviceCode)
{
}

T4PlusBase::~T4PlusBase() = default;

std::string T4PlusBase::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    // A null packet gives an empty text instead of being decoded.
    return packet != nullptr ? decodeT4PlusIdentity(p, packet) : std::string();
}

std::string T4PlusBase::decodeStatus(ReceiverParameter p, const unsigned char* packet, int index)
{
    // The device type is passed on because D4OZADE's signal percentage is scaled differently.
    return decodeT4PlusStatus(p, packet, index, receiverTypeCode());
}
