// The simulated receivers and the end-to-end harness, checked on their own:
// requests built here from their byte tables (SHA-1 from OpenSSL), answers
// and records checked byte by byte. Runs inside a private network namespace.
#include "Clock.h"
#include "Harness.h"

#include "core/ByteOrder.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The MAC given to most simulators here. mac5() turns it into the bytes that signed requests are
// keyed to and that decoded replies are compared with.
const char* const kMac5 = "02-48-17-a5-00-05";
// Waits: an expected reply may take long on a loaded machine (the simulators
// are Python processes); an expected silence is given a short window.
const int kReplyMs = 5000;
// Every check for no reply waits this long. A reply slower than 400 ms would slip past such a
// check unseen, while kReplyMs bounds the wait only when a reply is due.
const int kSilenceMs = 400;

// Parsed from kMac5 again on each call, so callers need no shared state.
Bytes mac5() { return parseMac(kMac5); }

class SimSmoke : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }
};

// Starts sim with MAC kMac5 on command port 9100 and the extra options.
::testing::AssertionResult startOnPort9100(Simulator& sim, const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {"--mac", kMac5, "--command-port", "9100"};
    args.insert(args.end(), extra.begin(), extra.end());
    // Returning an AssertionResult lets the caller's ASSERT_TRUE print the simulator log without
    // repeating << sim.log() at every call.
    if (sim.start(args)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simulator did not start: " << sim.log();
}

// Builds the signed command 0x80 0x02 for kMac5, the status query whose 94-byte reply other tests
// check. The caller picks acceptance or refusal by matching or missing the simulator's current
// password.
Bytes statusRequest(const std::string& password, uint16_t random = 0x0101)
{
    return signedRequest(0x80, 0x02, {}, mac5(), password, random);
}

}  // namespace

TEST_F(SimSmoke, QueryByAddressAnswersWithTheDiscoveryReply)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--model", "T8VCA", "--mac", kMac5, "--command-port", "9100", "--netmask",
                           "255.255.0.0", "--gateway", "127.0.0.254", "--set", "fpga_version=7"}))
        << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    // These request bytes are kept so they can be compared with what the simulator recorded.
    Bytes request = discoveryRequest(0x1234);
    ASSERT_TRUE(peer.sendTo("127.0.0.5", 8264, request));

    Bytes reply;
    std::string from;
    uint16_t fromPort = 0;
    ASSERT_TRUE(peer.receive(reply, kReplyMs, &from, &fromPort));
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
    // Read by raw offset: the value set with --set fpga_version=7 is expected at byte 18 of the
    // reply.
    EXPECT_EQ(reply[18], 7);

    // Waits until the record holds one datagram before reading it, so the check does not depend on
    // when the simulator writes its record relative to sending the reply.
    ASSERT_TRUE(sim.waitForDatagrams(1, kReplyMs));
    std::vector<RecordedDatagram> got = sim.datagrams();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].role, "query");
    EXPECT_EQ(got[0].localPort, 8264);
    EXPECT_EQ(got[0].peer, "127.0.0.1");
    // peerPort must equal the port this peer was bound to, which ties the record to this exact
    // sender.
    EXPECT_EQ(got[0].peerPort, peer.localPort());
    EXPECT_EQ(got[0].verdict, "ok");
    EXPECT_EQ(got[0].bytes, request);

    // A second simulator on an address the running one already uses must fail to start, and its
    // log must contain the bind error text.
    Simulator twin("127.0.0.5");
    EXPECT_FALSE(twin.start({"--mac", kMac5}));
    EXPECT_NE(twin.log().find("Address already in use"), std::string::npos) << twin.log();
}

// Each of the four requests differs from a good one in a single way. Every one must get no reply
// within kSilenceMs and be recorded with role query and verdict bad-request.
TEST_F(SimSmoke, MalformedDiscoveryRequestsGetNoReply)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5})) << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    Bytes wrongDigest = discoveryRequest(7);
    // One bit of byte 23 is flipped, leaving the length and the first byte intact, so only a check
    // of the content can reject this request.
    wrongDigest[23] ^= 1;
    Bytes wrongFirstByte = discoveryRequest(7);
    wrongFirstByte[0] = 0x81;
    Bytes longer = discoveryRequest(7);
    // One byte longer and one byte shorter: both lengths must be rejected, not only the exact good
    // length accepted.
    longer.push_back(0);
    Bytes shorter = discoveryRequest(7);
    shorter.pop_back();
    for (const Bytes& request : {wrongDigest, wrongFirstByte, longer, shorter}) {
        ASSERT_TRUE(peer.sendTo("127.0.0.5", 8264, request));
        Bytes reply;
        // Each silence check costs kSilenceMs, so this loop takes about 4 × 400 = 1600 ms.
        EXPECT_FALSE(peer.receive(reply, kSilenceMs)) << "answered " << toHex(request);
    }
    ASSERT_TRUE(sim.waitForDatagrams(4, kReplyMs));
    // filterDatagrams keeps the records matching both role and verdict. All four must be there,
    // one for each malformed request.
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

    // Keyed by sender address. If one simulator replied twice, its entry would be overwritten and
    // the other address would be missing, so the count checks below would fail.
    std::map<std::string, DiscoveryReplyFields> replies;
    for (int i = 0; i < 2; ++i) {
        Bytes reply;
        std::string from;
        uint16_t fromPort = 0;
        ASSERT_TRUE(peer.receive(reply, kReplyMs, &from, &fromPort)) << "replies so far: " << replies.size();
        EXPECT_EQ(fromPort, 2048);
        // replies[from] creates the entry and the reply is decoded into it in place.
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
    // A third datagram within kSilenceMs would mean a duplicate reply or a reply from somewhere
    // else.
    EXPECT_FALSE(peer.receive(extra, kSilenceMs)) << "a third reply: " << toHex(extra);

    for (Simulator* sim : {&a, &b}) {
        ASSERT_TRUE(sim->waitForDatagrams(1, kReplyMs));
        std::vector<RecordedDatagram> got = sim->datagrams();
        ASSERT_EQ(got.size(), 1u);
        // A received broadcast is recorded under its own role, broadcast_rx, not query as in the
        // unicast test.
        EXPECT_EQ(got[0].role, "broadcast_rx");
        EXPECT_EQ(got[0].localPort, 2048);
    }
}

