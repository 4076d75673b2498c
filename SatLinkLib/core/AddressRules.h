// What a receiver's own LAN settings may be. A receiver given an address it
// cannot answer at (a multicast or broadcast address, its subnet's network
// address) or a mask with holes can no longer be reached, so these are
// tested before anything is sent. Addresses and masks are in host order
// (parseIPv4).
#ifndef SATLINK_CORE_ADDRESSRULES_H
#define SATLINK_CORE_ADDRESSRULES_H

#include <cstdint>

// A subnet mask: contiguous ones followed by zeros, from 128.0.0.0 to
// 255.255.255.252 (a subnet with room for two hosts at least).
bool isSubnetMask(uint32_t mask);
// A unicast host address under `mask` (a subnet mask): not in 0.0.0.0/8,
// not multicast (224.0.0.0/4), not in 240.0.0.0/4 (so never
// 255.255.255.255), and neither the network address nor the broadcast
// address of its subnet. Loopback addresses (127.0.0.0/8) pass.
bool isHostAddress(uint32_t address, uint32_t mask);
// A default gateway: neither multicast nor in 240.0.0.0/4.
bool isGatewayAddress(uint32_t address);

#endif
