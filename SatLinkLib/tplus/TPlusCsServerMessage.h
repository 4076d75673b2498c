// The CipherSaber server of the TPlus model that has one (RSA and CS
// server): its address and port, written and read back as one 30-byte
// message on CP_CS_SERVER.
//
//   offset  width  order  field
//   0       2      -      00 02 (write) / 00 01 (read)
//   2       4      -      CS_SERVER_IP, in dotted order
//   6       2      BE     CS_SERVER_PORT
//   8       2      LE     random
//   10      20     -      signature over bytes 0-9
#ifndef SATLINK_TPLUS_TPLUSCSSERVERMESSAGE_H
#define SATLINK_TPLUS_TPLUSCSSERVERMESSAGE_H

#include <cstdint>

#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"

const int CS_SERVER_MESSAGE_LENGTH = 30;

struct CsServer {
    uint8_t address[4] = {};
    uint16_t port = 0;
};

// The server to send (pending values, else current ones); false when the
// address is not one ("0" and unset give 0.0.0.0).
bool csServerFrom(ValueReader& values, CsServer& out);
SignedMessage csServerMessage(const CsServer& server);
// The read reply (exactly 30 bytes) and its texts (the port unsigned).
bool decodeCsServerReply(const uint8_t* reply, int length, CsServer& out);
ValueTexts csServerValueTexts(const CsServer& server);

#endif