// The status options given at start must appear at fixed offsets in the 94-byte reply: lock at 2,
// signal level at 24 as a signed word, and the packet counter from 46.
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
    ASSERT_TRUE(peer.receive(reply, kReplyMs, &from, &fromPort));
    EXPECT_EQ(from, "127.0.0.5");
    EXPECT_EQ(fromPort, 9100);
    ASSERT_EQ(reply.size(), 94u);
    EXPECT_EQ(reply[0], 0x80);
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(getU16be(reply.data() + 2), 1);
    // Read as unsigned, then cast to int16_t: -60 travels as 0xFFC4 (65536 - 60 = 65476), and the
    // cast gives back the sign.
    EXPECT_EQ(static_cast<int16_t>(getU16be(reply.data() + 24)), -60);
    // Counters: four big-endian words, the least significant first.
    EXPECT_EQ(getU16be(reply.data() + 46), 1);
    // With 65537 = 0x0001_0001, the least significant word at 46 and the next one at 48 are both
    // 1, and the word at 50 is 0.
    EXPECT_EQ(getU16be(reply.data() + 48), 1);
    EXPECT_EQ(getU16be(reply.data() + 50), 0);
}

// Each case changes one thing in a request the simulator would accept. Only the unchanged request
// gets an answer, and the record must show each case's verdict in order.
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
    // The accepted request, built with random 0x4242. The copies below differ from it by one bit
    // or one byte only.
    Bytes good = signedRequest(0x80, 0x02, {}, mac5(), "s3cret", 0x4242);
    Bytes flippedSignature = good;
    // A single-bit change in byte 10 must already fail the signature check.
    flippedSignature[10] ^= 0x01;
    Bytes flippedRandom = good;
    flippedRandom[2] ^= 0x80;
    // Dropping the last byte must be reported as bad-length, a different verdict from a signature
    // failure.
    Bytes truncated(good.begin(), good.end() - 1);
    // The accepted request comes last. If the simulator simply ignored this peer, the silence
    // checks would pass but this final case would fail.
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
        const bool ok = std::string(cases[i].verdict) == "ok";
        Bytes reply;
        // receive must return true exactly when a reply is expected. The silent cases wait only
        // kSilenceMs.
        EXPECT_EQ(peer.receive(reply, ok ? kReplyMs : kSilenceMs), ok);
        // The record grows by one entry per case, so entry i is this case's request. Waiting for i
        // + 1 entries keeps the index valid.
        ASSERT_TRUE(sim.waitForDatagrams(i + 1, kReplyMs));
        EXPECT_EQ(sim.datagrams()[i].verdict, cases[i].verdict);
    }
}

// Four datagrams of different shapes go to the command port. The record must keep them in send
// order, with sequence numbers counting from 1 and a verdict for each.
TEST_F(SimSmoke, RecordKeepsEveryDatagramInOrder)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(startOnPort9100(sim, {}));
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    // A single byte; a four-byte frame whose command byte 0x63 is expected to be unknown; 1500
    // bytes of 0xAB; and a status request signed with an empty password, which a simulator started
    // without --password accepts.
    std::vector<Bytes> sent = {Bytes{0x01}, Bytes{0x80, 0x63, 0, 0}, Bytes(1500, 0xAB),
                               signedRequest(0x80, 0x02, {}, mac5(), "", 1)};
    for (const Bytes& d : sent) ASSERT_TRUE(peer.sendTo("127.0.0.5", 9100, d));
    ASSERT_TRUE(sim.waitForDatagrams(sent.size(), kReplyMs));
    std::vector<RecordedDatagram> got = sim.datagrams();
    ASSERT_EQ(got.size(), sent.size());
    // The 1500-byte datagram is expected as unknown-command, not bad-length.
    const char* verdicts[] = {"bad-length", "unknown-command", "unknown-command", "ok"};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        // seq counts from 1, so entry i carries i + 1.
        EXPECT_EQ(got[i].seq, static_cast<int>(i + 1));
        EXPECT_EQ(got[i].role, "command");
        EXPECT_EQ(got[i].local, "127.0.0.5");
        EXPECT_EQ(got[i].localPort, 9100);
        EXPECT_EQ(got[i].peerPort, peer.localPort());
        EXPECT_EQ(got[i].bytes, sent[i]);
        EXPECT_EQ(got[i].verdict, verdicts[i]);
    }
    // Only the last datagram was a valid status command, so the status counter in the simulator
    // state reads 1.
    EXPECT_EQ(sim.stateValue("count.status"), "1");
}

