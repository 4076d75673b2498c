/*
 * Moves the T4J PID table between its forms: entry texts are parsed into a T4JPidTable and encoded
 * as a write message, while a read request's reply is decoded back into a table and turned into
 * decimal texts.
 */
#include "t4j/T4JPidMessage.h"

#include "core/ByteOrder.h"
#include "core/PacketReader.h"
#include "core/TableMessages.h"
#include "core/itoa.h"

namespace {

// Bit of an entry in use.
const uint16_t kInUse = 0x2000;
// The low 13 bits carry the PID; the value 0x1FFF (8191) alone marks a free entry.
const uint16_t kPidBits = 0x1FFF;

}  // namespace

bool t4jPidTableFrom(ValueReader& values, T4JPidTable& out)
{
    T4JPidTable table;
    bool valid = true;
    for (int i = 0; i < T4J_PID_ENTRIES; ++i)
        valid = pidField(values.entry(PID, i), table.pids[i]) && valid;
    if (valid)
        out = table;
    return valid;
}

SignedMessage t4jPidMessage(const T4JPidTable& table)
{
    SignedMessage m = tableMessage(TABLE_WRITE, T4J_PID_MESSAGE_LENGTH);
    uint8_t* p = m.payload();
    for (int i = 0; i < T4J_PID_ENTRIES; ++i) {
        const uint16_t pid = table.pids[i];
        // Example: PID 256 (0x0100) is sent as 0x2100, while 8191 is sent as 0x1FFF without the
        // in-use bit.
        putU16be(p + 2 * i, pid == T4J_FREE_PID ? kPidBits : static_cast<uint16_t>(pid | kInUse));
    }
    return m;
}

SignedMessage t4jPidReadRequest() { return tableMessage(TABLE_READ, T4J_PID_REQUEST_LENGTH); }

bool t4jDecodePidReply(const uint8_t* reply, int length, T4JPidTable& out)
{
    if (reply == nullptr || length < T4J_PID_REPLY_LENGTH)
        return false;
    const PacketReader r(reply, T4J_PID_REPLY_LENGTH);
    for (int i = 0; i < T4J_PID_ENTRIES; ++i)
        out.pids[i] = static_cast<uint16_t>(r.u16(2 + 2 * i) & kPidBits);
    return true;
}

ValueTexts t4jPidValueTexts(const T4JPidTable& table)
{
    ValueTexts texts;
    for (int i = 0; i < T4J_PID_ENTRIES; ++i)
        addEntry(texts, PID, i, unsignedText(table.pids[i]));
    return texts;
}
