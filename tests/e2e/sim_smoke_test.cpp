// The simulated receivers and the end-to-end harness, checked on their own:
// requests built here from their byte tables (SHA-1 from OpenSSL), answers
// and records checked byte by byte. Runs inside a private network namespace.
#include "Harness.h"

#include "core/ByteOrder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char* const kMac5 = "02-48-17-a5-00-05";

Bytes mac5() { return parseMac(kMac5); }

class SimSmoke : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

}  // namespace

TEST_F(SimSmoke, QueryByAddressAnswersWithTheDiscoveryReply)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--model", "T8VCA", "--mac", kMac5, "--command-port", "9100", "--netmask",
                           "255.255.0.0", "--gateway", "127.0.0.254", "--set", "fpga_version=7"}))
        << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    Bytes request = discoveryRequest(0x1234);
    ASSERT_TRUE(peer.sendTo("127.0.0.5", 8264, request));

    Bytes reply;
    std::string from;
    uint16_t fromPort = 0;
    ASSERT_TRUE(peer.receive(reply, 2000, &from, &fromPort));
    EXPECT_EQ(from, "127.0.0.5");
    EXPECT_EQ(fromPort, 8264);
    DiscoveryReplyFields f;
    ASSERT_TRUE(decodeDiscoveryReply(reply, f)) << toHex(reply);
    EXPECT_EQ(f.deviceCode, 0x0111);
    EXPECT_EQ(f.mac, mac5());
    EXPECT_EQ(f.address, "127.0.0.5");
    EXPECT_EQ(f.netmask, "255.255.0.0");
    EXPECT_EQ(f.gateway, "127.0.0.254");
    EXPECT_EQ(f.commandPort, 9100);
    EXPECT_EQ(reply[18], 7);

    ASSERT_TRUE(sim.waitForDatagrams(1, 2000));
    std::vector<RecordedDatagram> got = sim.datagrams();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].role, "query");
    EXPECT_EQ(got[0].localPort, 8264);
    EXPECT_EQ(got[0].peer, "127.0.0.1");
    EXPECT_EQ(got[0].peerPort, peer.localPort());
    EXPECT_EQ(got[0].verdict, "ok");
    EXPECT_EQ(got[0].bytes, request);
}

TEST_F(SimSmoke, MalformedDiscoveryRequestsGetNoReply)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5})) << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    Bytes wrongDigest = discoveryRequest(7);
    wrongDigest[23] ^= 1;
    Bytes wrongFirstByte = discoveryRequest(7);
    wrongFirstByte[0] = 0x81;
    Bytes longer = discoveryRequest(7);
    longer.push_back(0);
    Bytes shorter = discoveryRequest(7);
    shorter.pop_back();
    for (const Bytes& request : {wrongDigest, wrongFirstByte, longer, shorter}) {
        ASSERT_TRUE(peer.sendTo("127.0.0.5", 8264, request));
        Bytes reply;
        EXPECT_FALSE(peer.receive(reply, 300)) << "answered " << toHex(request);
    }
    ASSERT_TRUE(sim.waitForDatagrams(4, 2000));
    EXPECT_EQ(filterDatagrams(sim.datagrams(), "query", "bad-request").size(), 4u);
}

TEST_F(SimSmoke, BroadcastDiscoveryReachesEverySimulator)
{
    Simulator a("127.0.0.5");
    Simulator b("127.0.0.6");
    ASSERT_TRUE(a.start({"--model", "T8V", "--mac", kMac5})) << a.log();
    ASSERT_TRUE(b.start({"--model", "T8M", "--mac", "02:48:17:b6:00:06", "--command-port", "9200"})) << b.log();
    ASSERT_TRUE(inPrivateNamespace());
    UdpPeer peer;
    ASSERT_TRUE(peer.open("0.0.0.0", 0, true));
    ASSERT_TRUE(peer.sendTo("255.255.255.255", 2048, discoveryRequest(0xBEEF)));

    std::map<std::string, DiscoveryReplyFields> replies;
    for (int i = 0; i < 2; ++i) {
        Bytes reply;
        std::string from;
        uint16_t fromPort = 0;
        ASSERT_TRUE(peer.receive(reply, 3000, &from, &fromPort)) << "replies so far: " << replies.size();
        EXPECT_EQ(fromPort, 2048);
        ASSERT_TRUE(decodeDiscoveryReply(reply, replies[from])) << toHex(reply);
    }
    ASSERT_EQ(replies.count("127.0.0.5"), 1u);
    ASSERT_EQ(replies.count("127.0.0.6"), 1u);
    EXPECT_EQ(replies["127.0.0.5"].deviceCode, 0x0011);
    EXPECT_EQ(replies["127.0.0.5"].address, "127.0.0.5");
    EXPECT_EQ(replies["127.0.0.6"].deviceCode, 0x0812);
    EXPECT_EQ(replies["127.0.0.6"].mac, parseMac("02-48-17-b6-00-06"));
    EXPECT_EQ(replies["127.0.0.6"].commandPort, 9200);
    Bytes extra;
    EXPECT_FALSE(peer.receive(extra, 300)) << "a third reply: " << toHex(extra);

    for (Simulator* sim : {&a, &b}) {
        ASSERT_TRUE(sim->waitForDatagrams(1, 2000));
        std::vector<RecordedDatagram> got = sim->datagrams();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].role, "broadcast_rx");
        EXPECT_EQ(got[0].localPort, 2048);
    }
}