// A T6 simulator broadcasts its status packet to port 6516 every 200 ms, and it answers the
// six-byte poll on port 8209 with the same packet.
TEST_F(SimSmoke, OtherFamiliesAnswerTheGenericPollAndBroadcastTheirStatus)
{
    Simulator t6("127.0.0.7");
    ASSERT_TRUE(t6.start({"--model", "T6", "--mac", "02:48:17:00:70:07", "--status-broadcast-port", "6516",
                          "--status-broadcast-interval-ms", "200"}))
        << t6.log();
    UdpPeer listener;
    // Listens on the broadcast port before anything else is sent. With a 200 ms interval, a packet
    // is due well within kReplyMs.
    ASSERT_TRUE(listener.open("0.0.0.0", 6516, false, true));
    Bytes packet;
    std::string from;
    ASSERT_TRUE(listener.receive(packet, kReplyMs, &from));
    EXPECT_EQ(from, "127.0.0.7");
    // The status packet is 424 bytes. Byte 32 is expected to hold 112, and bytes 34 to 39 the MAC
    // given at start.
    ASSERT_EQ(packet.size(), 424u);
    EXPECT_EQ(packet[32], 112);
    EXPECT_EQ(Bytes(packet.begin() + 34, packet.begin() + 40), parseMac("02:48:17:00:70:07"));

    UdpPeer poller;
    ASSERT_TRUE(poller.open("127.0.0.1"));
    // The poll is exactly these six ASCII bytes.
    const std::string poll = "GGHHII";
    ASSERT_TRUE(poller.sendTo("127.0.0.7", 8209, Bytes(poll.begin(), poll.end())));
    Bytes reply;
    uint16_t fromPort = 0;
    ASSERT_TRUE(poller.receive(reply, kReplyMs, &from, &fromPort));
    EXPECT_EQ(fromPort, 8209);
    // The poll reply must be byte for byte the packet caught from the broadcast.
    EXPECT_EQ(reply, packet);
    // Anything but the six poll bytes is not a poll.
    ASSERT_TRUE(poller.sendTo("127.0.0.7", 8209, Bytes(poll.begin(), poll.end() - 1)));
    EXPECT_FALSE(poller.receive(reply, kSilenceMs));

    // The record holds the packets sent as well, marked as such.
    std::vector<RecordedDatagram> sent = filterDatagrams(t6.datagrams(), "status_broadcast", "sent");
    // Broadcasts keep arriving every 200 ms, so only the first sent record is checked. The list is
    // known to be non-empty, but its size is not fixed.
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(sent[0].local, "127.0.0.7");
    EXPECT_EQ(sent[0].peer, "255.255.255.255");
    EXPECT_EQ(sent[0].peerPort, 6516);
    EXPECT_EQ(sent[0].bytes, packet);
    // Without a verdict filter, both polls come back with the good one first. The five-byte one
    // was recorded as bad-request.
    std::vector<RecordedDatagram> polls = filterDatagrams(t6.datagrams(), "poll");
    ASSERT_EQ(polls.size(), 2u);
    EXPECT_FALSE(polls[0].sent);
    EXPECT_EQ(polls[1].verdict, "bad-request");
}

// Runs the simulator script directly and checks the exit code and an error text on stderr for each
// set of arguments.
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
        // python3 -S skips importing the site module at start-up.
        std::vector<std::string> argv = {"python3", "-S", simScript()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunOptions options;
        // Allows up to 60 s for each run; timedOut is still expected to stay false.
        options.timeoutMs = 60000;
        ProcessResult r = runProgram(argv, options);
        // The last argument names the case in the failure trace; for the self-test it is the only
        // argument.
        SCOPED_TRACE(c.args.back());
        ASSERT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errorText), std::string::npos) << r.err;
    }
}

// A shell script under a pseudo-terminal prompts, reads a line, greets with it and exits with 3.
TEST_F(SimSmoke, PseudoTerminalCarriesKeystrokesAndOutput)
{
    PtySession pty;
    // stty -echo stops the terminal from echoing the typed line, so "bob" shows up in the output
    // only inside the greeting.
    ASSERT_TRUE(pty.start({"sh", "-c", "stty -echo; printf 'name? '; read n; echo \"hello <$n>\"; exit 3"}));
    ASSERT_TRUE(pty.waitFor("name? ", 5000)) << pty.output();
    ASSERT_TRUE(pty.sendLine("bob"));
    ASSERT_TRUE(pty.waitFor("hello <bob>", 5000)) << pty.output();
    // exitCode is read only after waitExit has seen the process end.
    ASSERT_TRUE(pty.waitExit(5000));
    EXPECT_EQ(pty.exitCode(), 3);
}

