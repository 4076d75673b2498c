/*
 * Checks a status decoder's text for one parameter. formOf sorts each parameter into a form, and
 * checkStatusText applies the length and printable tests to every text, then the test of that form
 * to any non-empty one. Parameters that formOf does not name fall to ANY and get only the common
 * tests.
 */
#include "StatusTexts.h"

#include <cstdlib>

#include "FuzzSupport.h"

namespace {

enum Form { ANY, FLAG, COUNT, SIGNED, NUMBER, ADDRESS, MAC, PERCENT };

// Example: DATA_LOCK is FLAG, so "1" passes and "01" or "true" fail. FREQUENCY_OFFSET is SIGNED
// and may be "-12", while SYMBOL_RATE, as COUNT, may not.
Form formOf(ReceiverParameter p)
{
    switch (p) {
    case SIGNAL_LOCK: case DATA_LOCK: case MMI_FLAG: case LNB_FAULT: case PILOT_SYMBOL_FLAG: case FRAME_LENGTH:
    case SPECTRAL_INVERSION_FLAG: case IGMP_ENABLE: case CARRIER_OVER_LO: case LNB_POWER: case BAND:
    case POLARITY: case HI_VOLTAGE_SWITCH: case LONG_LINE_COMPENSATION_SWITCH: case POLARITY_SWITCHING_VOLTAGE:
    case BAND_SWITCHING_TONE_FREQUENCY: case AUTO_SYMBOL_RATE: case ISI_ENABLE: case RSA_FLAG: case CS_FLAG:
        return FLAG;
    case DSP_VERSION: case DSP_REVISION: case SYMBOL_RATE: case GOLD_CODE: case VITERBI_RATE: case MODCOD:
    case DVB_SIGNAL_TYPE: case DVB_SIGNAL_TYPE_CONTROL: case CAM_STATUS: case UNCORRECTABLES: case DATA_SYNC_LOSS:
    case DVB_ACCEPTED: case DVB_SCRAMBLED: case DVB_CLEAR: case AGCA: case UNICAST_STATUS_PORT:
    case BROADCAST_STATUS_PORT: case ETHERNET_TRANSMIT: case ETHERNET_RECEIVE: case ETHERNET_PACKET_DROPPED:
    case ETHERNET_RECEIVE_ERROR: case TOTAL_DVB_PACKETS_ACCEPTED: case TOTAL_UNCORRECTABLE_TS_PACKETS:
    case TOTAL_ETHERNET_PACKETS_OUT: case TOTAL_ETHERNET_RECEIVE_ERRORS: case LO_FREQUENCY:
    case TOTAL_DVB_PACKETS_RX_IN_ERROR: case ETHERNET_TRANSMIT_ERROR: case RF_FIRMWARE_VERSION: case FPGA_VERSION:
    case FPGA_REVISION: case CAM_VERSION: case CAM_REVISION: case DSP_MINOR_REVISION: case PROTOCOL_VERSION:
    case PROTOCOL_REVISION:
        return COUNT;
    case SIGNAL_STRENGTH_AS_DBM: case FREQUENCY_OFFSET: case FREQUENCY_ERROR:
        return SIGNED;
    case LBAND_FREQUENCY: case CARRIER_TO_NOISE: case LOCKED_SYMBOL_RATE:
        return NUMBER;
    case SUBNET_MASK: case DEFAULT_GATEWAY_IP: case UNICAST_STATUS_IP:
        return ADDRESS;
    case RECEIVER_MAC:
        return MAC;
    case SIGNAL_STRENGTH_AS_PERCENTAGE:
        return PERCENT;
    default:
        return ANY;
    }
}

}  // namespace

void checkStatusText(ReceiverParameter p, const std::string& text)
{
    FUZZ_CHECK(text.size() < 64);
    FUZZ_CHECK(printableAscii(text));
    if (text.empty())
        return;  // no value in this packet
    switch (formOf(p)) {
    case FLAG:
        FUZZ_CHECK(text == "0" || text == "1");
        break;
    case COUNT:
        // decimalText alone allows a leading '-', and a count rejects it, so "-0" fails here.
        FUZZ_CHECK(decimalText(text) && text[0] != '-');
        break;
    case SIGNED:
        FUZZ_CHECK(decimalText(text));
        break;
    case NUMBER:
        FUZZ_CHECK(numberText(text));
        break;
    case ADDRESS:
        FUZZ_CHECK(dottedAddress(text));
        break;
    case MAC:
        // Only the length and the characters are tested: seventeen lowercase hex digits or dashes,
        // with the places of the dashes not checked.
        FUZZ_CHECK(text.size() == 17 && text.find_first_not_of("0123456789abcdef-") == std::string::npos);
        break;
    case PERCENT:
        // atof reads the number that numberText accepted, so "  99.5" gives 99.5 and passes, while
        // "140.5" fails.
        FUZZ_CHECK(numberText(text) && std::atof(text.c_str()) >= 0 && std::atof(text.c_str()) <= 140);
        break;
    case ANY:
        break;
    }
}
