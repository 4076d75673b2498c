// The forwarding table a simulated T8 receiver was sent: the program entries
// of its video program messages (command 0x06), as the test reads them from
// the simulator's record.
#ifndef RXMT_E2E_FORWARDINGTABLE_H
#define RXMT_E2E_FORWARDINGTABLE_H

#include "Harness.h"

#include <string>
#include <vector>

namespace e2e {

// One program entry: type, flags word, number (the PID on a flat-PID
// model), destination address and port, and its eight PIDs.
struct ForwardingEntry {
    int type = -1;  // -1: the message holds no such entry
    int flags = 0;
    int number = 0;
    std::string ip;
    int port = 0;
    std::vector<int> pids;
};

// Entry i (0 to 15) of a video program message.
ForwardingEntry forwardingEntry(const Bytes& message, int i);
// The video program messages the simulator took (verdict ok), in order, and
// the last of them (empty when none).
std::vector<Bytes> forwardingTablesSent(const Simulator& sim);
Bytes lastForwardingTable(const Simulator& sim);

}  // namespace e2e

#endif
