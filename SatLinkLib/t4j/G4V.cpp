/*
 * The G4V is built entirely by LegacyReceiver from the LEGACY_G4V row.
 */
#include "t4j/G4V.h"

G4V::G4V(const unsigned char* packet) : LegacyReceiver(LEGACY_G4V, packet) {}

G4V::~G4V() = default;
