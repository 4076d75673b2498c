/*
 * Supplies a monotonic clock, IPv4 text conversion in host byte order, and a wrapper that owns a
 * single socket descriptor, with m_fd at -1 when no socket is held. Every method that does I/O
 * returns false or -1 on a closed socket, before making any call. The two waits work from an
 * absolute monotonicMs deadline and work out the time left again on every pass, so retries after
 * EINTR or an unwanted wakeup never stretch the total wait. Each poll is capped at 600000 ms, so
 * the timeout fits an int, and a longer deadline just loops.
 */
#include "core/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

int64_t monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool parseIPv4(const std::string& text, uint32_t& address)
{
    uint32_t result = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        // Any count of digits, leading zeros included; the value stops the
        // read once it passes 255, so a long number never overflows.
        size_t digits = 0;
        uint32_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
            if (value > 255)
                return false;
            ++pos;
            ++digits;
        }
        if (digits == 0)
            return false;
        result = (result << 8) | value;
    }
    if (pos != text.size())
        return false;
    address = result;
    return true;
}

std::string formatIPv4(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

static sockaddr_in makeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The host-order values become network order only here, at the system call boundary.
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    if (this != &other) {
        // The self-move guard stops a socket from closing the descriptor it is about to keep.
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool UdpSocket::open()
{
    close();
    // SOCK_CLOEXEC keeps the descriptor out of any program started with exec.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

void UdpSocket::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Resetting to -1 makes a second close, and the one in the destructor, do nothing.
        m_fd = -1;
    }
}

bool UdpSocket::setReuseAddress()
{
    int on = 1;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

bool UdpSocket::setBroadcast()
{
    int on = 1;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool UdpSocket::bind(uint32_t address, uint16_t port)
{
    sockaddr_in sa = makeAddress(address, port);
    return ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::connect(uint32_t address, uint16_t port)
{
    sockaddr_in sa = makeAddress(address, port);
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::send(const uint8_t* data, size_t length)
{
    if (m_fd < 0)
        return false;
    ssize_t n = ::send(m_fd, data, length, 0);
    // A datagram sent only in part counts as a failure.
    return n >= 0 && static_cast<size_t>(n) == length;
}

bool UdpSocket::sendTo(const uint8_t* data, size_t length, uint32_t address, uint16_t port)
{
    if (m_fd < 0)
        return false;
    sockaddr_in sa = makeAddress(address, port);
    ssize_t n = ::sendto(m_fd, data, length, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n >= 0 && static_cast<size_t>(n) == length;
}

int UdpSocket::receiveUntil(uint8_t* buffer, size_t capacity, int64_t deadlineMs, uint32_t* fromAddress,
                            uint16_t* fromPort)
{
    if (m_fd < 0)
        return -1;
    // Once the deadline has passed nothing more is read, so a stream of
    // datagrams that a caller drops cannot stretch its wait.
    if (monotonicMs() > deadlineMs)
        return -1;
    for (;;) {
        int64_t left = deadlineMs - monotonicMs();
        if (left < 0)
            left = 0;
        struct pollfd pfd = {m_fd, POLLIN, 0};
        // The wait is recomputed on every pass, so an EINTR or a capped poll resumes with only the
        // time still left.
        int r = ::poll(&pfd, 1, static_cast<int>(left > 600000 ? 600000 : left));
        if (r < 0) {
            if (errno == EINTR) {
                if (monotonicMs() >= deadlineMs)
                    return -1;
                continue;
            }
            return -1;
        }
        // A poll that times out can come from the 600000 cap, so the deadline decides whether to
        // give up.
        if (r == 0) {
            if (monotonicMs() >= deadlineMs)
                return -1;
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT stops a readiness that has gone stale from blocking past the deadline.
        // MSG_TRUNC makes Linux return the datagram's full length, even when the buffer held less.
        ssize_t n = ::recvfrom(m_fd, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // On a connected socket, an ICMP refusal from an earlier send shows up here; it and a
            // lost readiness both go back to poll with the time left.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED)
                continue;
            return -1;
        }
        if (fromAddress)
            *fromAddress = ntohl(from.sin_addr.s_addr);
        if (fromPort)
            *fromPort = ntohs(from.sin_port);
        // For example, with capacity 1500 a 2000-byte datagram returns 1501.
        if (static_cast<size_t>(n) > capacity)
            return static_cast<int>(capacity) + 1;
        return static_cast<int>(n);
    }
}

void UdpSocket::drain()
{
    if (m_fd < 0)
        return;
    uint8_t scratch[2048];
    // Each pass drops one datagram, an empty one included. The loop ends at the first error other
    // than ECONNREFUSED, normally EAGAIN once the queue is empty, or after 10000 datagrams.
    for (int i = 0; i < 10000; ++i) {
        ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n < 0 && errno != ECONNREFUSED)
            break;
    }
}

int UdpSocket::waitReadable(UdpSocket* const* sockets, int count, int64_t deadlineMs, bool* ready)
{
    // A count of zero or less polls no descriptors, which just sleeps until the deadline.
    std::vector<struct pollfd> fds(static_cast<size_t>(count > 0 ? count : 0));
    for (size_t i = 0; i < fds.size(); ++i) {
        fds[i].fd = sockets[i] != nullptr ? sockets[i]->m_fd : -1;  // poll skips negative descriptors
        fds[i].events = POLLIN;
        fds[i].revents = 0;
        ready[i] = false;
    }
    for (;;) {
        int64_t left = deadlineMs - monotonicMs();
        if (left < 0)
            left = 0;
        int r = ::poll(fds.data(), fds.size(), static_cast<int>(left > 600000 ? 600000 : left));
        if (r < 0 && errno != EINTR)
            return -1;
        if (r > 0) {
            int readable = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                // POLLERR counts as readable, so that a pending socket error reaches the caller's
                // next receive rather than being waited out.
                ready[i] = fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLERR)) != 0;
                readable += ready[i] ? 1 : 0;
            }
            if (readable > 0)
                return readable;
        }
        // A poll that returned only for a skipped descriptor, or for EINTR, loops until the
        // deadline.
        if (monotonicMs() >= deadlineMs)
            return 0;
    }
}
