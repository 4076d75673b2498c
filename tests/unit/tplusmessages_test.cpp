// A TPlus receiver object against a scripted peer on a loopback address
// (every configuration port of the object pointed at the peer's one port):
// the login, the status poll and what it accepts, and the RF, network and
// reset messages byte for byte, each signature checked with the reference
// code (OpenSSL's SHA-1).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "SignatureReference.h"
#include "TPlusPeerReceiver.h"
#include "core/ConfigPortTable.h"
#include "core/FamilyMessages.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "core/UdpSocket.h"
#include "tplus/T4PLUS.h"
#include "tplus/T6CA.h"
#include "tplus/Z6IRODAZU.h"

namespace {

using namespace tplustest;

const char kPassword[] = "pw";

std::string hex(const Bytes& b, size_t from, size_t to) { return hexOf(b.data() + from, to - from); }

}  // namespace

// The login: a 248-byte read request (00 01, zeros, random, signature of
// bytes 0-227 with the MAC and the first 8 characters of the password), on a
// socket of its own; an answer of 248 bytes or more counts.
TEST(TPlusLogin, SignedReadOfThePidTable)
{
    const struct {
        const char* password;
        const char* signedWith;
        size_t answer;
        bool loggedIn;
        int requests;
    } cases[] = {
        {"pw", "pw", 248, true, 1},
        {"abcdefghij", "abcdefgh", 300, true, 1},
        {"pw", "pw", 100, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + std::string(" ") + std::to_string(c.answer));
        LoopbackPeer peer([&c](int, const Bytes&) { return std::vector<Bytes>{Bytes(c.answer, 0x11)}; });
        PeerReceiver<T6CA> r(peer, true, 114);
        EXPECT_EQ(r.login(c.password), c.loggedIn);
        ASSERT_EQ(peer.requests(), c.requests);
        const Bytes request = peer.received()[0];
        ASSERT_EQ(request.size(), 248u);
        EXPECT_EQ(request[0], 0x00);
        EXPECT_EQ(request[1], 0x01);
        EXPECT_EQ(Bytes(request.begin() + 2, request.begin() + 226), Bytes(224, 0));
        EXPECT_TRUE(referenceSignatureValid(kMac, c.signedWith, request));
        // The key block keeps the MAC and password, answered or not.
        EXPECT_EQ(std::memcmp(sharedFamilyKeyBlock()->mac, kMac.data(), 6), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sharedFamilyKeyBlock()->password), 8).c_str(),
                  std::string(c.signedWith));
    }
}

