// Looking up one value among the texts a decoder returns (core/ValueText.h).
#ifndef RXMT_TESTS_VALUETEXTLOOKUP_H
#define RXMT_TESTS_VALUETEXTLOOKUP_H

#include <string>

#include "core/ValueText.h"

// The text of one entry (`subIndex` -1: of a one-level table; `index` -1: a
// single value); the first one given, "<none>" when absent.
inline std::string entryText(const ValueTexts& texts, ReceiverParameter p, int index, int subIndex = -1)
{
    for (const ValueText& t : texts) {
        if (t.parameter == p && t.index == index && t.subIndex == subIndex)
            return t.text;
    }
    return "<none>";
}

#endif
