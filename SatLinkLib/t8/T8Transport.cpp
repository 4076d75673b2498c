/*
 * Runs both T8 exchanges through Exchange::run, and they differ only in plan and matcher.
 * sendForEcho keeps waiting after a refused send and takes the echo into a 2-byte scratch buffer.
 * getReply also checks the reply length and lets an empty datagram end its try. BusyGuard holds a
 * receiver's counter for one exchange.
 */
#include "t8/T8Transport.h"

#include <unistd.h>

#include "t8/T8Command.h"

T8Transport::BusyGuard::BusyGuard(int& counter) : m_counter(counter)
{
    // Waits at most 6 sleeps of 10 s, about 60 s, for the counter to clear.
    for (int sleeps = 0; m_counter != 0 && sleeps < BUSY_MAX_SLEEPS; ++sleeps)
        ::sleep(BUSY_SLEEP_S);
    // Still set: m_held stays false, so the destructor never lowers a count this guard did not
    // raise.
    if (m_counter != 0)
        return;
    ++m_counter;
    m_held = true;
}

T8Transport::BusyGuard::~BusyGuard()
{
    if (m_held)
        --m_counter;
}

bool T8Transport::sendForEcho(UdpSocket* socket, const uint8_t* message, size_t length, int waitMs)
{
    if (length < 2)
        return false;
    const Exchange::Plan plan = {TRIES, waitMs, Exchange::REFUSED_WAIT_ON, nullptr};
    // The echo lands here only to be matched; its bytes are not used.
    uint8_t word[2];
    const Exchange::Matcher echo = [message](const uint8_t* datagram, int n) { return t8RepliesTo(message, datagram, n); };
    return Exchange::run(socket, message, length, plan, echo, word, sizeof word) >= 0;
}

int T8Transport::getReply(UdpSocket* socket, const uint8_t* request, size_t requestLength, uint8_t* reply,
                          int replyLength, int waitMs)
{
    // A reply longer than T8_MAX_DATAGRAM could never be received, so the exchange is refused
    // outright.
    if (requestLength < 2 || replyLength < 0 || replyLength > T8_MAX_DATAGRAM)
        return -1;
    const Exchange::Plan plan = {TRIES, waitMs, Exchange::REFUSED_EMPTY_ENDS_TRY, nullptr};
    const Exchange::Matcher matches = [request, replyLength](const uint8_t* datagram, int n) {
        return t8ReplyMatches(request, datagram, n, replyLength);
    };
    // T8_REPLY_ANY gives room for the largest datagram; otherwise the buffer holds exactly the
    // expected reply.
    const size_t capacity = replyLength == T8_REPLY_ANY ? T8_MAX_DATAGRAM : static_cast<size_t>(replyLength);
    return Exchange::run(socket, request, requestLength, plan, matches, reply, capacity);
}
