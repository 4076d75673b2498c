// T8 receiver objects for unit tests, made from a discovery reply as the
// factory makes them, without any socket.
#ifndef RXMT_TESTS_T8TESTMODELS_H
#define RXMT_TESTS_T8TESTMODELS_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Password.h"
#include "core/Receiver.h"

// Device codes of the models the tests use.
const uint16_t kCodeT8 = 0x0001;
const uint16_t kCodeT8CA = 0x0101;
const uint16_t kCodeT8V = 0x0011;
const uint16_t kCodeT8VS2 = 0x0012;
const uint16_t kCodeT8D = 0x0202;
const uint16_t kCodeT8R = 0x0602;
const uint16_t kCodeT8M = 0x0812;

// The MAC address of every test receiver.
const std::array<uint8_t, 6> kT8TestMac = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x09};

// A 40-byte discovery reply of a receiver with device code `code` at
// 127.0.0.9, mask 255.0.0.0, command port 9000.
std::vector<unsigned char> t8DiscoveryReply(uint16_t code);

// The model of `code`, made from its discovery reply.
std::unique_ptr<Receiver> makeT8Model(uint16_t code);

// A key block for kT8TestMac and `password`.
pstruct t8TestKeyBlock(const char* password);

#endif
