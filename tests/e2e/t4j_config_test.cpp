// A T4J receiver driven by the library against a simulated one, each message
// checked byte by byte on the simulator's record (signatures with OpenSSL's
// SHA-1): the login and the answers it takes, the PID table written and read
// back (and refused texts sent nowhere), the RF message, the network message
// with and without a new address, reset and password change, and the status
// poll that takes only the receiver's own 180-byte packet. Every case runs
// in a private network namespace of its own.
#include "ReceiverRig.h"
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ReceiverSearch.h"
#include "t4j/T4J.h"
#include "t4j/T4JStatusDecoder.h"

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.31";
const char kMac[] = "02-48-17-4a-00-31";
const char kPassword[] = "t4jpass";
const char kTransferKeyHex[] = "00112233445566778899aabbccddeeff";

std::string hexOf(const Bytes& b, size_t from, size_t count) { return toHex(Bytes(b.begin() + from, b.begin() + from + count)); }

class T4JConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    void start(const std::vector<std::string>& args = {})
    {
        rig.sim().setEnvironment({std::string("RXMT_TRANSFER_KEY=") + kTransferKeyHex});
        ASSERT_TRUE(rig.start(t4jReceiver(kMac, kPassword), args)) << rig.why();
        ASSERT_NE(dynamic_cast<T4J*>(&rig.rx()), nullptr);
    }

    std::vector<Bytes> sent(const std::string& role, const std::string& verdict = "ok")
    {
        return recordedBytes(rig.sim(), role, verdict);
    }

    ReceiverRig rig{kAddress};
};

// A receiver made as the login command makes it, connected, not logged in.
std::unique_ptr<Receiver> queried(const std::string& address)
{
    ReceiverSearch search;
    std::unique_ptr<Receiver> rx(search.getRemote(address, 3000, 1, 2));
    KAVIX_ERRORS error = ERR_NONE;
    if (rx && !rx->connect(2, error, false))
        rx.reset();
    return rx;
}

}  // namespace

// The 24-byte signed read request to port 6519; an answer of 56 bytes or
// more accepts it, whether the query was answered with the discovery reply
// or with the status packet.
TEST_F(T4JConfig, LoginIsOneSignedRequestAnsweredWith56BytesOrMore)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* password;
        bool accepted;
        size_t requests;
    } cases[] = {
        {"right password", {}, kPassword, true, 1},
        {"query answered with the status packet", {"--query-answer", "status"}, kPassword, true, 1},
        {"a 60-byte answer", {"--pad", "4", "--fault-scope", "pid_read"}, kPassword, true, 1},
        {"first 8 characters", {"--password", "longpass"}, "longpassword", true, 1},
        {"a 40-byte answer, four times", {"--trim", "16", "--fault-scope", "pid_read"}, kPassword, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Simulator sim(kAddress);
        std::vector<std::string> args = {"--model", "T4J", "--mac", kMac, "--password", kPassword};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(sim.start(args)) << sim.log();
        std::unique_ptr<Receiver> rx = queried(kAddress);
        ASSERT_NE(rx, nullptr);
        ASSERT_NE(dynamic_cast<T4J*>(rx.get()), nullptr);
        EXPECT_EQ(rx->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), kMac);
        EXPECT_EQ(rx->login(c.password), c.accepted);
        const std::vector<Bytes> requests = recordedBytes(sim, "pid");
        ASSERT_EQ(requests.size(), c.requests);
        for (const Bytes& r : requests) {
            ASSERT_EQ(r.size(), 24u);
            EXPECT_EQ(hexOf(r, 0, 2), "0001");
            EXPECT_TRUE(signatureValid(parseMac(kMac), std::string(c.password).substr(0, 8), r));
        }
        rx->disconnect();
    }
}

TEST_F(T4JConfig, AWrongPasswordGetsNoAnswer)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.start({"--model", "T4J", "--mac", kMac, "--password", kPassword})) << sim.log();
    std::unique_ptr<Receiver> rx = queried(kAddress);
    ASSERT_NE(rx, nullptr);
    EXPECT_FALSE(rx->login("wrong"));
    EXPECT_EQ(recordedBytes(sim, "pid", "bad-signature").size(), 4u);
    EXPECT_TRUE(recordedBytes(sim, "pid").empty());
    rx->disconnect();
}

