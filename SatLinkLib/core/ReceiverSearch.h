// Finding receivers: on the local subnet (a broadcast discovery request, then
// listening on the well-known status ports) and one receiver by its address.
// Each receiver found becomes an object of its model class (ReceiverFactory).
#ifndef SATLINK_CORE_RECEIVERSEARCH_H
#define SATLINK_CORE_RECEIVERSEARCH_H

#include <cstdint>
#include <string>

#include "core/Datagram.h"

class Receiver;
class ReceiverList;

class ReceiverSearch {
public:
    static constexpr uint16_t BROADCAST_DISCOVERY_PORT = 2048;
    static constexpr uint16_t REMOTE_DISCOVERY_PORT = 8264;
    static constexpr uint16_t STATUS_POLL_PORT = 8209;
    // A phase ends after this long without a datagram that keeps it going.
    static constexpr int PHASE_WAIT_MS = 5000;
    // Datagrams of receivers already listed keep a phase going this long
    // after the last new receiver.
    static constexpr int REPEAT_WINDOW_MS = 3000;
    // Hard bounds of one local search, whatever the network sends.
    static constexpr int SEARCH_LIMIT_MS = 30000;
    static constexpr int MAX_RECEIVERS = 256;

    ReceiverSearch() = default;
    virtual ~ReceiverSearch() = default;

    // Searches the local subnet and appends every new receiver to `list`
    // (which then owns nothing: the receivers are the caller's). Always true.
    bool discoverLocal(ReceiverList* list);

    // Asks the receiver at the dotted `address` (four decimal numbers) and
    // returns a new receiver made from its first reply (the caller's to
    // delete), or null. `mode` 0 tries the status poll then the discovery
    // request, 1 only the status poll, 2 only the discovery request; each of
    // `attempts` attempts waits `ms` per request. A datagram that is not a
    // reply of the asked kind is dropped and the wait goes on.
    Receiver* getRemote(const std::string& address, int ms, int attempts, int mode);

    // The well-known status ports.
    static int numAutoDetectPorts();
    // Port `i`, or 0 for an index outside the table.
    static uint16_t autoDetectPort(int i);
    // Index of `port` in the table, or -1.
    static int portIndex(uint16_t port);
    // 0 and the first port of the table a new UDP socket can be bound to;
    // -1 when none can be bound; 1 when no socket can be created.
    static int GetAvailablePort(uint16_t& port);

    // The discovery request (also the T8 family's connection probe):
    //
    //   offset  width  order  field
    //   0       1      -      0x80
    //   1       1      -      0x0C
    //   2       2      LE     random
    //   4       20     -      SHA-1 of bytes 0-3 (no key)
    static void buildDiscoveryRequest(uint8_t* out, uint16_t random);
    // The same with a fresh random value.
    static void buildDiscoveryRequest(uint8_t* out);
    // A discovery reply: at least 40 bytes (at most 1500) beginning 0x80 0x0C.
    static bool isDiscoveryReply(const uint8_t* datagram, int length);
};

#endif
