/*
 * Builds the T8_STREAM_INFO request and turns its reply into a T8StreamInfo, then into the value
 * texts of one video program slot. The request comes from t8Request with the type and program
 * number written big-endian at bytes 2 and 4, and is left for the caller to sign.
 */
#include "t8/T8StreamInfoMessage.h"

#include "core/ByteOrder.h"
#include "core/itoa.h"
#include "t8/T8Command.h"

SignedMessage t8StreamInfoRequest(uint16_t type, uint16_t number)
{
    SignedMessage m = t8Request(T8_STREAM_INFO);
    putU16be(m.data() + 2, type);
    putU16be(m.data() + 4, number);
    return m;
}

bool t8DecodeStreamInfo(const uint8_t* reply, int length, T8StreamInfo& out)
{
    // Rejects the reply before any byte of it is read.
    if (!t8IsReplyTo(T8_STREAM_INFO, reply, length, T8_STREAM_INFO_USED_LENGTH, true))
        return false;
    // Filled as a local copy, so `out` is left untouched when the reply is rejected.
    T8StreamInfo s;
    s.scrambled = getU16be(reply + 6);
    s.caSystem = getU16be(reply + 8);
    s.pmtPid = getU16be(reply + 10);
    s.pmtVersion = getU16be(reply + 12);
    s.streamType = getU16be(reply + 14);
    s.dataPid = getU16be(reply + 16);
    s.pcrPid = getU16be(reply + 18);
    // Reads every audio PID, language and type from byte 20 on.
    s.audio = streamAudioAt(reply + 20, T8_STREAM_AUDIO_ENTRIES);
    s.teletextPid = getU16be(reply + 212);
    s.teletextLanguage = languageText(reply + 214);
    out = s;
    return true;
}

ValueTexts t8StreamInfoValueTexts(const T8StreamInfo& s, int slot)
{
    ValueTexts out;
    // The shared program stream texts first; only the teletext pair is added here.
    addProgramStreamTexts(out, s, slot);
    addEntry(out, TELETEXT_PID, slot, unsignedText(s.teletextPid));
    addEntry(out, TELETEXT_PID_LANGUAGE, slot, s.teletextLanguage);
    return out;
}
