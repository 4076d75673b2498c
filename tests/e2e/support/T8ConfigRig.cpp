#include "T8ConfigRig.h"

#include "core/ReceiverSearch.h"

#include <cstdio>

namespace e2e {

namespace {

const int kQueryWaitMs = 3000;

// The "password" value of a JSON configuration ("" when absent): the tests
// write it as "password": "text" without escapes.
std::string passwordOf(const std::string& json)
{
    const std::string key = "\"password\"";
    size_t at = json.find(key);
    if (at == std::string::npos)
        return "";
    at = json.find('"', json.find(':', at + key.size()) + 1);
    const size_t end = json.find('"', at + 1);
    if (at == std::string::npos || end == std::string::npos)
        return "";
    return json.substr(at + 1, end - at - 1);
}

}  // namespace

T8ConfigRig::~T8ConfigRig()
{
    if (m_receiver)
        m_receiver->disconnect();
}

bool T8ConfigRig::start(const std::string& configJson, const std::vector<std::string>& args)
{
    return startWith(configJson, args, nullptr);
}

bool T8ConfigRig::startWith(const std::string& configJson, const std::vector<std::string>& args,
                            Receiver* (*make)(const unsigned char* reply))
{
    if (!m_sim.startWithConfig(configJson, args)) {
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
    if (!m_receiver->login(passwordOf(configJson))) {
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

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace e2e
