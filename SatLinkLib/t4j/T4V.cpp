/*
 * A T4V is a LegacyReceiver built with its LEGACY_T4V model row.
 */
#include "t4j/T4V.h"

T4V::T4V(const unsigned char* packet) : LegacyReceiver(LEGACY_T4V, packet) {}

T4V::~T4V() = default;
