/*
 * Copies a static list of ports, in ConfigPortIndex order, into each table, then replaces the IP
 * remap entry with the constructor's port; port() only reads the result.
 */
#include "core/ConfigPortTable.h"

namespace {

// Indexed by ConfigPortIndex.
const uint16_t kPorts[CONFIG_PORT_COUNT] = {
    6482, 6488, 6517, 6519, 6531, 6532, 8197, 8208, 8209, 8226,
    ConfigPortTable::IP_REMAP_PORT, 39317, 39318, 39319, 39321, 39314, 39315, 39065, 8193,
};

}  // namespace

ConfigPortTable::ConfigPortTable(uint16_t ipRemapPort)
{
    for (int i = 0; i < CONFIG_PORT_COUNT; ++i)
        m_ports[i] = kPorts[i];
    m_ports[CP_IP_REMAP] = ipRemapPort;
}

uint16_t ConfigPortTable::port(int index) const
{
    return index >= 0 && index < CONFIG_PORT_COUNT ? m_ports[index] : 0;
}
