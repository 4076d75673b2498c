// The table of 19 UDP configuration ports of the families after T8 (TPlus,
// TJ, T6V, T4J), indexed by ConfigPortIndex; a receiver of these families
// holds one configuration socket per index (Receiver::_connect), and each
// message goes out on the socket of its index.
#ifndef SATLINK_CORE_CONFIGPORTTABLE_H
#define SATLINK_CORE_CONFIGPORTTABLE_H

#include <cstdint>

enum ConfigPortIndex {
    CP_PAT,            // 6482: mini PAT
    CP_CA,             // 6488: CA programs
    CP_NETWORK,        // 6517: LAN settings
    CP_PID,            // 6519: PID table (and the TJ and T4J logins)
    CP_RF,             // 6531: RF and LNB settings
    CP_UNUSED_5,       // 6532: no message
    CP_UNUSED_6,       // 8197: no message
    CP_PASSWORD,       // 8208: password change
    CP_STATUS,         // 8209: status poll
    CP_FIXED_KEYS,     // 8226: fixed key table
    CP_IP_REMAP,       // 39316 (39318 on the T4-plus models): IP remap rules
    CP_FACTORY_RESET,  // 39317: factory reset
    CP_PROGRAM_NAMES,  // 39318: program name requests
    CP_CAM_WATCHDOG,   // 39319: CAM watchdog interval
    CP_RESET,          // 39321: reset
    CP_STREAM_INFO,    // 39314: stream information
    CP_VPROGRAM,       // 39315: video program table (and the T6V login)
    CP_CIPHER_SABER,   // 39065: CipherSaber key and settings
    CP_CS_SERVER,      // 8193: CipherSaber server address
    CONFIG_PORT_COUNT
};

class ConfigPortTable {
public:
    static constexpr uint16_t IP_REMAP_PORT = 39316;
    static constexpr uint16_t T4PLUS_IP_REMAP_PORT = 39318;

    // The table; `ipRemapPort` is the one port that differs between models.
    explicit ConfigPortTable(uint16_t ipRemapPort = IP_REMAP_PORT);

    int count() const { return CONFIG_PORT_COUNT; }
    // The port of `index`, or 0 (no socket) outside the table.
    uint16_t port(int index) const;

private:
    uint16_t m_ports[CONFIG_PORT_COUNT];
};

#endif
