// The T8 command transport of the library against a simulated receiver:
// login, the probe, password change, reset and factory reset, with every
// request the simulator recorded checked byte by byte (signatures recomputed
// with OpenSSL's SHA-1, TEA written out apart from the library). Runs inside
// a private network namespace.
#include "Clock.h"
#include "Harness.h"

#include "core/Receiver.h"
#include "core/ReceiverSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// The simulator listens on this address, and startReceiver builds the receiver object by querying
// it there; the stray-datagram test starts a second simulator on a neighbouring address instead.
const char* const kAddress = "127.0.0.7";
// Passed to the simulator as its MAC and compared with the receiver object's RECEIVER_MAC, so the
// object is known to come from this simulator's answer.
const char* const kMacText = "02-48-17-5e-00-07";
// A transfer key other than the built-in one, shared with the simulator
// through its environment.
const char* const kTransferKeyHex = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The parsed MAC serves as the signing input for signatureValid and as the expected first six
// plaintext bytes of a deciphered password change.
Bytes mac() { return parseMac(kMacText); }

// Each test owns one simulator and at most one receiver object; TearDown disconnects the receiver,
// and the simulator is stopped either by the test itself or by its own destruction.
class T8TransportE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // Starts the simulator (a T8V unless args name another model) and makes
    // the receiver object from its answer to the query by address.
    void startReceiver(const std::vector<std::string>& args, bool connect = true)
    {
        // The fixed model and MAC come first and the test's arguments follow them.
        std::vector<std::string> all = {"--model", "T8V", "--mac", kMacText};
        all.insert(all.end(), args.begin(), args.end());
        // The environment must be set before start so the simulator process sees the same transfer
        // key that transferKey() gives the library.
        sim.setEnvironment({std::string("RXMT_TRANSFER_KEY=") + kTransferKeyHex});
        ASSERT_TRUE(sim.start(all)) << sim.log();
        ReceiverSearch search;
        // The Receiver is taken over from the raw pointer getRemote returns; a null result fails
        // the test here before any dereference.
        receiver.reset(search.getRemote(kAddress, 5000, 1, 2));
        ASSERT_NE(receiver, nullptr);
        ASSERT_EQ(receiver->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), kMacText);
        // Passing false leaves the command socket unopened, which
        // ProbeWithoutCommandSocketAnswersAtOnce relies on.
        if (connect) {
            KAVIX_ERRORS error = ERR_NONE;
            ASSERT_TRUE(receiver->connect(2, error, false));
        }
    }

    void TearDown() override
    {
        // The receiver is still null when startReceiver failed before getRemote returned, so it is
        // checked before disconnecting.
        if (receiver)
            receiver->disconnect();
    }

    // The requests of one T8 command number the simulator received.
    std::vector<RecordedDatagram> commands(uint8_t number)
    {
        std::vector<RecordedDatagram> out;
        // Only datagrams the simulator filed as "command" count, and the length guard keeps
        // datagrams shorter than two bytes from being indexed.
        for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "command")) {
            if (d.bytes.size() >= 2 && d.bytes[0] == 0x80 && d.bytes[1] == number)
                out.push_back(d);
        }
        return out;
    }

    std::string current(ReceiverParameter p) { return receiver->getParameter(p, CURRENT_PARAMETERS)->asString(); }

    // The 24-byte signed request of `number`: command word, then `random`
    // and the signature, which must check under `password`.
    void expectShortRequest(const RecordedDatagram& d, uint8_t number, const std::string& password)
    {
        // A short request is 24 bytes long; on a mismatch the whole datagram is printed in hex.
        ASSERT_EQ(d.bytes.size(), 24u) << toHex(d.bytes);
        EXPECT_EQ(d.bytes[0], 0x80);
        EXPECT_EQ(d.bytes[1], number);
        EXPECT_TRUE(signatureValid(mac(), password, d.bytes)) << "not signed with \"" << password << "\"";
    }

    Simulator sim{kAddress};
    std::unique_ptr<Receiver> receiver;
};

struct LoginCase {
    const char* name;
    const char* simPassword;
    const char* loginPassword;
    bool accepted;
    // For "Kavix#01-extra" this is "Kavix#01": only the first 8 characters take part in the
    // signature.
    const char* signedWith;  // the first 8 characters of the login password
};