// The status poll takes only a packet of the generation's exact length, with
// the receiver's MAC and type code; anything else ends its try, and the next
// try asks again. A poll that takes nothing leaves the buffer, the status
// packet and the values as they were.
TEST(TPlusPoll, TakesOnlyTheReceiversPacket)
{
    const Bytes good = statusPacket(true, 114);
    Bytes otherMac = good;
    otherMac[39] ^= 0x01;
    Bytes otherType = good;
    otherType[32] = 112;
    Bytes otherRate = good;
    otherRate[61] = 0x6D;
    Bytes junk(60, 0x47);
    const struct {
        const char* name;
        std::vector<Bytes> answers;  // to every poll
        bool accepted;
        int requests;
    } cases[] = {
        {"the T4-plus length", {statusPacket(false, 114)}, false, 4},
        {"one byte short", {Bytes(good.begin(), good.end() - 1)}, false, 4},
        {"one byte more", {[&good] { Bytes b = good; b.push_back(0); return b; }()}, false, 4},
        {"other type code", {otherType}, false, 4},
        {"other MAC", {otherMac}, false, 4},
        {"a wrong datagram ends its try; the packet comes in the next", {junk, otherRate}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection's first poll is answered; then the case's answers.
        std::atomic<bool> connecting{true};
        LoopbackPeer peer([&](int, const Bytes&) { return connecting ? std::vector<Bytes>{good} : c.answers; });
        PeerReceiver<T6CA> r(peer, true, 114);
        ASSERT_TRUE(connect(r));
        connecting = false;
        r.setCurrentParameter(SYMBOL_RATE, "1000");
        const int before = peer.requests();
        std::vector<unsigned char> buffer(Receiver::STATUS_PACKET_SIZE, 0xEE);
        EXPECT_EQ(r.pollStatus(buffer.data(), 60), c.accepted ? 424 : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the peer has every request
        EXPECT_EQ(peer.requests() - before, c.requests);
        for (const Bytes& request : peer.received())
            EXPECT_EQ(request, kPoll);
        if (!c.accepted) {
            EXPECT_EQ(buffer, std::vector<unsigned char>(Receiver::STATUS_PACKET_SIZE, 0xEE));
        }
        // Through the receiver: only an accepted packet is decoded.
        EXPECT_EQ(r.poll(30), c.accepted);
        r.updateStatus();
        EXPECT_EQ(r.getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->asString(), c.accepted ? "27501" : "1000");
        r.disconnect();
    }
}

// A late answer to an earlier poll is dropped before the next poll is sent,
// never taken as its answer.
TEST(TPlusPoll, StaleAnswerIsDropped)
{
    const Bytes good = statusPacket(true, 114);
    std::atomic<bool> answering{true};
    LoopbackPeer peer([&](int, const Bytes&) {
        // Each poll answered twice while answering, else not at all.
        return answering ? std::vector<Bytes>{good, good} : std::vector<Bytes>{};
    });
    PeerReceiver<T6CA> r(peer, true, 114);
    ASSERT_TRUE(connect(r));  // its poll takes the first answer; the second waits
    answering = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the second is surely queued
    std::vector<unsigned char> buffer(Receiver::STATUS_PACKET_SIZE, 0);
    EXPECT_EQ(r.pollStatus(buffer.data(), 30), 0);
    EXPECT_FALSE(r.connected(30));
}

namespace {

// Every RF value of the group, as a user would write them.
void writeRf(Receiver& r, bool withMode)
{
    ASSERT_TRUE(r.setParameter(SYMBOL_RATE, "27500"));
    ASSERT_TRUE(r.setParameter(LBAND_FREQUENCY, "1234.5"));
    ASSERT_TRUE(r.setParameter(LO_FREQUENCY, "9750"));
    ASSERT_TRUE(r.setParameter(CARRIER_OVER_LO, "0"));
    for (ReceiverParameter p : {BAND, POLARITY, LONG_LINE_COMPENSATION_SWITCH, POLARITY_SWITCHING_VOLTAGE,
                                BAND_SWITCHING_TONE_FREQUENCY})
        ASSERT_TRUE(r.setParameter(p, "0"));
    ASSERT_TRUE(r.setParameter(LNB_POWER, "2"));         // any value other than 0: bit 0 alone
    ASSERT_TRUE(r.setParameter(HI_VOLTAGE_SWITCH, "0"));
    ASSERT_EQ(r.setParameter(DVB_SIGNAL_TYPE_CONTROL, "2"), withMode);
}

}  // namespace

// The RF message, 30 bytes: symbol rate, L-band frequency x 10, control
// (bit 7 DVB-S2 on the T6 generation only), byte 5 (0 T6, 8 T4-plus), the
// signed LO, random, signature. Sent only when an RF value is modified;
// committed once answered.
TEST(TPlusMessages, RfMessageOfEachGeneration)
{
    {
        LoopbackPeer peer(echoAndStatus(statusPacket(true, 114)));
        PeerReceiver<T6CA> r(peer, true, 114);
        ASSERT_TRUE(connect(r));
        ASSERT_TRUE(r.login(kPassword));
        EXPECT_TRUE(r.apply(ALL_PARAMETERS));  // nothing modified
        EXPECT_EQ(messages(peer).size(), 1u);  // the login
        writeRf(r, true);
        EXPECT_TRUE(r.apply(ALL_PARAMETERS));
        const std::vector<Bytes> sent = messages(peer);
        ASSERT_EQ(sent.size(), 2u);
        ASSERT_EQ(sent[1].size(), 30u);
        EXPECT_EQ(hex(sent[1], 0, 8), "6b6c30398100d9ea");
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, sent[1]));
        EXPECT_FALSE(r.modified(LBAND_FREQUENCY));
        EXPECT_EQ(r.getParameter(LBAND_FREQUENCY, CURRENT_PARAMETERS)->asString(), "1234.5");
        EXPECT_EQ(r.getParameter(DVB_SIGNAL_TYPE_CONTROL, CURRENT_PARAMETERS)->getM_value(), "2");
    }
    {
        LoopbackPeer peer(echoAndStatus(statusPacket(false, 105)));
        PeerReceiver<T4PLUS> r(peer, false, 105);
        ASSERT_TRUE(connect(r));
        ASSERT_TRUE(r.login(kPassword));
        writeRf(r, false);
        ASSERT_TRUE(r.setParameter(HI_VOLTAGE_SWITCH, "5"));
        ASSERT_TRUE(r.setParameter(CARRIER_OVER_LO, "1"));
        EXPECT_TRUE(r.apply(ALL_PARAMETERS));
        const std::vector<Bytes> sent = messages(peer);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(hex(sent[1], 0, 8), "6b6c303909082616");
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, sent[1]));
    }
}

