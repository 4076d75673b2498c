// A receiver stand-in for unit tests: a UDP socket on a loopback address
// (127.0.0.N, never 127.0.0.1) answered by a thread that runs a script for
// every datagram it receives, and a client socket connected to it.
#ifndef RXMT_TESTS_LOOPBACKPEER_H
#define RXMT_TESTS_LOOPBACKPEER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/UdpSocket.h"

class LoopbackPeer {
public:
    using Bytes = std::vector<uint8_t>;
    // The datagrams that answer request `index` (counted from 0).
    using Script = std::function<std::vector<Bytes>(int index, const Bytes& request)>;

    static constexpr uint32_t DEFAULT_ADDRESS = 0x7F000017;  // 127.0.0.23

    // The answers to request 0 leave `firstDelayMs` late.
    explicit LoopbackPeer(Script script, int firstDelayMs = 0, uint32_t address = DEFAULT_ADDRESS);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint32_t address() const { return m_address; }
    uint16_t port() const { return m_port; }
    // A socket connected to the peer.
    UdpSocket* client() { return &m_client; }
    int requests() const { return m_requests; }
    // Every request received so far.
    std::vector<Bytes> received();

    // Sends to the test's client socket.
    void sendToClient(const Bytes& d);
    // Sends to the sender of the last request.
    void sendToSender(const Bytes& d);
    // Sends datagrams of a wrong command word to the last sender as fast as
    // it can for `ms`.
    void floodFor(int ms);

private:
    void run();
    void sendTo(const Bytes& d, uint32_t address, uint16_t port);

    Script m_script;
    int m_firstDelayMs;
    uint32_t m_address;
    UdpSocket m_socket;
    UdpSocket m_client;
    uint16_t m_port = 0;
    uint32_t m_clientAddress = 0;
    uint16_t m_clientPort = 0;
    std::atomic<uint32_t> m_senderAddress{0};
    std::atomic<uint16_t> m_senderPort{0};
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::vector<Bytes> m_received;
    std::mutex m_mutex;  // guards m_received
    std::thread m_thread;
};

#endif
