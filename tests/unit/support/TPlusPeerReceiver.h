// A TPlus receiver object against a scripted peer on a loopback address
// (LoopbackPeer.h): every configuration port of the object is the peer's one
// port, so the peer sees every message; the object is made from a status
// packet of its model with the MAC address below.
#ifndef RXMT_TESTS_TPLUSPEERRECEIVER_H
#define RXMT_TESTS_TPLUSPEERRECEIVER_H

#include <array>
#include <cstring>
#include <vector>

#include "LoopbackPeer.h"
#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "core/UdpSocket.h"

namespace tplustest {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0x00, 0x06, 0x01};
const Bytes kPoll = {'G', 'G', 'H', 'H', 'I', 'I'};

// A status packet of the generation (424 bytes T6, 426 T4-plus): the type
// code, DSP byte 0x21, the MAC, symbol rate 27500.
inline Bytes statusPacket(bool t6, uint8_t code)
{
    Bytes p(t6 ? 424 : 426, 0);
    p[32] = code;
    p[33] = 0x21;
    std::memcpy(p.data() + 34, kMac.data(), kMac.size());
    p[60] = 0x6B;
    p[61] = 0x6C;
    return p;
}

template <class Model>
class PeerReceiver : public Model {
public:
    PeerReceiver(LoopbackPeer& peer, bool t6, uint8_t code)
        : Model(statusPacket(t6, code).data(), code), m_port(peer.port())
    {
        this->setCurrentParameter(RECEIVER_IP, formatIPv4(peer.address()));
        this->setRemote();
    }
    uint16_t configPort(int index, ParameterSet) override
    {
        return index >= 0 && index < CONFIG_PORT_COUNT ? m_port : 0;
    }
    bool modified(ReceiverParameter p) const { return this->m_modified[p]; }
    // A poll whose accepted packet becomes the status packet.
    bool poll(int ms) { return this->pollInto(ms); }
    // The pending entry itself (null outside the table).
    const ParameterValue* pendingEntry(ReceiverParameter p, int i)
    {
        return this->m_tables.slot(p, PENDING_PARAMETERS, 0, i);
    }

private:
    uint16_t m_port;
};

// The peer's answer: the status packet to a poll, else the request itself.
inline LoopbackPeer::Script echoAndStatus(const Bytes& status)
{
    return [status](int, const Bytes& request) { return std::vector<Bytes>{request == kPoll ? status : request}; };
}

// The requests the peer received that are not status polls.
inline std::vector<Bytes> messages(LoopbackPeer& peer)
{
    std::vector<Bytes> out;
    for (const Bytes& r : peer.received())
        if (r != kPoll)
            out.push_back(r);
    return out;
}

inline bool connect(Receiver& r)
{
    KAVIX_ERRORS error = ERR_NONE;
    return r.connect(50, error, false);
}

}  // namespace tplustest

#endif
