/*
 * Moves a T8 receiver's video program settings between parameter values and the video program
 * message. t8VideoProgramTableFrom builds a table from a ValueReader's values, and
 * t8VideoProgramRequest packs it into a T8_VPROGRAM_CONFIG request. A read reply goes the other
 * way, through t8DecodeVideoProgramReply and then t8VideoProgramValueTexts, into texts to store.
 * After a header with the forwarding mode, stream address and port, the message holds
 * T8_VPROGRAM_ENTRIES entries of 30 bytes. A per-program model fills every field of an entry; a
 * flat-PID model fills only its type and number.
 */
#include "t8/T8VideoProgramMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/StreamForwarding.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

// Bit i of an entry's flags word carries parameter i of this list, both when building and when
// reading back; CAT is bit 5 and NIT is bit 6.
const ReceiverParameter kT8ProgramFlagBits[8] = {
    VPROGRAM_ALL_AUDIO_FLAG, VPROGRAM_TELETEXT_FLAG, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, VPROGRAM_PMT_FLAG,
    VPROGRAM_SDT_FLAG,       VPROGRAM_CAT_FLAG,      VPROGRAM_NIT_FLAG,                   VPROGRAM_TDT_FLAG,
};

namespace {

// Entry i starts at byte 10 + 30·i, so entry 2 starts at byte 70.
const int kEntryOffset = 10;
const int kEntryLength = 30;

void fillProgramEntry(ValueReader& values, int i, T8VideoProgramEntry& e)
{
    e.number = fieldWord(values.entry(VPROGRAM_NUMBER, i));
    e.type = t8KnownProgramType(fieldWord(values.entry(VPROGRAM_TYPE, i)));
    for (int bit = 0; bit < 8; ++bit) {
        if (values.entry(kT8ProgramFlagBits[bit], i)->asFlag())
            e.flags = static_cast<uint16_t>(e.flags | (1u << bit));
    }
    lenientAddressBytes(values.entry(VPROGRAM_DESTINATION_IP, i)->asString(), e.destination);
    e.port = fieldWord(values.entry(VPROGRAM_DESTINATION_PORT, i));
    e.ttl = fieldWord(values.entry(VPROGRAM_DESTINATION_TTL, i));
    for (int j = 0; j < T8_VPROGRAM_PIDS; ++j)
        e.pids[j] = fieldWord(values.entry(VPROGRAM_PID, i, j));
}

void fillPidEntry(ValueReader& values, int i, T8VideoProgramEntry& e)
{
    e.number = fieldWord(values.entry(PID, i));
    // A PID of 8191 marks the slot free; any other PID becomes an MPE entry with that PID as its
    // number.
    e.type = e.number == 8191 ? T8_PROGRAM_FREE : T8_PROGRAM_MPE;
}

}  // namespace

T8VideoProgramTable t8VideoProgramTableFrom(ValueReader& values)
{
    Receiver& r = values.receiver();
    T8VideoProgramTable t;
    const bool programTable = r.hasParameter(SIZE_VPROGRAM_LIST);
    for (int i = 0; i < T8_VPROGRAM_ENTRIES; ++i) {
        if (programTable)
            fillProgramEntry(values, i, t.entries[i]);
        else
            fillPidEntry(values, i, t.entries[i]);
    }

    // Whole-stream forwarding needs FORWARD_ALL_FLAG declared and set. FORWARD_NULLS_FLAG then
    // picks the mode, and the stream address and port are taken only when the address value is
    // set.
    t.mode = T8_FORWARD_NONE;
    if (r.hasParameter(FORWARD_ALL_FLAG) && values.single(FORWARD_ALL_FLAG)->asFlag()) {
        t.mode = values.singleIfDeclared(FORWARD_NULLS_FLAG)->asFlag() ? T8_FORWARD_ALL_WITH_NULLS
                                                                       : T8_FORWARD_ALL_WITHOUT_NULLS;
        const ParameterValue* address = values.singleIfDeclared(STREAM_DESTINATION_IP);
        if (address->isSet()) {
            lenientAddressBytes(address->asString(), t.streamAddress);
            t.streamPort = fieldWord(values.singleIfDeclared(STREAM_DESTINATION_PORT));
        }
    }
    return t;
}

