// A move-only owner of one UDP socket, with the few operations the receiver
// link, discovery and the firmware download need. Every wait takes a deadline,
// so a datagram that is not the awaited one shortens the remaining wait
// instead of restarting it.
#ifndef SATLINK_CORE_UDPSOCKET_H
#define SATLINK_CORE_UDPSOCKET_H

#include <cstddef>
#include <cstdint>
#include <string>

// Milliseconds on a monotonic clock.
int64_t monotonicMs();

// Parses an IPv4 address text of exactly four decimal numbers 0-255 separated
// by dots (leading zeros, any number of them, are decimal: "010.0.0.2" and
// "0010.0.0.2" are 10.0.0.2). The result is in host byte order. False for
// anything else; never reads octal or hex.
bool parseIPv4(const std::string& text, uint32_t& address);
// The canonical dotted text of a host-order address.
std::string formatIPv4(uint32_t address);

class UdpSocket {
public:
    UdpSocket() = default;
    explicit UdpSocket(int fd) : m_fd(fd) {}
    ~UdpSocket() { close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // Opens a new IPv4 UDP socket (closing one still held). False on failure.
    bool open();
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool setReuseAddress();
    bool setBroadcast();
    // Binds to a host-order address and port (0 = any).
    bool bind(uint32_t address, uint16_t port);
    // Connects to a host-order address and port.
    bool connect(uint32_t address, uint16_t port);

    // Sends on a connected socket; true when the whole datagram went out.
    bool send(const uint8_t* data, size_t length);
    bool sendTo(const uint8_t* data, size_t length, uint32_t address, uint16_t port);

    // Waits until a datagram arrives or the deadline (monotonicMs) passes and
    // receives it into buffer. Returns the datagram length (0 is a valid empty
    // datagram), or -1 on time-out or error. The sender is reported in host
    // order when the pointers are given. A datagram longer than capacity is
    // cut to capacity; the returned length is then capacity + 1 so callers that
    // check for an exact or maximum length reject it.
    int receiveUntil(uint8_t* buffer, size_t capacity, int64_t deadlineMs,
                     uint32_t* fromAddress = nullptr, uint16_t* fromPort = nullptr);

    // Drops every datagram already queued, without waiting. Bounded.
    void drain();

    // Waits until at least one of the `count` sockets has a datagram or the
    // deadline passes; closed sockets are skipped (with none open it just
    // waits). Sets ready[i] for each readable socket and returns how many
    // are readable: 0 on time-out, -1 on error.
    static int waitReadable(UdpSocket* const* sockets, int count, int64_t deadlineMs, bool* ready);

private:
    int m_fd = -1;
};

#endif
