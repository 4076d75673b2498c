// The T6V family's messages against a simulated receiver, through the
// library's receiver object: the login and the video program table (its
// read-back, an edit not yet applied, the stream modes, a table never read
// that is read first, a read that fails), factory reset, the stream
// information read that no command calls, and the program names with their
// sections (in order, the 301st service, a section that never comes,
// malformed lengths). Runs inside a private network namespace; the suite is
// built with AddressSanitizer.
#include "Harness.h"
#include "ReceiverRig.h"
#include "SimConfig.h"

#include "core/ByteOrder.h"
#include "core/Settings.h"
#include "t6v/T6V.h"
#include "t6v/T6VCA.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

const char kMac[] = "02-48-17-c6-00-01";

class T6VConfig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // The datagrams on the video program port with command word 00 `word`.
    std::vector<Bytes> vprogram(ReceiverRig& rig, uint8_t word, const std::string& verdict = "")
    {
        std::vector<Bytes> out;
        for (const Bytes& b : rig.received("vprogram", verdict))
            if (b.size() >= 2 && b[0] == 0 && b[1] == word)
                out.push_back(b);
        return out;
    }

    // The section indexes of the program-name requests, in order.
    std::vector<int> sectionsAsked(ReceiverRig& rig)
    {
        std::vector<int> out;
        for (const Bytes& b : rig.received("program_names")) {
            EXPECT_EQ(b.size(), 26u);
            EXPECT_EQ(getU16be(&b[0]), 0x42);
            EXPECT_TRUE(signatureValid(parseMac(kMac), "names", b));
            out.push_back(getU16be(&b[2]));
        }
        return out;
    }
};

}  // namespace

// The status poll on port 8209 takes only a reply of exactly 136 bytes with
// the receiver's MAC address and type code: a reply of 135 or 137 bytes, of
// the T6VCA's type code or of another MAC address fails its try, and the
// next try asks again.
TEST_F(T6VConfig, StatusPollAcceptance)
{
    const char address[] = "127.0.0.80";
    Bytes good(136, 0);
    good[32] = 128;
    const Bytes mac = parseMac(kMac);
    std::memcpy(&good[34], mac.data(), 6);
    good[60] = 0x6B;  // symbol rate 27500
    good[61] = 0x6C;
    Bytes otherType = good;
    otherType[32] = 130;
    Bytes otherMac = good;
    otherMac[39] ^= 1;
    Bytes longer = good;
    longer.push_back(0);
    // Request 0 (the connection's status read) and request 5 get the good
    // reply; requests 1 to 4 a bad one each.
    const std::vector<Bytes> script = {good, Bytes(good.begin(), good.end() - 1), longer, otherType, otherMac, good};
    UdpPeer peer;
    ASSERT_TRUE(peer.open(address, 8209));
    std::atomic<int> requests{0};
    std::thread answerer([&] {
        for (size_t k = 0; k < script.size(); ++k) {
            Bytes request;
            std::string from;
            uint16_t port = 0;
            if (!peer.receive(request, 5000, &from, &port))
                return;
            EXPECT_EQ(toHex(request), toHex(Bytes{'G', 'G', 'H', 'H', 'I', 'I'}));
            ++requests;
            peer.sendTo(from, port, script[k]);
        }
    });

    T6V rx(good.data());
    rx.setCurrentParameter(RECEIVER_IP, address);
    rx.setRemote();
    KAVIX_ERRORS error = ERR_NONE;
    ASSERT_TRUE(rx.connect(300, error, false));
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(rx.getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->getM_value(), "27500");
    unsigned char buffer[Receiver::STATUS_PACKET_SIZE];
    EXPECT_EQ(rx.pollStatus(buffer, 300), 0);
    EXPECT_EQ(requests.load(), 5);
    EXPECT_EQ(rx.pollStatus(buffer, 300), 136);
    answerer.join();
    rx.disconnect();
}

