/*
 * Writes 0x1F90 and 0x41ea3a0a into one 4-byte buffer in big- and little-endian order. It checks
 * the first byte each writer puts down and that the matching reader gives the value back.
 */
#include <gtest/gtest.h>
#include "core/ByteOrder.h"

TEST(ByteOrder, RoundTripsBothOrders)
{
    uint8_t b[4] = {0};
    putU16be(b, 0x1F90);
    EXPECT_EQ(b[0], 0x1F);
    EXPECT_EQ(b[1], 0x90);
    EXPECT_EQ(getU16be(b), 0x1F90);
    putU16le(b, 0x1F90);
    EXPECT_EQ(b[0], 0x90);
    EXPECT_EQ(getU16le(b), 0x1F90);
    putU32be(b, 0x41ea3a0aU);
    EXPECT_EQ(b[0], 0x41);
    EXPECT_EQ(getU32be(b), 0x41ea3a0aU);
    putU32le(b, 0x41ea3a0aU);
    EXPECT_EQ(b[0], 0x0a);
    EXPECT_EQ(getU32le(b), 0x41ea3a0aU);
}
