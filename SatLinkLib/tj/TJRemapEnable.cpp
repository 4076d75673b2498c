/*
 * Adds the remap flag texts for a read-back enable word.
 */
#include "tj/TJRemapEnable.h"

#include "core/MessageFields.h"

void addTJRemapEnableTexts(ValueTexts& out, uint16_t enable)
{
    addSingle(out, MCAST_SOURCE_REMAP, flagText(enable == 2));
    // Word 2 sets both flags on, for example.
    if (enable <= 2)
        addSingle(out, IP_REMAP_ENABLE, flagText(enable != 0));
}