// runProgram gets stdin text and one extra environment variable, and must return stdout, stderr
// and the exit code separately. A second run must be killed at its time limit.
TEST_F(SimSmoke, RunProgramBoundsItsTimeAndPassesInput)
{
    RunOptions options;
    options.stdinText = "abc\n";
    options.env = {"RXMT_E2E_PROBE=42"};
    options.timeoutMs = 5000;
    // The script echoes the stdin line and the variable, writes "err" to stderr and exits with 4.
    ProcessResult r = runProgram({"sh", "-c", "read x; echo \"$x $RXMT_E2E_PROBE\"; echo err >&2; exit 4"}, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "abc 42\n");
    EXPECT_EQ(r.err, "err\n");

    // The same options object is reused with stdin emptied and a 300 ms limit, which sleep 20
    // overruns.
    options.stdinText.clear();
    options.timeoutMs = 300;
    ProcessResult slow = runProgram({"sleep", "20"}, options);
    EXPECT_TRUE(slow.timedOut);
    // A timeout is expected to end the child with SIGKILL, reported in signal.
    EXPECT_EQ(slow.signal, SIGKILL);
}

// A password-change request is enciphered with a transfer key. The simulator must accept it only
// when its own key, from the environment or built in, matches the one used.
TEST_F(SimSmoke, PasswordChangeIsDecipheredWithTheTransferKey)
{
    const uint8_t otherKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    struct Case {
        const char* name;
        std::vector<std::string> env;  // empty: the built-in transfer key
        const uint8_t* key;            // key the request is enciphered with
        bool accepted;
    };
    // The third case enciphers with the built-in key while the simulator is given the other key,
    // so the change must be refused.
    const std::vector<Case> cases = {
        {"built-in key on both sides", {}, DEFAULT_TRANSFER_KEY, true},
        {"key from the environment", {"RXMT_TRANSFER_KEY=00112233445566778899aabbccddeeff"}, otherKey, true},
        {"built-in key against another", {"RXMT_TRANSFER_KEY=00112233445566778899aabbccddeeff"},
         DEFAULT_TRANSFER_KEY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim("127.0.0.5");
        sim.setEnvironment(c.env, {"RXMT_TRANSFER_KEY", "RXMT_TRANSFER_ADDEND"});
        ASSERT_TRUE(sim.start({"--mac", kMac5, "--password", "old", "--command-port", "9100"})) << sim.log();
        UdpPeer peer;
        ASSERT_TRUE(peer.open("127.0.0.1"));

        // Nine characters: only the first eight count.
        Bytes request = passwordChangeRequest(mac5(), "n3w-pass9", c.key, 0x5151);
        // An accepted change is answered with one echo of the request; a refused one gets silence.
        std::vector<Arrival> echo =
            exchange(peer, "127.0.0.5", 9100, request, c.accepted ? kReplyMs : kSilenceMs, 1);
        ASSERT_EQ(echo.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(echo[0].bytes, request);
        }
        // After a refusal the old password stays in the state unchanged.
        EXPECT_EQ(sim.stateValue("password"), c.accepted ? "n3w-pass" : "old");

        const std::string answeredWith = c.accepted ? "n3w-pass" : "old";
        const std::string refusedWith = c.accepted ? "old" : "n3w-pass";
        // Both passwords are tried: the one that must fail gets silence, and the other gets a
        // 94-byte status reply.
        EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest(refusedWith), kSilenceMs).size(), 0u);
        std::vector<Arrival> status = exchange(peer, "127.0.0.5", 9100, statusRequest(answeredWith), kReplyMs, 1);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].bytes.size(), 94u);
        // front() is the first command record, the password change itself. A refusal is recorded
        // as bad-password-block.
        EXPECT_EQ(filterDatagrams(sim.datagrams(), "command").front().verdict,
                  c.accepted ? "ok" : "bad-password-block");
    }
}

// A reset command is echoed, and then the simulator answers nothing for --reset-silence-ms (1500
// ms). A factory reset afterwards replaces the password with the --factory-password value.
TEST_F(SimSmoke, ResetSilencesForAWhileAndFactoryResetRestoresThePassword)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(sim.start({"--mac", kMac5, "--password", "pw", "--factory-password", "factory",
                           "--command-port", "9100", "--reset-silence-ms", "1500"}))
        << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    // Command 0x0B, signed with the current password, must be echoed back whole. The count.reset
    // check at the end confirms it was taken as a reset.
    Bytes reset = signedRequest(0x80, 0x0B, {}, mac5(), "pw", 0x0B0B);
    std::vector<Arrival> echo = exchange(peer, "127.0.0.5", 9100, reset, kReplyMs, 1);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].bytes, reset);
    // The wait below is measured from here: 1600 ms leaves 100 ms beyond the 1500 ms silence.
    long long rebooting = nowMs();
    // A status request within 200 ms of the reset must go unanswered.
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest("pw"), 200).size(), 0u);
    // Sleeps until rebooting + 1600 ms, turning the milliseconds left into microseconds for
    // usleep.
    usleep(static_cast<useconds_t>(msLeft(rebooting + 1600)) * 1000);
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest("pw"), kReplyMs, 1).size(), 1u);

    Bytes factory = signedRequest(0x80, 0x04, {}, mac5(), "pw", 0x0404);
    ASSERT_EQ(exchange(peer, "127.0.0.5", 9100, factory, kReplyMs, 1).size(), 1u);
    // After the factory reset, the old password is refused and only "factory" is answered.
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest("pw"), kSilenceMs).size(), 0u);
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest("factory"), kReplyMs, 1).size(), 1u);
    // Each counter counts one accepted command of its kind.
    EXPECT_EQ(sim.stateValue("count.reset"), "1");
    EXPECT_EQ(sim.stateValue("count.factory_reset"), "1");
}