TEST_F(SimSmoke, SignedStatusCommandIsAnswered)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5, "--password", "s3cret", "--command-port", "9100", "--status",
                           "lock=1", "--status", "signal_dbm=-60", "--status", "dvb_packets=65537"}))
        << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    ASSERT_TRUE(peer.sendTo("127.0.0.5", 9100, signedRequest(0x80, 0x02, {}, mac5(), "s3cret", 0x0102)));

    Bytes reply;
    std::string from;
    uint16_t fromPort = 0;
    ASSERT_TRUE(peer.receive(reply, 2000, &from, &fromPort));
    EXPECT_EQ(from, "127.0.0.5");
    EXPECT_EQ(fromPort, 9100);
    ASSERT_EQ(reply.size(), 94u);
    EXPECT_EQ(reply[0], 0x80);
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(getU16be(reply.data() + 2), 1);
    EXPECT_EQ(static_cast<int16_t>(getU16be(reply.data() + 24)), -60);
    // Counters: four big-endian words, the least significant first.
    EXPECT_EQ(getU16be(reply.data() + 46), 1);
    EXPECT_EQ(getU16be(reply.data() + 48), 1);
    EXPECT_EQ(getU16be(reply.data() + 50), 0);
}

TEST_F(SimSmoke, BadSignaturesAreMetWithSilence)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5, "--password", "s3cret", "--command-port", "9100"})) << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    struct Case {
        const char* name;
        Bytes request;
        const char* verdict;
    };
    Bytes good = signedRequest(0x80, 0x02, {}, mac5(), "s3cret", 0x4242);
    Bytes flippedSignature = good;
    flippedSignature[10] ^= 0x01;
    Bytes flippedRandom = good;
    flippedRandom[2] ^= 0x80;
    Bytes truncated(good.begin(), good.end() - 1);
    std::vector<Case> cases = {
        {"wrong password", signedRequest(0x80, 0x02, {}, mac5(), "s3cres", 0x4242), "bad-signature"},
        {"other MAC", signedRequest(0x80, 0x02, {}, parseMac("02-48-17-a5-00-06"), "s3cret", 0x4242),
         "bad-signature"},
        {"flipped signature bit", flippedSignature, "bad-signature"},
        {"flipped random bit", flippedRandom, "bad-signature"},
        {"one byte short", truncated, "bad-length"},
        {"the right signature", good, "ok"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(peer.sendTo("127.0.0.5", 9100, cases[i].request));
        Bytes reply;
        bool answered = peer.receive(reply, 400);
        EXPECT_EQ(answered, std::string(cases[i].verdict) == "ok");
        ASSERT_TRUE(sim.waitForDatagrams(i + 1, 2000));
        EXPECT_EQ(sim.datagrams()[i].verdict, cases[i].verdict);
    }
}

TEST_F(SimSmoke, RecordKeepsEveryDatagramInOrder)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5, "--command-port", "9100"})) << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    std::vector<Bytes> sent = {Bytes{0x01}, Bytes{0x80, 0x63, 0, 0}, Bytes(1500, 0xAB),
                               signedRequest(0x80, 0x02, {}, mac5(), "", 1)};
    for (const Bytes& d : sent) ASSERT_TRUE(peer.sendTo("127.0.0.5", 9100, d));
    ASSERT_TRUE(sim.waitForDatagrams(sent.size(), 3000));
    std::vector<RecordedDatagram> got = sim.datagrams();
    ASSERT_EQ(got.size(), sent.size());
    const char* verdicts[] = {"bad-length", "unknown-command", "unknown-command", "ok"};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].seq, static_cast<int>(i + 1));
        EXPECT_EQ(got[i].role, "command");
        EXPECT_EQ(got[i].local, "127.0.0.5");
        EXPECT_EQ(got[i].localPort, 9100);
        EXPECT_EQ(got[i].peerPort, peer.localPort());
        EXPECT_EQ(got[i].bytes, sent[i]);
        EXPECT_EQ(got[i].verdict, verdicts[i]);
    }
    EXPECT_EQ(sim.stateValue("count.status"), "1");
}

