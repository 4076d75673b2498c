// Helpers of the T8 configuration end-to-end tests: the configuration rig
// with the T8 commands picked from the simulator's record.
#ifndef RXMT_E2E_T8CONFIGRIG_H
#define RXMT_E2E_T8CONFIGRIG_H

#include "ConfigRig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class T8ConfigRig : public ConfigRig {
public:
    using ConfigRig::ConfigRig;

    using ConfigRig::start;
    // The receiver object made by the caller from the reply to the query by
    // address (40 bytes); the rig owns it.
    bool startWith(const SimConfig& config, const std::vector<std::string>& args,
                   Receiver* (*make)(const unsigned char* reply));

    // Requests of group `group` and command `number` the simulator recorded
    // with `verdict` ("": any), in order.
    std::vector<Bytes> requests(uint8_t group, uint8_t number, const std::string& verdict = "") const;
    // Group 0x80 / 0x00 command numbers of every request recorded, in order
    // (the CAM commands as 0x100 + number).
    std::vector<int> commandNumbers() const;
    // How many requests of the configuration messages (RF, network, video
    // programs, remap rules) were recorded.
    size_t configMessages() const;
};

}  // namespace e2e

#endif
