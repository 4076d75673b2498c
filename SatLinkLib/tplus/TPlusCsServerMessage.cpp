/*
 * Carries the CipherSaber server's four address bytes and port between the receiver's values, a
 * 30-byte write message and a read reply. csServerFrom gathers the values and csServerMessage
 * writes them at bytes 2-7. decodeCsServerReply reads those same bytes back, and
 * csServerValueTexts turns them into texts.
 */
#include "tplus/TPlusCsServerMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/TableMessages.h"
#include "core/itoa.h"

bool csServerFrom(ValueReader& values, CsServer& out)
{
    CsServer s;
    // A bad address returns before `out` is assigned, so the caller keeps its old server.
    if (!messageAddressBytes(values.single(CS_SERVER_IP), s.address))
        return false;
    s.port = fieldWord(values.single(CS_SERVER_PORT));
    out = s;
    return true;
}

SignedMessage csServerMessage(const CsServer& s)
{
    SignedMessage m = tableMessage(TABLE_WRITE, CS_SERVER_MESSAGE_LENGTH);
    std::memcpy(m.data() + 2, s.address, 4);
    putU16be(m.data() + 6, s.port);
    return m;
}

bool decodeCsServerReply(const uint8_t* reply, int length, CsServer& out)
{
    if (reply == nullptr || length != CS_SERVER_MESSAGE_LENGTH)
        return false;
    std::memcpy(out.address, reply + 2, 4);
    out.port = getU16be(reply + 6);
    return true;
}

ValueTexts csServerValueTexts(const CsServer& s)
{
    ValueTexts out;
    addSingle(out, CS_SERVER_IP, addressText(s.address));
    addSingle(out, CS_SERVER_PORT, unsignedText(s.port));
    return out;
}
