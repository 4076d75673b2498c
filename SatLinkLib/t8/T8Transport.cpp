#include "t8/T8Transport.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "t8/T8Command.h"

T8Transport::BusyGuard::BusyGuard(int& counter) : m_counter(counter)
{
    for (int sleeps = 0; m_counter != 0 && sleeps < BUSY_MAX_SLEEPS; ++sleeps)
        ::sleep(BUSY_SLEEP_S);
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

int T8Transport::exchange(UdpSocket* socket, const uint8_t* request, size_t length, const Plan& plan,
                          const Matcher& match, uint8_t* reply, size_t replyCapacity)
{
    if (socket == nullptr || !socket->isOpen())
        return -1;
    socket->drain();
    // The largest datagram any exchange looks at; receiveUntil reports a
    // longer one as capacity + 1, which only the echo test accepts (it reads
    // the command word alone).
    uint8_t scratch[T8_MAX_DATAGRAM];
    for (int attempt = 0; attempt < plan.tries; ++attempt) {
        if (plan.beforeTry)
            plan.beforeTry();
        if (!socket->send(request, length))
            continue;
        const int64_t deadline = monotonicMs() + std::max(plan.waitMs, 0);
        // Bounded by the deadline: every pass receives one datagram and the
        // loop ends once the deadline has passed, even while datagrams keep
        // arriving.
        for (;;) {
            const int n = socket->receiveUntil(scratch, sizeof scratch, deadline);
            if (n < 0)
                break;  // time-out or receive error: the try ends
            if (n == 0 && plan.emptyEndsTry)
                break;
            if (match(scratch, n)) {
                const size_t copied = std::min({static_cast<size_t>(n), sizeof scratch, replyCapacity});
                std::memcpy(reply, scratch, copied);
                return n;
            }
            if (monotonicMs() >= deadline)
                break;
        }
    }
    return -1;
}

bool T8Transport::sendForEcho(UdpSocket* socket, const uint8_t* message, size_t length, int waitMs)
{
    if (length < 2)
        return false;
    const Plan plan = {TRIES, waitMs, false, nullptr};
    uint8_t word[2];
    const Matcher echo = [message](const uint8_t* datagram, int n) { return t8RepliesTo(message, datagram, n); };
    return exchange(socket, message, length, plan, echo, word, sizeof word) >= 0;
}

int T8Transport::getReply(UdpSocket* socket, const uint8_t* request, size_t requestLength, uint8_t* reply,
                          int replyLength, int waitMs)
{
    if (requestLength < 2 || replyLength < 0 || replyLength > T8_MAX_DATAGRAM)
        return -1;
    const Plan plan = {TRIES, waitMs, true, nullptr};
    const Matcher matches = [request, replyLength](const uint8_t* datagram, int n) {
        return t8ReplyMatches(request, datagram, n, replyLength);
    };
    const size_t capacity = replyLength == T8_REPLY_ANY ? T8_MAX_DATAGRAM : static_cast<size_t>(replyLength);
    return exchange(socket, request, requestLength, plan, matches, reply, capacity);
}
