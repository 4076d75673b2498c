#include "core/Exchange.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned long s_unanswered = 0;

}  // namespace

unsigned long Exchange::unansweredCount()
{
    return s_unanswered;
}

int Exchange::run(UdpSocket* socket, const uint8_t* request, size_t length, const Plan& plan, const Matcher& match,
                  uint8_t* reply, size_t replyCapacity)
{
    if (socket == nullptr || !socket->isOpen() || request == nullptr)
        return -1;
    socket->drain();
    uint8_t scratch[SCRATCH_SIZE];
    bool sent = false;
    for (int attempt = 0; attempt < plan.tries; ++attempt) {
        if (plan.beforeTry)
            plan.beforeTry();
        if (!socket->send(request, length))
            continue;
        sent = true;
        const int64_t deadline = monotonicMs() + std::max(plan.waitMs, 0);
        // Bounded by the deadline: every pass receives one datagram and the
        // loop ends once the deadline has passed, even while datagrams keep
        // arriving.
        for (;;) {
            const int n = socket->receiveUntil(scratch, sizeof scratch, deadline);
            if (n < 0)
                break;  // time-out or receive error: the try ends
            if (n == 0 && plan.refused == REFUSED_EMPTY_ENDS_TRY)
                break;
            if (match(scratch, n)) {
                const size_t copied = std::min({static_cast<size_t>(n), sizeof scratch, replyCapacity});
                if (copied > 0)
                    std::memcpy(reply, scratch, copied);
                return n;
            }
            if (plan.refused == REFUSED_ENDS_TRY)
                break;
            if (monotonicMs() >= deadline)
                break;
        }
    }
    if (sent)
        ++s_unanswered;
    return -1;
}