// The login is the signed read of the video program table on its port; the
// read-back fills current and pending values and the names; an edit not yet
// applied survives a read-back; each stream mode is sent with its slots.
TEST_F(T6VConfig, VideoProgramsReadBackAndApply)
{
    ReceiverRig rig("127.0.0.81");
    ASSERT_TRUE(rig.start(modelReceiver("T6V", kMac, "video").merge(t6vPrograms()))) << rig.why();
    const std::vector<Bytes> login = rig.received("vprogram");
    ASSERT_EQ(login.size(), 1u);
    ASSERT_EQ(login[0].size(), 128u);
    EXPECT_EQ(toHex(Bytes(login[0].begin(), login[0].begin() + 2)), "0001");
    EXPECT_EQ(Bytes(login[0].begin() + 2, login[0].begin() + 106), Bytes(104, 0));
    EXPECT_TRUE(signatureValid(parseMac(kMac), "video", login[0]));

    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.readCurrentSettings());
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 0), "100");
    EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_IP, 1, PENDING_PARAMETERS), "239.1.1.2");
    EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_PORT, 1), "5002");
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 11), "0");
    EXPECT_EQ(rig.current(FORWARD_ALL_FLAG), "0");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 0), "Prov - News (CA)");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 1), "Radio - Two");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 1), "200");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NAME, 2), "");

    ASSERT_TRUE(rx.setIndexedParameter(VPROGRAM_DESTINATION_PORT, 1, "6000"));
    ASSERT_TRUE(rx.readCurrentSettings());
    EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_PORT, 1, PENDING_PARAMETERS), "6000");
    EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_PORT, 1), "5002");

    ASSERT_TRUE(rx.setParameter(STREAM_DESTINATION_IP, "239.9.9.9"));
    ASSERT_TRUE(rx.setParameter(STREAM_DESTINATION_PORT, "7000"));
    const struct {
        const char* all;
        const char* nulls;
        const char* stream;  // bytes 2-9
        const char* mode;
    } cases[] = {
        {"1", "1", "0001ef0909091b58", "1"},
        {"1", "0", "0002ef0909091b58", "2"},
        {"0", "1", "0000000000000000", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(rx.setParameter(FORWARD_ALL_FLAG, c.all));
        ASSERT_TRUE(rx.setParameter(FORWARD_NULLS_FLAG, c.nulls));
        ASSERT_TRUE(rx.apply(ALL_PARAMETERS));
        const std::vector<Bytes> writes = vprogram(rig, 0x02, "ok");
        ASSERT_FALSE(writes.empty());
        const Bytes& w = writes.back();
        ASSERT_EQ(w.size(), 128u);
        EXPECT_EQ(toHex(Bytes(w.begin() + 2, w.begin() + 10)), c.stream);
        EXPECT_EQ(toHex(Bytes(w.begin() + 10, w.begin() + 26)), "0064ef010101138800c8ef0101021770");
        EXPECT_EQ(Bytes(w.begin() + 26, w.begin() + 106), Bytes(80, 0));
        EXPECT_TRUE(signatureValid(parseMac(kMac), "video", w));
        EXPECT_EQ(rig.sim().stateValue("vprogram.mode"), c.mode);
        EXPECT_EQ(rig.current(FORWARD_ALL_FLAG), c.all);
        EXPECT_EQ(rig.entry(VPROGRAM_DESTINATION_PORT, 1), "6000");
    }
    EXPECT_EQ(vprogram(rig, 0x02).size(), 3u);
    EXPECT_EQ(rig.sim().stateValue("vprogram.programs.1.port"), "6000");

    // Factory reset: the 26-byte command code message; the receiver takes
    // its start values back.
    ASSERT_TRUE(rx.factoryReset());
    const std::vector<Bytes> factory = rig.received("factory_reset", "ok");
    ASSERT_EQ(factory.size(), 1u);
    ASSERT_EQ(factory[0].size(), 26u);
    EXPECT_EQ(Bytes(factory[0].begin(), factory[0].begin() + 4),
              Bytes(factory_reset_command_code(), factory_reset_command_code() + 4));
    EXPECT_TRUE(signatureValid(parseMac(kMac), "video", factory[0]));
    EXPECT_EQ(rig.sim().stateValue("vprogram.programs.1.port"), "5002");
}

