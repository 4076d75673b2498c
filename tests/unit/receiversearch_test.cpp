// The discovery request and the table of well-known status ports (the
// searches themselves run in the end-to-end tests, inside a namespace).
#include <gtest/gtest.h>

#include <vector>

#include "SignatureReference.h"
#include "core/ReceiverSearch.h"

using Bytes = std::vector<uint8_t>;

TEST(DiscoveryRequest, IsTheHeaderRandomLowByteFirstAndTheSha1OfTheFirstFourBytes)
{
    // For random 0x1234 the head is 80 0C 34 12, and the 24-byte request is that head followed by
    // its 20-byte SHA-1.
    for (uint16_t random : {0x0000, 0x1234, 0xFFFE}) {
        uint8_t request[DISCOVERY_REQUEST_LENGTH];
        ReceiverSearch::buildDiscoveryRequest(request, random);
        const uint8_t head[4] = {0x80, 0x0C, static_cast<uint8_t>(random), static_cast<uint8_t>(random >> 8)};
        Digest digest = referenceSha1(head, 4);
        Bytes expected(head, head + 4);
        expected.insert(expected.end(), digest.begin(), digest.end());
        EXPECT_EQ(hexOf(request, 24), hexOf(expected.data(), expected.size())) << "random " << random;
    }
    // With a fresh random value the digest still covers the bytes sent.
    uint8_t request[24];
    // The one-argument form picks its own random value, so only the fixed header and the digest's
    // agreement with the bytes actually sent can be checked.
    ReceiverSearch::buildDiscoveryRequest(request);
    Digest digest = referenceSha1(request, 4);
    EXPECT_EQ(request[0], 0x80);
    EXPECT_EQ(request[1], 0x0C);
    EXPECT_EQ(hexOf(request + 4, 20), hexOf(digest.data(), 20));
}

TEST(ReceiverSearch, DiscoveryRepliesAreFortyBytesOrMoreBeginning800C)
{
    // One byte past the 1500-byte limit is allocated so the upper bound can be probed. Lengths 40
    // through 1500 pass, and a second byte other than 0x0C fails.
    Bytes d(1501, 0);
    d[0] = 0x80;
    d[1] = 0x0C;
    EXPECT_FALSE(ReceiverSearch::isDiscoveryReply(d.data(), 39));
    EXPECT_TRUE(ReceiverSearch::isDiscoveryReply(d.data(), 40));
    EXPECT_TRUE(ReceiverSearch::isDiscoveryReply(d.data(), 1500));
    EXPECT_FALSE(ReceiverSearch::isDiscoveryReply(d.data(), 1501));
    d[1] = 0x02;
    EXPECT_FALSE(ReceiverSearch::isDiscoveryReply(d.data(), 40));
}

TEST(ReceiverSearch, WellKnownStatusPorts)
{
    const uint16_t ports[] = {6516, 8309, 8565, 8821, 9077, 9333, 13429, 17525, 17781, 18037};
    ASSERT_EQ(ReceiverSearch::numAutoDetectPorts(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ReceiverSearch::autoDetectPort(i), ports[i]);
        EXPECT_EQ(ReceiverSearch::portIndex(ports[i]), i);
    }
    // Indexes outside 0..9 give port 0, and a port not in the table gives index -1.
    EXPECT_EQ(ReceiverSearch::autoDetectPort(10), 0);
    EXPECT_EQ(ReceiverSearch::autoDetectPort(-1), 0);
    EXPECT_EQ(ReceiverSearch::portIndex(8209), -1);
}
