// A simulated receiver and the library's receiver object for it, made from
// its answer to the query by address (a T8 discovery reply, or the status
// packet of a family that polls its status), connected and logged in, driven
// in this process: the rig of the end-to-end tests of a family's messages.
#ifndef RXMT_E2E_RECEIVERRIG_H
#define RXMT_E2E_RECEIVERRIG_H

#include "Harness.h"

#include "core/Receiver.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class ReceiverRig {
public:
    explicit ReceiverRig(const std::string& address) : m_sim(address) {}
    virtual ~ReceiverRig();
    ReceiverRig(const ReceiverRig&) = delete;
    ReceiverRig& operator=(const ReceiverRig&) = delete;

    // Starts the simulator with a configuration (its "password" is the one
    // logged in with) and `args`, makes the receiver, connects and logs in.
    // False, with the reason in why(), at the first step that fails.
    bool start(const SimConfig& config, const std::vector<std::string>& args = {});
    // The same with a receiver object made by the caller from the simulator's
    // answer to one status poll (GGHHII on port 8209), padded with zeros to
    // MAX_DATAGRAM bytes; the rig owns it.
    bool startWithStatus(const SimConfig& config, const std::vector<std::string>& args,
                         Receiver* (*make)(const unsigned char* status));
    const std::string& why() const { return m_why; }

    Receiver& rx() { return *m_receiver; }
    Simulator& sim() { return m_sim; }

    // The datagrams the simulator recorded on the port of `role`, with
    // `verdict` ("": any), in order.
    std::vector<Bytes> received(const std::string& role, const std::string& verdict = "") const;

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
    // The steps after the receiver object was made: connect and log in.
    bool connectAndLogIn(const SimConfig& config);

    Simulator m_sim;
    std::unique_ptr<Receiver> m_receiver;
    std::string m_why;
};

}  // namespace e2e

#endif
