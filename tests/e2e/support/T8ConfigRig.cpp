#include "T8ConfigRig.h"

#include "core/ReceiverSearch.h"

namespace e2e {

namespace {

const int kQueryWaitMs = 3000;

}  // namespace

T8ConfigRig::~T8ConfigRig()
{
    if (m_receiver)
        m_receiver->disconnect();
}

bool T8ConfigRig::start(const SimConfig& config, const std::vector<std::string>& args)
{
    return startWith(config, args, nullptr);
}

bool T8ConfigRig::startWith(const SimConfig& config, const std::vector<std::string>& args,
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
    return finish(config);
}

bool T8ConfigRig::startWithStatus(const SimConfig& config, const std::vector<std::string>& args,
                                  Receiver* (*make)(const unsigned char* status))
{
    if (!m_sim.startWithConfig(config, args)) {
        m_why = "simulator did not start: " + m_sim.log();
        return false;
    }
    UdpPeer peer;
    Bytes status;
    const std::string request = "GGHHII";
    if (peer.open("0.0.0.0") && peer.sendTo(m_sim.address(), 8209, Bytes(request.begin(), request.end())) &&
        peer.receive(status, kQueryWaitMs) && !status.empty()) {
        status.resize(MAX_DATAGRAM, 0);
        m_receiver.reset(make(status.data()));
        m_receiver->setCurrentParameter(RECEIVER_IP, m_sim.address());
        m_receiver->setRemote();
    }
    return finish(config);
}

bool T8ConfigRig::finish(const SimConfig& config)
{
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

std::vector<Bytes> T8ConfigRig::requests(uint8_t group, uint8_t number, const std::string& verdict) const
{
    std::vector<Bytes> out;
    for (const RecordedDatagram& d : filterDatagrams(m_sim.datagrams(), "command", verdict)) {
        if (d.bytes.size() >= 2 && d.bytes[0] == group && d.bytes[1] == number)
            out.push_back(d.bytes);
    }
    return out;
}

std::vector<int> T8ConfigRig::commandNumbers() const
{
    std::vector<int> out;
    for (const RecordedDatagram& d : filterDatagrams(m_sim.datagrams(), "command")) {
        if (d.bytes.size() >= 2)
            out.push_back(d.bytes[0] == 0x80 ? d.bytes[1] : 0x100 + d.bytes[1]);
    }
    return out;
}

size_t T8ConfigRig::configMessages() const
{
    size_t n = 0;
    for (uint8_t number : {0x00, 0x01, 0x06, 0x09})
        n += requests(0x80, number).size();
    return n;
}

}  // namespace e2e
