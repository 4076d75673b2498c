// The login of the families after T8: the key block is emptied and filled with
// the receiver's MAC address and the password, and one signed read request
// proves them. The request goes out on a UDP socket of its own (not one of
// the configuration sockets), connected to the receiver's address at the
// family's login port; only the length of the answer is examined.
//
// The request (n = `requestLength` bytes, at least 24):
//
//   offset  width  order  field
//   0       2      -      command word 00 01 (read)
//   2       n-24   -      0
//   n-22    2      LE     random
//   n-20    20     -      signature over bytes 0 to n-21
#ifndef SATLINK_CORE_SIGNEDLOGIN_H
#define SATLINK_CORE_SIGNEDLOGIN_H

#include <cstdint>
#include <string>

#include "core/Password.h"
#include "core/SignedMessage.h"

struct LoginExchange {
    uint16_t port;       // the receiver's login port
    int requestLength;   // bytes of the request
    int replyMinimum;    // an answer of at least this many bytes counts
};

class SignedLogin {
public:
    static constexpr int TRIES = 4;
    static constexpr int WAIT_MS = 1000;

    // The request, signed with `block` as it stands.
    static SignedMessage request(pstruct* block, int requestLength);
    // Empties `block`, fills it from `macText` (six hexadecimal bytes with
    // single separators; bytes that cannot be read are 0) and the first 8
    // characters of `password`, and makes up to TRIES tries of WAIT_MS each
    // against the dotted `address`, each reading one datagram (a shorter one
    // ends its try). True when an answer of at least `replyMinimum` bytes
    // came. The block keeps the MAC and password whatever the result.
    static bool run(pstruct* block, const std::string& macText, const std::string& password,
                    const std::string& address, const LoginExchange& exchange);
};

#endif
