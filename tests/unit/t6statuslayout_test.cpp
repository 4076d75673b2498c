// The T6 status layout shared by the T6, T6V and T4-plus decoders
// (core/T6StatusLayout.h): the identity, the demodulator, the fields that
// move 2 bytes on the T4-plus, the two forms of the 64-bit counters and the
// CA program states of the long packets only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/T6StatusLayout.h"

namespace {

// kT6 has shift 0. kT4Plus has shift 2 and the flag set; the tests pair it with fields moved 2
// bytes from offset 82 on and with counters read in 32-bit halves.
const T6StatusForm kT6 = {0, false};
const T6StatusForm kT4Plus = {2, true};

// Big-endian: the high byte is written first, so 513 becomes 0x02,0x01. v is cut to 16 bits, and
// `at` is not bounds-checked.
void put16(std::vector<uint8_t>& p, int at, unsigned v)
{
    p[at] = static_cast<uint8_t>(v >> 8);
    p[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

TEST(T6StatusLayout, Identity)
{
    std::vector<uint8_t> p(424, 0);
    p[4] = 3;
    p[5] = 9;
    // 0x47 splits into DSP version 4 (high nibble) and revision 7 (low nibble). Byte 59 = 0x50
    // likewise gives CAM revision 5 from its high nibble.
    p[33] = 0x47;
    p[58] = 12;
    p[59] = 0x50;
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
    for (int k = 0; k < 6; ++k)
        p[34 + k] = mac[k];
    const int n = static_cast<int>(p.size());
    EXPECT_EQ(t6IdentityText(FPGA_VERSION, p.data(), n), "3");
    EXPECT_EQ(t6IdentityText(FPGA_REVISION, p.data(), n), "9");
    EXPECT_EQ(t6IdentityText(DSP_VERSION, p.data(), n), "4");
    EXPECT_EQ(t6IdentityText(DSP_REVISION, p.data(), n), "7");
    EXPECT_EQ(t6IdentityText(CAM_VERSION, p.data(), n), "12");
    EXPECT_EQ(t6IdentityText(CAM_REVISION, p.data(), n), "5");
    EXPECT_EQ(t6IdentityText(RECEIVER_MAC, p.data(), n), "02-48-17-ab-0c-01");
    EXPECT_EQ(t6IdentityText(SYMBOL_RATE, p.data(), n), "");
    // The layout answers the DSP version too, nothing else of the identity.
    EXPECT_EQ(t6LayoutText(DSP_VERSION, p.data(), n, kT6, 0), "4");
    // The layout decoder gives empty text for the FPGA version, which only t6IdentityText answers.
    EXPECT_EQ(t6LayoutText(FPGA_VERSION, p.data(), n, kT6, 0), "");
}

TEST(T6StatusLayout, Demodulator)
{
    std::vector<uint8_t> p(136, 0);
    p[80] = p[81] = 0x55;  // marked: C/N in tenths
    p[64] = 0x80;          // DVB-S2
    p[67] = 0x01;          // locked
    // Bytes 8-9 hold the uncorrectable count, 0x0201 = 513.
    put16(p, 8, 513);
    // 0xFFF6 read as a signed 16-bit value is -10; 0xFFCE on the next line is -50.
    put16(p, 68, 0xFFF6);  // -10 kHz
    put16(p, 70, 0xFFCE);  // -50 dBm
    put16(p, 72, 125);
    put16(p, 74, 250);
    const int n = static_cast<int>(p.size());
    EXPECT_EQ(t6DemodulatorText(UNCORRECTABLES, p.data(), n), "513");
    EXPECT_EQ(t6DemodulatorText(DVB_SIGNAL_TYPE, p.data(), n), "1");
    // The single bit 0x80 of byte 64 gives type 1 and control 2.
    EXPECT_EQ(t6DemodulatorText(DVB_SIGNAL_TYPE_CONTROL, p.data(), n), "2");
    EXPECT_EQ(t6DemodulatorText(SIGNAL_LOCK, p.data(), n), "1");
    EXPECT_EQ(t6DemodulatorText(DATA_LOCK, p.data(), n), "1");
    EXPECT_EQ(t6DemodulatorText(FREQUENCY_OFFSET, p.data(), n), "-10");
    EXPECT_EQ(t6DemodulatorText(SIGNAL_STRENGTH_AS_DBM, p.data(), n), "-50");
    EXPECT_EQ(t6DemodulatorText(SIGNAL_STRENGTH_AS_PERCENTAGE, p.data(), n), "50.000000");
    EXPECT_EQ(t6DemodulatorText(CARRIER_TO_NOISE, p.data(), n), "12.500000");
    EXPECT_EQ(t6DemodulatorText(VBER, p.data(), n), "2.50e-05");
    EXPECT_EQ(t6DemodulatorText(PER, p.data(), n), "2.50e-04");
    EXPECT_EQ(t6DemodulatorText(SYMBOL_RATE, p.data(), n), "");

    // Clearing byte 80 alone is enough, since the marker needs both bytes. The same 125 then reads
    // as hundredths (1.25). Byte 67 = 0x01 no longer locks, and the same 0xFFCE gives -100.
    p[80] = 0;  // unmarked: hundredths, and lock from the other bits
    EXPECT_EQ(t6DemodulatorText(CARRIER_TO_NOISE, p.data(), n), "1.250000");
    EXPECT_EQ(t6DemodulatorText(SIGNAL_LOCK, p.data(), n), "0");
    EXPECT_EQ(t6DemodulatorText(SIGNAL_STRENGTH_AS_DBM, p.data(), n), "-100");
}

TEST(T6StatusLayout, FieldsMoveWithTheForm)
{
    struct Field {
        ReceiverParameter parameter;
        int t6Offset;
    };
    // Each field gets the value 100 + its T6 offset, so a read from a neighbour's offset yields a
    // different number and fails.
    const Field words[] = {
        {ETHERNET_TRANSMIT, 82}, {DVB_CLEAR, 94}, {DATA_SYNC_LOSS, 96}, {BROADCAST_STATUS_PORT, 132}};
    for (const T6StatusForm& form : {kT6, kT4Plus}) {
        std::vector<uint8_t> p(426, 0);
        const int n = static_cast<int>(p.size());
        // Offsets 56 and 62 lie before 82 and are written unshifted in both forms; 12345 tenths
        // gives "1234.5".
        put16(p, 56, 4000);  // before 82: never moves
        put16(p, 62, 12345);
        for (const Field& f : words)
            put16(p, f.t6Offset + form.shift, 100 + f.t6Offset);
        // Byte 98+shift with 0x04 enables IGMP, and byte 99+shift holds the CAM status 7.
        p[98 + form.shift] = 0x04;
        p[99 + form.shift] = 7;
        // 0xFFFF - 9749 = 0xD9EA, which is -9750 as a signed 16-bit value, so the LO reads 9750
        // and CARRIER_OVER_LO reads 0.
        put16(p, 134 + form.shift, 0xFFFF - 9749);  // -9750: carrier below the LO
        SCOPED_TRACE(form.shift);
        EXPECT_EQ(t6LayoutText(UNICAST_STATUS_PORT, p.data(), n, form, 0), "4000");
        EXPECT_EQ(t6LayoutText(LBAND_FREQUENCY, p.data(), n, form, 0), "1234.5");
        for (const Field& f : words)
            EXPECT_EQ(t6LayoutText(f.parameter, p.data(), n, form, 0), std::to_string(100 + f.t6Offset));
        EXPECT_EQ(t6LayoutText(IGMP_ENABLE, p.data(), n, form, 0), "1");
        EXPECT_EQ(t6LayoutText(CAM_STATUS, p.data(), n, form, 0), "7");
        EXPECT_EQ(t6LayoutText(LO_FREQUENCY, p.data(), n, form, 0), "9750");
        EXPECT_EQ(t6LayoutText(CARRIER_OVER_LO, p.data(), n, form, 0), "0");
    }
}

TEST(T6StatusLayout, CountersInWordsOrHalves)
{
    std::vector<uint8_t> p(426, 0);
    const int n = static_cast<int>(p.size());
    // Words, least significant first: 1, 2, 0, 0 = 0x0002'0001.
    put16(p, 100, 1);
    put16(p, 102, 2);
    // With words least significant first: 2 * 65536 + 1 = 131073.
    EXPECT_EQ(t6LayoutText(TOTAL_DVB_PACKETS_ACCEPTED, p.data(), n, kT6, 0), "131073");
    // Halves (from 102 on the T4-plus), the less significant first: 5, then 1.
    std::fill(p.begin(), p.end(), 0);
    // Bytes 102-105 form the low half (5) and bytes 106-109 the high half (1): 1 * 2^32 + 5 =
    // 4294967301.
    p[105] = 5;
    p[109] = 1;
    EXPECT_EQ(t6LayoutText(TOTAL_DVB_PACKETS_ACCEPTED, p.data(), n, kT4Plus, 0), "4294967301");
}

TEST(T6StatusLayout, CaProgramStatesOfTheLongPacketsOnly)
{
    std::vector<uint8_t> p(424, 0);
    put16(p, 392, 3);
    // The states are 2 bytes apart from 392, so index 15 is at 392 + 30.
    put16(p, 392 + 30, 9);
    EXPECT_EQ(t6LayoutText(CA_PROGRAM_STATUS, p.data(), 424, kT6, 0), "3");
    EXPECT_EQ(t6LayoutText(CA_PROGRAM_STATUS, p.data(), 424, kT6, 15), "9");
    // Indexes 16 and -1 are outside the 16 states and give "0", while a 136-byte packet has no
    // states at all and gives "".
    EXPECT_EQ(t6LayoutText(CA_PROGRAM_STATUS, p.data(), 424, kT6, 16), "0");
    EXPECT_EQ(t6LayoutText(CA_PROGRAM_STATUS, p.data(), 424, kT6, -1), "0");
    EXPECT_EQ(t6LayoutText(CA_PROGRAM_STATUS, p.data(), 136, kT6, 0), "");
}
