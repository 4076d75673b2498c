// The JSON configuration of a simulated receiver (the keys are listed in
// tests/sim/README.md), built from JSON texts and changed key by key, and
// the set-ups that several end-to-end tests share.
#ifndef RXMT_E2E_SIMCONFIG_H
#define RXMT_E2E_SIMCONFIG_H

#include <string>
#include <vector>

namespace e2e {

// A JSON value: an object (a whole configuration is one), an array, or a
// scalar (the JSON text of a string, number, true, false or null). Object
// members keep their order.
class SimConfig {
public:
    SimConfig() = default;  // an empty object
    // Parsed from JSON text; a malformed text fails the running test.
    explicit SimConfig(const std::string& json);

    // Sets the value at a dotted path ("model", "rf.lnb_power",
    // "vprogram.programs.1") to a JSON text. Objects missing on the way are
    // made; a number indexes an array, one past its end appends.
    SimConfig& set(const std::string& path, const std::string& json);
    // The same with a JSON string made of text.
    SimConfig& setText(const std::string& path, const std::string& text);
    // Takes every member of other: objects are merged member by member,
    // arrays and scalars replaced.
    SimConfig& merge(const SimConfig& other);

    std::string json() const;
    // The string at path without its quotes ("" when there is none).
    std::string text(const std::string& path) const;

private:
    enum class Kind { Object, Array, Scalar };

    static bool parse(const std::string& text, size_t& at, SimConfig& out, int depth);
    // The member or item a path segment names, or null; child() makes a
    // missing member, or the item one past an array's end.
    const SimConfig* member(const std::string& segment) const;
    SimConfig* child(const std::string& segment);
    const SimConfig* find(const std::string& path) const;

    Kind m_kind = Kind::Object;
    std::string m_scalar;
    std::vector<std::string> m_keys;  // an object's member names, or empty
    std::vector<SimConfig> m_values;  // an object's member values, or an array's items
};

// The JSON text of a string (quotes and escapes).
std::string jsonString(const std::string& text);

// ---------------------------------------------------------------------------
// Set-ups shared by several tests

// A T8 receiver: its model, MAC address and password, command port 9100.
SimConfig t8Receiver(const std::string& model, const std::string& mac, const std::string& password);
// Firmware DSP version 3, revision 1, minor revision 7; FPGA version 4,
// revision 5 (the device screen shows "Ver. 3, Rev. 1 Minor Rev. 7" and
// "Ver. 4, Rev. 5").
SimConfig firmwareVersions();
// Network settings: the subnet mask, gateway 127.0.0.254 and the network
// flags word (4 IGMP, 2 DHCP).
SimConfig lanSettings(const std::string& netmask, int netFlags);
// A DVB-S2 receiver locked to its carrier: RF settings (27.5 Msps at
// 1250.5 MHz, LNB on, horizontal, long line, ISI 7, gold code 12345) and
// the status reply (8PSK 2/3, C/N 9.5 dB, -45 dBm, counters).
SimConfig lockedDvbS2();
// Forwarding tables: RF (27.5 Msps at 1250.5 MHz, LNB on, LO 10600 MHz
// above), video program 100 to 239.1.1.1:5000 and one remap rule
// 224.1.1.1 -> 239.2.2.2.
SimConfig forwardingTables();

// A receiver of the families after T8 (TPlus, T6V): its model, MAC address
// and password.
SimConfig modelReceiver(const std::string& model, const std::string& mac, const std::string& password);
// Its forwarding table: programs 100 to 239.1.1.1:5000 and 200 to
// 239.1.1.2:5002 in slots 0 and 1, no whole-stream forwarding; the SDT
// names both ("Prov - News (CA)", "Radio - Two") in two sections.
SimConfig t6vPrograms();
// A T6 locked to a DVB-S2 carrier: versions (DSP 3.1, FPGA 4.5, CAM 2.9),
// LAN settings (mask 255.255.255.0, gateway 127.0.0.254, IGMP on, status to
// 127.0.0.200:7000, status port 6516), RF settings (27.5 Msps at 1234.5 MHz,
// LNB on, horizontal, long line, 11-15 V, LO 9750 MHz above the carrier) and
// status values (2/3 8PSK, -40 dBm, C/N 12.34 dB, 20 uncorrectables,
// distinct counters).
SimConfig lockedT6();
// A T4-plus locked to a DVB-S carrier at 5/6 (C/N not computed), AGC 100,
// LNB on with a fault, 21 V, tone on, BER 123e-7, 127 uncorrectables,
// counters; DSP byte 0x57, mask 255.255.0.0, IGMP off.
SimConfig lockedT4Plus();

// A T4J receiver locked to its carrier: its MAC address and password; RF
// 27.5 Msps at 1250.5 MHz, LNB on, horizontal, LO 10600 MHz above the
// carrier; MPE PIDs 300 and 512; gateway 127.0.0.254, unicast status to
// 127.0.0.9:8309, IGMP on; AGC 100 with data lock (79 percent), code rate 2
// with a bit error rate of 1e-4 (C/N 6.5 dB), counters.
SimConfig t4jReceiver(const std::string& mac, const std::string& password);

}  // namespace e2e

#endif
