/*
 * Implements the test side of the wire format: it parses hex and MAC text, builds the signing key
 * from SHA-1 digests, applies a two-pass keyed digest and runs 32-cycle TEA. On top of these it
 * builds the discovery, signed and password-change requests, and it decodes the 40-byte discovery
 * reply. UdpPeer wraps one IPv4 datagram socket, and each of its waits runs against a single
 * deadline. exchange() drains the peer, sends once and collects the replies with their arrival
 * times.
 */
#include "Wire.h"

#include "Clock.h"
#include "core/ByteOrder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace e2e {

namespace {

// Returns -1 for any non-hex character; fromHex rejects such a character and parseMac skips it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Bytes paddedPassword(const std::string& password)
{
    // The password is cut to 8 bytes and zero padded: "ab" gives 'a', 'b' and six zeros. Any
    // password longer than 8 characters keys the same as its first 8.
    Bytes pw(8, 0);
    for (size_t i = 0; i < password.size() && i < 8; ++i) pw[i] = static_cast<uint8_t>(password[i]);
    return pw;
}

bool toSockaddr(const std::string& address, uint16_t port, sockaddr_in& sa)
{
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // Returns false unless the address is dotted IPv4 text, because inet_pton does not resolve
    // host names.
    return inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1;
}

// This constant is added to the running sum once per TEA cycle.
const uint32_t kTeaDelta = 0x9E3779B9U;

}  // namespace

std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // Writes the high nibble first, in lowercase: 0x0C gives "0c".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

Bytes fromHex(const std::string& text)
{
    // An odd length, or any non-hex digit found below, gives an empty vector rather than a partial
    // one.
    if (text.size() % 2 != 0) return Bytes();
    Bytes out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]);
        int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return Bytes();
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

Bytes parseMac(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (hexDigit(c) >= 0) digits.push_back(c);
    if (digits.size() != 12) return Bytes();
    return fromHex(digits);
}

Bytes sha1(const uint8_t* data, size_t n)
{
    Bytes digest(20, 0);
    unsigned int len = 0;
    // An empty vector signals that the OpenSSL digest failed or returned a length other than 20.
    if (EVP_Digest(data, n, digest.data(), &len, EVP_sha1(), nullptr) != 1 || len != 20) return Bytes();
    return digest;
}

Bytes deriveKey(const Bytes& mac, const std::string& password)
{
    Bytes pw = paddedPassword(password);
    Bytes in(mac);
    in.insert(in.end(), pw.begin(), pw.end());
    // The first digest covers the MAC followed by the padded password, and it also starts the key.
    Bytes u = sha1(in);
    Bytes key(u);
    // Each of the seven rounds hashes the password followed by the previous digest, then XORs the
    // new digest into the key. The key is therefore eight digests folded together.
    for (int round = 0; round < 7; ++round) {
        Bytes next(pw);
        next.insert(next.end(), u.begin(), u.end());
        u = sha1(next);
        for (size_t i = 0; i < 20; ++i) key[i] ^= u[i];
    }
    return key;
}

Bytes signature(const Bytes& mac, const std::string& password, const uint8_t* data, size_t n)
{
    Bytes key = deriveKey(mac, password);
    // The 20-byte key itself is XORed with each pad byte, and it is not padded to a larger block.
    Bytes inner(20);
    Bytes outer(20);
    for (size_t i = 0; i < 20; ++i) {
        inner[i] = static_cast<uint8_t>(key[i] ^ 0x36);
        outer[i] = static_cast<uint8_t>(key[i] ^ 0x5C);
    }
    inner.insert(inner.end(), data, data + n);
    Bytes innerDigest = sha1(inner);
    outer.insert(outer.end(), innerDigest.begin(), innerDigest.end());
    return sha1(outer);
}

