/*
 * Decodes the 1344-byte stream information reply into 12 fixed records, then turns each record
 * into the value texts of the slot whose program number it carries. readStreamInfo supplies the
 * slot numbers from the current VPROGRAM_NUMBER values.
 */
#include "t6v/T6VStreamInfoMessage.h"

#include "core/ByteOrder.h"

bool t6vDecodeStreamInfo(const uint8_t* reply, int length, T6VStreamInfo& out)
{
    if (reply == nullptr || length < T6V_STREAM_INFO_REPLY_LENGTH)
        return false;
    T6VStreamInfo info;
    for (int r = 0; r < T6V_STREAM_RECORDS; ++r) {
        // Record r starts at 112 * r, for example record 3 at byte 336 and record 11 at byte 1232,
        // ending at 1344.
        const uint8_t* p = reply + T6V_STREAM_RECORD_LENGTH * r;
        T6VStreamRecord& s = info.records[r];
        s.number = getU16be(p);
        s.caSystem = getU16be(p + 2);
        s.scrambled = getU16be(p + 4);
        s.pmtPid = getU16be(p + 6);
        s.pmtVersion = getU16be(p + 8);
        s.streamType = getU16be(p + 10);
        s.dataPid = getU16be(p + 12);
        s.pcrPid = getU16be(p + 14);
        s.audio = streamAudioAt(p + 16, T6V_STREAM_AUDIO_ENTRIES);
    }
    out = info;
    return true;
}

ValueTexts t6vStreamInfoValueTexts(const T6VStreamInfo& info, const uint16_t* slotNumbers)
{
    ValueTexts out;
    for (const T6VStreamRecord& s : info.records) {
        int slot = 0;
        // The 12 slot numbers are searched in order, so the first slot with a matching number
        // wins; a record whose number matches no slot is dropped.
        while (slot < T6V_STREAM_RECORDS && slotNumbers[slot] != s.number)
            ++slot;
        if (slot == T6V_STREAM_RECORDS)
            continue;
        addProgramStreamTexts(out, s, slot);
    }
    return out;
}
