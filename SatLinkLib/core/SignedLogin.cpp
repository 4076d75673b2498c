/*
 * Builds and sends the signed login request and accepts the receiver by the length of its answer.
 */
#include "core/SignedLogin.h"

#include "core/Exchange.h"
#include "core/UdpSocket.h"

SignedMessage SignedLogin::request(pstruct* block, int requestLength)
{
    // The payload is what the command word, random and signature leave: a 30-byte request gets 6
    // zero bytes, and any length under 24 gives none.
    const int payload = requestLength - static_cast<int>(COMMAND_WORD_LENGTH + RANDOM_LENGTH + SIGNATURE_LENGTH);
    SignedMessage m(0x00, 0x01, static_cast<size_t>(payload > 0 ? payload : 0));
    m.sign(block);
    return m;
}

bool SignedLogin::run(pstruct* block, const std::string& macText, const std::string& password,
                      const std::string& address, const LoginExchange& exchange)
{
    // The block must hold the MAC and password before request() signs with it.
    clearKeyBlock(block);
    setKeyBlockMac(block, macText.c_str());
    setKeyBlockPassword(block, password.c_str());
    const SignedMessage message = request(block, exchange.requestLength);

    uint32_t ip = 0;
    UdpSocket socket;
    if (!parseIPv4(address, ip) || !socket.open() || !socket.connect(ip, exchange.port))
        return false;
    const Exchange::Plan plan = {TRIES, WAIT_MS, Exchange::REFUSED_ENDS_TRY, nullptr};
    const int minimum = exchange.replyMinimum;
    return Exchange::run(
               &socket, message.data(), message.size(), plan, [minimum](const uint8_t*, int n) { return n >= minimum; },
               nullptr, 0) >= 0;
}
