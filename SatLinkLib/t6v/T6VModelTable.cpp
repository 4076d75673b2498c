#include "t6v/T6VModelTable.h"

#include "core/ReceiverFamily.h"
#include "t6v/T6V.h"
#include "t6v/T6VCA.h"

// Attribute words (bits: core/ReceiverParameter.h).
//   0x000D exists, writeable, string (readable: no)
//   0x040B / 0x0413 / 0x0423  readable indexed string / short / long
//   0x0613 / 0x0683  readable indexed enumerated short / flag
//   0x080B identifier string; 0x1013 / 0x1083 definition short / flag
//   0x1A13 enumerated identifier definition short
//   0x200B / 0x2013 / 0x2023 / 0x2043 / 0x2103  status string / short / long / float / u64
//   0x220B / 0x2283  enumerated status string / flag
//   0x400F / 0x4017 / 0x4047  config string / short / float
//   0x4217 / 0x4287  enumerated config short / flag
//   0x440B  readable indexed config string (not writeable)
//   0x4417  writeable indexed config short
//   0x480F  writeable identifier config string
//   0x6047  status and config float
const T6VDeclaration kT6VDeclarations[] = {
    {DEVICE_TYPE, 0x1A13},
    {RECEIVER_MAC, 0x080B},
    {DSP_VERSION, 0x1013},
    {DSP_REVISION, 0x1013},
    {FPGA_VERSION, 0x1013},
    {FPGA_REVISION, 0x1013},
    {SIZE_VPROGRAM_LIST, 0x1013},
    {SIZE_PROGRAM_GUIDE, 0x1013},
    {SIZE_AUDIO_PID_LIST, 0x1013},
    {CODE_DOWNLOAD, 0x1083},
    {RESET, 0x1083},
    {FACTORY_RESET, 0x1083},
    {DVBS2_DEMODULATOR, 0x1083},
    {STATUS_TIMESTAMP, 0x200B},
    {CARRIER_FREQUENCY, 0x200B},
    {DATA_SYNC_LOSS, 0x2013},
    {SIGNAL_STRENGTH_AS_DBM, 0x2013},
    {SIGNAL_STRENGTH_AS_PERCENTAGE, 0x2013},
    {UNCORRECTABLES, 0x2013},
    {FREQUENCY_OFFSET, 0x2013},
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
    {PROGRAM_GUIDE_PROGRAM_NUMBER, 0x0413},
    {PMT_VERSION, 0x0413},
    {DATA_PID, 0x0413},
    {VIDEO_PID, 0x0413},
    {PCR_PID, 0x0413},
    {AUDIO_PID, 0x0413},
    {AUDIO_TYPE, 0x0413},
    {PMT_PID, 0x0413},
    {PROGRAM_GUIDE_PROGRAM_NAME, 0x040B},
    {AUDIO_PID_LANGUAGE, 0x0423},
    {PROGRAM_STREAM_TYPE, 0x0613},
    {CA_SYSTEM_ID, 0x0613},
    {CA_PROGRAM_SCRAMBLED_FLAG, 0x0683},
    {PROGRAM_NAME, 0x440B},
    {VPROGRAM_NUMBER, 0x4417},
    {VPROGRAM_DESTINATION_IP, 0x4417},
    {VPROGRAM_DESTINATION_PORT, 0x4417},
    {RECEIVER_IP, 0x480F},
    {SUBNET_MASK, 0x400F},
    {DEFAULT_GATEWAY_IP, 0x400F},
    {UNICAST_STATUS_IP, 0x400F},
    {UNICAST_STATUS_PORT, 0x4017},
    {BROADCAST_STATUS_PORT, 0x4017},
    {STREAM_DESTINATION_IP, 0x4017},
    {STREAM_DESTINATION_PORT, 0x4017},
    {LBAND_FREQUENCY, 0x4047},
    {LO_FREQUENCY, 0x4047},
    {SYMBOL_RATE, 0x6047},
    {DVB_SIGNAL_TYPE_CONTROL, 0x4217},
    {IGMP_ENABLE, 0x4287},
    {CARRIER_OVER_LO, 0x4287},
    {LNB_POWER, 0x4287},
    {BAND, 0x4287},
    {POLARITY, 0x4287},
    {HI_VOLTAGE_SWITCH, 0x4287},
    {LONG_LINE_COMPENSATION_SWITCH, 0x4287},
    {POLARITY_SWITCHING_VOLTAGE, 0x4287},
    {BAND_SWITCHING_TONE_FREQUENCY, 0x4287},
    {FORWARD_ALL_FLAG, 0x4287},
    {FORWARD_NULLS_FLAG, 0x4287},
    {PASSWORD, 0x000D},
};

const size_t kT6VDeclarationCount = sizeof kT6VDeclarations / sizeof kT6VDeclarations[0];

namespace {

template <class M>
Receiver* make(const unsigned char* packet)
{
    return new M(packet);
}

const struct {
    const T6VDescription& (*description)();
    Receiver* (*make)(const unsigned char* packet);
} kModels[] = {
    {T6V::description, make<T6V>},
    {T6VCA::description, make<T6VCA>},
};

}  // namespace

Receiver* makeT6VReceiver(int deviceType, uint16_t /*deviceCode*/, const unsigned char* packet)
{
    for (const auto& model : kModels) {
        if (model.description().deviceType == deviceType)
            return model.make(packet);
    }
    return nullptr;
}
