/*
 * Starts a simulated receiver and makes the library's Receiver for it, either through
 * ReceiverSearch's query by address or from one status poll reply handed to a caller's factory;
 * both paths end in connectAndLogIn. Each failing step leaves its reason in m_why, and the first
 * failure ends the start. The destructor disconnects whatever receiver was made.
 */
#include "ConfigRig.h"

#include "core/ReceiverSearch.h"

namespace e2e {

ConfigRig::~ConfigRig()
{
    // Only when a receiver object was made: a start that failed before that leaves m_receiver
    // empty.
    if (m_receiver)
        m_receiver->disconnect();
}

bool ConfigRig::start(const SimConfig& config, const std::vector<std::string>& args)
{
    if (!m_sim.startWithConfig(config, args)) {
        m_why = "simulator did not start: " + m_sim.log();
        return false;
    }
    ReceiverSearch search;
    // getRemote may yield no receiver; connectAndLogIn reports that case.
    m_receiver.reset(search.getRemote(m_sim.address(), QUERY_WAIT_MS, 1, 2));
    return connectAndLogIn(config);
}

bool ConfigRig::startWithStatus(const SimConfig& config, const std::vector<std::string>& args,
                                Receiver* (*make)(const unsigned char* status))
{
    if (!m_sim.startWithConfig(config, args)) {
        m_why = "simulator did not start: " + m_sim.log();
        return false;
    }
    UdpPeer peer;
    Bytes status;
    const std::string request = "GGHHII";
    // Any failed step here (socket, send, reply, empty reply) leaves m_receiver empty, reported
    // below as "no receiver made from the query".
    if (peer.open("0.0.0.0") && peer.sendTo(m_sim.address(), 8209, Bytes(request.begin(), request.end())) &&
        peer.receive(status, QUERY_WAIT_MS) && !status.empty()) {
        // Padding to MAX_DATAGRAM bytes lets the factory read fixed offsets past the end of a
        // short reply; those read as zero.
        status.resize(MAX_DATAGRAM, 0);
        m_receiver.reset(make(status.data()));
        m_receiver->setCurrentParameter(RECEIVER_IP, m_sim.address());
        m_receiver->setRemote();
    }
    return connectAndLogIn(config);
}

bool ConfigRig::connectAndLogIn(const SimConfig& config)
{
    if (!m_receiver) {
        m_why = "no receiver made from the query";
        return false;
    }
    KAVIX_ERRORS error = ERR_NONE;
    // The error code filled in by connect is not kept; m_why only says that the connect failed.
    if (!m_receiver->connect(2, error, false)) {
        m_why = "connect failed";
        return false;
    }
    // The password logged in with is the configuration's own "password", so config and login
    // cannot disagree.
    if (!m_receiver->login(config.text("password"))) {
        m_why = "login failed";
        return false;
    }
    return true;
}

}  // namespace e2e
