/*
 * The constructor binds the peer socket to its loopback address on a system-chosen port, reads
 * that port back, connects the client socket to it and only then starts the thread, so run never
 * sees an unset field. run waits at most 20 ms per receive, stores each datagram under the mutex,
 * asks the script for answers and sends them to that datagram's sender. The destructor sets the
 * stop flag and joins, which can take one such wait.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include <gtest/gtest.h>

namespace {

// Returns 0 when getsockname fails and leaves *address untouched; the port and address are
// converted from network order.
uint16_t localPort(int fd, uint32_t* address = nullptr)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    if (address != nullptr)
        *address = ntohl(sa.sin_addr.s_addr);
    return ntohs(sa.sin_port);
}

}  // namespace

LoopbackPeer::LoopbackPeer(Script script, int firstDelayMs, uint32_t address)
    : m_script(std::move(script)), m_firstDelayMs(firstDelayMs), m_address(address)
{
    EXPECT_TRUE(m_socket.open());
    EXPECT_TRUE(m_socket.bind(m_address, 0));
    m_port = localPort(m_socket.fd());
    EXPECT_TRUE(m_client.open());
    EXPECT_TRUE(m_client.connect(m_address, m_port));
    m_clientPort = localPort(m_client.fd(), &m_clientAddress);
    m_thread = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    m_stop = true;
    m_thread.join();
}

std::vector<LoopbackPeer::Bytes> LoopbackPeer::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void LoopbackPeer::sendTo(const Bytes& d, uint32_t address, uint16_t port)
{
    m_socket.sendTo(d.data(), d.size(), address, port);
}

void LoopbackPeer::sendToClient(const Bytes& d) { sendTo(d, m_clientAddress, m_clientPort); }

void LoopbackPeer::sendToSender(const Bytes& d) { sendTo(d, m_senderAddress, m_senderPort); }

void LoopbackPeer::floodFor(int ms)
{
    const int64_t end = monotonicMs() + ms;
    Bytes junk(94, 0x5A);
    junk[0] = 0x11;
    junk[1] = 0x22;
    // Sends batches of 50 datagrams with a 200 µs pause between them until the deadline, stopping
    // early once the destructor sets the stop flag.
    while (monotonicMs() < end && !m_stop) {
        for (int i = 0; i < 50; ++i)
            sendToSender(junk);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void LoopbackPeer::run()
{
    uint8_t buffer[2048];
    while (!m_stop) {
        uint32_t from = 0;
        uint16_t fromPort = 0;
        const int n = m_socket.receiveUntil(buffer, sizeof buffer, monotonicMs() + 20, &from, &fromPort);
        if (n < 0)
            continue;
        m_senderAddress = from;
        m_senderPort = fromPort;
        const Bytes request(buffer, buffer + n);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(request);
        }
        // Post-increment gives the first request index 0, the only one the first-answer delay
        // applies to.
        const int index = m_requests++;
        const std::vector<Bytes> answers = m_script(index, request);
        if (m_firstDelayMs > 0 && index == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_firstDelayMs));
        for (const Bytes& a : answers)
            sendToSender(a);
    }
}
