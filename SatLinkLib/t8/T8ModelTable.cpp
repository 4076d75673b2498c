/*
 * Holds the T8 model data: one attribute word for each declared parameter, tagged with its
 * parameter set, and one row per model giving its DEVICE_TYPE number, the set bits it declares and
 * a constructor. The rows must stay in T8ModelId order, because kT8Models is indexed by that enum
 * while its DEVICE_TYPE numbers are not in order (30, 31, 32, 38, 39-42, then 33-37). A model
 * class reads its own row by id. The factory reaches a model the other way: makeT8Receiver finds
 * the row by DEVICE_TYPE number. t8DeviceCode goes from a row to the factory's table to find the
 * matching device code.
 */
#include "t8/T8ModelTable.h"

#include "core/ReceiverFactory.h"
#include "core/ReceiverFamily.h"
#include "t8/T8.h"
#include "t8/T8CA.h"
#include "t8/T8D.h"
#include "t8/T8E.h"
#include "t8/T8M.h"
#include "t8/T8MCA.h"
#include "t8/T8R.h"
#include "t8/T8S2.h"
#include "t8/T8S2CA.h"
#include "t8/T8V.h"
#include "t8/T8VCA.h"
#include "t8/T8VS2.h"
#include "t8/T8VS2CA.h"