// Lets gtest print a parameter by its case name instead of dumping its bytes.
void PrintTo(const LoginCase& c, std::ostream* out) { *out << c.name; }

class T8Login : public T8TransportE2E, public ::testing::WithParamInterface<LoginCase> {};

}  // namespace

// Login succeeds exactly when the signed status poll is answered; it signs
// with the first 8 characters of the password and tries 4 times.
TEST_P(T8Login, SignsTheStatusPollWithThePassword)
{
    const LoginCase& c = GetParam();
    // These status values are decoded by a successful login and read back below through current().
    startReceiver({"--password", c.simPassword, "--status", "locked_symbol_rate=27500", "--status",
                   "signal_dbm=-60", "--status", "dvb_packets=65537"});
    const long long start = nowMs();
    EXPECT_EQ(receiver->login(c.loginPassword), c.accepted);
    const long long elapsed = nowMs() - start;

    const std::vector<RecordedDatagram> polls = commands(0x02);
    ASSERT_FALSE(polls.empty());
    for (const RecordedDatagram& d : polls) {
        // Every poll is checked, including each retry of a refused login, against the password
        // actually used for signing.
        expectShortRequest(d, 0x02, c.signedWith);
        EXPECT_EQ(d.verdict, c.accepted ? "ok" : "bad-signature");
    }
    if (c.accepted) {
        EXPECT_EQ(polls.size(), 1u);
        EXPECT_EQ(current(LOCKED_SYMBOL_RATE), "27500");
        EXPECT_EQ(current(SIGNAL_STRENGTH_AS_DBM), "-60");
        EXPECT_EQ(current(SIGNAL_STRENGTH_AS_PERCENTAGE), "30.000000");
        EXPECT_EQ(current(TOTAL_DVB_PACKETS_ACCEPTED), "65537");
        EXPECT_FALSE(current(STATUS_TIMESTAMP).empty());
    } else {
        // A refused login makes 4 tries of 2000 ms each, so elapsed time must fall between 7950
        // and 11000 ms.
        EXPECT_EQ(polls.size(), 4u);
        EXPECT_GE(elapsed, 4 * 2000 - 50);
        EXPECT_LT(elapsed, 4 * 2000 + 3000);
        // A status must not be decoded from a poll the simulator refused.
        EXPECT_TRUE(current(LOCKED_SYMBOL_RATE).empty()) << "a refused login decoded a status";
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, T8Login,
                         ::testing::Values(LoginCase{"Right", "abc", "abc", true, "abc"},
                                           LoginCase{"LongerThanEight", "Kavix#01", "Kavix#01-extra", true,
                                                     "Kavix#01"},
                                           LoginCase{"Empty", "", "", true, ""},
                                           LoginCase{"Wrong", "abc", "abd", false, "abd"}),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return info.param.name; });

