#include "t4j/T4V3.h"

// Passes the LEGACY_T4V3 row with the packet; LegacyReceiver does the rest.
T4V3::T4V3(const unsigned char* packet) : LegacyReceiver(LEGACY_T4V3, packet) {}

T4V3::~T4V3() = default;
