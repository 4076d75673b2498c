#include "t6v/T6VStreamInfoMessage.h"

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/itoa.h"

bool t6vDecodeStreamInfo(const uint8_t* reply, int length, T6VStreamInfo& out)
{
    if (reply == nullptr || length < T6V_STREAM_INFO_REPLY_LENGTH)
        return false;
    T6VStreamInfo info;
    for (int r = 0; r < T6V_STREAM_RECORDS; ++r) {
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
        for (int k = 0; k < T6V_STREAM_AUDIO_ENTRIES; ++k) {
            s.audio[k].pid = getU16be(p + 16 + 2 * k);
            s.audio[k].language = languageText(p + 48 + 4 * k);
            s.audio[k].type = p[51 + 4 * k];
        }
    }
    out = info;
    return true;
}

ValueTexts t6vStreamInfoValueTexts(const T6VStreamInfo& info, const uint16_t* slotNumbers)
{
    ValueTexts out;
    for (const T6VStreamRecord& s : info.records) {
        int slot = 0;
        while (slot < T6V_STREAM_RECORDS && slotNumbers[slot] != s.number)
            ++slot;
        if (slot == T6V_STREAM_RECORDS)
            continue;
        addEntry(out, CA_SYSTEM_ID, slot, unsignedText(s.caSystem));
        addEntry(out, CA_PROGRAM_SCRAMBLED_FLAG, slot, unsignedText(s.scrambled));
        addEntry(out, PMT_PID, slot, unsignedText(s.pmtPid));
        addEntry(out, PMT_VERSION, slot, unsignedText(s.pmtVersion));
        addEntry(out, PROGRAM_STREAM_TYPE, slot, unsignedText(s.streamType));
        addEntry(out, DATA_PID, slot, unsignedText(s.dataPid));
        addEntry(out, PCR_PID, slot, unsignedText(s.pcrPid));
        for (int k = 0; k < T6V_STREAM_AUDIO_ENTRIES; ++k) {
            addEntry(out, AUDIO_PID, slot, k, unsignedText(s.audio[k].pid));
            addEntry(out, AUDIO_PID_LANGUAGE, slot, k, s.audio[k].language);
            addEntry(out, AUDIO_TYPE, slot, k, unsignedText(s.audio[k].type));
        }
    }
    return out;
}
