// A configuration group: the parameters one configuration message carries.
// The message is sent only when a member is modified (a table counts as a
// whole through its parameter's flag); once the receiver answered it, the
// group is committed: the set pending entries of its tables become current,
// its members' pending values (else the current ones) become current, and
// their modified flags clear (Receiver::commitGroup). A read-back refreshes
// pending values only while the group is not modified, so an edit not yet
// applied is never replaced by the receiver's values (Receiver::storeReadBack).
#ifndef SATLINK_CORE_CONFIGGROUP_H
#define SATLINK_CORE_CONFIGGROUP_H

#include "core/ReceiverParameter.h"

struct ConfigGroup {
    const ReceiverParameter* members;
    int memberCount;
    const ReceiverParameter* tables;  // the tables among them whose entries the commit copies
    int tableCount;
};

// A group over two static arrays (the second may be omitted).
template <int M, int T>
constexpr ConfigGroup makeGroup(const ReceiverParameter (&members)[M], const ReceiverParameter (&tables)[T])
{
    return ConfigGroup{members, M, tables, T};
}
template <int M>
constexpr ConfigGroup makeGroup(const ReceiverParameter (&members)[M])
{
    return ConfigGroup{members, M, nullptr, 0};
}

// No group: values that no configuration message carries (stream
// information, names, CAM answers).
constexpr ConfigGroup kNoGroup = {nullptr, 0, nullptr, 0};

#endif