// A table never read is read before a change of one slot is sent, and the
// other slots go as the receiver has them. While the class's key is wrong
// (another T6VCA logged in), that read is refused: nothing is sent and the
// change stays for the next apply.
TEST_F(T6VConfig, NeverReadTableIsReadFirst)
{
    ReceiverRig rig("127.0.0.82");
    ASSERT_TRUE(rig.start(modelReceiver("T6VCA", kMac, "cam").merge(t6vPrograms()))) << rig.why();
    Receiver& rx = rig.rx();
    ASSERT_TRUE(rx.setIndexedParameter(VPROGRAM_NUMBER, 0, "300"));

    Bytes packet(136, 0);
    packet[32] = 130;
    T6VCA other(packet.data());
    EXPECT_FALSE(other.login("wrong"));  // no address: fails without sending, the key block filled
    EXPECT_FALSE(rx.apply(ALL_PARAMETERS));
    EXPECT_EQ(vprogram(rig, 0x01, "bad-signature").size(), 4u);
    EXPECT_TRUE(vprogram(rig, 0x02).empty());

    ASSERT_TRUE(rx.login("cam"));
    ASSERT_TRUE(rx.apply(ALL_PARAMETERS));
    const std::vector<Bytes> writes = vprogram(rig, 0x02, "ok");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(toHex(Bytes(writes[0].begin() + 10, writes[0].begin() + 26)), "012cef010101138800c8ef010102138a");
    EXPECT_EQ(rig.entry(VPROGRAM_NUMBER, 0), "300");
    EXPECT_EQ(rig.sim().stateValue("vprogram.programs.0.number"), "300");
    // The read before it: the login's, the refused ones, then this one.
    EXPECT_EQ(vprogram(rig, 0x01, "ok").size(), 3u);
}

// The stream information of the slots: a record goes to the slot of its
// program number; a reply of 1343 bytes is asked again; the program names
// are read afterwards.
TEST_F(T6VConfig, StreamInformation)
{
    ReceiverRig rig("127.0.0.83");
    const SimConfig config = modelReceiver("T6V", kMac, "video").merge(t6vPrograms()).set("stream_info", R"({
        "7": {"pmt_pid": 70},
        "200": {"ca_system": 2816, "scrambled": 1, "pmt_pid": 600, "pmt_version": 3, "stream_type": 2,
                "data_pid": 601, "pcr_pid": 602, "audio": [{"pid": 603, "lang": "eng", "type": 3},
                                                          {"pid": 604, "lang": "", "type": 255}]},
        "100": {"pmt_pid": 256, "data_pid": 257, "pcr_pid": 258}})");
    ASSERT_TRUE(rig.start(config, {"--trim", "1", "--fault-scope", "stream_info", "--fault-times", "1"}))
        << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    const size_t namesBefore = rig.received("program_names").size();

    ASSERT_TRUE(rig.rx().readStreamInfo());
    const std::vector<Bytes> asked = rig.received("stream_info");
    ASSERT_EQ(asked.size(), 2u);
    for (const Bytes& b : asked) {
        ASSERT_EQ(b.size(), 24u);
        EXPECT_EQ(toHex(Bytes(b.begin(), b.begin() + 2)), "0001");
        EXPECT_TRUE(signatureValid(parseMac(kMac), "video", b));
    }
    EXPECT_EQ(rig.entry(PMT_PID, 0), "256");
    EXPECT_EQ(rig.entry(VIDEO_PID, 0), "257");
    EXPECT_EQ(rig.entry(CA_SYSTEM_ID, 1), "2816");
    EXPECT_EQ(rig.entry(CA_PROGRAM_SCRAMBLED_FLAG, 1), "1");
    EXPECT_EQ(rig.entry(PMT_PID, 1), "600");
    EXPECT_EQ(rig.entry(PMT_VERSION, 1), "3");
    EXPECT_EQ(rig.entry(PROGRAM_STREAM_TYPE, 1), "2");
    EXPECT_EQ(rig.entry(DATA_PID, 1), "601");
    EXPECT_EQ(rig.entry(PCR_PID, 1), "602");
    EXPECT_EQ(rig.entry2(AUDIO_PID, 1, 0), "603");
    EXPECT_EQ(rig.entry2(AUDIO_PID_LANGUAGE, 1, 0), "eng");
    EXPECT_EQ(rig.entry2(AUDIO_TYPE, 1, 0), "3");
    EXPECT_EQ(rig.entry2(AUDIO_PID_LANGUAGE, 1, 1), "");
    EXPECT_EQ(rig.entry2(AUDIO_TYPE, 1, 1), "255");
    EXPECT_EQ(rig.entry2(AUDIO_PID, 1, 15), "0");
    // Program 7 is in no slot; the empty records go to the first free slot.
    EXPECT_EQ(rig.entry(PMT_PID, 2), "0");
    EXPECT_EQ(rig.entry(PMT_PID, 3), "");
    EXPECT_GT(rig.received("program_names").size(), namesBefore);
}

