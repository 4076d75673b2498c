// A T8 receiver object's status poll and reset against a scripted peer on a
// loopback address.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "LoopbackPeer.h"
#include "SignatureReference.h"
#include "core/Password.h"
#include "t8/T8Command.h"
#include "t8/T8V.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 6> kMac = {0x02, 0x48, 0x17, 0x00, 0x00, 0x17};

// A T8V at the peer's address and port, its busy counter in view.
class PollReceiver : public T8V {
public:
    PollReceiver(uint32_t address, uint16_t port, bool withReset) : T8V(reply(address, port).data())
    {
        if (!withReset)
            m_attributes[RESET] = 0;
    }
    int busy() const { return m_busy; }

    static Bytes reply(uint32_t address, uint16_t port)
    {
        Bytes r(40, 0);
        r[0] = 0x80;
        r[1] = 0x0C;
        r[3] = 0x11;  // T8V
        std::memcpy(r.data() + 20, kMac.data(), kMac.size());
        for (int i = 0; i < 4; ++i)
            r[26 + static_cast<size_t>(i)] = static_cast<uint8_t>(address >> (24 - 8 * i));
        r[38] = static_cast<uint8_t>(port >> 8);
        r[39] = static_cast<uint8_t>(port);
        return r;
    }
};

Bytes datagram(uint8_t b0, uint8_t b1, size_t length, uint8_t fill = 0)
{
    Bytes d(length, fill);
    d[0] = b0;
    d[1] = b1;
    return d;
}

void useKey(const char* password)
{
    clearKeyBlock(t8KeyBlock());
    std::memcpy(t8KeyBlock()->mac, kMac.data(), kMac.size());
    setKeyBlockPassword(t8KeyBlock(), password);
}

}  // namespace

// Only an exactly 94-byte reply beginning 0x80 0x02 is a status reply; the
// others (a stale echo, 93 or 95 bytes, another word) are dropped, and a poll
// without a status reply leaves the buffer as it was.
TEST(T8Poll, TakesOnlyTheStatusReply)
{
    const struct {
        const char* name;
        std::vector<Bytes> answers;  // to every request
        bool accepted;
        int requests;
    } cases[] = {
        {"strays, then the reply",
         {datagram(0x80, 0x00, 2), datagram(0x80, 0x02, 93), datagram(0x80, 0x02, 95), datagram(0x80, 0x03, 94),
          datagram(0x80, 0x02, 94, 0x3C)},
         true,
         1},
        {"strays only", {datagram(0x80, 0x02, 93), datagram(0x80, 0x02, 95), datagram(0x80, 0x00, 94)}, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useKey("pw");
        LoopbackPeer peer([&c](int, const Bytes&) { return c.answers; });
        PollReceiver r(peer.address(), peer.port(), true);
        KAVIX_ERRORS error = ERR_NONE;
        ASSERT_TRUE(r.connect(2, error, false));
        std::vector<unsigned char> buffer(Receiver::STATUS_PACKET_SIZE, 0xEE);
        EXPECT_EQ(r.pollStatus(buffer.data(), 150) > 0, c.accepted);
        EXPECT_EQ(peer.requests(), c.requests);
        EXPECT_EQ(r.busy(), 0);
        if (c.accepted) {
            EXPECT_EQ(buffer[0], 0x80);
            EXPECT_EQ(buffer[93], 0x3C);
            EXPECT_EQ(buffer[94], 0xEE);
        } else {
            EXPECT_EQ(buffer, std::vector<unsigned char>(Receiver::STATUS_PACKET_SIZE, 0xEE));
        }
        for (const Bytes& request : peer.received()) {
            ASSERT_EQ(request.size(), 24u);
            EXPECT_EQ(request[0], 0x80);
            EXPECT_EQ(request[1], 0x02);
            EXPECT_TRUE(referenceSignatureValid(kMac, "pw", request));
        }
        r.disconnect();
    }
}

// Reset is sent only by a model that has RESET; the factory reset by any.
TEST(T8Poll, ResetNeedsTheResetParameter)
{
    for (bool withReset : {false, true}) {
        SCOPED_TRACE(withReset);
        useKey("pw");
        LoopbackPeer peer([](int, const Bytes& request) { return std::vector<Bytes>{request}; });
        PollReceiver r(peer.address(), peer.port(), withReset);
        KAVIX_ERRORS error = ERR_NONE;
        ASSERT_TRUE(r.connect(2, error, false));
        EXPECT_EQ(r.reset(), withReset);
        EXPECT_TRUE(r.factoryReset());
        const std::vector<Bytes> sent = peer.received();
        ASSERT_EQ(sent.size(), withReset ? 2u : 1u);
        EXPECT_EQ(sent.back()[1], 0x04);
        if (withReset) {
            EXPECT_EQ(sent.front()[1], 0x0B);
        }
        for (const Bytes& request : sent)
            EXPECT_TRUE(referenceSignatureValid(kMac, "pw", request));
        EXPECT_EQ(r.busy(), 0);
        r.disconnect();
        EXPECT_FALSE(r.factoryReset()) << "sent without a command socket";
        EXPECT_EQ(peer.received().size(), sent.size());
    }
}

// The command port is a 16-bit number taken unsigned, for any socket index;
// the pending set gives the pending port while one is set.
TEST(T8Poll, CommandPortIsUnsigned)
{
    PollReceiver r(LoopbackPeer::DEFAULT_ADDRESS, 9000, true);
    ASSERT_TRUE(r.setCurrentParameter(COMMAND_PORT, "50000"));
    EXPECT_EQ(r.numConfigPorts(), 1);
    EXPECT_EQ(r.configPort(0, CURRENT_PARAMETERS), 50000);
    EXPECT_EQ(r.configPort(7, CURRENT_PARAMETERS), 50000);
    EXPECT_EQ(r.configPort(0, PENDING_PARAMETERS), 50000);
    ASSERT_TRUE(r.setParameter(COMMAND_PORT, "65535"));
    EXPECT_EQ(r.configPort(0, PENDING_PARAMETERS), 65535);
    EXPECT_EQ(r.configPort(0, CURRENT_PARAMETERS), 50000);
}