namespace {

struct ProbeCase {
    const char* name;
    std::vector<std::string> args;
    bool answered;
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class T8Probe : public T8TransportE2E, public ::testing::WithParamInterface<ProbeCase> {};

}  // namespace

// The probe is the unsigned discovery request, sent once; only a 40-byte
// reply with the receiver's own MAC and device code counts.
TEST_P(T8Probe, AcceptsOnlyTheReceiversOwnReply)
{
    const ProbeCase& c = GetParam();
    startReceiver(c.args);
    const long long start = nowMs();
    // When the probe is unanswered, connected returns false only after its full 1500 ms wait, so
    // the accepted window is 1450 to 2500 ms.
    EXPECT_EQ(receiver->connected(1500), c.answered);
    const long long elapsed = nowMs() - start;
    if (!c.answered) {
        EXPECT_GE(elapsed, 1500 - 50);
        EXPECT_LT(elapsed, 1500 + 1000);
    }
    const std::vector<RecordedDatagram> probes = commands(0x0C);
    // Exactly one probe is sent even when the reply is rejected or preceded by other receivers'
    // replies.
    ASSERT_EQ(probes.size(), 1u);
    const Bytes& p = probes[0].bytes;
    ASSERT_EQ(p.size(), 24u);
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], 0x0C);
    // The 24-byte probe is a 4-byte header followed by the 20-byte SHA-1 of those 4 bytes, with no
    // password involved.
    EXPECT_EQ(Bytes(p.begin() + 4, p.end()), sha1(p.data(), 4));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, T8Probe,
    ::testing::Values(ProbeCase{"Own", {}, true},
                      ProbeCase{"WrongMac", {"--wrong-mac", "--fault-scope", "probe"}, false},
                      ProbeCase{"WrongDeviceCode", {"--wrong-code", "--fault-scope", "probe"}, false},
                      ProbeCase{"OtherReceiversFirst",
                                {"--flood", "20", "--flood-kind", "macs", "--fault-scope", "probe"}, true}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST_F(T8TransportE2E, ProbeWithoutCommandSocketAnswersAtOnce)
{
    startReceiver({}, false);
    const long long start = nowMs();
    // Without a command socket the call returns false in under 100 ms and no probe reaches the
    // simulator.
    EXPECT_FALSE(receiver->connected(2000));
    EXPECT_LT(nowMs() - start, 100);
    EXPECT_TRUE(commands(0x0C).empty());
}

// Stray datagrams ahead of the reply are dropped; when no reply matches, the
// four tries still end after four waits.
TEST_F(T8TransportE2E, StrayDatagramsAreDroppedWithoutStretchingTheWait)
{
    // The flood of 200 stray datagrams hits only the first status reply, so the login still
    // succeeds on a single poll.
    startReceiver({"--password", "pw", "--flood", "200", "--fault-scope", "status", "--fault-times", "1"});
    EXPECT_TRUE(receiver->login("pw"));
    EXPECT_EQ(commands(0x02).size(), 1u);
    // The first simulator is stopped before the second one, which answers every status poll with a
    // wrong command word, is started.
    sim.stop();

    Simulator wrong{"127.0.0.8"};
    ASSERT_TRUE(wrong.start({"--model", "T8V", "--mac", kMacText, "--password", "pw", "--flood", "300",
                             "--wrong-word", "--fault-scope", "status"}))
        << wrong.log();
    ReceiverSearch search;
    std::unique_ptr<Receiver> other(search.getRemote("127.0.0.8", 5000, 1, 2));
    ASSERT_NE(other, nullptr);
    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(other->connect(2, error, false));
    unsigned char buffer[Receiver::STATUS_PACKET_SIZE];
    // The 0xEE fill acts as a sentinel: any refused reply copied into the buffer would overwrite
    // it.
    std::memset(buffer, 0xEE, sizeof buffer);
    const long long start = nowMs();
    EXPECT_FALSE(other->pollStatus(buffer, 500));
    const long long elapsed = nowMs() - start;
    // Four tries of 500 ms each give an accepted window of 1950 to 3000 ms, despite 300 stray
    // datagrams arriving.
    EXPECT_GE(elapsed, 4 * 500 - 50);
    EXPECT_LT(elapsed, 4 * 500 + 1000);
    EXPECT_EQ(buffer[0], 0xEE) << "a refused reply reached the buffer";
    EXPECT_EQ(buffer[Receiver::STATUS_PACKET_SIZE - 1], 0xEE);
    other->disconnect();
}

TEST_F(T8TransportE2E, StatusStaysAsItWasAfterAFailedPoll)
{
    startReceiver({"--password", "pw", "--status", "locked_symbol_rate=1234"});
    ASSERT_TRUE(receiver->login("pw"));
    const std::string stamp = current(STATUS_TIMESTAMP);
    ASSERT_FALSE(stamp.empty());
    // With the simulator stopped, getStatus fails; updateStatus still returns true and leaves both
    // the timestamp and the decoded values from the login unchanged.
    sim.stop();
    EXPECT_FALSE(receiver->getStatus());
    EXPECT_TRUE(receiver->updateStatus());
    EXPECT_EQ(current(STATUS_TIMESTAMP), stamp);
    EXPECT_EQ(current(LOCKED_SYMBOL_RATE), "1234");
}

namespace {

struct PasswordCase {
    const char* name;
    const char* newPassword;
    const char* stored;  // the first 8 characters
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class T8PasswordChange : public T8TransportE2E, public ::testing::WithParamInterface<PasswordCase> {};

// The same key the simulator received through RXMT_TRANSFER_KEY.
Bytes transferKey() { return fromHex(kTransferKeyHex); }

}  // namespace

// The simulator deciphers and verifies the change; later requests are signed
// with the new password.
TEST_P(T8PasswordChange, ReceiverTakesTheNewPassword)
{
    const PasswordCase& c = GetParam();
    startReceiver({"--password", "old-pass"});
    ASSERT_TRUE(receiver->login("old-pass"));
    const Bytes key = transferKey();
    // The library enciphers the change with the transfer key; the simulator stores only the first
    // 8 characters of the new password.
    ASSERT_TRUE(receiver->changePassword(c.newPassword, key.data()));
    EXPECT_EQ(sim.stateValue("password"), c.stored);

    const std::vector<RecordedDatagram> changes = commands(0x03);
    ASSERT_EQ(changes.size(), 1u);
    // The 40-byte request is deciphered in place as two 8-byte TEA blocks at offsets 2 and 10,
    // which cover the MAC, two zero bytes and the 8-byte password field.
    Bytes plain = changes[0].bytes;
    ASSERT_EQ(plain.size(), 40u);
    teaDecrypt(key.data(), plain.data() + 2);
    teaDecrypt(key.data(), plain.data() + 10);
    EXPECT_EQ(Bytes(plain.begin() + 2, plain.begin() + 8), mac());
    EXPECT_EQ(plain[8], 0);
    EXPECT_EQ(plain[9], 0);
    // The password field is zero-padded to 8 bytes; for "newpw" that is five characters followed
    // by three zeros, and for the empty case all eight bytes are zero.
    Bytes padded(8, 0);
    std::memcpy(padded.data(), c.stored, std::strlen(c.stored));
    EXPECT_EQ(Bytes(plain.begin() + 10, plain.begin() + 18), padded);
    // The signature is checked over the deciphered request using the new stored password, not the
    // old one.
    EXPECT_TRUE(signatureValid(mac(), c.stored, plain));

    ASSERT_TRUE(receiver->getStatus());
    const std::vector<RecordedDatagram> polls = commands(0x02);
    // The login's poll comes first and this one second; only the second is signed with the new
    // password.
    ASSERT_EQ(polls.size(), 2u);
    expectShortRequest(polls.back(), 0x02, c.stored);
}

INSTANTIATE_TEST_SUITE_P(NewPasswords, T8PasswordChange,
                         ::testing::Values(PasswordCase{"Short", "newpw", "newpw"},
                                           PasswordCase{"LongerThanEight", "a-longer-password", "a-longer"},
                                           PasswordCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<PasswordCase>& info) { return info.param.name; });

// Without the echo the family keeps signing with the old password.
TEST_F(T8TransportE2E, FailedPasswordChangeKeepsTheOldKey)
{
    // The simulator refuses the change, so the library tries 4 times, and the stored password and
    // the signing key both stay "old-pass".
    startReceiver({"--password", "old-pass", "--refuse", "password"});
    ASSERT_TRUE(receiver->login("old-pass"));
    const Bytes key = transferKey();
    EXPECT_FALSE(receiver->changePassword("newpass1", key.data()));
    EXPECT_EQ(commands(0x03).size(), 4u);
    EXPECT_EQ(sim.stateValue("password"), "old-pass");
    ASSERT_TRUE(receiver->getStatus());
    expectShortRequest(commands(0x02).back(), 0x02, "old-pass");
}

TEST_F(T8TransportE2E, ResetAndFactoryResetAreSignedCommands)
{
    startReceiver({"--password", "pw"});
    ASSERT_TRUE(receiver->login("pw"));
    EXPECT_TRUE(receiver->reset());
    EXPECT_TRUE(receiver->factoryReset());
    // Reset uses command 0x0B and factory reset uses 0x04; each is sent once, signed with the
    // login password, and accepted.
    const std::vector<RecordedDatagram> resets = commands(0x0B);
    const std::vector<RecordedDatagram> factory = commands(0x04);
    ASSERT_EQ(resets.size(), 1u);
    ASSERT_EQ(factory.size(), 1u);
    expectShortRequest(resets[0], 0x0B, "pw");
    expectShortRequest(factory[0], 0x04, "pw");
    EXPECT_EQ(resets[0].verdict, "ok");
    EXPECT_EQ(factory[0].verdict, "ok");
}