// Attribute words (bits: core/ReceiverParameter.h).
//   0x000D exists, writeable, string              (readable: no)
//   0x0087 exists, readable, writeable, flag
//   0x040B / 0x0413 / 0x0423  readable indexed string / short / long
//   0x0613 / 0x0683  readable indexed enumerated short / flag
//   0x080B identifier string; 0x1013 / 0x1083 definition short / flag
//   0x1A13 enumerated identifier definition short
//   0x200B / 0x2013 / 0x2043 / 0x2103  status string / short / float / u64
//   0x220B / 0x2213 / 0x2283  enumerated status string / short / flag
//   0x400F / 0x4017 / 0x4027 / 0x4047 / 0x4087  config string / short / long / float / flag
//   0x4217 / 0x4287  enumerated config short / flag
//   0x440B  readable indexed config string (not writeable)
//   0x440F / 0x4417  writeable indexed config string / short
//   0x460F / 0x4617 / 0x4687  writeable indexed enumerated config string / short / flag
//   0x480F  writeable identifier config string
//   0x6047  status and config float
const T8Declaration kT8Declarations[] = {
    // Common set: every model (54).
    {T8_SET_COMMON, PASSWORD, 0x000D},
    {T8_SET_COMMON, RECEIVER_MAC, 0x080B},
    {T8_SET_COMMON, PROTOCOL_VERSION, 0x1013},
    {T8_SET_COMMON, PROTOCOL_REVISION, 0x1013},
    {T8_SET_COMMON, DSP_VERSION, 0x1013},
    {T8_SET_COMMON, DSP_REVISION, 0x1013},
    {T8_SET_COMMON, DSP_MINOR_REVISION, 0x1013},
    {T8_SET_COMMON, FPGA_VERSION, 0x1013},
    {T8_SET_COMMON, FPGA_REVISION, 0x1013},
    {T8_SET_COMMON, DISCOVERY_REQUEST, 0x1083},
    {T8_SET_COMMON, CODE_DOWNLOAD, 0x1083},
    {T8_SET_COMMON, NETWORK_CODE_DOWNLOAD_2, 0x1083},
    {T8_SET_COMMON, RESET, 0x1083},
    {T8_SET_COMMON, FACTORY_RESET, 0x1083},
    {T8_SET_COMMON, DVBS2_DEMODULATOR, 0x1083},
    {T8_SET_COMMON, DEVICE_TYPE, 0x1A13},
    {T8_SET_COMMON, STATUS_TIMESTAMP, 0x200B},
    {T8_SET_COMMON, CARRIER_FREQUENCY, 0x200B},
    {T8_SET_COMMON, SIGNAL_STRENGTH_AS_DBM, 0x2013},
    {T8_SET_COMMON, SIGNAL_STRENGTH_AS_PERCENTAGE, 0x2013},
    {T8_SET_COMMON, FREQUENCY_OFFSET, 0x2013},
    {T8_SET_COMMON, VBER, 0x2043},
    {T8_SET_COMMON, CARRIER_TO_NOISE, 0x2043},
    {T8_SET_COMMON, LOCKED_SYMBOL_RATE, 0x2043},
    {T8_SET_COMMON, TOTAL_DVB_PACKETS_ACCEPTED, 0x2103},
    {T8_SET_COMMON, TOTAL_UNCORRECTABLE_TS_PACKETS, 0x2103},
    {T8_SET_COMMON, TOTAL_MPE_PACKETS, 0x2103},
    {T8_SET_COMMON, TOTAL_ETHERNET_PACKETS_OUT, 0x2103},
    {T8_SET_COMMON, TOTAL_ETHERNET_PACKETS_IN, 0x2103},
    {T8_SET_COMMON, TOTAL_ETHERNET_RECEIVE_ERRORS, 0x2103},
    {T8_SET_COMMON, MODULATION, 0x220B},
    {T8_SET_COMMON, VITERBI_RATE, 0x220B},
    {T8_SET_COMMON, MODCOD, 0x220B},
    {T8_SET_COMMON, SIGNAL_LOCK, 0x2283},
    {T8_SET_COMMON, DATA_LOCK, 0x2283},
    {T8_SET_COMMON, LNB_FAULT, 0x2283},
    {T8_SET_COMMON, SPECTRAL_INVERSION_FLAG, 0x2283},
    {T8_SET_COMMON, SUBNET_MASK, 0x400F},
    {T8_SET_COMMON, DEFAULT_GATEWAY_IP, 0x400F},
    {T8_SET_COMMON, COMMAND_PORT, 0x4017},
    {T8_SET_COMMON, LBAND_FREQUENCY, 0x4047},
    {T8_SET_COMMON, LO_FREQUENCY, 0x4047},
    {T8_SET_COMMON, AUTO_SYMBOL_RATE, 0x4087},
    {T8_SET_COMMON, IGMP_ENABLE, 0x4287},
    {T8_SET_COMMON, CARRIER_OVER_LO, 0x4287},
    {T8_SET_COMMON, LNB_POWER, 0x4287},
    {T8_SET_COMMON, BAND, 0x4287},
    {T8_SET_COMMON, POLARITY, 0x4287},
    {T8_SET_COMMON, HI_VOLTAGE_SWITCH, 0x4287},
    {T8_SET_COMMON, LONG_LINE_COMPENSATION_SWITCH, 0x4287},
    {T8_SET_COMMON, POLARITY_SWITCHING_VOLTAGE, 0x4287},
    {T8_SET_COMMON, BAND_SWITCHING_TONE_FREQUENCY, 0x4287},
    {T8_SET_COMMON, RECEIVER_IP, 0x480F},
    {T8_SET_COMMON, SYMBOL_RATE, 0x6047},

    // CAM set (7).
    {T8_SET_CAM, CAM_VERSION, 0x1013},
    {T8_SET_CAM, CAM_REVISION, 0x1013},
    {T8_SET_CAM, CAM_CODE_DOWNLOAD, 0x1083},
    {T8_SET_CAM, CAM_MANUFACTURER, 0x200B},
    {T8_SET_CAM, CAM_PRODUCT_NAME, 0x200B},
    {T8_SET_CAM, CAM_STATUS, 0x2213},
    {T8_SET_CAM, CAM_TYPE, 0x2213},

    // PID set (4).
    {T8_SET_PID, SIZE_PID_LIST, 0x1013},
    {T8_SET_PID, MPE, 0x1083},
    {T8_SET_PID, PID_COUNT, 0x2013},
    {T8_SET_PID, PID, 0x4417},

    // IP remap set (7).
    {T8_SET_IP_REMAP, IP_REMAP_ENABLE, 0x0087},
    {T8_SET_IP_REMAP, SIZE_IP_REMAP_LIST, 0x1013},
    {T8_SET_IP_REMAP, ORIGINAL_IP, 0x440F},
    {T8_SET_IP_REMAP, NEW_IP, 0x440F},
    {T8_SET_IP_REMAP, IP_REMAP_MASK, 0x440F},
    {T8_SET_IP_REMAP, IP_REMAP_TTL, 0x4417},
    {T8_SET_IP_REMAP, IP_REMAP_ACTION, 0x460F},

    // MIP remap set (5).
    {T8_SET_MIP_REMAP, MIP_REMAP, 0x1083},
    {T8_SET_MIP_REMAP, ORIGINAL_PORT, 0x4017},
    {T8_SET_MIP_REMAP, NEW_PORT, 0x4017},
    {T8_SET_MIP_REMAP, IP_REMAP_GATEWAY, 0x440F},
    {T8_SET_MIP_REMAP, SOURCE_SOURCE_REMAP, 0x4687},

    // Program set (24).
    {T8_SET_PROGRAM, PROGRAM_GUIDE_PROGRAM_NAME, 0x040B},
    {T8_SET_PROGRAM, PROGRAM_GUIDE_PROGRAM_NUMBER, 0x0413},
    {T8_SET_PROGRAM, PMT_VERSION, 0x0413},
    {T8_SET_PROGRAM, DATA_PID, 0x0413},
    {T8_SET_PROGRAM, PMT_PID, 0x0413},
    {T8_SET_PROGRAM, PROGRAM_GUIDE_PROGRAM_TYPE, 0x0613},
    {T8_SET_PROGRAM, PROGRAM_STREAM_TYPE, 0x0613},
    {T8_SET_PROGRAM, CA_SYSTEM_ID, 0x0613},
    {T8_SET_PROGRAM, CA_PROGRAM_SCRAMBLED_FLAG, 0x0683},
    {T8_SET_PROGRAM, SIZE_VPROGRAM_LIST, 0x1013},
    {T8_SET_PROGRAM, SIZE_PROGRAM_GUIDE, 0x1013},
    {T8_SET_PROGRAM, VPROGRAM_COUNT, 0x2013},
    {T8_SET_PROGRAM, PROGRAM_NAME, 0x440B},
    {T8_SET_PROGRAM, VPROGRAM_NUMBER, 0x4417},
    {T8_SET_PROGRAM, VPROGRAM_PID, 0x4417},
    {T8_SET_PROGRAM, VPROGRAM_TYPE, 0x4617},
    {T8_SET_PROGRAM, VPROGRAM_ALL_AUDIO_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_TELETEXT_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_PMT_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_SDT_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_NIT_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_CAT_FLAG, 0x4687},
    {T8_SET_PROGRAM, VPROGRAM_TDT_FLAG, 0x4687},

    // Video set (16).
    {T8_SET_VIDEO, VIDEO_PID, 0x0413},
    {T8_SET_VIDEO, PCR_PID, 0x0413},
    {T8_SET_VIDEO, TELETEXT_PID, 0x0413},
    {T8_SET_VIDEO, AUDIO_PID, 0x0413},
    {T8_SET_VIDEO, AUDIO_TYPE, 0x0413},
    {T8_SET_VIDEO, TELETEXT_PID_LANGUAGE, 0x0423},
    {T8_SET_VIDEO, AUDIO_PID_LANGUAGE, 0x0423},
    {T8_SET_VIDEO, SIZE_VPROGRAM_PID_LIST, 0x1013},
    {T8_SET_VIDEO, SIZE_AUDIO_PID_LIST, 0x1013},
    {T8_SET_VIDEO, STREAM_DESTINATION_IP, 0x4017},
    {T8_SET_VIDEO, STREAM_DESTINATION_PORT, 0x4017},
    {T8_SET_VIDEO, FORWARD_ALL_FLAG, 0x4287},
    {T8_SET_VIDEO, FORWARD_NULLS_FLAG, 0x4287},
    {T8_SET_VIDEO, VPROGRAM_DESTINATION_IP, 0x4417},
    {T8_SET_VIDEO, VPROGRAM_DESTINATION_PORT, 0x4417},
    {T8_SET_VIDEO, VPROGRAM_DESTINATION_TTL, 0x4417},

    // DVB-S2 set (11).
    {T8_SET_DVBS2, AUTO_DVBS_TYPE, 0x1083},
    {T8_SET_DVBS2, LDPC_BER, 0x2043},
    {T8_SET_DVBS2, DVB_SIGNAL_TYPE, 0x2283},
    {T8_SET_DVBS2, PILOT_SYMBOL_FLAG, 0x2283},
    {T8_SET_DVBS2, FRAME_LENGTH, 0x2283},
    {T8_SET_DVBS2, INPUT_STREAM_IDENTIFIER, 0x4017},
    {T8_SET_DVBS2, INPUT_STREAM_IDENTIFIER_MASK, 0x4017},
    {T8_SET_DVBS2, GOLD_CODE, 0x4027},
    {T8_SET_DVBS2, TARGET_MODCOD, 0x4217},
    {T8_SET_DVBS2, DVB_SIGNAL_TYPE_CONTROL, 0x4217},
    {T8_SET_DVBS2, ISI_ENABLE, 0x4287},

    {T8_SET_DHCP, DHCP_ENABLE, 0x4287},
    {T8_SET_MCAST_SOURCE_REMAP, MCAST_SOURCE_REMAP, 0x4287},
};

