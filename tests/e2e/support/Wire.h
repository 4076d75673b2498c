// Message building and checking for the end-to-end tests, written apart from
// the library under test: SHA-1 comes from OpenSSL, TEA is written out here,
// and every message is assembled from its byte table. Also a small UDP peer
// through which a test talks to the simulated receivers itself.
#ifndef RXMT_E2E_WIRE_H
#define RXMT_E2E_WIRE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::vector<uint8_t>;

// Hexadecimal text of bytes ("800c...") and back; a malformed text gives an
// empty vector.
std::string toHex(const Bytes& bytes);
Bytes fromHex(const std::string& text);

// Six MAC bytes from a text with any separators ("02-48-17-00-00-05");
// empty when the text does not hold 12 hexadecimal digits.
Bytes parseMac(const std::string& text);

// SHA-1 digest (20 bytes) of n bytes.
Bytes sha1(const uint8_t* data, size_t n);
inline Bytes sha1(const Bytes& data) { return sha1(data.data(), data.size()); }

// Key of a receiver: SHA-1 of MAC and password (first 8 characters, zero
// padded), then seven more rounds over the password and the last digest,
// all XORed together.
Bytes deriveKey(const Bytes& mac, const std::string& password);

// Signature of n message bytes: SHA-1 over (key XOR 0x36, 20 bytes) and the
// message, then SHA-1 over (key XOR 0x5C, 20 bytes) and that digest.
Bytes signature(const Bytes& mac, const std::string& password, const uint8_t* data, size_t n);

// True when the last 20 bytes of message are the signature of the bytes
// before them.
bool signatureValid(const Bytes& mac, const std::string& password, const Bytes& message);

// TEA with 32 cycles, key and block words most significant byte first.
void teaEncrypt(const uint8_t key[16], uint8_t block[8]);
void teaDecrypt(const uint8_t key[16], uint8_t block[8]);

// DiscoveryRequest, 24 bytes:
//   0  1  0x80
//   1  1  0x0C
//   2  2  random, low byte first
//   4 20  SHA-1 of bytes 0-3 (no key)
Bytes discoveryRequest(uint16_t random);

// Signed T8 request:
//   0      1   group (0x80 configuration, 0x00 CAM)
//   1      1   command number
//   2      n   payload
//   2+n    2   random, low byte first
//   4+n   20   signature over bytes 0 to 3+n
Bytes signedRequest(uint8_t group, uint8_t command, const Bytes& payload, const Bytes& mac,
                    const std::string& password, uint16_t random);

// Password change request, 40 bytes:
//   0  2  0x80 0x03
//   2  6  MAC address          } first TEA block
//   8  2  zero                 }
//  10  8  new password, padded   second TEA block
//  18  2  random, low byte first
//  20 20  signature over bytes 0-19 before enciphering, keyed with the MAC
//         address and the new password
Bytes passwordChangeRequest(const Bytes& mac, const std::string& newPassword,
                            const uint8_t transferKey[16], uint16_t random);

// DiscoveryReply fields a test checks (40 bytes; numbers big-endian).
struct DiscoveryReplyFields {
    uint16_t deviceCode = 0;
    Bytes mac;
    std::string address;
    std::string netmask;
    std::string gateway;
    uint16_t commandPort = 0;
};
// False when the datagram is not 40 bytes starting 0x80 0x0C.
bool decodeDiscoveryReply(const Bytes& reply, DiscoveryReplyFields& out);

// One UDP socket of a test, closed on destruction. Every wait is bounded.
class UdpPeer {
public:
    UdpPeer() = default;
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    // Binds to address:port (port 0: any); broadcast allows sending to
    // 255.255.255.255, reuse lets it share a port with other sockets.
    bool open(const std::string& address = "0.0.0.0", uint16_t port = 0, bool broadcast = false,
              bool reuse = false);
    uint16_t localPort() const;
    bool sendTo(const std::string& address, uint16_t port, const Bytes& data);
    // Waits up to timeoutMs for one datagram; false on time-out.
    bool receive(Bytes& data, int timeoutMs, std::string* fromAddress = nullptr,
                 uint16_t* fromPort = nullptr);
    // Drops every datagram already queued.
    void drain();

private:
    int m_fd = -1;
};

// One datagram that came back to a request.
struct Arrival {
    Bytes bytes;
    std::string from;
    uint16_t port = 0;
    long long afterMs = 0;  // since the request was sent
};

// Sends one request from peer (after dropping what is queued there) and
// gathers the datagrams that come back within windowMs, stopping early once
// stopAfter of them arrived.
std::vector<Arrival> exchange(UdpPeer& peer, const std::string& address, uint16_t port, const Bytes& request,
                              int windowMs, size_t stopAfter = 100);

}  // namespace e2e

#endif
