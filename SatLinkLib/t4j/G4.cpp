/*
 * The G4 is built entirely by LegacyReceiver from the LEGACY_G4 row.
 */
#include "t4j/G4.h"

G4::G4(const unsigned char* packet) : LegacyReceiver(LEGACY_G4, packet) {}

G4::~G4() = default;
