// Waiting on several sockets at once, as the search's status-port phase does.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/UdpSocket.h"

TEST(UdpSocketWait, ReportsTheReadableSocketsAndSkipsClosedOnes)
{
    const uint32_t lo2 = 0x7F000002;
    UdpSocket sockets[3];
    UdpSocket* pointers[3] = {&sockets[0], &sockets[1], &sockets[2]};
    ASSERT_TRUE(sockets[0].open() && sockets[0].bind(lo2, 0));
    ASSERT_TRUE(sockets[2].open() && sockets[2].bind(lo2, 0));  // sockets[1] stays closed
    bool ready[3] = {true, true, true};

    // Nothing queued: the deadline passes.
    int64_t start = monotonicMs();
    EXPECT_EQ(UdpSocket::waitReadable(pointers, 3, start + 150, ready), 0);
    EXPECT_GE(monotonicMs() - start, 150);
    EXPECT_FALSE(ready[0] || ready[1] || ready[2]);

    // One datagram to the third socket.
    UdpSocket sender;
    ASSERT_TRUE(sender.open() && sender.bind(lo2, 0));
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ASSERT_EQ(getsockname(sockets[2].fd(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const uint8_t byte = 7;
    ASSERT_TRUE(sender.sendTo(&byte, 1, lo2, ntohs(sa.sin_port)));
    EXPECT_EQ(UdpSocket::waitReadable(pointers, 3, monotonicMs() + 2000, ready), 1);
    EXPECT_FALSE(ready[0]);
    EXPECT_FALSE(ready[1]);
    EXPECT_TRUE(ready[2]);

    // None open: a plain wait.
    UdpSocket closed[2];
    UdpSocket* none[2] = {&closed[0], &closed[1]};
    start = monotonicMs();
    EXPECT_EQ(UdpSocket::waitReadable(none, 2, start + 100, ready), 0);
    EXPECT_GE(monotonicMs() - start, 100);
}
