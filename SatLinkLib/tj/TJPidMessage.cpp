/*
 * Turns a receiver's PID parameters into a TJPidTable, the table into the 64-byte write message, a
 * 64-byte reply back into a table, and a table into parameter texts. Sending uses tjPidTableFrom
 * then tjPidMessage; storing a read-back uses decodeTJPidReply then tjPidValueTexts.
 */
#include "tj/TJPidMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/Receiver.h"
#include "core/TableMessages.h"
#include "core/itoa.h"

bool tjPidTableFrom(ValueReader& values, TJPidTable& out)
{
    Receiver& r = values.receiver();
    TJPidTable t;
    // The mode stays TJ_FORWARD_LISTED unless the model declares FORWARD_ALL_FLAG and that flag is
    // on.
    if (r.hasParameter(FORWARD_ALL_FLAG) && fieldBit(values.single(FORWARD_ALL_FLAG)))
        t.mode = fieldBit(values.singleIfDeclared(FORWARD_NULLS_FLAG)) ? TJ_FORWARD_ALL_WITH_NULLS
                                                                       : TJ_FORWARD_ALL_WITHOUT_NULLS;
    if (!messageAddressBytes(values.singleIfDeclared(STREAM_DESTINATION_IP), t.destination))
        return false;
    t.port = fieldWord(values.singleIfDeclared(STREAM_DESTINATION_PORT));
    bool pidsValid = true;
    // Every entry is checked even after a bad one, because the call comes before the &&; out is
    // left untouched on any failure.
    for (int i = 0; i < TJ_PID_ENTRIES; ++i)
        pidsValid = pidField(values.entry(PID, i), t.pids[i]) && pidsValid;
    if (!pidsValid)
        return false;
    out = t;
    return true;
}

SignedMessage tjPidMessage(const TJPidTable& t)
{
    SignedMessage m = tableMessage(TABLE_WRITE, TJ_PID_MESSAGE_LENGTH);
    uint8_t* p = m.data();
    putU16be(p + 2, t.mode);
    std::memcpy(p + 4, t.destination, 4);
    putU16be(p + 8, t.port);
    for (int i = 0; i < TJ_PID_ENTRIES; ++i)
        putU16be(p + 10 + 2 * i, t.pids[i]);
    return m;
}

bool decodeTJPidReply(const uint8_t* reply, int length, TJPidTable& out)
{
    if (reply == nullptr || length != TJ_PID_MESSAGE_LENGTH)
        return false;
    TJPidTable t;
    t.mode = getU16be(reply + 2);
    std::memcpy(t.destination, reply + 4, 4);
    t.port = getU16be(reply + 8);
    for (int i = 0; i < TJ_PID_ENTRIES; ++i)
        t.pids[i] = static_cast<uint16_t>(getU16be(reply + 10 + 2 * i) & 0x1FFFu);
    out = t;
    return true;
}

ValueTexts tjPidValueTexts(const TJPidTable& t, const Receiver& r)
{
    ValueTexts out;
    // Mode 2 gives FORWARD_ALL_FLAG "1" and FORWARD_NULLS_FLAG "1", mode 3 gives "1" and "0", and
    // mode 0 or 1 gives "0" for both.
    if (r.hasParameter(FORWARD_ALL_FLAG))
        addSingle(out, FORWARD_ALL_FLAG, flagText(t.mode >= TJ_FORWARD_ALL_WITH_NULLS));
    if (r.hasParameter(FORWARD_NULLS_FLAG))
        addSingle(out, FORWARD_NULLS_FLAG, flagText(t.mode == TJ_FORWARD_ALL_WITH_NULLS));
    for (int i = 0; i < TJ_PID_ENTRIES; ++i)
        addEntry(out, PID, i, unsignedText(t.pids[i]));
    if (r.hasParameter(STREAM_DESTINATION_IP))
        addSingle(out, STREAM_DESTINATION_IP, addressText(t.destination));
    if (r.hasParameter(STREAM_DESTINATION_PORT))
        addSingle(out, STREAM_DESTINATION_PORT, unsignedText(t.port));
    return out;
}