// Read back into current and pending entries; written as words with the
// in-use bit, 0x1FFF for a free entry.
TEST_F(T4JConfig, PidTableWrittenAndReadBack)
{
    start();
    // Never read: the table is read first, and the other entries are the
    // receiver's.
    ASSERT_TRUE(rig.rx().setIndexedParameter(PID, 1, "100"));
    ASSERT_TRUE(rig.rx().setIndexedParameter(PID, 3, "0"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    std::vector<Bytes> reads;
    std::vector<Bytes> writes;
    for (const Bytes& d : sent("pid"))
        (d.size() == 24 ? reads : writes).push_back(d);
    EXPECT_EQ(reads.size(), 2u);  // the login and the read before the write
    ASSERT_EQ(writes.size(), 1u);
    const Bytes& w = writes[0];
    ASSERT_EQ(w.size(), 56u);
    std::string words = "0002" "212c" "2064" "2200" "2000";
    for (int i = 4; i < 16; ++i)
        words += "1fff";
    EXPECT_EQ(hexOf(w, 0, 34), words);
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, w));
    EXPECT_EQ(rig.sim().stateValue("pid.1"), "100");
    EXPECT_EQ(rig.sim().stateValue("pid.3"), "0");
    EXPECT_EQ(rig.entry(PID, 0), "300");
    EXPECT_EQ(rig.entry(PID, 1), "100");
    EXPECT_EQ(rig.entry(PID, 2), "512");
    EXPECT_EQ(rig.current(PID_COUNT), "4");

    // Read back: current and pending.
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_EQ(rig.entry(PID, 3, PENDING_PARAMETERS), "0");
    EXPECT_EQ(rig.entry(PID, 4, PENDING_PARAMETERS), "8191");

    // Texts that are no PID fail the apply and send nothing.
    for (const char* bad : {"abc", "9000", "-1", "1.5"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(rig.rx().setIndexedParameter(PID, 5, bad));
        EXPECT_FALSE(rig.rx().apply(ALL_PARAMETERS));
        rig.rx().cancel();
    }
    size_t writesNow = 0;
    for (const Bytes& d : sent("pid"))
        writesNow += d.size() == 56 ? 1 : 0;
    EXPECT_EQ(writesNow, 1u);
    EXPECT_EQ(rig.sim().stateValue("pid.5"), "8191");
}

// A table nobody read or wrote is read first; when that read is not
// answered nothing is written.
TEST_F(T4JConfig, NoPidTableIsWrittenWhenTheReadFails)
{
    Simulator sim(kAddress);
    ASSERT_TRUE(sim.start({"--model", "T4J", "--mac", kMac, "--refuse", "pid_read"})) << sim.log();
    std::unique_ptr<Receiver> rx = queried(kAddress);
    ASSERT_NE(rx, nullptr);
    ASSERT_TRUE(rx->setIndexedParameter(PID, 0, "100"));
    EXPECT_FALSE(rx->apply(ALL_PARAMETERS));
    const std::vector<Bytes> requests = recordedBytes(sim, "pid", "");
    ASSERT_EQ(requests.size(), 4u);
    for (const Bytes& r : requests)
        EXPECT_EQ(r.size(), 24u) << "a read request, no write";
    rx->disconnect();
}

// The 30-byte RF message: symbol rate, L-band x 10 (rounded), the LNB
// switches, 8, the signed LO frequency.
TEST_F(T4JConfig, RfMessage)
{
    start();
    const struct {
        const char* what;
        const char* on;  // the five LNB switches
        const char* carrierOverLo;
        const char* head;  // bytes 0-7
    } cases[] = {
        {"every switch on, carrier below the LO", "1", "0", "6b6c30391f08ebe2"},
        {"every switch off, carrier above the LO", "0", "1", "6b6c30390008141e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver& rx = rig.rx();
        ASSERT_TRUE(rx.setParameter(SYMBOL_RATE, "27500"));
        ASSERT_TRUE(rx.setParameter(LBAND_FREQUENCY, "1234.5"));
        for (ReceiverParameter p : {LNB_POWER, POLARITY, BAND, HI_VOLTAGE_SWITCH, LONG_LINE_COMPENSATION_SWITCH})
            ASSERT_TRUE(rx.setParameter(p, c.on));
        ASSERT_TRUE(rx.setParameter(LO_FREQUENCY, "5150"));
        ASSERT_TRUE(rx.setParameter(CARRIER_OVER_LO, c.carrierOverLo));
        EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
        const std::vector<Bytes> rf = sent("rf");
        ASSERT_FALSE(rf.empty());
        ASSERT_EQ(rf.back().size(), 30u);
        EXPECT_EQ(hexOf(rf.back(), 0, 8), c.head);
        EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, rf.back()));
    }
    EXPECT_EQ(sent("rf").size(), 2u);
    EXPECT_EQ(rig.sim().stateValue("rf.lband_tenths"), "12345");
    // The value applied keeps its tenth.
    EXPECT_EQ(rig.current(LBAND_FREQUENCY), "1234.5");
    EXPECT_EQ(rig.current(LNB_POWER), "0");
    EXPECT_FALSE(rig.rx().apply(SYMBOL_RATE));
    EXPECT_EQ(sent("network").size() + sent("pid").size(), 1u) << "only the login";
}

