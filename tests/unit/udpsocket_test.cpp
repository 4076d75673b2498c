/*
 * Tests IPv4 text parsing and formatting from a table, and the receive deadline of UdpSocket over
 * loopback. receiveUntil takes an absolute monotonic deadline that repeated calls do not extend,
 * and drain discards datagrams that are already queued.
 */
#include <gtest/gtest.h>
#include "core/UdpSocket.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(ParseIPv4, AcceptsFourDecimalNumbersOnly)
{
    // After a successful parse, the address is formatted back and compared with the canonical
    // text. Leading zeros count as decimal (010 gives 10), while hex, spaces and values over 255
    // are rejected.
    struct Case { const char* text; bool ok; const char* canonical; };
    const Case cases[] = {
        {"192.168.1.2", true, "192.168.1.2"},
        {"010.0.0.2", true, "10.0.0.2"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"256.1.1.1", false, ""},
        {"1.2.3", false, ""},
        {"1.2.3.4.5", false, ""},
        {"1.2.3.4x", false, ""},
        {"0x7f.0.0.1", false, ""},
        {"1..2.3", false, ""},
        {"", false, ""},
        {"0001.2.3.4", true, "1.2.3.4"},
        {"1.2.3.00000000000000000000255", true, "1.2.3.255"},
        {"1.2.3.0000000000000000000256", false, ""},
        {" 1.2.3.4", false, ""},
    };
    for (const Case& c : cases) {
        uint32_t a = 0;
        EXPECT_EQ(parseIPv4(c.text, a), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(formatIPv4(a), c.canonical) << c.text;
        }
    }
}

TEST(UdpSocket, DeadlineIsNotRestartedAndDrainEmptiesQueue)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    uint32_t lo = 0x7F000001;
    // Port 0 lets the system choose a port; getsockname reads back a's actual port.
    ASSERT_TRUE(a.bind(lo, 0));
    ASSERT_TRUE(b.bind(lo, 0));
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ASSERT_EQ(getsockname(a.fd(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
    uint16_t portA = ntohs(sa.sin_port);

    const uint8_t msg[3] = {1, 2, 3};
    ASSERT_TRUE(b.sendTo(msg, 3, lo, portA));
    ASSERT_TRUE(b.sendTo(msg, 3, lo, portA));
    // Gives both datagrams time to reach a's queue before drain runs.
    usleep(20000);
    a.drain();
    uint8_t buf[8];
    int64_t start = monotonicMs();
    // Nothing is left after drain, so the call waits until the deadline and returns -1. The 45 ms
    // check allows for timer granularity.
    EXPECT_EQ(a.receiveUntil(buf, sizeof buf, start + 50), -1);
    EXPECT_GE(monotonicMs() - start, 45);

    const uint8_t big[20] = {0};
    ASSERT_TRUE(b.sendTo(big, sizeof big, lo, portA));
    uint32_t from = 0;
    EXPECT_EQ(a.receiveUntil(buf, sizeof buf, monotonicMs() + 1000, &from), 9);
    EXPECT_EQ(from, lo);
}

TEST(UdpSocket, NothingIsReadOnceTheDeadlineHasPassed)
{
    UdpSocket a, b;
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    uint32_t lo = 0x7F000001;
    ASSERT_TRUE(a.bind(lo, 0));
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ASSERT_EQ(getsockname(a.fd(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const uint8_t msg[3] = {1, 2, 3};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(b.sendTo(msg, 3, lo, ntohs(sa.sin_port)));
    usleep(20000);
    // A caller that drops every datagram and asks again with the same
    // deadline must see the wait end although datagrams are still queued.
    const int64_t deadline = monotonicMs() + 5;
    uint8_t buf[8];
    int reads = 0;
    // The deadline is fixed once. Reads continue until receiveUntil returns -1, even while
    // datagrams remain queued.
    while (a.receiveUntil(buf, sizeof buf, deadline) >= 0) {
        ++reads;
        usleep(2000);
    }
    // Twenty datagrams are queued, but with 2 ms between reads and a 5 ms deadline, fewer than 10
    // should be read.
    EXPECT_LT(reads, 10);
    EXPECT_LE(monotonicMs(), deadline + 50);
}