TEST_F(SimSmoke, OtherFamiliesAnswerTheGenericPollAndBroadcastTheirStatus)
{
    Simulator t6("127.0.0.7");
    ASSERT_TRUE(t6.start({"--model", "T6", "--mac", "02:48:17:00:70:07", "--status-broadcast-port", "6516",
                          "--status-broadcast-interval-ms", "200"}))
        << t6.log();
    UdpPeer listener;
    ASSERT_TRUE(listener.open("0.0.0.0", 6516, false, true));
    Bytes packet;
    std::string from;
    ASSERT_TRUE(listener.receive(packet, 3000, &from));
    EXPECT_EQ(from, "127.0.0.7");
    ASSERT_EQ(packet.size(), 424u);
    EXPECT_EQ(packet[32], 112);
    EXPECT_EQ(Bytes(packet.begin() + 34, packet.begin() + 40), parseMac("02:48:17:00:70:07"));

    UdpPeer poller;
    ASSERT_TRUE(poller.open("127.0.0.1"));
    const std::string poll = "GGHHII";
    ASSERT_TRUE(poller.sendTo("127.0.0.7", 8209, Bytes(poll.begin(), poll.end())));
    Bytes reply;
    uint16_t fromPort = 0;
    ASSERT_TRUE(poller.receive(reply, 2000, &from, &fromPort));
    EXPECT_EQ(fromPort, 8209);
    EXPECT_EQ(reply, packet);
    // Anything but the six poll bytes is not a poll.
    ASSERT_TRUE(poller.sendTo("127.0.0.7", 8209, Bytes(poll.begin(), poll.end() - 1)));
    EXPECT_FALSE(poller.receive(reply, 300));
}

TEST_F(SimSmoke, SimulatorChecksItsVectorsAndRefusesForeignAddresses)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* errorText;
    };
    const std::vector<Case> cases = {
        {{"--self-test"}, 0, ""},
        {{"--address", "10.0.0.5"}, 1, "127.0.0.0/8"},
        {{"--address", "127.0.0.1"}, 1, "127.0.0.1"},
        {{"--address", "127.0.0.5", "--model", "X99"}, 1, "unknown model"},
        {{"--address", "127.0.0.5", "--status-broadcast-port", "6516", "--status-broadcast-target",
          "192.168.1.255"},
         1, "127.0.0.0/8"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"python3", simScript()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunOptions options;
        options.timeoutMs = 10000;
        ProcessResult r = runProgram(argv, options);
        SCOPED_TRACE(c.args.back());
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errorText), std::string::npos) << r.err;
    }
}

TEST_F(SimSmoke, PseudoTerminalCarriesKeystrokesAndOutput)
{
    PtySession pty;
    ASSERT_TRUE(pty.start({"sh", "-c", "stty -echo; printf 'name? '; read n; echo \"hello <$n>\"; exit 3"}));
    ASSERT_TRUE(pty.waitFor("name? ", 5000)) << pty.output();
    ASSERT_TRUE(pty.sendLine("bob"));
    ASSERT_TRUE(pty.waitFor("hello <bob>", 5000)) << pty.output();
    ASSERT_TRUE(pty.waitExit(5000));
    EXPECT_EQ(pty.exitCode(), 3);
}

TEST_F(SimSmoke, RunProgramBoundsItsTimeAndPassesInput)
{
    RunOptions options;
    options.stdinText = "abc\n";
    options.env = {"RXMT_E2E_PROBE=42"};
    options.timeoutMs = 5000;
    ProcessResult r = runProgram({"sh", "-c", "read x; echo \"$x $RXMT_E2E_PROBE\"; echo err >&2; exit 4"}, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "abc 42\n");
    EXPECT_EQ(r.err, "err\n");

    options.stdinText.clear();
    options.timeoutMs = 300;
    ProcessResult slow = runProgram({"sleep", "20"}, options);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.signal, SIGKILL);
}
