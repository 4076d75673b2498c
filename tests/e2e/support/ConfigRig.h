// Helpers of the configuration end-to-end tests: a simulated receiver and the
// library's receiver object for it, made from its answer to the query by
// address (as the login command makes it: a T8 discovery reply, or the status
// packet of a family that polls its status), connected and logged in, driven
// in this process.
#ifndef RXMT_E2E_CONFIGRIG_H
#define RXMT_E2E_CONFIGRIG_H

#include "Harness.h"

#include "core/Receiver.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class ConfigRig {
public:
    explicit ConfigRig(const std::string& address) : m_sim(address) {}
    virtual ~ConfigRig();
    ConfigRig(const ConfigRig&) = delete;
    ConfigRig& operator=(const ConfigRig&) = delete;

    // Starts the simulator with a configuration (its "password" is the one
    // logged in with) and `args`, makes the receiver from the query by
    // address, connects and logs in. False, with the reason in why(), at the
    // first step that fails.
    bool start(const SimConfig& config, const std::vector<std::string>& args = {});
    // The same with a receiver object made by the caller from the simulator's
    // answer to one status poll (GGHHII on port 8209), padded with zeros to
    // MAX_DATAGRAM bytes; the rig owns it.
    bool startWithStatus(const SimConfig& config, const std::vector<std::string>& args,
                         Receiver* (*make)(const unsigned char* status));
    const std::string& why() const { return m_why; }

    Receiver& rx() { return *m_receiver; }
    Simulator& sim() { return m_sim; }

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

protected:
    // The wait of the query by address.
    static const int QUERY_WAIT_MS = 3000;

    // Connects and logs in to the receiver made (m_receiver).
    bool connectAndLogIn(const SimConfig& config);

    Simulator m_sim;
    std::unique_ptr<Receiver> m_receiver;
    std::string m_why;
};

}  // namespace e2e

#endif