bool signatureValid(const Bytes& mac, const std::string& password, const Bytes& message)
{
    // At least 2 bytes must come before the 20-byte signature, which matches the group and command
    // bytes of a request.
    if (message.size() < 22) return false;
    size_t n = message.size() - 20;
    Bytes expected = signature(mac, password, message.data(), n);
    uint8_t diff = 0;
    // The byte differences are ORed together rather than returning at the first mismatch, so all
    // 20 bytes are always compared.
    for (size_t i = 0; i < 20; ++i) diff = static_cast<uint8_t>(diff | (expected[i] ^ message[n + i]));
    return diff == 0;
}

void teaEncrypt(const uint8_t key[16], uint8_t block[8])
{
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = getU32be(key + 4 * i);
    uint32_t l = getU32be(block);
    uint32_t r = getU32be(block + 4);
    uint32_t sum = 0;
    // Key words 0 and 1 mix r into l, and words 2 and 3 mix l into r; all arithmetic wraps modulo
    // 2^32.
    for (int cycle = 0; cycle < 32; ++cycle) {
        sum += kTeaDelta;
        l += ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        r += ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
    }
    putU32be(block, l);
    putU32be(block + 4, r);
}

void teaDecrypt(const uint8_t key[16], uint8_t block[8])
{
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = getU32be(key + 4 * i);
    uint32_t l = getU32be(block);
    uint32_t r = getU32be(block + 4);
    // kTeaDelta * 32 wraps modulo 2^32 to the sum that encryption ends with. The rounds are then
    // undone in reverse order, r before l.
    uint32_t sum = kTeaDelta * 32U;
    for (int cycle = 0; cycle < 32; ++cycle) {
        r -= ((l << 4) + k[2]) ^ (l + sum) ^ ((l >> 5) + k[3]);
        l -= ((r << 4) + k[0]) ^ (r + sum) ^ ((r >> 5) + k[1]);
        sum -= kTeaDelta;
    }
    putU32be(block, l);
    putU32be(block + 4, r);
}

Bytes discoveryRequest(uint16_t random)
{
    Bytes req(4);
    req[0] = 0x80;
    req[1] = 0x0C;
    putU16le(req.data() + 2, random);
    // The digest here is unkeyed, so no MAC or password is needed to build this request.
    Bytes digest = sha1(req);
    req.insert(req.end(), digest.begin(), digest.end());
    return req;
}

Bytes signedRequest(uint8_t group, uint8_t command, const Bytes& payload, const Bytes& mac,
                    const std::string& password, uint16_t random)
{
    Bytes req;
    req.push_back(group);
    req.push_back(command);
    req.insert(req.end(), payload.begin(), payload.end());
    uint8_t rnd[2];
    putU16le(rnd, random);
    // The random sits after the payload and before the signature, so the signature covers it.
    req.insert(req.end(), rnd, rnd + 2);
    Bytes sig = signature(mac, password, req.data(), req.size());
    req.insert(req.end(), sig.begin(), sig.end());
    return req;
}

Bytes passwordChangeRequest(const Bytes& mac, const std::string& newPassword,
                            const uint8_t transferKey[16], uint16_t random)
{
    // The request starts zero-filled, so bytes 8-9 stay zero and a MAC shorter than 6 bytes leaves
    // zeros behind it.
    Bytes req(20, 0);
    req[0] = 0x80;
    req[1] = 0x03;
    for (size_t i = 0; i < 6 && i < mac.size(); ++i) req[2 + i] = mac[i];
    Bytes pw = paddedPassword(newPassword);
    std::memcpy(req.data() + 10, pw.data(), 8);
    putU16le(req.data() + 18, random);
    // The signature covers the 20 plaintext bytes, is keyed with the new password, and is computed
    // before enciphering.
    Bytes sig = signature(mac, newPassword, req.data(), 20);
    req.insert(req.end(), sig.begin(), sig.end());
    // Bytes 2-9 and 10-17 are enciphered in place, while bytes 0-1, bytes 18-19 and the signature
    // stay plain.
    teaEncrypt(transferKey, req.data() + 2);
    teaEncrypt(transferKey, req.data() + 10);
    return req;
}

