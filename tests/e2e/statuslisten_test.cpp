// Status heard on a receiver's status port: only a packet of this receiver,
// accepted by its family's check, is decoded, and only once. The model is a
// T8 given a status port for the test (no T8 model has one of its own), so
// the family's check is the T8 one: sender, byte 32, MAC at bytes 20-25.
#include "Clock.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Receiver.h"
#include "t8/T8.h"

using namespace e2e;

namespace {

const uint16_t kStatusPort = 17525;
const char* const kMac = "02-48-17-e5-00-05";

class StatusListener : public T8 {
public:
    explicit StatusListener(const Bytes& reply) : T8(reply.data())
    {
        m_attributes[BROADCAST_STATUS_PORT] = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_TYPE_SHORT;
        m_currentValues[BROADCAST_STATUS_PORT] = std::make_unique<ParameterValue>();
        m_pendingValues[BROADCAST_STATUS_PORT] = std::make_unique<ParameterValue>();
        setCurrentParameter(BROADCAST_STATUS_PORT, std::to_string(kStatusPort));
    }
    // Notes byte 0 of every packet decoded.
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int) override
    {
        if (p != STATUS_TIMESTAMP)
            return "";
        decoded.push_back(packet[0]);
        return std::to_string(packet[0]);
    }
    std::vector<int> decoded;
};

Bytes reply()
{
    Bytes b(40, 0);
    b[0] = 0x80;
    b[1] = 0x0C;
    b[3] = 0x01;  // T8
    Bytes mac = parseMac(kMac);
    for (size_t i = 0; i < 6; ++i) b[20 + i] = mac[i];
    b[26] = 127;
    b[29] = 5;
    return b;
}

// A status packet: marker at byte 0, the T8 code at byte 32, a MAC at 20.
Bytes packet(uint8_t marker, const std::string& mac, size_t length = 94)
{
    Bytes p(length, 0);
    p[0] = marker;
    Bytes m = parseMac(mac);
    for (size_t i = 0; i < 6 && 20 + i < length; ++i) p[20 + i] = m[i];
    if (length > 32)
        p[32] = 0x01;
    return p;
}

class StatusListen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

}  // namespace

TEST_F(StatusListen, OnlyThisReceiversPacketIsDecoded)
{
    StatusListener r(reply());
    ASSERT_FALSE(r.isRemote());
    KAVIX_ERRORS error;
    ASSERT_TRUE(r.connect(2, error, true));  // nothing heard yet: no status
    EXPECT_TRUE(r.decoded.empty());

    UdpPeer self;
    UdpPeer other;
    ASSERT_TRUE(self.open("127.0.0.5"));
    ASSERT_TRUE(other.open("127.0.0.9"));
    // Queued before the listen starts: dropped unread.
    ASSERT_TRUE(self.sendTo("127.0.0.1", kStatusPort, packet(9, kMac)));
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.sendTo("127.0.0.1", kStatusPort, packet(1, kMac));                  // another sender
        self.sendTo("127.0.0.1", kStatusPort, packet(2, "02-48-17-e5-00-06"));   // another MAC
        self.sendTo("127.0.0.1", kStatusPort, packet(3, kMac, 39));              // shorter than the layout
        self.sendTo("127.0.0.1", kStatusPort, packet(4, kMac));                  // this receiver's
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool got = r.getStatus();
    sender.join();
    ASSERT_TRUE(got);
    r.updateStatus();
    r.updateStatus();
    EXPECT_EQ(r.decoded, std::vector<int>{4});
    EXPECT_EQ(r.getParameter(STATUS_TIMESTAMP, CURRENT_PARAMETERS)->asString(), "4");

    // Only other receivers' packets: false after the listen time, and the
    // values stay as they were.
    std::thread foreign([&] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.sendTo("127.0.0.1", kStatusPort, packet(5, kMac));
        }
    });
    const long long start = nowMs();
    EXPECT_FALSE(r.getStatus());
    const long long elapsed = nowMs() - start;
    foreign.join();
    EXPECT_GE(elapsed, 1900);
    EXPECT_LT(elapsed, 3000);
    r.updateStatus();
    EXPECT_EQ(r.decoded, std::vector<int>{4});
    r.disconnect();
}
