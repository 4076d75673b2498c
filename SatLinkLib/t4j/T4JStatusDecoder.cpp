#include "t4j/T4JStatusDecoder.h"

#include <cmath>
#include <cstdio>

#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/ReceiverFactory.h"
#include "core/RfSettings.h"
#include "core/SignalTexts.h"
#include "core/itoa.h"
#include "core/timestamp.h"

namespace {

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The signal strength in percent: the AGC level placed on a curve of seven
// breakpoints, corrected by the front-end gain code.
//
//   breakpoint    0    1    2    3    4    5    6
//   AGC level   250  220  140  120  105   80   65
//   percent       4   35   40   60   75   95  100
//
// Offsets by gain code index 0-3: 0, 8, 16, 25.
const double kAgc[] = {250, 220, 140, 120, 105, 80, 65};
const double kPercentage[] = {4, 35, 40, 60, 75, 95, 100};
constexpr int kOffsetByGain[] = {0, 8, 16, 25};

// What each gain code adds to a level at or above 250 (3 with data lock, else
// 0), and how it corrects a level on the curve: p x factor + add, raised to
// `least` when below it.
const struct {
    unsigned gain;
    double saturated;
    double factor;
    double add;
    double least;
} kGainCorrections[] = {
    {1, 2.2 * kOffsetByGain[3], 1.2, kOffsetByGain[3], 3 + 2.2 * kOffsetByGain[3]},
    {2, 2 * kOffsetByGain[2], 1.1, kOffsetByGain[2], 2 * kOffsetByGain[2] + 3},
    {4, 2 * kOffsetByGain[1] + 10, 0.8, kOffsetByGain[1], 2 * kOffsetByGain[1] + 13},
    {8, kOffsetByGain[0], 0.7, 0, 0},
};

// In double precision, truncated toward zero at the end: 100 below AGC 65;
// the line through the two breakpoints around the level (a level on a
// breakpoint takes the segment of the higher levels), corrected by the gain;
// at most 100, and at least 10 with data lock.
double signalPercentage(unsigned agc, bool lock, unsigned gain)
{
    const double a = agc;
    double p;
    if (agc >= 250) {
        p = lock ? 3 : 0;
        for (const auto& g : kGainCorrections)
            if (g.gain == gain)
                p += g.saturated;
    } else if (agc < 65) {
        p = 100;
    } else {
        int i = 0;
        while (i < 5 && !(kAgc[i] >= a && a >= kAgc[i + 1]))
            ++i;
        const double slope = (kPercentage[i + 1] - kPercentage[i]) / (kAgc[i + 1] - kAgc[i]);
        const double offset = kPercentage[i] - slope * kAgc[i];
        p = slope * a + offset;
        for (const auto& g : kGainCorrections) {
            if (g.gain != gain)
                continue;
            p = p * g.factor + g.add;
            if (p < g.least)
                p = g.least;
        }
    }
    // p lies between 0 and 145 here: the truncation cannot overflow.
    const double whole = std::trunc(p);
    p = whole > 100 ? 100 : whole;
    if (p < 10 && lock)
        p = 10;
    return p;
}

// The bit error rate: a 24-bit mantissa over a power of ten.
uint32_t berMantissa(const PacketReader& r) { return (static_cast<uint32_t>(r.u8(70)) << 16) | r.u16(71); }
double berDivisor(const PacketReader& r) { return std::pow(10.0, r.u8(73)); }

// C/N from the bit error rate, for code-rate code 2 only.
std::string carrierToNoise(const PacketReader& r)
{
    if (r.u8(67) != 2)
        return "100.0";
    // In single precision, compared in double.
    const double ber = static_cast<float>(berMantissa(r) / berDivisor(r));
    if (ber < 1e-8)
        return "50.0";
    if (ber > 0.01)
        return "0.0";
    return format("%f", static_cast<float>(std::log10(ber) * -0.625 + 4.0));
}

}  // namespace