// An RF value neither read nor written: a fresh status fills it before the
// message is built; without an answer nothing is sent and the group stays
// modified.
TEST(TPlusMessages, RfValuesComeFromAFreshStatus)
{
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        Bytes status = statusPacket(true, 114);
        status[62] = 0x2E;  // 1200 MHz
        status[63] = 0xE0;
        status[64] = 0x81;  // LNB power, DVB-S2
        status[134] = 0xD9;  // LO 9750, below
        status[135] = 0xEA;
        LoopbackPeer peer([&](int index, const Bytes& request) {
            if (request == kPoll)
                return index == 0 || answered ? std::vector<Bytes>{status} : std::vector<Bytes>{};
            return std::vector<Bytes>{request};
        });
        PeerReceiver<T6CA> r(peer, true, 114);
        ASSERT_TRUE(connect(r));  // its poll is answered: the values are current
        r.getParameter(LBAND_FREQUENCY, CURRENT_PARAMETERS)->setM_isSet(false);
        ASSERT_TRUE(r.setParameter(SYMBOL_RATE, "30000"));
        EXPECT_EQ(r.apply(ALL_PARAMETERS), answered);
        const std::vector<Bytes> sent = messages(peer);
        if (!answered) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(r.modified(SYMBOL_RATE));
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(hex(sent[0], 0, 8), "75302ee08100d9ea");
    }
}

// The network message, 46 bytes: the four addresses in dotted order ("0"
// and unset give 0.0.0.0), both status ports, IGMP as 4, random, signature.
// The receiver must answer a status poll afterwards before the group is
// committed. An address that is not one fails the group without sending.
TEST(TPlusMessages, NetworkMessage)
{
    LoopbackPeer peer(echoAndStatus(statusPacket(true, 114)));
    PeerReceiver<T6CA> r(peer, true, 114);
    ASSERT_TRUE(connect(r));
    ASSERT_TRUE(r.login(kPassword));
    const std::string own = formatIPv4(peer.address());
    for (const char* bad : {"10.0.0.256", "10.0.0", "abc"}) {
        ASSERT_TRUE(r.setParameter(UNICAST_STATUS_IP, bad));
        EXPECT_FALSE(r.apply(ALL_PARAMETERS)) << bad;
    }
    EXPECT_EQ(messages(peer).size(), 1u);

    ASSERT_TRUE(r.setParameter(SUBNET_MASK, "255.255.255.0"));
    ASSERT_TRUE(r.setParameter(DEFAULT_GATEWAY_IP, "0"));
    ASSERT_TRUE(r.setParameter(UNICAST_STATUS_IP, "10.0.0.5"));
    ASSERT_TRUE(r.setParameter(UNICAST_STATUS_PORT, "50000"));
    ASSERT_TRUE(r.setParameter(BROADCAST_STATUS_PORT, "9000"));
    ASSERT_TRUE(r.setParameter(IGMP_ENABLE, "3"));
    const size_t polls = peer.received().size();
    EXPECT_TRUE(r.apply(ALL_PARAMETERS));
    const std::vector<Bytes> sent = messages(peer);
    ASSERT_EQ(sent.size(), 2u);
    const Bytes& m = sent[1];
    ASSERT_EQ(m.size(), 46u);
    uint32_t address = 0;
    ASSERT_TRUE(parseIPv4(own, address));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%08xffffff00000000000a000005c350232800040000", address);
    EXPECT_EQ(hex(m, 0, 24), expected);
    EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, m));
    EXPECT_GT(peer.received().size(), polls + 1);  // the receiver was polled after the echo
    EXPECT_FALSE(r.modified(IGMP_ENABLE));
    EXPECT_EQ(r.getParameter(UNICAST_STATUS_IP, CURRENT_PARAMETERS)->asString(), "10.0.0.5");
    EXPECT_EQ(r.getParameter(IGMP_ENABLE, CURRENT_PARAMETERS)->getM_value(), "3");
}

// The reset message, 26 bytes: the reset command code, random, signature; a
// model without RESET sends nothing and answers false.
TEST(TPlusMessages, ResetNeedsTheResetParameter)
{
    {
        LoopbackPeer peer(echoAndStatus(statusPacket(true, 114)));
        PeerReceiver<T6CA> r(peer, true, 114);
        ASSERT_TRUE(connect(r));
        ASSERT_TRUE(r.login(kPassword));
        EXPECT_TRUE(r.reset());
        const std::vector<Bytes> sent = messages(peer);
        ASSERT_EQ(sent.size(), 2u);
        ASSERT_EQ(sent[1].size(), 26u);
        EXPECT_EQ(hex(sent[1], 0, 4), hexOf(reset_command_code(), 4));
        EXPECT_TRUE(referenceSignatureValid(kMac, kPassword, sent[1]));
    }
    {
        LoopbackPeer peer(echoAndStatus(statusPacket(true, 120)));
        PeerReceiver<Z6IRODAZU> r(peer, true, 120);
        ASSERT_TRUE(connect(r));
        EXPECT_FALSE(r.reset());
        EXPECT_TRUE(messages(peer).empty());
        // The CAM menu operations answer false and send nothing.
        EXPECT_FALSE(r.getCAMProductInfo() || r.getMMIMenu() || r.closeMMI() || r.getMMIMessage() ||
                     r.sendMMIMenuOption(1) || r.sendMMIListOption(1) || r.sendMMICancel() || r.sendMMIAnswer("x"));
        EXPECT_FALSE(r.apply(SYMBOL_RATE));
        EXPECT_TRUE(messages(peer).empty());
    }
}