SignedMessage t8VideoProgramRequest(const T8VideoProgramTable& t)
{
    SignedMessage m = t8Request(T8_VPROGRAM_CONFIG);
    uint8_t* f = m.data();
    putU16be(f + 2, t.mode);
    std::memcpy(f + 4, t.streamAddress, 4);
    putU16be(f + 8, t.streamPort);
    for (int i = 0; i < T8_VPROGRAM_ENTRIES; ++i) {
        const T8VideoProgramEntry& e = t.entries[i];
        uint8_t* p = f + kEntryOffset + kEntryLength * i;
        putU16be(p, e.type);
        // Only the eight flag bits named in kT8ProgramFlagBits are sent.
        putU16be(p + 2, static_cast<uint16_t>(e.flags & 0x00FFu));
        putU16be(p + 4, e.number);
        std::memcpy(p + 6, e.destination, 4);
        putU16be(p + 10, e.port);
        putU16be(p + 12, e.ttl);
        for (int j = 0; j < T8_VPROGRAM_PIDS; ++j)
            putU16be(p + 14 + 2 * j, e.pids[j]);
    }
    return m;
}

// `out` is written only after t8IsReplyTo accepted the reply, so a refused reply leaves it as it
// was.
bool t8DecodeVideoProgramReply(const uint8_t* reply, int length, T8VideoProgramTable& out)
{
    if (!t8IsReplyTo(T8_VPROGRAM_READ, reply, length, T8_VPROGRAM_REPLY_LENGTH))
        return false;
    T8VideoProgramTable t;
    t.mode = getU16be(reply + 2);
    std::memcpy(t.streamAddress, reply + 4, 4);
    t.streamPort = getU16be(reply + 8);
    for (int i = 0; i < T8_VPROGRAM_ENTRIES; ++i) {
        T8VideoProgramEntry& e = t.entries[i];
        const uint8_t* p = reply + kEntryOffset + kEntryLength * i;
        e.type = getU16be(p);
        // All 16 bits are kept here, but the value texts read only the low eight.
        e.flags = getU16be(p + 2);
        e.number = getU16be(p + 4);
        std::memcpy(e.destination, p + 6, 4);
        e.port = getU16be(p + 10);
        e.ttl = getU16be(p + 12);
        for (int j = 0; j < T8_VPROGRAM_PIDS; ++j)
            e.pids[j] = getU16be(p + 14 + 2 * j);
    }
    out = t;
    return true;
}

ValueTexts t8VideoProgramValueTexts(const T8VideoProgramTable& t, const Receiver& r)
{
    ValueTexts out;
    const StreamForwardingModes modes = {T8_FORWARD_ALL_WITH_NULLS, T8_FORWARD_ALL_WITHOUT_NULLS};
    addStreamForwardingTexts(out, modes, t.mode, t.streamAddress, t.streamPort, r);

    const bool programTable = r.hasParameter(VPROGRAM_NUMBER);
    for (int i = 0; i < T8_VPROGRAM_ENTRIES; ++i) {
        const T8VideoProgramEntry& e = t.entries[i];
        if (!programTable) {
            // Only an MPE entry reports its number. Any other type reads back as 8191, so a free
            // slot holding number 100 gives "8191".
            addEntry(out, PID, i, e.type == T8_PROGRAM_MPE ? unsignedText(e.number) : "8191");
            continue;
        }
        addEntry(out, VPROGRAM_NUMBER, i, unsignedText(e.number));
        // The type passes through t8KnownProgramType, as it does when the table is built.
        addEntry(out, VPROGRAM_TYPE, i, unsignedText(t8KnownProgramType(e.type)));
        for (int bit = 0; bit < 8; ++bit)
            addEntry(out, kT8ProgramFlagBits[bit], i, flagText(e.flags & (1u << bit)));
        addEntry(out, VPROGRAM_DESTINATION_IP, i, addressText(e.destination));
        addEntry(out, VPROGRAM_DESTINATION_PORT, i, unsignedText(e.port));
        // A TTL of 0 in the reply is reported as 4; any other TTL is reported unchanged.
        addEntry(out, VPROGRAM_DESTINATION_TTL, i, unsignedText(e.ttl == 0 ? 4 : e.ttl));
        for (int j = 0; j < T8_VPROGRAM_PIDS; ++j)
            addEntry(out, VPROGRAM_PID, i, j, unsignedText(e.pids[j]));
    }
    return out;
}