// The 48-byte network message, the unicast port before the unicast address;
// the receiver still answers where it was, so nothing is reconnected.
// Addresses that are not four numbers 0-255 are refused without sending.
TEST_F(T4JConfig, NetworkMessageInPlace)
{
    start();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.setParameter(SUBNET_MASK, "255.255.0.0"));
    ASSERT_TRUE(rx.setParameter(UNICAST_STATUS_PORT, "8310"));
    ASSERT_TRUE(rx.setParameter(BROADCAST_STATUS_PORT, "8565"));
    ASSERT_TRUE(rx.setParameter(IGMP_ENABLE, "0"));
    EXPECT_TRUE(rx.apply(ALL_PARAMETERS));
    const std::vector<Bytes> network = sent("network");
    ASSERT_EQ(network.size(), 1u);
    ASSERT_EQ(network[0].size(), 48u);
    EXPECT_EQ(hexOf(network[0], 0, 26), "7f00001f" "ffff0000" "7f0000fe" "2076" "7f000009" "2175" "0000" "00000000");
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, network[0]));
    EXPECT_EQ(rig.sim().stateValue("netmask"), "255.255.0.0");
    EXPECT_EQ(rig.sim().stateValue("unicast_status_port"), "8310");
    EXPECT_EQ(rig.sim().stateValue("status_port"), "8565");
    EXPECT_EQ(rig.current(SUBNET_MASK), "255.255.0.0");
    EXPECT_EQ(rig.current(IGMP_ENABLE), "0");
    EXPECT_EQ(rig.current(BROADCAST_STATUS_PORT), "8565");

    for (const char* bad : {"10-1-2-3", "10.1.2", "10.1.2.256"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(rx.setParameter(RECEIVER_IP, bad));
        EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
        rx.cancel();
    }
    ASSERT_TRUE(rx.setParameter(DEFAULT_GATEWAY_IP, "x"));
    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(sent("network", "").size(), 1u);
}

// A new address: the receiver answers only there; the sockets move and the
// change is committed once it answered.
TEST_F(T4JConfig, NetworkMessageWithANewAddress)
{
    start();
    ASSERT_TRUE(rig.rx().setParameter(RECEIVER_IP, "127.0.0.32"));
    EXPECT_TRUE(rig.rx().apply(ALL_PARAMETERS));
    EXPECT_EQ(rig.sim().stateValue("address"), "127.0.0.32");
    EXPECT_EQ(rig.current(RECEIVER_IP), "127.0.0.32");
    const std::vector<RecordedDatagram> polls = filterDatagrams(rig.sim().datagrams(), "poll", "ok");
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.back().local, "127.0.0.32");
    EXPECT_TRUE(rig.rx().readCurrentSettings());
}