// Taken from the array's size, so the count follows any declaration that is added or removed.
const size_t kT8DeclarationCount = sizeof kT8Declarations / sizeof kT8Declarations[0];

namespace {

// The base T8 combination. It is the only shown combination with T8_SET_DHCP, so only the seven
// rows built from kSetsT8 or kSetsT8V declare DHCP_ENABLE.
const unsigned kSetsT8 =
    T8_SET_COMMON | T8_SET_IP_REMAP | T8_SET_MCAST_SOURCE_REMAP | T8_SET_PROGRAM | T8_SET_DHCP;
// T8V models are the base T8 sets plus the video set. The CA and S2 rows below add T8_SET_CAM and
// T8_SET_DVBS2 on top of this or kSetsT8.
const unsigned kSetsT8V = kSetsT8 | T8_SET_VIDEO;
// T8D (and T8E, which shares it) uses the PID list instead of the program set, and has no DHCP.
// T8R's row leaves out the remap sets as well.
const unsigned kSetsT8D = T8_SET_COMMON | T8_SET_PID | T8_SET_IP_REMAP | T8_SET_MCAST_SOURCE_REMAP | T8_SET_DVBS2;
// The only combination with T8_SET_MIP_REMAP, which brings IP_REMAP_GATEWAY, so T8M and T8MCA use
// the MIP remap form. It lacks MCAST_SOURCE_REMAP and DHCP_ENABLE.
const unsigned kSetsT8M =
    T8_SET_COMMON | T8_SET_IP_REMAP | T8_SET_MIP_REMAP | T8_SET_PROGRAM | T8_SET_VIDEO | T8_SET_DVBS2;

// One instantiation per model class gives each row a plain function pointer. The receiver is
// heap-allocated, and the object is handed to whoever called the row's make.
template <class M>
Receiver* make(const unsigned char* reply)
{
    return new M(reply);
}

}  // namespace

