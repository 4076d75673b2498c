// One value a read-back or a reader stores: a single value (index -1), an
// entry of a one-level table (index, subIndex -1) or an entry of a two-level
// table (row index, entry subIndex). A decoder of a receiver's reply returns
// these; Receiver::storeReadBack stores them.
#ifndef SATLINK_CORE_VALUETEXT_H
#define SATLINK_CORE_VALUETEXT_H

#include <string>
#include <vector>

#include "core/ReceiverParameter.h"

struct ValueText {
    ReceiverParameter parameter;
    int index;
    int subIndex;
    std::string text;
};
using ValueTexts = std::vector<ValueText>;

inline void addSingle(ValueTexts& out, ReceiverParameter p, const std::string& text)
{
    out.push_back({p, -1, -1, text});
}
inline void addEntry(ValueTexts& out, ReceiverParameter p, int index, const std::string& text)
{
    out.push_back({p, index, -1, text});
}
inline void addEntry(ValueTexts& out, ReceiverParameter p, int index, int subIndex, const std::string& text)
{
    out.push_back({p, index, subIndex, text});
}

#endif
