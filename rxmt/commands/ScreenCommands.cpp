/*
 * Prints the current receiver's status screens. Each command asks statusChecks for the receiver
 * with the kind of read it needs and the settings that screen shows, and returns -1 when it gets
 * null. Otherwise it formats values from the receiver's current parameter set and returns 0. The
 * satellite screen takes every decision from readSatelliteView, and printSatelliteScreen only
 * formats the result.
 */
#include "commands/ScreenCommands.h"

#include <cstdio>
#include <string>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/SatelliteView.h"
#include "core/Receiver.h"

namespace {

// The settings each screen shows; the rest is status.
const ReceiverParameter kLanSettings[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP,
                                          COMMAND_PORT, DHCP_ENABLE, IGMP_ENABLE};
// Only settings are listed; LNB_FAULT is status and comes from the status read that showlnb asks
// for.
const ReceiverParameter kLnbSettings[] = {LNB_POWER,
                                          HI_VOLTAGE_SWITCH,
                                          POLARITY_SWITCHING_VOLTAGE,
                                          LONG_LINE_COMPENSATION_SWITCH,
                                          POLARITY,
                                          BAND_SWITCHING_TONE_FREQUENCY,
                                          BAND};

ParameterValue* current(Receiver& rx, ReceiverParameter p)
{
    return rx.getParameter(p, CURRENT_PARAMETERS);
}

std::string text(Receiver& rx, ReceiverParameter p)
{
    return printable(current(rx, p)->asString());
}

const char* onOff(bool on)
{
    return on ? "On" : "Off";
}

// The LNB voltage range named by the high-voltage and polarity-switching
// values.
const char* voltageRange(int highVoltage, int polaritySwitching)
{
    if (highVoltage == 0 && polaritySwitching == 0)
        return "13-18v";
    if (highVoltage == 0 && polaritySwitching == 1)
        return "11-15v";
    if (highVoltage == 1 && polaritySwitching == 0)
        return "21v";
    // Reached for the pair (1,1) and for any value other than 0 or 1.
    return "Unknown";
}

// Most lines begin with their newline; the gold-code and Viterbi lines end with one, so the line
// after them starts with a tab.
void printSatelliteScreen(const SatelliteView& v)
{
    std::printf("\tSatellite Interface Settings:\n");
    std::printf("\n\tReceiver MAC Address:\t%s", v.mac.c_str());
    std::printf(v.modeAuto ? "\n\tReceiver Mode:\t\t%s (Auto)" : "\n\tReceiver Mode:\t\t%s", v.mode.c_str());
    std::printf("\n\tFrequency:\t\t%.1f MHz", v.frequencyMHz);
    switch (v.symbolRateForm) {
    case SatelliteView::SYMBOL_RATE_LOCKED_AUTO:
        std::printf("\n\tSymbol Rate:\t\t%.3f Msps (Auto)", v.symbolRateMsps);
        break;
    case SatelliteView::SYMBOL_RATE_AUTO:
        std::printf("\n\tSymbol Rate:\t\tAUTO");
        break;
    case SatelliteView::SYMBOL_RATE_FIXED:
        std::printf("\n\tSymbol Rate:\t\t%.3f Msps", v.symbolRateMsps);
        break;
    }
    if (v.s2) {
        std::printf(v.modcodAny ? "\n\tModCod:\t\t\t%s (ANY)" : "\n\tModCod:\t\t\t%s", v.modcod.c_str());
        std::printf("\n\tGold code:\t\t%s\n", v.goldCode.c_str());
        if (v.hasInputStream) {
            std::printf("\tInput Stream Filter:\t%s", onOff(v.inputStreamFilter));
            std::printf("\n\tInput Stream ID:\t%d\n", v.inputStreamId);
        }
    } else {
        std::printf("\n\tViterbi Rate:\t\t%s\n", v.viterbiRate.c_str());
    }
    std::printf("\n\tSignal Lock:\t\t%s\n\tData Lock:\t\t%s\n", onOff(v.signalLock), onOff(v.dataLock));
    if (v.uncorrectableAboveLimit)
        std::printf("\tUncorrectable Rate:\t>255/Second\n");
    else
        std::printf("\tUncorrectable Rate:\t%d/Second\n", static_cast<int>(v.uncorrectableRate));
    // %-#4.4e prints four digits after the point in exponent form, so 0.00000015 appears as
    // 1.5000e-07.
    std::printf(v.s2 ? "\tPacket Error Rate:\t%-#4.4e\n" : "\tViterbi Bit Error Rate:\t%-#4.4e\n", v.errorRate);
    switch (v.carrierToNoiseForm) {
    case SatelliteView::CN_NONE:
        break;
    case SatelliteView::CN_ABOVE_LIMIT:
        std::printf("\n\tCarrier to Noise C/N:\t> 20dB\n");
        break;
    case SatelliteView::CN_VALUE:
        std::printf("\n\tCarrier to Noise C/N:\t%.1fdB\n", v.carrierToNoise);
        break;
    case SatelliteView::CN_NOT_AVAILABLE:
        std::printf("\n\tCarrier to Noise C/N:\tN/A\n");
        break;
    }
    // The same signalStrength number is labelled dBm or percent, as readSatelliteView chose from
    // the model's parameters.
    std::printf(v.strengthInDbm ? "\tSignal Strength:\t%lld dBm\n" : "\tSignal Strength:\t%lld percent\n",
                v.signalStrength);
}

}  // namespace

