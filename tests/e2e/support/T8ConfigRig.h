// Helpers of the configuration end-to-end tests: a simulated receiver and the
// library's receiver object for it, made from its answer to the query by
// address (a T8 discovery reply, or the status packet of a family that polls
// its status), connected and logged in, driven in this process.
#ifndef RXMT_E2E_T8CONFIGRIG_H
#define RXMT_E2E_T8CONFIGRIG_H

#include "Harness.h"

#include "core/Receiver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class T8ConfigRig {
public:
    explicit T8ConfigRig(const std::string& address) : m_sim(address) {}
    ~T8ConfigRig();
    T8ConfigRig(const T8ConfigRig&) = delete;
    T8ConfigRig& operator=(const T8ConfigRig&) = delete;

    // Starts the simulator with a configuration (its "password" is the one
    // logged in with) and `args`, makes the receiver, connects and logs in.
    // False, with the reason in why(), at the first step that fails.
    bool start(const SimConfig& config, const std::vector<std::string>& args = {});
    // The same with a receiver object made by the caller from the reply to
    // the query by address (40 bytes); the rig owns it.
    bool startWith(const SimConfig& config, const std::vector<std::string>& args,
                   Receiver* (*make)(const unsigned char* reply));
    // The same with a receiver object made by the caller from the simulator's
    // answer to one status poll (GGHHII on port 8209), padded with zeros to
    // MAX_DATAGRAM bytes; the rig owns it.
    bool startWithStatus(const SimConfig& config, const std::vector<std::string>& args,
                         Receiver* (*make)(const unsigned char* status));
    const std::string& why() const { return m_why; }

    Receiver& rx() { return *m_receiver; }
    Simulator& sim() { return m_sim; }

    // Requests of group `group` and command `number` the simulator recorded
    // with `verdict` ("": any), in order.
    std::vector<Bytes> requests(uint8_t group, uint8_t number, const std::string& verdict = "") const;
    // Group 0x80 / 0x00 command numbers of every request recorded, in order
    // (the CAM commands as 0x100 + number).
    std::vector<int> commandNumbers() const;
    // How many requests of the configuration messages (RF, network, video
    // programs, remap rules) were recorded.
    size_t configMessages() const;

    std::string current(ReceiverParameter p) { return m_receiver->getParameter(p, CURRENT_PARAMETERS)->getM_value(); }
    std::string pending(ReceiverParameter p) { return m_receiver->getParameter(p, PENDING_PARAMETERS)->getM_value(); }
    std::string entry(ReceiverParameter p, int i, ParameterSet set = CURRENT_PARAMETERS)
    {
        return m_receiver->getIndexedParameter(p, i, set)->getM_value();
    }
    std::string entry2(ReceiverParameter p, int i, int j, ParameterSet set = CURRENT_PARAMETERS)
    {
        return m_receiver->getDblIndexedParameter(p, i, j, set)->getM_value();
    }

private:
    // Connects and logs in the receiver made; false, with the reason, when
    // none was made or a step fails.
    bool finish(const SimConfig& config);

    Simulator m_sim;
    std::unique_ptr<Receiver> m_receiver;
    std::string m_why;
};

}  // namespace e2e

#endif
