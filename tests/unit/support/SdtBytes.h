// SDT service loops (EN 300 468) built byte by byte for the tests of the
// program-name readers: services with or without a service descriptor, and
// the loop of several services.
#ifndef RXMT_TESTS_SDTBYTES_H
#define RXMT_TESTS_SDTBYTES_H

#include <cstdint>
#include <string>
#include <vector>

struct Svc {
    uint16_t id;
    bool freeCa;
    bool descriptor;
    uint8_t type;
    std::string provider;
    std::string name;
};

// One service: service_id, EIT flags 0xFC, running status 4 with
// free_CA_mode and the descriptor loop length, and a service descriptor
// (tag 0x48) when `descriptor`.
inline std::vector<uint8_t> serviceBytes(const Svc& s)
{
    std::vector<uint8_t> d;
    if (s.descriptor) {
        d = {0x48, static_cast<uint8_t>(3 + s.provider.size() + s.name.size()), s.type,
             static_cast<uint8_t>(s.provider.size())};
        d.insert(d.end(), s.provider.begin(), s.provider.end());
        d.push_back(static_cast<uint8_t>(s.name.size()));
        d.insert(d.end(), s.name.begin(), s.name.end());
    }
    std::vector<uint8_t> b = {static_cast<uint8_t>(s.id >> 8), static_cast<uint8_t>(s.id), 0xFC,
                              static_cast<uint8_t>(0x80 | (s.freeCa ? 0x10 : 0) | ((d.size() >> 8) & 0x0F)),
                              static_cast<uint8_t>(d.size())};
    b.insert(b.end(), d.begin(), d.end());
    return b;
}

inline std::vector<uint8_t> loopOf(const std::vector<Svc>& services)
{
    std::vector<uint8_t> loop;
    for (const Svc& s : services) {
        const std::vector<uint8_t> b = serviceBytes(s);
        loop.insert(loop.end(), b.begin(), b.end());
    }
    return loop;
}

#endif