// Indexed by T8ModelId.
const T8ModelInfo kT8Models[T8_MODEL_COUNT] = {
    {30, kSetsT8, make<T8>},
    {31, kSetsT8 | T8_SET_CAM, make<T8CA>},
    {32, kSetsT8 | T8_SET_DVBS2, make<T8S2>},
    {38, kSetsT8 | T8_SET_DVBS2 | T8_SET_CAM, make<T8S2CA>},
    {39, kSetsT8V, make<T8V>},
    {40, kSetsT8V | T8_SET_CAM, make<T8VCA>},
    {41, kSetsT8V | T8_SET_DVBS2, make<T8VS2>},
    {42, kSetsT8V | T8_SET_DVBS2 | T8_SET_CAM, make<T8VS2CA>},
    {33, kSetsT8D, make<T8D>},
    {34, kSetsT8D, make<T8E>},
    {35, T8_SET_COMMON | T8_SET_PID | T8_SET_DVBS2, make<T8R>},
    {36, kSetsT8M, make<T8M>},
    {37, kSetsT8M | T8_SET_CAM, make<T8MCA>},
};

// Finds the device code by matching this row's DEVICE_TYPE number against the factory's T8-family
// entries. For example, T8_MODEL_T8E has 34, so the result is the code of the factory's T8 entry
// whose deviceType is 34.
uint16_t t8DeviceCode(T8ModelId id)
{
    // Linear scan; the first entry that matches wins, so a duplicate factory entry after it is
    // never seen.
    for (int i = 0; i < ReceiverFactory::kModelCount; ++i) {
        const ReceiverFactory::Model& m = ReceiverFactory::kModels[i];
        // The family check matters because another family may reuse the same DEVICE_TYPE number.
        if (m.family == FAMILY_T8 && m.deviceType == kT8Models[id].deviceType)
            return m.code;
    }
    // 0 when the factory lists no T8 model with this DEVICE_TYPE number.
    return 0;
}

// Chooses the model by DEVICE_TYPE alone; the device code is accepted but not consulted.
Receiver* makeT8Receiver(int deviceType, uint16_t /*deviceCode*/, const unsigned char* packet)
{
    // The array has a declared bound, so the range loop covers all thirteen rows. For example,
    // deviceType 35 reaches the T8R row and builds a T8R from the packet.
    for (const T8ModelInfo& model : kT8Models) {
        if (model.deviceType == deviceType)
            return model.make(packet);
    }
    // A DEVICE_TYPE number with no row gives null, so callers must check before use.
    return nullptr;
}
