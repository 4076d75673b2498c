/*
 * Converts between the receiver's PID entries, kinds, masks and destinations and the 248-byte PID
 * table message. tplusPidTableFrom builds a TPlusPidTable from the pending or current values,
 * checking every PID and address first. tplusPidMessage lays that table out big-endian, and
 * decodeTPlusPidReply fills the same struct from a reply. tplusPidValueTexts turns the struct into
 * texts. Which of RAW_FORWARD_FLAG, DESTINATION_MASK and FORWARD_ALL_FLAG the receiver declares
 * decides what is read and reported.
 */
#include "tplus/TPlusPidMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/PacketReader.h"
#include "core/Receiver.h"
#include "core/TableMessages.h"
#include "core/itoa.h"

namespace {

// PID 8191 marks a free entry, and is also its word.
const uint16_t kFreePidWord = 0x1FFF;
// Destinations start after the 2-byte header and the 32 four-byte entries, at 2 + 4 × 32 = 130.
// Each takes 6 bytes, so destination 15 ends at 130 + 96 = 226, where the random word begins.
const int kFirstDestination = 130;

}  // namespace

bool tplusPidTableFrom(ValueReader& values, TPlusPidTable& out, bool& streamDestination)
{
    Receiver& rx = values.receiver();
    const bool kinds = rx.hasParameter(RAW_FORWARD_FLAG);
    const bool masks = rx.hasParameter(DESTINATION_MASK);
    TPlusPidTable t;
    // Kept so that forward-all can rebuild word 0 from the plain PID, dropping the MPE bit the
    // loop may have set.
    uint16_t firstPid = 0;
    for (int i = 0; i < TPLUS_PID_ENTRIES; ++i) {
        uint16_t pid = 0;
        if (!pidField(values.entry(PID, i), pid))
            return false;
        if (i == 0)
            firstPid = pid;
        const bool raw = kinds && fieldBit(values.entry(RAW_FORWARD_FLAG, i)) != 0;
        // PID 100 as MPE gives 0x2064 and as raw gives 0x0064, while 8191 stays 0x1FFF whatever
        // its kind. Models without RAW_FORWARD_FLAG always get MPE.
        t.words[i] = pid == kFreePidWord ? kFreePidWord : static_cast<uint16_t>(raw ? pid : pid | PID_WORD_MPE);
        if (masks)
            t.masks[i] = fieldWord(values.entry(DESTINATION_MASK, i));
    }
    for (int j = 0; j < TPLUS_DESTINATIONS; ++j) {
        if (!messageAddressBytes(values.entry(PID_DESTINATION_IP, j), t.addresses[j]))
            return false;
        t.ports[j] = fieldWord(values.entry(PID_DESTINATION_PORT, j));
    }

    bool stream = false;
    if (rx.hasParameter(FORWARD_ALL_FLAG) && fieldBit(values.single(FORWARD_ALL_FLAG)) != 0) {
        const bool nulls = fieldBit(values.singleIfDeclared(FORWARD_NULLS_FLAG)) != 0;
        // Forward-all replaces word 0: PID 100 gives 0x6064 with nulls and 0x8064 without.
        t.words[0] = static_cast<uint16_t>(firstPid | (nulls ? PID_WORD_ALL_WITH_NULLS : PID_WORD_ALL));
        // A stream destination nobody set leaves slot 0 as it is.
        const ParameterValue* address = rx.getParameter(STREAM_DESTINATION_IP, PENDING_PARAMETERS);
        if (address->isSet()) {
            if (!messageAddressBytes(address, t.addresses[0]))
                return false;
            t.ports[0] = fieldWord(rx.getParameter(STREAM_DESTINATION_PORT, PENDING_PARAMETERS));
            t.masks[0] = STREAM_DESTINATION_MASK;
            stream = true;
        }
    }
    // `out` and `streamDestination` are written only here, after every check has passed, so a
    // false return leaves both as they were.
    out = t;
    streamDestination = stream;
    return true;
}

SignedMessage tplusPidMessage(const TPlusPidTable& t)
{
    SignedMessage m = tableMessage(TABLE_WRITE, TPLUS_PID_MESSAGE_LENGTH);
    uint8_t* p = m.data();
    for (int i = 0; i < TPLUS_PID_ENTRIES; ++i) {
        putU16be(p + 2 + 4 * i, t.words[i]);
        putU16be(p + 4 + 4 * i, t.masks[i]);
    }
    for (int j = 0; j < TPLUS_DESTINATIONS; ++j) {
        std::memcpy(p + kFirstDestination + 6 * j, t.addresses[j], 4);
        putU16be(p + kFirstDestination + 4 + 6 * j, t.ports[j]);
    }
    return m;
}

bool decodeTPlusPidReply(const uint8_t* reply, int length, TPlusPidTable& out)
{
    if (reply == nullptr || length != TPLUS_PID_MESSAGE_LENGTH)
        return false;
    const PacketReader r(reply, length);
    for (int i = 0; i < TPLUS_PID_ENTRIES; ++i) {
        out.words[i] = r.u16(2 + 4 * i);
        out.masks[i] = r.u16(4 + 4 * i);
    }
    for (int j = 0; j < TPLUS_DESTINATIONS; ++j) {
        std::memcpy(out.addresses[j], reply + kFirstDestination + 6 * j, 4);
        out.ports[j] = r.u16(kFirstDestination + 4 + 6 * j);
    }
    return true;
}

ValueTexts tplusPidValueTexts(const TPlusPidTable& t, const Receiver& rx)
{
    ValueTexts out;
    const bool kinds = rx.hasParameter(RAW_FORWARD_FLAG);
    for (int i = 0; i < TPLUS_PID_ENTRIES; ++i) {
        // Masking with 0x1FFF strips the MPE and forward-all bits and leaves the PID.
        addEntry(out, PID, i, unsignedText(t.words[i] & kFreePidWord));
        if (kinds) {
            addEntry(out, RAW_FORWARD_FLAG, i, flagText((t.words[i] & PID_WORD_MPE) == 0));
            addEntry(out, DESTINATION_MASK, i, unsignedText(t.masks[i]));
        }
    }
    for (int j = 0; j < TPLUS_DESTINATIONS; ++j) {
        addEntry(out, PID_DESTINATION_IP, j, addressText(t.addresses[j]));
        addEntry(out, PID_DESTINATION_PORT, j, unsignedText(t.ports[j]));
    }
    if (rx.hasParameter(FORWARD_ALL_FLAG)) {
        // 0x6000 includes the MPE bit 0x2000, so both bits must be set to count as with nulls. A
        // plain MPE word such as 0x2064 has only 0x2000 and reads as not forward-all.
        const bool withNulls = (t.words[0] & PID_WORD_ALL_WITH_NULLS) == PID_WORD_ALL_WITH_NULLS;
        const bool all = withNulls || (t.words[0] & PID_WORD_ALL) != 0;
        addSingle(out, FORWARD_ALL_FLAG, flagText(all));
        if (rx.hasParameter(FORWARD_NULLS_FLAG))
            addSingle(out, FORWARD_NULLS_FLAG, flagText(withNulls));
        if (all && rx.hasParameter(STREAM_DESTINATION_IP))
            addSingle(out, STREAM_DESTINATION_IP, addressText(t.addresses[0]));
        if (all && rx.hasParameter(STREAM_DESTINATION_PORT))
            addSingle(out, STREAM_DESTINATION_PORT, unsignedText(t.ports[0]));
    }
    return out;
}
