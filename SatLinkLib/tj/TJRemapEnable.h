// The enable word of a TJ receiver's IP remap rules as it reads back: 0 off,
// 1 on, 2 on with multicast source remapping. (The message and its rules are
// the core's, core/TableMessages.h; the word sent comes from
// ipRemapTableFrom with multicast source remapping.)
#ifndef SATLINK_TJ_TJREMAPENABLE_H
#define SATLINK_TJ_TJREMAPENABLE_H

#include <cstdint>

#include "core/ValueText.h"

// MCAST_SOURCE_REMAP "1" for word 2, else "0"; IP_REMAP_ENABLE "0" for 0 and
// "1" for 1 and 2; any other word leaves IP_REMAP_ENABLE as it is (no text).
void addTJRemapEnableTexts(ValueTexts& out, uint16_t enable);

#endif
