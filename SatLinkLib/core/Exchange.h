// The one request/reply exchange every receiver message goes through, on a
// UDP socket connected to the receiver (so only that peer's datagrams reach
// it).
//
// One exchange:
//   1. Datagrams already queued on the socket are dropped, once, before the
//      first send: a late reply to an earlier exchange is never this one's
//      answer (a late reply to try 1 still counts in try 2).
//   2. Up to `tries` tries. Each sends the request (a short send ends the try
//      at once) and waits for a datagram until one deadline, `waitMs` after
//      the send. What a datagram the matcher refuses does is the plan's
//      `refused` rule: either it is dropped and the wait goes on to the same
//      deadline (a stream of stray datagrams shortens the remaining wait, it
//      never restarts it, and nothing is read once the deadline has passed),
//      or it ends the try at once, so that each try reads one datagram and
//      the next try sends the request again.
//   3. Datagrams are received into a scratch buffer larger than any datagram
//      a receiver sends; only the matching one is copied into the caller's
//      reply buffer, which is not touched otherwise.
#ifndef SATLINK_CORE_EXCHANGE_H
#define SATLINK_CORE_EXCHANGE_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/UdpSocket.h"

class Exchange {
public:
    // Room for any datagram a receiver sends; a longer one is reported to
    // the matcher as SCRATCH_SIZE + 1 bytes, which no layout accepts.
    static constexpr int SCRATCH_SIZE = 2048;

    // Decides whether a received datagram of `length` bytes (0 included)
    // answers the request.
    using Matcher = std::function<bool(const uint8_t* datagram, int length)>;

    // What a datagram the matcher refuses does to its try. It never reaches
    // the reply buffer.
    enum Refused {
        REFUSED_WAIT_ON,         // dropped; the wait goes on to the try's deadline
        REFUSED_EMPTY_ENDS_TRY,  // as REFUSED_WAIT_ON, but an empty datagram ends the try
        REFUSED_ENDS_TRY         // one datagram per try: a refused one ends it
    };

    struct Plan {
        int tries;
        int waitMs;                       // per try
        Refused refused;
        std::function<void()> beforeTry;  // optional: rebuilds the request before each try
    };

    // Runs one exchange of the `length` bytes at `request`. The matching
    // datagram is copied into `reply` (at most `replyCapacity` bytes; `reply`
    // may be null with a capacity of 0) and its length returned; -1 when no
    // try got one, or `socket` is null or closed (nothing is sent then).
    static int run(UdpSocket* socket, const uint8_t* request, size_t length, const Plan& plan, const Matcher& match,
                   uint8_t* reply, size_t replyCapacity);

    // How many exchanges of this process sent their request and got no
    // answer in any try. A caller compares it before and after a step to
    // learn whether the receiver left one of the step's messages unanswered
    // (rather than the step refusing to send).
    static unsigned long unansweredCount();
};

#endif