bool decodeDiscoveryReply(const Bytes& reply, DiscoveryReplyFields& out)
{
    if (reply.size() != 40 || reply[0] != 0x80 || reply[1] != 0x0C) return false;
    char text[16];
    out.deviceCode = getU16be(reply.data() + 2);
    // Bytes 4-19 are not decoded. The MAC is bytes 20-25, followed by four bytes each for address,
    // netmask and gateway, with the command port at byte 38.
    out.mac.assign(reply.begin() + 20, reply.begin() + 26);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", reply[26], reply[27], reply[28], reply[29]);
    out.address = text;
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", reply[30], reply[31], reply[32], reply[33]);
    out.netmask = text;
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", reply[34], reply[35], reply[36], reply[37]);
    out.gateway = text;
    out.commandPort = getU16be(reply.data() + 38);
    return true;
}

UdpPeer::~UdpPeer()
{
    if (m_fd >= 0) close(m_fd);
}

bool UdpPeer::open(const std::string& address, uint16_t port, bool broadcast, bool reuse)
{
    // Reopening closes the old socket first, so one peer can rebind to another port.
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    sockaddr_in sa{};
    if (!toSockaddr(address, port, sa)) return false;
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_fd < 0) return false;
    int one = 1;
    // If any option or the bind fails, the socket is closed and m_fd returns to -1, so the peer
    // reads as closed.
    if ((broadcast && setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) ||
        (reuse && (setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
                   setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)) ||
        bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

uint16_t UdpPeer::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Returns 0 when closed or on failure. After open() with port 0, it reports the port the
    // system chose.
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool UdpPeer::sendTo(const std::string& address, uint16_t port, const Bytes& data)
{
    sockaddr_in sa{};
    if (m_fd < 0 || !toSockaddr(address, port, sa)) return false;
    // A partial send counts as a failure.
    ssize_t n = sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n == static_cast<ssize_t>(data.size());
}

bool UdpPeer::receive(Bytes& data, int timeoutMs, std::string* fromAddress, uint16_t* fromPort)
{
    if (m_fd < 0) return false;
    long long deadline = nowMs() + timeoutMs;
    // The spin count bounds the retries after interrupted or empty reads, and each poll waits only
    // for what remains of the one deadline.
    for (int spins = 0; spins < 1000; ++spins) {
        pollfd p{m_fd, POLLIN, 0};
        int r = poll(&p, 1, msLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        // Zero means no datagram arrived before the deadline, and a negative value means a poll
        // error other than an interrupt.
        if (r <= 0) return false;
        // 64 KiB holds any UDP datagram, so none is truncated.
        uint8_t buf[65536];
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ssize_t n = recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sa), &len);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;  // an ICMP error reported on the socket, for instance
        }
        data.assign(buf, buf + n);
        if (fromAddress) {
            char text[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
            *fromAddress = text;
        }
        if (fromPort) *fromPort = ntohs(sa.sin_port);
        return true;
    }
    return false;
}

void UdpPeer::drain()
{
    Bytes scratch;
    // Each receive has a zero timeout, so the loop ends once nothing is queued. The cap of 10000
    // bounds a sender that never stops.
    for (int i = 0; i < 10000 && receive(scratch, 0); ++i) {
    }
}

std::vector<Arrival> exchange(UdpPeer& peer, const std::string& address, uint16_t port, const Bytes& request,
                              int windowMs, size_t stopAfter)
{
    std::vector<Arrival> got;
    // Draining first keeps replies to earlier requests from being counted as arrivals for this
    // one.
    peer.drain();
    // The time is taken before sending, so afterMs includes the send itself; a failed send returns
    // an empty list.
    long long sent = nowMs();
    if (!peer.sendTo(address, port, request)) return got;
    long long deadline = sent + windowMs;
    while (got.size() < stopAfter) {
        Arrival a;
        // All receives share one deadline, so windowMs bounds the whole gathering rather than each
        // wait.
        if (!peer.receive(a.bytes, msLeft(deadline), &a.from, &a.port)) break;
        a.afterMs = nowMs() - sent;
        got.push_back(a);
    }
    return got;
}

}  // namespace e2e
