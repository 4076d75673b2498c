#include "tj/TJModelTable.h"

#include "core/ReceiverFamily.h"
#include "tj/T8N.h"

namespace {

// Attribute words (bits: core/ReceiverParameter.h).
//   0x000D exists, writeable, string              (readable: no)
//   0x080B identifier string; 0x1013 / 0x1083 definition short / flag
//   0x1A13 enumerated identifier definition short
//   0x200B / 0x2013 / 0x2023 / 0x2043 / 0x2103  status string / short / long / float / u64
//   0x220B / 0x2283  enumerated status string / flag
//   0x400F / 0x4017 / 0x4027 / 0x4047 / 0x4087  config string / short / long / float / flag
//   0x4217 / 0x4287  enumerated config short / flag
//   0x440F / 0x4417  writeable indexed config string / short
//   0x460F  writeable indexed enumerated config string
//   0x480F  writeable identifier config string
const TJDeclaration kT8NDeclarations[] = {
    {DEVICE_TYPE, 0x1A13},
    {RECEIVER_MAC, 0x080B},
    {DSP_VERSION, 0x1013},
    {DSP_REVISION, 0x1013},
    {FPGA_VERSION, 0x1013},
    {FPGA_REVISION, 0x1013},
    {SIZE_PID_LIST, 0x1013},
    {SIZE_IP_REMAP_LIST, 0x1013},
    {MPE, 0x1083},
    {CODE_DOWNLOAD, 0x1083},
    {NETWORK_CODE_DOWNLOAD, 0x1083},
    {RESET, 0x1083},
    {AUTO_DVBS_TYPE, 0x1083},
    {DVBS2_DEMODULATOR, 0x1083},
    {STATUS_TIMESTAMP, 0x200B},
    {CARRIER_FREQUENCY, 0x200B},
    {DATA_SYNC_LOSS, 0x2013},
    {SIGNAL_STRENGTH_AS_DBM, 0x2013},
    {UNCORRECTABLES, 0x2013},
    {FREQUENCY_OFFSET, 0x2013},
    {PID_COUNT, 0x2013},
    {DVB_ACCEPTED, 0x2013},
    {ETHERNET_TRANSMIT, 0x2023},
    {ETHERNET_RECEIVE, 0x2023},
    {ETHERNET_PACKET_DROPPED, 0x2023},
    {ETHERNET_RECEIVE_ERROR, 0x2023},
    {DVB_SCRAMBLED, 0x2023},
    {DVB_CLEAR, 0x2023},
    {VBER, 0x2043},
    {PER, 0x2043},
    {CARRIER_TO_NOISE, 0x2043},
    {LOCKED_SYMBOL_RATE, 0x2043},
    {TOTAL_DVB_PACKETS_ACCEPTED, 0x2103},
    {TOTAL_UNCORRECTABLE_TS_PACKETS, 0x2103},
    {TOTAL_ETHERNET_PACKETS_OUT, 0x2103},
    {VITERBI_RATE, 0x220B},
    {MODCOD, 0x220B},
    {DVB_SIGNAL_TYPE, 0x2283},
    {SIGNAL_LOCK, 0x2283},
    {DATA_LOCK, 0x2283},
    {LNB_FAULT, 0x2283},
    {SPECTRAL_INVERSION_FLAG, 0x2283},
    {PILOT_SYMBOL_FLAG, 0x2283},
    {FRAME_LENGTH, 0x2283},
    {RECEIVER_IP, 0x480F},
    {SUBNET_MASK, 0x400F},
    {DEFAULT_GATEWAY_IP, 0x400F},
    {UNICAST_STATUS_IP, 0x400F},
    {UNICAST_STATUS_PORT, 0x4017},
    {BROADCAST_STATUS_PORT, 0x4017},
    {INPUT_STREAM_IDENTIFIER, 0x4017},
    {INPUT_STREAM_IDENTIFIER_MASK, 0x4017},
    {STREAM_DESTINATION_IP, 0x4017},
    {STREAM_DESTINATION_PORT, 0x4017},
    {GOLD_CODE, 0x4027},
    {LBAND_FREQUENCY, 0x4047},
    {LO_FREQUENCY, 0x4047},
    {SYMBOL_RATE, 0x4047},
    {AUTO_SYMBOL_RATE, 0x4087},
    {TARGET_MODCOD, 0x4217},
    {DVB_SIGNAL_TYPE_CONTROL, 0x4217},
    {IGMP_ENABLE, 0x4287},
    {CARRIER_OVER_LO, 0x4287},
    {ISI_ENABLE, 0x4287},
    {LNB_POWER, 0x4287},
    {BAND, 0x4287},
    {POLARITY, 0x4287},
    {HI_VOLTAGE_SWITCH, 0x4287},
    {LONG_LINE_COMPENSATION_SWITCH, 0x4287},
    {POLARITY_SWITCHING_VOLTAGE, 0x4287},
    {BAND_SWITCHING_TONE_FREQUENCY, 0x4287},
    {FORWARD_ALL_FLAG, 0x4287},
    {FORWARD_NULLS_FLAG, 0x4287},
    {IP_REMAP_ENABLE, 0x4287},
    {MCAST_SOURCE_REMAP, 0x4287},
    {PID, 0x4417},
    {IP_REMAP_TTL, 0x4417},
    {ORIGINAL_IP, 0x440F},
    {NEW_IP, 0x440F},
    {IP_REMAP_MASK, 0x440F},
    {IP_REMAP_ACTION, 0x460F},
    {PASSWORD, 0x000D},
};

template <class Model>
Receiver* make(const unsigned char* packet)
{
    return new Model(packet);
}

}  // namespace

const TJModelInfo kTJModels[TJ_MODEL_COUNT] = {
    {"T8N", 29, 144, kT8NDeclarations, sizeof kT8NDeclarations / sizeof kT8NDeclarations[0], make<T8N>},
};

Receiver* makeTJReceiver(int deviceType, uint16_t, const unsigned char* packet)
{
    for (const TJModelInfo& model : kTJModels) {
        if (model.deviceType == deviceType)
            return model.make(packet);
    }
    return nullptr;
}
