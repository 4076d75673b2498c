#include "t4j/T4V21.h"

// Passes the LEGACY_T4V21 row with the packet; LegacyReceiver does the rest.
T4V21::T4V21(const unsigned char* packet) : LegacyReceiver(LEGACY_T4V21, packet) {}

T4V21::~T4V21() = default;
