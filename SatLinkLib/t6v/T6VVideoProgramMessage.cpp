/*
 * Converts the video program table between three forms: parameter values, the signed write message
 * and the receiver's read-back reply. The message and the reply share one layout: the mode at 2,
 * the stream address at 4, the stream port at 8, and 12 slots of 8 bytes each from byte 10. The
 * values read back are turned back into value texts for storing.
 */
#include "t6v/T6VVideoProgramMessage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/Receiver.h"
#include "core/StreamForwarding.h"
#include "core/itoa.h"

namespace {

// Slot i starts at 10 + 8 * i, for example slot 11 at byte 98, ending at 106.
const int kSlotOffset = 10;
const int kSlotLength = 8;
const uint8_t kWrite = 0x02;

}  // namespace

bool t6vVideoProgramTableFrom(ValueReader& values, T6VVideoProgramTable& out)
{
    T6VVideoProgramTable t;
    bool addresses = true;
    for (int i = 0; i < T6V_VPROGRAM_SLOTS; ++i) {
        T6VVideoProgramSlot& s = t.slots[i];
        s.number = fieldWord(values.entry(VPROGRAM_NUMBER, i));
        // The conversion is called before `&& addresses`, so every slot is still filled after one
        // address fails, and the failure is only remembered.
        addresses = messageAddressBytes(values.entry(VPROGRAM_DESTINATION_IP, i), s.destination) && addresses;
        s.port = fieldWord(values.entry(VPROGRAM_DESTINATION_PORT, i));
    }
    // With forward-all off, the mode, stream address and stream port keep the table's defaults.
    if (values.singleIfDeclared(FORWARD_ALL_FLAG)->asFlag()) {
        t.mode = values.singleIfDeclared(FORWARD_NULLS_FLAG)->asFlag() ? T6V_STREAM_WITH_NULLS
                                                                       : T6V_STREAM_WITHOUT_NULLS;
        const ParameterValue* address = values.singleIfDeclared(STREAM_DESTINATION_IP);
        // An unset stream address fails nothing; the address and port then stay at the table's
        // defaults.
        if (address->isSet()) {
            addresses = messageAddressBytes(address, t.streamAddress) && addresses;
            t.streamPort = fieldWord(values.singleIfDeclared(STREAM_DESTINATION_PORT));
        }
    }
    // On a failed address conversion, `out` is left as it was.
    if (!addresses)
        return false;
    out = t;
    return true;
}

SignedMessage t6vVideoProgramMessage(const T6VVideoProgramTable& t)
{
    // The body is the whole message length minus the command word, random and signature bytes; the
    // field offsets count from the start of the command word, the same offsets the reply is
    // decoded with.
    SignedMessage m(0x00, kWrite,
                    T6V_VPROGRAM_MESSAGE_LENGTH - COMMAND_WORD_LENGTH - RANDOM_LENGTH - SIGNATURE_LENGTH);
    uint8_t* f = m.data();
    putU16be(f + 2, t.mode);
    std::memcpy(f + 4, t.streamAddress, 4);
    putU16be(f + 8, t.streamPort);
    for (int i = 0; i < T6V_VPROGRAM_SLOTS; ++i) {
        uint8_t* p = f + kSlotOffset + kSlotLength * i;
        putU16be(p, t.slots[i].number);
        std::memcpy(p + 2, t.slots[i].destination, 4);
        putU16be(p + 6, t.slots[i].port);
    }
    return m;
}

bool t6vDecodeVideoProgramReply(const uint8_t* reply, int length, T6VVideoProgramTable& out)
{
    // Only a reply of the full message length is read; any bytes beyond it are ignored.
    if (reply == nullptr || length < T6V_VPROGRAM_MESSAGE_LENGTH)
        return false;
    T6VVideoProgramTable t;
    t.mode = getU16be(reply + 2);
    std::memcpy(t.streamAddress, reply + 4, 4);
    t.streamPort = getU16be(reply + 8);
    for (int i = 0; i < T6V_VPROGRAM_SLOTS; ++i) {
        const uint8_t* p = reply + kSlotOffset + kSlotLength * i;
        t.slots[i].number = getU16be(p);
        std::memcpy(t.slots[i].destination, p + 2, 4);
        t.slots[i].port = getU16be(p + 6);
    }
    out = t;
    return true;
}

ValueTexts t6vVideoProgramValueTexts(const T6VVideoProgramTable& t, const Receiver& receiver)
{
    ValueTexts out;
    const StreamForwardingModes modes = {T6V_STREAM_WITH_NULLS, T6V_STREAM_WITHOUT_NULLS};
    // The mode is handed over with its two forwarding values, so the forwarding texts follow from
    // which value the receiver reported.
    addStreamForwardingTexts(out, modes, t.mode, t.streamAddress, t.streamPort, receiver);
    for (int i = 0; i < T6V_VPROGRAM_SLOTS; ++i) {
        addEntry(out, VPROGRAM_NUMBER, i, unsignedText(t.slots[i].number));
        addEntry(out, VPROGRAM_DESTINATION_IP, i, addressText(t.slots[i].destination));
        addEntry(out, VPROGRAM_DESTINATION_PORT, i, unsignedText(t.slots[i].port));
    }
    return out;
}
