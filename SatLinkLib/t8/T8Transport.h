// The exchanges of the T8 command protocol on a receiver's one command socket,
// run on the core's exchange engine (core/Exchange.h): the echo exchange of a
// configuration command and the data exchange of a read, and the busy
// counter that keeps one exchange of a receiver from running inside another.
#ifndef SATLINK_T8_T8TRANSPORT_H
#define SATLINK_T8_T8TRANSPORT_H

#include <cstddef>
#include <cstdint>
#include "core/Exchange.h"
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
