/*
 * Decodes the audio table of a stream information reply into StreamAudio entries, and turns a
 * ProgramStreams into the texts of one program slot. The decoding follows the table layout given
 * in the header. The text side only formats fields, taking audio entries in vector order.
 */
#include "core/ProgramStreams.h"

#include "core/ByteOrder.h"
#include "core/MessageFields.h"
#include "core/itoa.h"

std::vector<StreamAudio> streamAudioAt(const uint8_t* at, int count)
{
    std::vector<StreamAudio> audio(static_cast<size_t>(count > 0 ? count : 0));
    // The languages follow all the PIDs. With count 2, the PIDs are at 0 and 2, the languages at 4
    // and 8, and the types at 7 and 11. In all, 6 * count bytes must be readable.
    const uint8_t* languages = at + 2 * audio.size();
    for (size_t k = 0; k < audio.size(); ++k) {
        audio[k].pid = getU16be(at + 2 * k);
        audio[k].language = languageText(languages + 4 * k);
        audio[k].type = languages[4 * k + 3];
    }
    return audio;
}

void addProgramStreamTexts(ValueTexts& out, const ProgramStreams& s, int slot)
{
    addEntry(out, CA_PROGRAM_SCRAMBLED_FLAG, slot, unsignedText(s.scrambled));
    addEntry(out, CA_SYSTEM_ID, slot, unsignedText(s.caSystem));
    addEntry(out, PMT_PID, slot, unsignedText(s.pmtPid));
    addEntry(out, PMT_VERSION, slot, unsignedText(s.pmtVersion));
    addEntry(out, PROGRAM_STREAM_TYPE, slot, unsignedText(s.streamType));
    addEntry(out, DATA_PID, slot, unsignedText(s.dataPid));
    addEntry(out, PCR_PID, slot, unsignedText(s.pcrPid));
    for (size_t j = 0; j < s.audio.size(); ++j) {
        const int k = static_cast<int>(j);
        // Each audio text carries both the slot and the entry's position k.
        addEntry(out, AUDIO_PID, slot, k, unsignedText(s.audio[j].pid));
        addEntry(out, AUDIO_PID_LANGUAGE, slot, k, s.audio[j].language);
        addEntry(out, AUDIO_TYPE, slot, k, unsignedText(s.audio[j].type));
    }
}