TEST_F(T4JConfig, ResetAndPasswordChange)
{
    start();
    EXPECT_TRUE(rig.rx().reset());
    const std::vector<Bytes> resets = sent("reset");
    ASSERT_EQ(resets.size(), 1u);
    ASSERT_EQ(resets[0].size(), 26u);
    EXPECT_EQ(hexOf(resets[0], 0, 4), "7a31c05e");  // the built-in reset command code
    EXPECT_TRUE(signatureValid(parseMac(kMac), kPassword, resets[0]));

    const Bytes key = fromHex(kTransferKeyHex);
    EXPECT_TRUE(rig.rx().changePassword("abc", key.data()));
    const std::vector<Bytes> changes = sent("password");
    ASSERT_EQ(changes.size(), 1u);
    Bytes plain = changes[0];
    ASSERT_EQ(plain.size(), 36u);
    teaDecrypt(key.data(), plain.data());
    teaDecrypt(key.data(), plain.data() + 8);
    // MAC, two zero bytes, the password zero padded; no random field: the
    // signature follows at byte 16.
    EXPECT_EQ(hexOf(plain, 0, 16), "0248174a0031" "0000" "6162630000000000");
    EXPECT_TRUE(signatureValid(parseMac(kMac), "abc", plain));
    EXPECT_EQ(rig.sim().stateValue("password"), "abc");
    // Later messages are signed with the new password.
    EXPECT_TRUE(rig.rx().readCurrentSettings());
    EXPECT_TRUE(signatureValid(parseMac(kMac), "abc", sent("pid").back()));
}

// The family's key block takes the new password whatever the answer: after a
// change the receiver never answered, messages are signed with the new one.
TEST_F(T4JConfig, AnUnansweredPasswordChangeStillChangesTheKey)
{
    start({"--refuse", "password"});
    const Bytes key = fromHex(kTransferKeyHex);
    EXPECT_FALSE(rig.rx().changePassword("newpass1", key.data()));
    EXPECT_EQ(sent("password", "refused").size(), 4u);
    EXPECT_EQ(rig.sim().stateValue("password"), kPassword);
    EXPECT_FALSE(rig.rx().readCurrentSettings());
    const std::vector<Bytes> reads = sent("pid", "bad-signature");
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_TRUE(signatureValid(parseMac(kMac), "newpass1", reads[0]));
}

namespace {

struct PollCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
};

void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }

class T4JStatusPoll : public ::testing::TestWithParam<PollCase> {};

}  // namespace

// Only an exactly 180-byte packet with the receiver's MAC address and type
// code 85 answers the poll; any other uses up its try.
TEST_P(T4JStatusPoll, TakesOnlyTheReceiversOwnPacket)
{
    ASSERT_TRUE(inPrivateNamespace());
    const PollCase& c = GetParam();
    Simulator sim(kAddress);
    std::vector<std::string> args = {"--model", "T4J", "--mac", kMac};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(sim.start(args)) << sim.log();
    // The receiver object as a status packet of this receiver makes it.
    Bytes packet(T4J_STATUS_LENGTH, 0);
    packet[32] = 85;
    const Bytes mac = parseMac(kMac);
    std::memcpy(&packet[34], mac.data(), 6);
    T4J rx(packet.data());
    rx.setCurrentParameter(RECEIVER_IP, kAddress);
    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(rx.connect(2, error, false));
    sim.waitForDatagrams(4, 500);  // the first status fetch's polls
    const size_t before = filterDatagrams(sim.datagrams(), "poll").size();
    const size_t expected = c.accepted ? 1u : 4u;
    EXPECT_EQ(rx.connected(300), c.accepted);
    sim.waitForDatagrams(sim.datagrams().size() - filterDatagrams(sim.datagrams(), "poll").size() + before + expected,
                         1000);
    EXPECT_EQ(filterDatagrams(sim.datagrams(), "poll").size() - before, expected);
    rx.disconnect();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, T4JStatusPoll,
    ::testing::Values(PollCase{"Own", {}, true}, PollCase{"OneByteShort", {"--trim", "1"}, false},
                      PollCase{"OneByteLong", {"--pad", "1"}, false}, PollCase{"OtherMac", {"--wrong-mac"}, false},
                      PollCase{"OtherTypeCode", {"--wrong-code"}, false}),
    [](const ::testing::TestParamInfo<PollCase>& info) { return info.param.name; });