// Each case starts a simulator with fault options, then checks what comes back on port 9100 to
// either a discovery probe or a signed status command.
TEST_F(SimSmoke, FaultModesShapeTheReplies)
{
    using Check = std::function<void(const std::vector<Arrival>&)>;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool probe;       // the request: the probe, else the signed status command
        size_t datagrams; // how many come back
        Check check;
    };
    // one(n) builds a check for exactly one reply of n bytes.
    auto one = [](size_t length) {
        return [length](const std::vector<Arrival>& got) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].bytes.size(), length);
        };
    };
    auto none = [](const std::vector<Arrival>& got) { EXPECT_EQ(got.size(), 0u); };
    // The normal status reply is 94 bytes, and --trim 1 and --pad 1 shorten or lengthen it by one.
    // --refuse status silences the status command, while the probe under --refuse 2 still gets a
    // 40-byte reply.
    const std::vector<Case> cases = {
        {"no fault", {}, false, 1, one(94)},
        {"silent", {"--silent"}, false, 0, none},
        {"late", {"--delay-ms", "500"}, false, 1,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 1u);
             // With --delay-ms 500, afterMs must be at least 450, leaving 50 ms of slack for
             // timers.
             EXPECT_GE(got[0].afterMs, 450);
         }},
        {"short", {"--trim", "1"}, false, 1, one(93)},
        {"oversized", {"--pad", "1"}, false, 1, one(95)},
        {"wrong command word", {"--wrong-word"}, false, 1,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 1u);
             // A normal status reply has 0x02 at byte 1, so any other value there shows the fault
             // took effect.
             EXPECT_NE(got[0].bytes[1], 0x02);
         }},
        {"refused command", {"--refuse", "status"}, false, 0, none},
        {"refused other command", {"--refuse", "2"}, true, 1, one(40)},
        {"another address and port", {"--reply-from", "127.0.0.9:9555"}, false, 1,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 1u);
             EXPECT_EQ(got[0].from, "127.0.0.9");
             // --reply-from sends the reply from another local address and port, and the peer must
             // see exactly those as from and port.
             EXPECT_EQ(got[0].port, 9555);
         }},
        {"flood before the reply", {"--flood", "3"}, false, 4,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 4u);
             // None of the three flood datagrams may start with 0x80, so none can be mistaken for
             // the status reply that arrives fourth.
             for (size_t i = 0; i < 3; ++i) EXPECT_NE(got[i].bytes[0], 0x80) << i;
             EXPECT_EQ(got[3].bytes.size(), 94u);
         }},
        {"faults on the probe only", {"--silent", "--fault-scope", "probe"}, false, 1, one(94)},
        {"wrong MAC in the probe reply", {"--wrong-mac"}, true, 1,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 1u);
             DiscoveryReplyFields f;
             ASSERT_TRUE(decodeDiscoveryReply(got[0].bytes, f));
             EXPECT_NE(f.mac, mac5());
             // Only the last three bytes may differ: the first three still match kMac5, and the
             // model's code stays 0x0011.
             EXPECT_EQ(Bytes(f.mac.begin(), f.mac.begin() + 3), Bytes({0x02, 0x48, 0x17}));
             EXPECT_EQ(f.deviceCode, 0x0011);
         }},
        {"wrong code in the probe reply", {"--wrong-code"}, true, 1,
         [](const std::vector<Arrival>& got) {
             ASSERT_EQ(got.size(), 1u);
             DiscoveryReplyFields f;
             ASSERT_TRUE(decodeDiscoveryReply(got[0].bytes, f));
             EXPECT_EQ(f.mac, mac5());
             // Only the code changes; the MAC stays kMac5.
             EXPECT_NE(f.deviceCode, 0x0011);
         }},
    };
    // With --fault-scope probe, --silent applies to probes only, so the status command in that
    // case is still answered normally.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim("127.0.0.5");
        ASSERT_TRUE(startOnPort9100(sim, c.args));
        UdpPeer peer;
        ASSERT_TRUE(peer.open("127.0.0.1"));
        Bytes request = c.probe ? discoveryRequest(0x0C0C) : statusRequest("");
        // exchange gets the expected count. It waits kReplyMs when any datagram is due and
        // kSilenceMs when none is.
        c.check(exchange(peer, "127.0.0.5", 9100, request, c.datagrams ? kReplyMs : kSilenceMs, c.datagrams));
    }
}

// --fault-times 2 limits the silent fault to the first two status requests. The third is answered,
// and the record shows the verdict for each.
TEST_F(SimSmoke, FaultsCanHitTheFirstRepliesOnly)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(startOnPort9100(sim, {"--silent", "--fault-times", "2"}));
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest(""), kSilenceMs).size(), 0u);
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest(""), kSilenceMs).size(), 0u);
    EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, statusRequest(""), kReplyMs, 1).size(), 1u);
    std::vector<RecordedDatagram> got = sim.datagrams();
    // Unanswered requests are recorded too, here with verdict silent.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].verdict, "silent");
    EXPECT_EQ(got[2].verdict, "ok");
}