// The status packet, 180 bytes (numbers big-endian and unsigned unless said;
// bytes not listed are not read):
//
//   offset  width  field
//   32      1      type code, 85
//   33      1      bits 4-7 DSP version, bits 0-3 DSP revision
//   34      6      MAC address
//   44      4      subnet mask
//   48      4      default gateway
//   52      4      unicast status address
//   56      2      unicast status port
//   60      2      RF firmware version
//   62      2      symbol rate, ksym/s
//   64      2      L-band frequency x 10
//   66      1      LNB: bit 0 power, 1 polarity, 2 band, 3 high voltage,
//                  4 long line compensation
//   67      1      code-rate code (VITERBI_RATE; code 2 has a C/N)
//   68      1      AGC level
//   69      1      bit 0 signal lock, bit 1 data lock, bit 2 LNB fault
//   70      3      bit error rate mantissa
//   73      1      bit error rate exponent: rate = mantissa / 10^exponent
//   74      1      uncorrectables
//   75      1      front-end gain code
//   86      2      Ethernet frames sent
//   88      2      Ethernet frames dropped
//   90      2      Ethernet frames received
//   92      2      Ethernet receive errors
//   94      2      Ethernet transmit errors
//   96      2      DVB packets accepted
//   98      2      front-end lock losses
//   100     2      data sync losses
//   103     1      bit 2 IGMP on
//   144     8      total DVB packets accepted      (one big-endian 64-bit number)
//   152     8      total DVB packets in error      (the same)
//   160     8      total Ethernet packets sent     (the same)
//   168     8      total uncorrectable TS packets  (the same)
//   176     2      broadcast status port
//   178     2      LO frequency, signed: negative when the carrier is below the LO
std::string decodeT4JIdentity(ReceiverParameter p, const uint8_t* packet)
{
    const PacketReader r(packet, T4J_STATUS_LENGTH);
    switch (p) {
    case RECEIVER_MAC: return ReceiverFactory::MACText(packet + 34);
    case DSP_VERSION: return unsignedText(r.u8(33) >> 4);
    case DSP_REVISION: return unsignedText(r.u8(33) & 0x0F);
    case RF_FIRMWARE_VERSION: return unsignedText(r.u16(60));
    default: return std::string();
    }
}

std::string decodeT4JStatus(ReceiverParameter p, const uint8_t* packet)
{
    const PacketReader r(packet, T4J_STATUS_LENGTH);
    const uint8_t lnb = r.u8(66);
    const uint8_t lock = r.u8(69);
    switch (p) {
    case DSP_VERSION:
    case DSP_REVISION:
        return decodeT4JIdentity(p, packet);
    case STATUS_TIMESTAMP: return timestamp();
    case FRONT_END_LOCK_LOSS: return unsignedText(r.u16(98));
    case DATA_SYNC_LOSS: return unsignedText(r.u16(100));
    case VITERBI_RATE: return decimalText(codeRateCode(r.u8(67)));
    case SIGNAL_STRENGTH_AS_PERCENTAGE: return format("%f", signalPercentage(r.u8(68), (lock & 0x02) != 0, r.u8(75)));
    case SIGNAL_LOCK: return flagText((lock & 0x01) != 0);
    case DATA_LOCK: return flagText((lock & 0x02) != 0);
    case LNB_FAULT: return flagText((lock & 0x04) != 0);
    case VBER: return errorRateText(berMantissa(r), berDivisor(r));
    case UNCORRECTABLES: return unsignedText(r.u8(74));
    case CARRIER_TO_NOISE: return carrierToNoise(r);
    case DEMODULATOR_GAIN:
    case AGCN:
        return unsignedText(r.u8(75));
    case AGCA: return unsignedText(r.u8(68));
    case DVB_ACCEPTED: return unsignedText(r.u16(96));
    case TOTAL_DVB_PACKETS_ACCEPTED: return unsignedText(r.counterBigEndian(144));
    case TOTAL_DVB_PACKETS_RX_IN_ERROR: return unsignedText(r.counterBigEndian(152));
    case TOTAL_ETHERNET_PACKETS_OUT: return unsignedText(r.counterBigEndian(160));
    case TOTAL_UNCORRECTABLE_TS_PACKETS: return unsignedText(r.counterBigEndian(168));
    case ETHERNET_TRANSMIT: return unsignedText(r.u16(86));
    case ETHERNET_PACKET_DROPPED: return unsignedText(r.u16(88));
    case ETHERNET_RECEIVE: return unsignedText(r.u16(90));
    case ETHERNET_RECEIVE_ERROR: return unsignedText(r.u16(92));
    case ETHERNET_TRANSMIT_ERROR: return unsignedText(r.u16(94));
    case SUBNET_MASK: return addressText(packet + 44);
    case DEFAULT_GATEWAY_IP: return addressText(packet + 48);
    case UNICAST_STATUS_IP: return addressText(packet + 52);
    case UNICAST_STATUS_PORT: return unsignedText(r.u16(56));
    case BROADCAST_STATUS_PORT: return unsignedText(r.u16(176));
    case IGMP_ENABLE: return flagText((r.u8(103) & 0x04) != 0);
    case LBAND_FREQUENCY: return tenthsText(r.u16(64));
    case LO_FREQUENCY: return loFrequencyText(r.s16(178));
    case CARRIER_OVER_LO: return carrierOverLoText(r.s16(178));
    case SYMBOL_RATE: return unsignedText(r.u16(62));
    case LNB_POWER:
    case POLARITY:
    case BAND:
    case HI_VOLTAGE_SWITCH:
    case LONG_LINE_COMPENSATION_SWITCH:
        return flagText((lnb & lnbSwitchBit(p)) != 0);
    default: return std::string();
    }
}
