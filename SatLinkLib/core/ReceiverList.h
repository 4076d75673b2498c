// The receivers one local search found, in the order found. The list does
// not own them: destroying it deletes no receiver.
#ifndef SATLINK_CORE_RECEIVERLIST_H
#define SATLINK_CORE_RECEIVERLIST_H

#include <string>
#include <vector>

class Receiver;

class ReceiverList {
public:
    ReceiverList() = default;
    ~ReceiverList() = default;

    // Appends `receiver` (no test for null or for an entry already listed).
    void addReceiver(Receiver* receiver);
    // The first receiver whose current RECEIVER_MAC equals `mac` and, when
    // `address` is not empty, whose current RECEIVER_IP equals `address`;
    // with an empty `mac`, the first whose RECEIVER_IP equals `address`.
    // Texts compare exactly. Null when none matches.
    Receiver* findReceiver(const std::string& mac, const std::string& address) const;
    // Position of the first entry equal to `receiver`; -1 when none is or
    // `receiver` is null.
    int findReceiver(const Receiver* receiver) const;
    int count() const { return static_cast<int>(m_receivers.size()); }
    // The receiver at position `i` (0 is the first found); null outside
    // 0 to count() - 1.
    Receiver* getReceiver(int i) const;

private:
    std::vector<Receiver*> m_receivers;
};

#endif