namespace {

// A signed request whose reply is expected; fails the test when none comes.
Bytes ask(UdpPeer& peer, const std::string& address, uint16_t port, const Bytes& request)
{
    // Only the first two bytes of the request go into the failure message, enough to tell which
    // command got no reply.
    std::vector<Arrival> got = exchange(peer, address, port, request, kReplyMs, 1);
    EXPECT_EQ(got.size(), 1u) << "no reply to " << toHex(Bytes(request.begin(), request.begin() + 2));
    // Returns an empty Bytes when nothing came. EXPECT_EQ lets the test go on, so callers still
    // check the size before indexing.
    return got.empty() ? Bytes() : got[0].bytes;
}

Bytes readRequest(uint8_t command, const std::string& password = "")
{
    // Read commands carry no payload. The random field is fixed at 0x2222, and the password
    // defaults to empty, which suits simulators started without --password.
    return signedRequest(0x80, command, {}, mac5(), password, 0x2222);
}

void putAddress(Bytes& b, size_t off, uint8_t a, uint8_t b1, uint8_t c, uint8_t d)
{
    // Writes the four address octets in order from off, so b must already hold at least off + 4
    // bytes.
    b[off] = a;
    b[off + 1] = b1;
    b[off + 2] = c;
    b[off + 3] = d;
}

}  // namespace

// An RF message (command 0x00) must be echoed whole. Reading back with 0x0D must return the same
// 18 payload bytes, and the state must show them decoded.
TEST_F(SimSmoke, RfSettingsAreKeptAndReadBack)
{
    Simulator sim("127.0.0.5");
    ASSERT_TRUE(startOnPort9100(sim, {"--model", "T8VS2"}));
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    // Payload of the RF message: bytes 2 to 19.
    Bytes rf(18, 0);
    putU16be(rf.data() + 0, 27500);
    putU16be(rf.data() + 2, 12346);
    rf[4] = 0x45;  // LNB power, band, tone
    rf[5] = 0x0D;  // auto symbol rate, signal type code 2, ISI
    putU16be(rf.data() + 6, 0xD698);  // -10600: carrier below the LO
    putU16be(rf.data() + 8, 3);
    // The word is 0xFFFF, yet rf.gold_code is expected as 262143, more than one 16-bit word can
    // hold, so that value is not taken from this word alone.
    putU16be(rf.data() + 10, 0xFFFF);
    putU16be(rf.data() + 12, 300);
    putU16be(rf.data() + 14, 255);
    putU16be(rf.data() + 16, 5);
    Bytes message = signedRequest(0x80, 0x00, rf, mac5(), "", 0x3333);
    // 18 payload bytes make a 42-byte message, so signing adds 24 bytes around the payload; the
    // later tests rely on the same 24.
    ASSERT_EQ(message.size(), 42u);
    EXPECT_EQ(ask(peer, "127.0.0.5", 9100, message), message);

    // The read reply is the two command bytes 0x80 0x0D followed by the 18 stored bytes, 20 bytes
    // in all.
    Bytes reply = ask(peer, "127.0.0.5", 9100, readRequest(0x0D));
    ASSERT_EQ(reply.size(), 20u);
    EXPECT_EQ(reply[0], 0x80);
    EXPECT_EQ(reply[1], 0x0D);
    EXPECT_EQ(Bytes(reply.begin() + 2, reply.end()), rf);

    std::map<std::string, std::string> state = sim.state();
    EXPECT_EQ(state["rf.symbol_rate"], "27500");
    EXPECT_EQ(state["rf.lband_tenths"], "12346");
    EXPECT_EQ(state["rf.lo"], "-10600");
    EXPECT_EQ(state["rf.gold_code"], "262143");
    EXPECT_EQ(state["rf.signal_type_code"], "2");
    EXPECT_EQ(state["rf.band_switching_tone"], "1");
    EXPECT_EQ(state["rf.polarity"], "0");
}

