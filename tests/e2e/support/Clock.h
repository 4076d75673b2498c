// Monotonic milliseconds for the bounded waits of the end-to-end harness.
#ifndef RXMT_E2E_CLOCK_H
#define RXMT_E2E_CLOCK_H

#include <time.h>

namespace e2e {

inline long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Milliseconds left until deadline, never negative, at most INT_MAX-sized.
inline int msLeft(long long deadline)
{
    long long left = deadline - nowMs();
    if (left < 0) return 0;
    if (left > 1000000000LL) return 1000000000;
    return static_cast<int>(left);
}

}  // namespace e2e

#endif
