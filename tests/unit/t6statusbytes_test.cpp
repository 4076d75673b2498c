// The bytes of the T6 status layout several families decode alike: the
// layout marker, the demodulator state byte and the FEC code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/T6StatusBytes.h"

TEST(T6StatusBytes, DemodulatorStateByte)
{
    // Read across the rows: bit 0x01 alone locks only when marked, and unmarked needs 0x03.
    // Inversion comes from 0x02 when marked and from 0x10 when unmarked. LNB fault comes from 0x04
    // when marked and from 0x20 when unmarked. Pilot (0x04) and frame length (0x08) do not depend
    // on the mark. 0xC0 sets nothing.
    const struct {
        uint8_t state;
        bool marked;
        bool locked, inversion, fault, pilot, frame;
    } cases[] = {
        {0x01, true, true, false, false, false, false},  {0x01, false, false, false, false, false, false},
        {0x03, false, true, false, false, false, false}, {0x02, true, false, true, false, false, false},
        {0x04, true, false, false, true, true, false},   {0x04, false, false, false, false, true, false},
        {0x08, true, false, false, false, false, true},  {0x08, false, false, false, false, false, true},
        {0x10, false, false, true, false, false, false}, {0x10, true, false, false, false, false, false},
        {0x20, false, false, false, true, false, false}, {0x20, true, false, false, false, false, false},
        {0xC0, true, false, false, false, false, false}, {0xFF, false, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        // The state is printed in decimal, so a failure at 0xFF shows as "255 unmarked".
        SCOPED_TRACE(std::to_string(c.state) + (c.marked ? " marked" : " unmarked"));
        const DemodulatorState s = demodulatorState(c.state, c.marked);
        EXPECT_EQ(s.locked, c.locked);
        EXPECT_EQ(s.spectralInversion, c.inversion);
        EXPECT_EQ(s.lnbFault, c.fault);
        EXPECT_EQ(s.pilot, c.pilot);
        EXPECT_EQ(s.frameLength, c.frame);
    }
    // The marker takes both bytes 80 and 81 equal to 0x55; a zeroed packet, or byte 80 set alone,
    // is unmarked.
    std::vector<uint8_t> packet(136, 0);
    EXPECT_FALSE(statusMarked(packet.data()));
    packet[80] = 0x55;
    EXPECT_FALSE(statusMarked(packet.data()));
    packet[81] = 0x55;
    EXPECT_TRUE(statusMarked(packet.data()));
}

TEST(T6StatusBytes, FecCode)
{
    const struct {
        uint8_t code;
        int rate;
        int modcod;
    } cases[] = {
        {0, 0, 0},  {1, 0, 1},  {12, 0, 12}, {13, 1, 13}, {14, 0, 14}, {17, 0, 17}, {18, 2, 0}, {19, 0, 0},
        {21, 3, 0}, {22, 0, 0}, {24, 5, 0},  {25, 6, 0},  {26, 7, 0},  {27, 0, 0},  {29, 0, 0}, {30, 0, 29},
        {31, 0, 30}, {32, 0, 0}, {255, 0, 0},
    };
    for (const auto& c : cases) {
        // The int cast prints the code as a number rather than as a character.
        EXPECT_EQ(fecViterbiRate(c.code), c.rate) << int(c.code);
        EXPECT_EQ(fecModcod(c.code), c.modcod) << int(c.code);
    }
}