TEST_F(SimSmoke, NetworkSettingsMoveTheReceiver)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool moves;
    };
    const std::vector<Case> cases = {{"moves", {}, true}, {"stays when told to", {"--no-network-move"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim("127.0.0.5");
        ASSERT_TRUE(startOnPort9100(sim, c.args));
        UdpPeer peer;
        ASSERT_TRUE(peer.open("127.0.0.1"));

        // 16 payload bytes: address, netmask and gateway at four octets each, then the command
        // port and a flags word; 40 bytes once signed.
        Bytes net(16, 0);
        putAddress(net, 0, 127, 0, 0, 8);
        putAddress(net, 4, 255, 255, 255, 0);
        putAddress(net, 8, 127, 0, 0, 254);
        putU16be(net.data() + 12, 9300);
        putU16be(net.data() + 14, 0x0006);  // IGMP and DHCP
        Bytes message = signedRequest(0x80, 0x01, net, mac5(), "", 0x4444);
        ASSERT_EQ(message.size(), 40u);
        std::vector<Arrival> echo = exchange(peer, "127.0.0.5", 9100, message, kReplyMs, 1);
        ASSERT_EQ(echo.size(), 1u);
        EXPECT_EQ(echo[0].from, "127.0.0.5");  // the echo comes from where the request went
        EXPECT_EQ(echo[0].port, 9100);

        // here, gone and port say where the simulator must answer after the message and where it
        // must stay silent.
        const std::string here = c.moves ? "127.0.0.8" : "127.0.0.5";
        const std::string gone = c.moves ? "127.0.0.5" : "127.0.0.8";
        const uint16_t port = c.moves ? 9300 : 9100;
        EXPECT_EQ(exchange(peer, gone, c.moves ? 9100 : 9300, discoveryRequest(1), kSilenceMs).size(), 0u);
        DiscoveryReplyFields f;
        ASSERT_TRUE(decodeDiscoveryReply(ask(peer, here, port, discoveryRequest(2)), f));
        EXPECT_EQ(f.address, here);
        EXPECT_EQ(f.commandPort, port);
        EXPECT_EQ(f.netmask, "255.255.255.0");
        EXPECT_EQ(f.gateway, "127.0.0.254");
        // Discovery on port 8264 at the current address must also report the current command port.
        ASSERT_TRUE(decodeDiscoveryReply(ask(peer, here, 8264, discoveryRequest(3)), f));
        EXPECT_EQ(f.commandPort, port);

        Bytes reply = ask(peer, here, port, readRequest(0x0E));
        ASSERT_EQ(reply.size(), 18u);
        EXPECT_EQ(reply[1], 0x0E);
        EXPECT_EQ(Bytes(reply.begin() + 2, reply.begin() + 6), fromHex(c.moves ? "7f000008" : "7f000005"));
        // Netmask and gateway, reply bytes 6 to 13, must equal payload bytes 4 to 11 as sent,
        // whether or not the address moved.
        EXPECT_EQ(Bytes(reply.begin() + 6, reply.end() - 4), Bytes(net.begin() + 4, net.begin() + 12));
        EXPECT_EQ(getU16be(reply.data() + 14), port);
        // The flags word is kept even when the move is refused.
        EXPECT_EQ(getU16be(reply.data() + 16), 0x0006);
        EXPECT_EQ(sim.stateValue("address"), here);
    }
}

// For each model, a video-program table (0x06) is echoed and read back with 0x07. Then a remap
// table (0x09) is accepted only at the model's own length and read back with 0x0A.
TEST_F(SimSmoke, VideoProgramsAndRemapRulesAreKeptAndReadBack)
{
    struct Case {
        const char* model;
        size_t remapLength;  // the model's form
        size_t otherLength;  // the other form, not accepted
    };
    // T8V takes the 282-byte remap message and T8M the 442-byte one; each must refuse the other's
    // length.
    for (const Case& c : {Case{"T8V", 282, 442}, Case{"T8M", 442, 282}}) {
        SCOPED_TRACE(c.model);
        Simulator sim("127.0.0.5");
        ASSERT_TRUE(startOnPort9100(sim, {"--model", c.model}));
        UdpPeer peer;
        ASSERT_TRUE(peer.open("127.0.0.1"));

        // 488 payload bytes: an 8-byte header, then 16 entries of 30 bytes each, since 8 + 16 × 30
        // = 488.
        Bytes programs(488, 0);
        putU16be(programs.data() + 0, 3);
        putAddress(programs, 2, 127, 0, 0, 200);
        putU16be(programs.data() + 6, 5000);
        size_t e = 8 + 30 * 15;  // the last entry
        putU16be(programs.data() + e, 130);
        putU16be(programs.data() + e + 2, 0x00A0);
        putU16be(programs.data() + e + 4, 1234);
        putU16be(programs.data() + e + 28, 8190);
        Bytes message = signedRequest(0x80, 0x06, programs, mac5(), "", 0x5555);
        // 488 + 24 = 512.
        ASSERT_EQ(message.size(), 512u);
        EXPECT_EQ(ask(peer, "127.0.0.5", 9100, message), message);
        Bytes reply = ask(peer, "127.0.0.5", 9100, readRequest(0x07));
        ASSERT_EQ(reply.size(), 490u);
        EXPECT_EQ(Bytes(reply.begin() + 2, reply.end()), programs);
        // The state numbers entries from 0, so the entry at 8 + 30 × 15 is programs.15.
        EXPECT_EQ(sim.stateValue("vprogram.programs.15.number"), "1234");
        EXPECT_EQ(sim.stateValue("vprogram.programs.15.pids.7"), "8190");

        // The remap payload is the message length minus the 24 signing bytes, and the read reply
        // adds back only the 2 command bytes. For T8V that is 282 − 24 = 258 bytes and a reply of
        // 260 = 282 − 22.
        Bytes rules(c.remapLength - 24, 0);
        putU16be(rules.data(), 2);
        putU16be(rules.data() + 2, 1);  // rule 0: Normal
        putAddress(rules, 6, 239, 1, 2, 3);
        // A zero-filled payload of the other model's length must be refused in silence before the
        // right one is sent.
        Bytes wrongForm = signedRequest(0x80, 0x09, Bytes(c.otherLength - 24, 0), mac5(), "", 0x6666);
        EXPECT_EQ(exchange(peer, "127.0.0.5", 9100, wrongForm, kSilenceMs).size(), 0u);
        message = signedRequest(0x80, 0x09, rules, mac5(), "", 0x6666);
        EXPECT_EQ(ask(peer, "127.0.0.5", 9100, message), message);
        reply = ask(peer, "127.0.0.5", 9100, readRequest(0x0A));
        ASSERT_EQ(reply.size(), c.remapLength - 22);
        EXPECT_EQ(Bytes(reply.begin() + 2, reply.end()), rules);
        // Rule 0's original address, written at payload offset 6, shows as dotted text, and the
        // first word 2 shows as remap.enable.
        EXPECT_EQ(sim.stateValue("remap.rules.0.original"), "239.1.2.3");
        EXPECT_EQ(sim.stateValue("remap.enable"), "2");
    }
}

// Values given through a JSON configuration instead of options must reach the RF read, the
// stream-information reply (0x05) and the SDT section reply (0x08).
TEST_F(SimSmoke, StreamInformationAndProgramNamesComeFromTheConfiguration)
{
    Simulator sim("127.0.0.5");
    const std::string config = R"({
      "mac": "02-48-17-a5-00-05", "command_port": 9100, "model": "T8VCA",
      "rf": {"symbol_rate": 30000, "lband_mhz": 1234.5},
      "stream_info": {"101": {"scrambled": 1, "pmt_pid": 4096, "data_pid": 512, "pcr_pid": 513,
                              "audio": [{"pid": 514, "lang": "eng", "type": 3}],
                              "teletext_pid": 515, "teletext_lang": "de"}},
      "sdt": {"sections": [[{"id": 101, "type": 1, "provider": "Prov", "name": "One", "free_ca": 1}],
                           [{"id": 7, "type": 2, "provider": "P2", "name": "Two"}]]}
    })";
    ASSERT_TRUE(sim.startWithConfig(config)) << sim.log();
    UdpPeer peer;
    ASSERT_TRUE(peer.open("127.0.0.1"));

    Bytes rf = ask(peer, "127.0.0.5", 9100, readRequest(0x0D));
    ASSERT_EQ(rf.size(), 20u);
    EXPECT_EQ(getU16be(rf.data() + 2), 30000);
    // lband_mhz 1234.5 reads back as 12345, in tenths as the state name rf.lband_tenths says.
    EXPECT_EQ(getU16be(rf.data() + 4), 12345);

    Bytes which(4, 0);
    // Request payload: the word 130, then 101, the service id that the configuration's stream_info
    // is keyed by.
    putU16be(which.data(), 130);
    putU16be(which.data() + 2, 101);
    Bytes info = ask(peer, "127.0.0.5", 9100, signedRequest(0x80, 0x05, which, mac5(), "", 0x7777));
    // The reply is 217 bytes. The checks pick configured fields at fixed offsets: scrambled at 6,
    // pmt_pid at 10, data_pid at 16, the first audio pid at 20 with its language and type at 84 to
    // 87, and teletext at 212 to 216.
    ASSERT_EQ(info.size(), 217u);
    EXPECT_EQ(getU16be(info.data() + 6), 1);
    EXPECT_EQ(getU16be(info.data() + 10), 4096);
    EXPECT_EQ(getU16be(info.data() + 16), 512);
    EXPECT_EQ(getU16be(info.data() + 20), 514);
    EXPECT_EQ(std::string(info.begin() + 84, info.begin() + 87), "eng");
    EXPECT_EQ(info[87], 3);
    EXPECT_EQ(getU16be(info.data() + 212), 515);
    // The two-letter teletext language fills a three-byte field, padded with one zero byte.
    EXPECT_EQ(std::string(info.begin() + 214, info.begin() + 217), std::string("de\0", 3));

    for (uint16_t section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        Bytes wanted(4, 0);
        // The same 0x42 is expected as the first byte of the returned section.
        putU16be(wanted.data(), 0x0042);
        putU16be(wanted.data() + 2, section);
        Bytes sdt = ask(peer, "127.0.0.5", 9100, signedRequest(0x80, 0x08, wanted, mac5(), "", 0x8888));
        // Each section reply is 1048 bytes, and the word at 10 gives how much of it the section
        // fills.
        ASSERT_EQ(sdt.size(), 1048u);
        EXPECT_EQ(getU16be(sdt.data() + 12), section);
        EXPECT_EQ(getU16be(sdt.data() + 14), 1);
        const uint8_t* sec = sdt.data() + 16;
        EXPECT_EQ(sec[0], 0x42);
        size_t size = getU16be(sdt.data() + 10);
        // The 12-bit length in section bytes 1 and 2 counts only what follows them, so the whole
        // section is 3 bytes longer.
        EXPECT_EQ(size, 3u + (((sec[1] & 0x0F) << 8) | sec[2]));
        EXPECT_EQ(sec[6], section);
        // The one service of the section, read from byte 27.
        const uint8_t* svc = sdt.data() + 27;
        EXPECT_EQ(getU16be(svc), section == 0 ? 101 : 7);
        // Bit 4 of svc[3] is the free-CA flag, expected set only for service 101, which is
        // configured with free_ca 1.
        EXPECT_EQ((svc[3] >> 4) & 1, section == 0 ? 1 : 0);
        size_t loop = ((svc[3] & 0x0F) << 8) | svc[4];
        // The section is 11 header bytes, this service's 5 fixed bytes, its descriptor loop and 4
        // trailing CRC bytes, so the size is 15 + 5 + loop.
        EXPECT_EQ(size, 15u + 5u + loop);
        // 0x48 is the service descriptor tag. Byte 8 is the provider name length, and the name
        // follows it.
        EXPECT_EQ(svc[5], 0x48);
        const std::string provider = section == 0 ? "Prov" : "P2";
        EXPECT_EQ(svc[8], provider.size());
        EXPECT_EQ(std::string(svc + 9, svc + 9 + provider.size()), provider);
    }
}
