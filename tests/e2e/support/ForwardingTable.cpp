#include "ForwardingTable.h"

#include "CommandRig.h"
#include "core/ByteOrder.h"

namespace e2e {

namespace {

const uint8_t kVProgramCommand = 0x06;

}  // namespace

// Video program message: command word 0x80 0x06, forwarding mode (2), stream
// address (4) and port (2), then 16 entries of 30 bytes from offset 10:
//
//   offset  width  order  field
//   +0      2      BE     type
//   +2      2      BE     flags
//   +4      2      BE     number
//   +6      4      -      destination address, in dotted order
//   +10     2      BE     destination port
//   +12     2      BE     TTL
//   +14+2j  2      BE     PID j, j = 0..7
ForwardingEntry forwardingEntry(const Bytes& message, int i)
{
    ForwardingEntry e;
    if (i < 0 || i >= 16)
        return e;
    const size_t o = 10 + 30 * static_cast<size_t>(i);
    if (message.size() < o + 30)
        return e;
    const uint8_t* p = message.data() + o;
    e.type = getU16be(p);
    e.flags = getU16be(p + 2);
    e.number = getU16be(p + 4);
    e.ip = std::to_string(p[6]) + "." + std::to_string(p[7]) + "." + std::to_string(p[8]) + "." + std::to_string(p[9]);
    e.port = getU16be(p + 10);
    for (int j = 0; j < 8; ++j)
        e.pids.push_back(getU16be(p + 14 + 2 * j));
    return e;
}

std::vector<Bytes> forwardingTablesSent(const Simulator& sim) { return t8Requests(sim, kVProgramCommand); }

Bytes lastForwardingTable(const Simulator& sim)
{
    const std::vector<Bytes> sent = forwardingTablesSent(sim);
    return sent.empty() ? Bytes() : sent.back();
}

}  // namespace e2e