int showlaninterface_command()
{
    // Both settings and status are read; the settings list names what this screen shows.
    Receiver* rx = statusChecks(StatusRead::SETTINGS_AND_STATUS, kLanSettings);
    if (rx == nullptr)
        return -1;
    std::printf("\n\tNetwork Interface Settings:\n");
    std::printf("\n\tReceiver MAC Address:\t\t%s", text(*rx, RECEIVER_MAC).c_str());
    std::printf("\n\tReceiver IP:\t\t\t%s", text(*rx, RECEIVER_IP).c_str());
    std::printf("\n\tReceiver Subnet Mask:\t\t%s", text(*rx, SUBNET_MASK).c_str());
    std::printf("\n\tDefault Gateway IP address:\t%s", text(*rx, DEFAULT_GATEWAY_IP).c_str());
    std::printf("\n\tCommand Port:\t\t\t%s", text(*rx, COMMAND_PORT).c_str());
    std::printf(current(*rx, DHCP_ENABLE)->asFlag() ? "\n\tDHCP:\t\t\t\tON " : "\n\tDHCP:\t\t\t\tOFF ");
    std::printf(current(*rx, IGMP_ENABLE)->asFlag() ? "\n\tIGMP:\t\t\t\tON " : "\n\tIGMP:\t\t\t\tOFF ");
    std::printf("\n\n\tEthernet Packets out since boot: %s", text(*rx, TOTAL_ETHERNET_PACKETS_OUT).c_str());
    return 0;
}

int showdevice_command()
{
    // NONE reads no status, but statusChecks still yields null on a failed login or liveness test.
    Receiver* rx = statusChecks(StatusRead::NONE);
    if (rx == nullptr)
        return -1;
    // The DEVICE_TYPE number is turned into its name by the receiver's enumToString, then made
    // printable.
    const std::string model = printable(rx->enumToString(DEVICE_TYPE, current(*rx, DEVICE_TYPE)->asShort()));
    std::printf("\n\tDevice Type:\t%s", model.c_str());
    std::printf("\n\tMAC Address:\t%s", text(*rx, RECEIVER_MAC).c_str());
    std::printf("\n\tDSP Firmware:\tVer. %s, Rev. %s Minor Rev. %s", text(*rx, DSP_VERSION).c_str(),
                text(*rx, DSP_REVISION).c_str(), text(*rx, DSP_MINOR_REVISION).c_str());
    // The CAM and FPGA lines appear only on models that have those parameters; only the FPGA line
    // ends with a newline.
    if (rx->hasParameter(CAM_VERSION))
        std::printf("\n\tCAM Firmware:\tVer. %s, Rev. %s", text(*rx, CAM_VERSION).c_str(),
                    text(*rx, CAM_REVISION).c_str());
    if (rx->hasParameter(FPGA_VERSION))
        std::printf("\n\tFPGA Firmware:\tVer. %s, Rev. %s\n", text(*rx, FPGA_VERSION).c_str(),
                    text(*rx, FPGA_REVISION).c_str());
    return 0;
}

