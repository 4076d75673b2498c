/*
 * Implements the five legacy models with one class whose behaviour comes from the kLegacyModels
 * row chosen at construction. The constructor declares the shared attribute words, then stores the
 * identity from the broadcast as current values. checkStatusPacket later matches broadcasts
 * against the stored address and MAC. Every exchange method returns false or 0 without sending
 * anything. makeLegacyReceiver picks a row by DEVICE_TYPE and calls that row's make function.
 */
#include "t4j/LegacyReceiver.h"

#include <cstdio>

#include "core/ByteOrder.h"
#include "core/ReceiverFactory.h"
#include "core/ReceiverFamily.h"
#include "core/itoa.h"
#include "t4j/G4.h"
#include "t4j/G4V.h"
#include "t4j/T4V.h"
#include "t4j/T4V21.h"
#include "t4j/T4V3.h"

namespace {

// Each row's factory allocates the model with new and hands the object to the caller.
template <class M>
Receiver* make(const unsigned char* packet)
{
    return new M(packet);
}

// Attribute words, the same in every legacy model (bits:
// core/ReceiverParameter.h).
const ParameterWord kAttributes[] = {
    {DEVICE_TYPE, 0x1A13},         {DSP_VERSION, 0x1013},        {DSP_REVISION, 0x1013},
    {RF_FIRMWARE_VERSION, 0x1013}, {SIZE_PID_LIST, 0x1013},      {RECEIVER_MAC, 0x080B},
    {RECEIVER_IP, 0x480F},         {SUBNET_MASK, 0x400F},        {DEFAULT_GATEWAY_IP, 0x400F},
    {BROADCAST_STATUS_PORT, 0x4017},
};

// The start of the six MAC bytes in a legacy status broadcast.
const int kMacOffset = 48;

}  // namespace

// Indexed by LegacyModelId; the marker is also the model's device code in
// the factory's table.
const LegacyModelInfo kLegacyModels[LEGACY_MODEL_COUNT] = {
    {67, 5, 16, false, make<G4>},     // 'C'
    {68, 8, 32, false, make<G4V>},    // 'D'
    {52, 6, 32, true, make<T4V>},     // '4'
    {50, 3, 32, false, make<T4V21>},  // '2'
    {51, 4, 16, true, make<T4V3>},    // '3'
};

// m_model refers to a static row, so it stays valid for the receiver's whole life. `model` must be
// below LEGACY_MODEL_COUNT. Inside this constructor the two virtual calls reach LegacyReceiver's
// own versions, never a subclass's.
LegacyReceiver::LegacyReceiver(LegacyModelId model, const unsigned char* packet) : m_model(kLegacyModels[model])
{
    initAttributes();
    setFixedParameters(packet);
}

LegacyReceiver::~LegacyReceiver() = default;

void LegacyReceiver::initAttributes()
{
    declareAttributeWords(kAttributes, sizeof kAttributes / sizeof kAttributes[0]);
}

// The identity as current values, only from a packet with the model's
// marker. The DSP and RF firmware versions are not in the broadcast: they
// hold the empty text, set.
void LegacyReceiver::setFixedParameters(const unsigned char* packet)
{
    // Reading byte 32 needs a packet of at least 33 bytes, and the MAC read below needs 54. A
    // packet with another marker leaves every identity value unset.
    if (packet == nullptr || packet[32] != m_model.marker)
        return;
    setCurrentParameter(DEVICE_TYPE, decimalText(m_model.deviceType));
    for (ReceiverParameter p : {RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION})
        setCurrentParameter(p, fixedParamFromStatus(p, packet));
    setCurrentParameter(SIZE_PID_LIST, decimalText(m_model.pidListSize));
}

std::string LegacyReceiver::fixedParamFromStatus(ReceiverParameter p, const unsigned char* packet)
{
    return p == RECEIVER_MAC ? ReceiverFactory::MACText(packet + kMacOffset) : std::string();
}

std::string LegacyReceiver::dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int /*index*/)
{
    // Only the T4V and T4V3 rows set the carrierFrequency flag. The first two bytes are
    // little-endian, so 0x10 0x27 gives 10000, written as "10000.000000".
    if (p != CARRIER_FREQUENCY || !m_model.carrierFrequency || packet == nullptr)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(getU16le(packet)));
    return text;
}

bool LegacyReceiver::checkStatusPacket(const std::string& address, const unsigned char* packet, int length)
{
    if (packet == nullptr || length < STATUS_LENGTH)
        return false;
    // The length is checked before byte 32 is read. The address must equal the current
    // RECEIVER_IP, so a changed pending address has no effect here.
    if (address != getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString() || packet[32] != m_model.marker)
        return false;
    return matches(RECEIVER_MAC, fixedParamFromStatus(RECEIVER_MAC, packet), CURRENT_PARAMETERS);
}

bool LegacyReceiver::connected(int /*ms*/) { return false; }

bool LegacyReceiver::login(const std::string& /*password*/) { return false; }

bool LegacyReceiver::apply(ReceiverParameter /*p*/) { return false; }

// withNetwork is ignored, and kNoGroup is passed as the network group.
void LegacyReceiver::clear(bool /*withNetwork*/) { clearPendingValues(true, kNoGroup); }

bool LegacyReceiver::reset() { return false; }

bool LegacyReceiver::readCurrentSettings() { return false; }

bool LegacyReceiver::changePassword(const char* /*newPassword*/, const unsigned char* /*key*/) { return false; }

int LegacyReceiver::numConfigPorts() { return 0; }

uint16_t LegacyReceiver::configPort(int /*index*/, ParameterSet /*set*/) { return 0; }

Receiver* makeLegacyReceiver(int deviceType, uint16_t /*deviceCode*/, const unsigned char* packet)
{
    // The first row with the matching DEVICE_TYPE is used. The device code is ignored, and an
    // unlisted type gives nullptr.
    for (const LegacyModelInfo& model : kLegacyModels) {
        if (model.deviceType == deviceType)
            return model.make(packet);
    }
    return nullptr;
}
