/*
 * Checks the text decodeT8Status gives for one parameter of a status reply made of zero bytes, the
 * 0x80 0x02 header and a few patched fields. Each Case names its patches, the parameter and the
 * exact expected text. reply() applies the patches in order over the zeroed reply, so a later
 * patch wins on shared bytes. The timestamp test checks only the shape of the text, since its
 * value is the time of decoding.
 */
#include <gtest/gtest.h>

#include <regex.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ReceiverParameter.h"
#include "t8/T8Command.h"
#include "t8/T8StatusDecoder.h"

namespace {

// Bytes written into a status reply at an offset.
struct Patch {
    // Index of the first byte written; reply() adds it to each byte index with unchecked vector
    // indexing, so offset plus the byte count must stay within T8_STATUS_REPLY_LENGTH.
    int offset;
    std::vector<uint8_t> bytes;
};

// One table row: name only labels a failure, and an empty text expects no new value from the
// decoder, as for the values the reply does not carry.
struct Case {
    const char* name;
    std::vector<Patch> patches;
    ReceiverParameter parameter;
    const char* text;
};

std::vector<uint8_t> reply(const std::vector<Patch>& patches)
{
    // Zero-filled so any untouched field decodes as zero; lock word 0 is the unlocked case, where
    // the -30 dBm word gives -100 dBm and 0.0 percent instead.
    std::vector<uint8_t> r(T8_STATUS_REPLY_LENGTH, 0);
    // The header is set before the patches, so a patch at offset 0 or 1 would replace it; every
    // case patches offset 2 or above.
    r[0] = 0x80;
    r[1] = 0x02;
    for (const Patch& p : patches) {
        for (size_t i = 0; i < p.bytes.size(); ++i)
            r[static_cast<size_t>(p.offset) + i] = p.bytes[i];
    }
    return r;
}

// 16-bit word at an offset, big-endian.
Patch w(int offset, uint16_t value)
{
    // Big-endian: w(4, static_cast<uint16_t>(-125)) writes 0xFF 0x83, which the decoder reads back
    // as the signed offset -125.
    return {offset, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
}

// Signal type word for the DVB-S2 lock cases: with it, lock word 1 gives signal lock only and 2
// adds data lock; with type 0, lock word 1 gives both.
const uint16_t S2 = 1;

}  // namespace

TEST(T8StatusDecoder, TextsOfTheStatusReply)
{
    // Traced values: the percentage grows 2 per dBm above -75, so -60 gives (75 - 60) x 2 = 30 and
    // -25 gives 100, while -80 and -75 give 0 and -24 and 5 give 101; C/N is in tenths, 123 giving
    // 12.3; VBER 1500 gives 1.50e-06 and LDPC 8 gives 2.000e+00.
    const Case cases[] = {
        // Signal type: a big-endian word.
        {"type 00 01", {{8, {0x00, 0x01}}}, DVB_SIGNAL_TYPE, "1"},
        {"type 01 00", {{8, {0x01, 0x00}}}, DVB_SIGNAL_TYPE, "256"},
        // Lock words with and without DVB-S2.
        {"no lock", {w(2, 0)}, SIGNAL_LOCK, "0"},
        {"no lock, data", {w(2, 0)}, DATA_LOCK, "0"},
        {"S2 L=1 signal", {w(2, 1), w(8, S2)}, SIGNAL_LOCK, "1"},
        {"S2 L=1 data", {w(2, 1), w(8, S2)}, DATA_LOCK, "0"},
        {"S2 L=2 data", {w(2, 2), w(8, S2)}, DATA_LOCK, "1"},
        {"S L=1 signal", {w(2, 1)}, SIGNAL_LOCK, "1"},
        {"S L=1 data", {w(2, 1)}, DATA_LOCK, "1"},
        // Signal strength: unlocked, then the edges of the percentage scale.
        {"unlocked dBm", {w(2, 0), w(24, static_cast<uint16_t>(-30))}, SIGNAL_STRENGTH_AS_DBM, "-100"},
        {"unlocked percent", {w(2, 0), w(24, static_cast<uint16_t>(-30))}, SIGNAL_STRENGTH_AS_PERCENTAGE, "0.0"},
        {"-80 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-80))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "0.000000"},
        {"-75 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-75))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "0.000000"},
        {"-74 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-74))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "2.000000"},
        {"-60 dBm", {w(2, 1), w(24, static_cast<uint16_t>(-60))}, SIGNAL_STRENGTH_AS_DBM, "-60"},
        {"-60 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-60))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "30.000000"},
        {"-25 dBm", {w(2, 1), w(24, static_cast<uint16_t>(-25))}, SIGNAL_STRENGTH_AS_DBM, "-25"},
        {"-25 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-25))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "100.000000"},
        {"-24 dBm", {w(2, 1), w(24, static_cast<uint16_t>(-24))}, SIGNAL_STRENGTH_AS_DBM, "-24"},
        {"-24 dBm percent", {w(2, 1), w(24, static_cast<uint16_t>(-24))}, SIGNAL_STRENGTH_AS_PERCENTAGE,
         "101.000000"},
        {"4 dBm", {w(2, 1), w(24, 4)}, SIGNAL_STRENGTH_AS_DBM, "4"},
        {"5 dBm", {w(2, 1), w(24, 5)}, SIGNAL_STRENGTH_AS_DBM, "100"},
        {"5 dBm percent", {w(2, 1), w(24, 5)}, SIGNAL_STRENGTH_AS_PERCENTAGE, "101.000000"},
        // Frequency offset, alone and with the L-band frequency (1250 MHz).
        {"offset 0", {w(4, 0)}, CARRIER_FREQUENCY, "1250.0 MHz (0 kHz)"},
        {"offset -125", {w(4, static_cast<uint16_t>(-125))}, CARRIER_FREQUENCY, "1250.0 MHz (-125 kHz)"},
        {"offset 40", {w(4, 40)}, CARRIER_FREQUENCY, "1250.0 MHz (+40 kHz)"},
        {"offset -125 alone", {w(4, static_cast<uint16_t>(-125))}, FREQUENCY_OFFSET, "-125"},
        {"offset minimum", {w(4, 0x8000)}, FREQUENCY_OFFSET, "-32768"},
        {"symbol rate unsigned", {w(6, 0xFFFF)}, LOCKED_SYMBOL_RATE, "65535"},
        // Code rate codes: 0,1,2,4,6 are rates; 3, 5 and above 6 are not.
        {"viterbi 0", {w(10, 0)}, VITERBI_RATE, "1"},
        {"viterbi 2", {w(10, 2)}, VITERBI_RATE, "3"},
        {"viterbi 3", {w(10, 3)}, VITERBI_RATE, "0"},
        {"viterbi 4", {w(10, 4)}, VITERBI_RATE, "5"},
        {"viterbi 5", {w(10, 5)}, VITERBI_RATE, "0"},
        {"viterbi 6", {w(10, 6)}, VITERBI_RATE, "7"},
        {"viterbi 7", {w(10, 7)}, VITERBI_RATE, "0"},
        {"viterbi 0x0100", {w(10, 0x0100)}, VITERBI_RATE, "0"},
        {"modcod 0", {w(12, 0)}, MODCOD, "0"},
        {"modcod 1", {w(12, 1)}, MODCOD, "1"},
        {"modcod 28", {w(12, 28)}, MODCOD, "28"},
        {"modcod 29", {w(12, 29)}, MODCOD, "0"},
        {"modulation 0", {w(14, 0)}, MODULATION, "0"},
        {"modulation 3", {w(14, 3)}, MODULATION, "3"},
        {"modulation 4: no new value", {w(14, 4)}, MODULATION, ""},
        {"pilot", {w(16, 0x0100)}, PILOT_SYMBOL_FLAG, "1"},
        {"frame length", {w(18, 0)}, FRAME_LENGTH, "0"},
        {"spectral inversion", {w(22, 1)}, SPECTRAL_INVERSION_FLAG, "1"},
        {"C/N", {w(26, 123)}, CARRIER_TO_NOISE, "12.300000"},
        {"C/N negative", {w(26, static_cast<uint16_t>(-5))}, CARRIER_TO_NOISE, "-0.500000"},
        // u32 fields: the more significant word first.
        {"VBER", {{28, {0x00, 0x00, 0x05, 0xDC}}}, VBER, "1.50e-06"},
        {"VBER high word", {{28, {0x00, 0x01, 0x00, 0x00}}}, VBER, "6.55e-05"},
        {"LDPC n/a", {{32, {0x00, 0x98, 0x96, 0x80}}}, LDPC_BER, "N/A"},
        {"LDPC 8", {{32, {0x00, 0x00, 0x00, 0x08}}}, LDPC_BER, "2.000e+00"},
        {"LDPC large", {{32, {0x80, 0x00, 0x00, 0x00}}}, LDPC_BER, "5.369e+08"},
        // CAM bytes.
        {"CAM state is byte 39", {{38, {0xFF, 0x05}}}, CAM_STATUS, "5"},
        {"CAM type CI", {{41, {0x00}}}, CAM_TYPE, "0"},
        {"CAM type CI+", {{41, {0x80}}}, CAM_TYPE, "1"},
        {"CAM type other: no new value", {{41, {0x40}}}, CAM_TYPE, ""},
        {"menu waiting", {{40, {0x80}}}, MMI_FLAG, "1"},
        {"no menu", {{40, {0x7F}}}, MMI_FLAG, "0"},
        {"LNB fault", {w(44, 0x8000)}, LNB_FAULT, "1"},
        {"LNB fine", {w(44, 0x7FFF)}, LNB_FAULT, "0"},
        // 64-bit counters: four words, the least significant first.
        {"counter w0", {w(46, 1)}, TOTAL_DVB_PACKETS_ACCEPTED, "1"},
        {"counter w1", {w(48, 1)}, TOTAL_DVB_PACKETS_ACCEPTED, "65536"},
        {"counter w3", {w(52, 1)}, TOTAL_DVB_PACKETS_ACCEPTED, "281474976710656"},
        {"counter all ones", {w(46, 0xFFFF), w(48, 0xFFFF), w(50, 0xFFFF), w(52, 0xFFFF)},
         TOTAL_DVB_PACKETS_ACCEPTED, "18446744073709551615"},
        {"uncorrectable", {w(54, 2), w(62, 9)}, TOTAL_UNCORRECTABLE_TS_PACKETS, "2"},
        {"MPE", {w(62, 3), w(60, 9)}, TOTAL_MPE_PACKETS, "3"},
        {"Ethernet out", {w(70, 4), w(78, 9)}, TOTAL_ETHERNET_PACKETS_OUT, "4"},
        {"Ethernet in", {w(78, 5), w(86, 9)}, TOTAL_ETHERNET_PACKETS_IN, "5"},
        {"Ethernet errors", {w(86, 6), w(92, 1)}, TOTAL_ETHERNET_RECEIVE_ERRORS, "281474976710662"},
        // Values the reply does not carry.
        {"PID count", {}, PID_COUNT, ""},
        {"program count", {}, VPROGRAM_COUNT, ""},
        {"symbol rate", {}, SYMBOL_RATE, ""},
        {"CAM manufacturer", {}, CAM_MANUFACTURER, ""},
    };
    // The loop has no SCOPED_TRACE, so c.name is streamed into each failure. In the counter rows
    // the 9 patched beside a counter lies in a neighbouring counter and leaves the text unchanged,
    // so each counter reads only its own eight bytes; the Ethernet error counter's top word sits
    // at 92, giving 2^48 + 6.
    for (const Case& c : cases) {
        const std::vector<uint8_t> r = reply(c.patches);
        // 1250.0 is the L-band frequency in MHz that the carrier frequency texts show beside the
        // signed kHz offset.
        EXPECT_EQ(decodeT8Status(c.parameter, r.data(), 1250.0), c.text) << c.name;
    }
}

TEST(T8StatusDecoder, TimeStampIsTheMoment)
{
    // Any reply serves here: the text is the moment of decoding, not a field of the reply.
    const std::vector<uint8_t> r = reply({});
    const std::string text = decodeT8Status(STATUS_TIMESTAMP, r.data(), 0.0);
    regex_t re;
    // Extended POSIX pattern: a four-digit year, two-digit month and day separated by slashes, an
    // hour of one or two digits, and seconds with exactly three decimal digits.
    ASSERT_EQ(regcomp(&re, "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}$", REG_EXTENDED), 0);
    // With nmatch 0 and no match array, regexec only reports whether the anchored pattern matches
    // the whole text, returning 0 on a match.
    EXPECT_EQ(regexec(&re, text.c_str(), 0, nullptr, 0), 0) << text;
    // Reached even when the EXPECT fails, since EXPECT does not return; only the ASSERT above
    // returns early, before this line.
    regfree(&re);
}
