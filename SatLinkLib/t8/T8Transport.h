// The request/reply exchange of the T8 command protocol on a receiver's one
// command socket (a UDP socket connected to its address and command port, so
// only that peer's datagrams reach it).
//
// One exchange:
//   1. Datagrams already queued on the socket are dropped (once, before the
//      first send; a late reply to try 1 still counts in try 2).
//   2. Up to `tries` tries. Each sends the request (a short send ends the try
//      at once) and waits for a datagram until one deadline, `waitMs` after
//      the send. A datagram the exchange does not match is dropped and the
//      wait goes on to the same deadline: a stream of stray datagrams shortens
//      the remaining wait, it never restarts it.
//   3. A matching datagram is copied into the caller's reply buffer, which is
//      not touched otherwise.
#ifndef SATLINK_T8_T8TRANSPORT_H
#define SATLINK_T8_T8TRANSPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/UdpSocket.h"

class T8Transport {
public:
    // Tries and reply wait of the echo and data exchanges.
    static constexpr int TRIES = 4;
    static constexpr int REPLY_WAIT_MS = 1000;
    // While a receiver's busy counter is set an exchange sleeps in steps of
    // this many seconds, at most BUSY_MAX_SLEEPS times.
    static constexpr int BUSY_SLEEP_S = 10;
    static constexpr int BUSY_MAX_SLEEPS = 6;

    // Keeps one exchange of a receiver from running inside another: waits
    // while the counter is set, then raises it for the guard's lifetime, so
    // every way out of the exchange lowers it again. held() is false when the
    // counter stayed set through every sleep; the exchange then fails
    // without sending.
    class BusyGuard {
    public:
        explicit BusyGuard(int& counter);
        ~BusyGuard();
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;
        bool held() const { return m_held; }

    private:
        int& m_counter;
        bool m_held = false;
    };

    // Decides whether a received datagram of `length` bytes answers the
    // request; `length` may be 0.
    using Matcher = std::function<bool(const uint8_t* datagram, int length)>;

    struct Plan {
        int tries;
        int waitMs;                       // per try
        bool emptyEndsTry;                // an empty datagram ends the try (data exchanges)
        std::function<void()> beforeTry;  // optional: rebuilds the request before each try
    };

    // Runs one exchange (see the file comment) of the `length` bytes at
    // `request`. The matching datagram is copied into `reply` (at most
    // `replyCapacity` bytes) and its length returned; -1 when no try got one
    // or `socket` is null or closed (nothing is sent then).
    static int exchange(UdpSocket* socket, const uint8_t* request, size_t length, const Plan& plan,
                        const Matcher& match, uint8_t* reply, size_t replyCapacity);

    // The echo exchange: TRIES tries of `waitMs`; true when a datagram of at
    // least 2 bytes repeated the message's command word.
    static bool sendForEcho(UdpSocket* socket, const uint8_t* message, size_t length,
                            int waitMs = REPLY_WAIT_MS);

    // The data exchange: TRIES tries of `waitMs`; the reply must repeat
    // the request's command word and be exactly `replyLength` bytes long, or
    // 2 to T8_MAX_DATAGRAM bytes when `replyLength` is 0. An empty datagram
    // ends its try. On success the reply is in `reply` (room for
    // `replyLength` bytes, or T8_MAX_DATAGRAM when 0) and its length is
    // returned; -1 otherwise, with `reply` unchanged.
    static int getReply(UdpSocket* socket, const uint8_t* request, size_t requestLength, uint8_t* reply,
                        int replyLength, int waitMs = REPLY_WAIT_MS);
};

#endif
