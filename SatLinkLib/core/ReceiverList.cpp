/*
 * Keeps receiver pointers in the order added and searches them by current MAC and address text or
 * by identity; the text search skips null entries, while positions still count them.
 */
#include "core/ReceiverList.h"

#include "core/Receiver.h"

void ReceiverList::addReceiver(Receiver* receiver) { m_receivers.push_back(receiver); }

Receiver* ReceiverList::findReceiver(const std::string& mac, const std::string& address) const
{
    for (Receiver* r : m_receivers) {
        if (r == nullptr)
            continue;
        bool found;
        // A non-empty mac decides the match and a non-empty address only narrows it; e.g. with mac
        // given and address empty, the first MAC match wins whatever its address.
        if (!mac.empty())
            found = r->matches(RECEIVER_MAC, mac, CURRENT_PARAMETERS) &&
                    (address.empty() || r->matches(RECEIVER_IP, address, CURRENT_PARAMETERS));
        else
            found = r->matches(RECEIVER_IP, address, CURRENT_PARAMETERS);
        if (found)
            return r;
    }
    return nullptr;
}

int ReceiverList::findReceiver(const Receiver* receiver) const
{
    if (receiver == nullptr)
        return -1;
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        if (m_receivers[i] == receiver)
            return static_cast<int>(i);
    }
    return -1;
}

Receiver* ReceiverList::getReceiver(int i) const
{
    if (i < 0 || i >= count())
        return nullptr;
    return m_receivers[static_cast<size_t>(i)];
}
