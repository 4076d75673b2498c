#include "ConfigRig.h"

#include "core/ReceiverSearch.h"

namespace e2e {

namespace {

const int kQueryWaitMs = 3000;

}  // namespace

ConfigRig::~ConfigRig()
{
    if (m_receiver)
        m_receiver->disconnect();
}

bool ConfigRig::start(const SimConfig& config, const std::vector<std::string>& args)
{
    return startWith(config, args, nullptr);
}

bool ConfigRig::startWith(const SimConfig& config, const std::vector<std::string>& args,
                          Receiver* (*make)(const unsigned char* reply))
{
    if (!m_sim.startWithConfig(config, args)) {
        m_why = "simulator did not start: " + m_sim.log();
        return false;
    }
    if (make == nullptr) {
        ReceiverSearch search;
        m_receiver.reset(search.getRemote(m_sim.address(), kQueryWaitMs, 1, 2));
    } else {
        UdpPeer peer;
        Bytes reply;
        if (peer.open("0.0.0.0") && peer.sendTo(m_sim.address(), 8264, discoveryRequest(0x1234)) &&
            peer.receive(reply, kQueryWaitMs) && reply.size() == 40) {
            m_receiver.reset(make(reply.data()));
            m_receiver->setRemote();
        }
    }
    if (!m_receiver) {
        m_why = "no receiver made from the query";
        return false;
    }
    KAVIX_ERRORS error = ERR_NONE;
    if (!m_receiver->connect(2, error, false)) {
        m_why = "connect failed";
        return false;
    }
    if (!m_receiver->login(config.text("password"))) {
        m_why = "login failed";
        return false;
    }
    return true;
}

}  // namespace e2e
