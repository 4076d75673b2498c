/*
 * Starts a simulated T8 for a configuration test, then reads the simulator's datagram record back
 * as requests. requests() keeps the command datagrams whose first two bytes match a group and
 * command. commandNumbers() and configMessages() read the same record, so their results agree with
 * each other.
 */
#include "T8ConfigRig.h"

namespace e2e {

bool T8ConfigRig::startWith(const SimConfig& config, const std::vector<std::string>& args,
                            Receiver* (*make)(const unsigned char* reply))
{
    // A failed start puts the simulator's log in m_why and skips both the query and the login.
    if (!m_sim.startWithConfig(config, args)) {
        m_why = "simulator did not start: " + m_sim.log();
        return false;
    }
    UdpPeer peer;
    Bytes reply;
    // A receiver is made only from a 40-byte reply to a discovery query sent to port 8264.
    // Otherwise this call leaves the rig's receiver untouched, and login is still attempted below.
    if (peer.open("0.0.0.0") && peer.sendTo(m_sim.address(), 8264, discoveryRequest(0x1234)) &&
        peer.receive(reply, QUERY_WAIT_MS) && reply.size() == 40) {
        m_receiver.reset(make(reply.data()));
        m_receiver->setRemote();
    }
    return connectAndLogIn(config);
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
    // Counts requests of every verdict, because requests() is called with its default empty
    // verdict.
    for (uint8_t number : {0x00, 0x01, 0x06, 0x09})
        n += requests(0x80, number).size();
    return n;
}

}  // namespace e2e
