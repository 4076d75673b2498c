// Construction benchmark (not a test): for every model the factory can make,
// builds the receiver object from its identity datagram many times and
// reports the median time of one construction (and deletion), as the program
// pays it between a receiver's answer and its first command.
//
//   construct_bench [N]     N constructions per model, default 1000
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "IdentityDatagram.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0x31, 0x32, 0x33};
    ReceiverFactory factory;
    double worstMedian = 0;
    std::printf("%-14s %7s %14s %14s\n", "model", "n", "median us", "worst us");
    for (int i = 0; i < ReceiverFactory::kModelCount; ++i) {
        const ReceiverFactory::Model& m = ReceiverFactory::kModels[i];
        if (!ReceiverFactory::buildable(m))
            continue;
        bool isStatus = false;
        const std::vector<uint8_t> d = identityDatagram(m, mac, isStatus);
        std::vector<double> times;
        times.reserve(static_cast<size_t>(runs));
        for (int k = 0; k < runs; ++k) {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<Receiver> r(
                factory.Create(d.data(), static_cast<int>(d.size()), "127.0.0.9", 0, isStatus));
            r.reset();
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        worstMedian = std::max(worstMedian, median);
        std::printf("%-14s %7d %14.1f %14.1f\n", m.className, runs, median, times.back());
    }
    std::printf("slowest median: %.1f us (target below 300 us)\n", worstMedian);
    return worstMedian < 300.0 ? 0 : 1;
}