int showsatelliteinterface_command()
{
    // The settings list comes from SatelliteView, so what statusChecks reads matches what
    // readSatelliteView uses.
    Receiver* rx = statusChecks(StatusRead::STATUS, satelliteViewSettings());
    if (rx == nullptr)
        return -1;
    printSatelliteScreen(readSatelliteView(*rx));
    return 0;
}

int showlnb_command()
{
    Receiver* rx = statusChecks(StatusRead::STATUS, kLnbSettings);
    if (rx == nullptr)
        return -1;
    // With LNB power off, fault, voltage, long line, polarization and tone are not printed, and
    // the command still answers 0.
    if (!current(*rx, LNB_POWER)->asFlag()) {
        std::printf("\n\tLNB Power:\t\tOFF \n");
        return 0;
    }
    std::printf("\n\tLNB Power:\t\tOn");
    // The two \a bells sound the terminal when a short is detected.
    std::printf(current(*rx, LNB_FAULT)->asFlag() ? "\n\tLNB Status:\t\tFault - short detected \a\a\n"
                                                  : "\n\tLNB Status:\t\tNormal\n");
    std::printf("\tVoltage Range:\t\t%s\n", voltageRange(current(*rx, HI_VOLTAGE_SWITCH)->asShort(),
                                                         current(*rx, POLARITY_SWITCHING_VOLTAGE)->asShort()));
    std::printf("\tLong Line:\t\t%s\n", onOff(current(*rx, LONG_LINE_COMPENSATION_SWITCH)->asFlag()));
    std::printf("\tPolarization:\t\t%s\n",
                current(*rx, POLARITY)->asShort() != 0 ? "Horizontal/Left" : "Vertical/Right");
    // The label names the tone frequency, where a nonzero value is 44KHz, and On or Off comes from
    // BAND.
    std::printf("\t%s Tone:\t\t%s\n", current(*rx, BAND_SWITCHING_TONE_FREQUENCY)->asShort() != 0 ? "44KHz" : "22KHz",
                onOff(current(*rx, BAND)->asFlag()));
    return 0;
}

int showtraffic_command()
{
    Receiver* rx = statusChecks(StatusRead::STATUS);
    if (rx == nullptr)
        return -1;
    std::printf("\nLAN interface statistics\n");
    std::printf("\tCumulative Ethernet Packets out: \t%s\n", text(*rx, TOTAL_ETHERNET_PACKETS_OUT).c_str());
    std::printf("\tCumulative Ethernet Packets in: \t%s\n", text(*rx, TOTAL_ETHERNET_PACKETS_IN).c_str());
    std::printf("\tCumulative Ethernet Receive Errors: \t%s\n", text(*rx, TOTAL_ETHERNET_RECEIVE_ERRORS).c_str());
    std::printf("\n\nSatellite interface statistics\n");
    // The 64-bit counters are cast to unsigned long long so that they match %llu.
    std::printf("\tCumulative DVB Packets Accepted:\t%llu \n",
                static_cast<unsigned long long>(current(*rx, TOTAL_DVB_PACKETS_ACCEPTED)->asUI64()));
    std::printf("\tCumulative Uncorrectable TS Packets:\t%s\n", text(*rx, TOTAL_UNCORRECTABLE_TS_PACKETS).c_str());
    std::printf("\tMPE Packets Processed:\t\t\t%llu \n",
                static_cast<unsigned long long>(current(*rx, TOTAL_MPE_PACKETS)->asUI64()));
    return 0;
}