// Every section in index order while the replies announce more; the slots
// get the names of their programs; the guide keeps the first 300 services in
// the order they came, the 301st names its slot only.
TEST_F(T6VConfig, SectionsInOrderAnd301Services)
{
    std::string services;
    for (int k = 0; k < 301; ++k) {
        services += std::string(k == 0 ? "" : ",") + R"({"id": )" + std::to_string(5000 - k) +
                    R"(, "provider": "P", "name": "S)" + std::to_string(k) + R"("})";
    }
    ReceiverRig rig("127.0.0.84");
    const SimConfig config =
        modelReceiver("T6V", kMac, "names")
            .set("vprogram", R"({"programs": [{"number": 4700}, {"number": 5000}, {"number": 4999}]})")
            .set("sdt", R"({"services": [)" + services + "]}");
    ASSERT_TRUE(rig.start(config)) << rig.why();
    ASSERT_TRUE(rig.rx().readCurrentSettings());
    const std::vector<int> asked = sectionsAsked(rig);
    ASSERT_GE(asked.size(), 3u);
    for (size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(asked[k], static_cast<int>(k));
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "5000");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NAME, 0), "P - S0");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 299), "4701");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 0), "P - S300");  // the 301st
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 1), "P - S0");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 2), "P - S1");
    EXPECT_EQ(rig.entry(PROGRAM_NAME, 3), "");
    EXPECT_TRUE(rig.rx().readProgramNames());
}

// Section 1 never comes: the read ends with false after its four tries; what
// section 0 gave stays, the rest of the guide is cleared.
TEST_F(T6VConfig, MissingSection)
{
    ReceiverRig rig("127.0.0.85");
    const SimConfig config = modelReceiver("T6V", kMac, "names").merge(t6vPrograms()).set("sdt.silent", "[1]");
    ASSERT_TRUE(rig.start(config)) << rig.why();
    EXPECT_FALSE(rig.rx().readProgramNames());
    EXPECT_EQ(sectionsAsked(rig), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "100");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 1), "0");
    EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NAME, 1), "");
}

// Malformed lengths end the read with false after one request and store
// nothing of the section; nothing is read past the reply.
TEST_F(T6VConfig, MalformedSections)
{
    const std::string first = R"({"id": 100, "provider": "P", "name": "A"})";
    const struct {
        const char* what;
        const char* address;
        std::string sdt;
    } cases[] = {
        {"section length 65535", "127.0.0.86", R"({"section_size": 65535, "services": [)" + first + "]}"},
        {"descriptor beyond the datagram", "127.0.0.87",
         R"({"services": [)" + first + R"(, {"id": 200, "descriptor": false, "extra_descriptors_hex": "49c8"}]})"},
        {"255-byte names", "127.0.0.88",
         R"({"services": [)" + first + R"(, {"id": 200, "provider": ")" + std::string(255, 'p') +
             R"(", "name": ")" + std::string(255, 'n') + R"("}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiverRig rig(c.address);
        ASSERT_TRUE(rig.start(modelReceiver("T6V", kMac, "names").set("vprogram", R"({"programs": [{"number": 100}]})")
                                  .set("sdt", c.sdt)))
            << rig.why();
        EXPECT_FALSE(rig.rx().readProgramNames());
        EXPECT_EQ(sectionsAsked(rig), (std::vector<int>{0}));
        EXPECT_EQ(rig.entry(PROGRAM_GUIDE_PROGRAM_NUMBER, 0), "0");
    }
}
