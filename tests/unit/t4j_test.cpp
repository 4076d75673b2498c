// The T4J model without sockets: its attribute table and port table, the
// identity taken from a status packet, which packets are its own, the status
// decoded only from a packet taken as its own, its PID list (current and
// pending entries, clearing) and the PID table codec: the words sent and read
// back, the texts refused, the message signed with the family's key.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "SignatureReference.h"
#include "core/FamilyMessages.h"
#include "core/ValueReader.h"
#include "t4j/T4J.h"
#include "t4j/T4JPidMessage.h"
#include "t4j/T4JStatusDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 6> kMac = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
// The lower-case text form of kMac, which is how the receiver stores it after reading the packet.
const char kMacText[] = "0a-1b-2c-3d-4e-5f";
const char kAddress[] = "127.0.0.9";

// The buffer is made at least 200 bytes so the writes up to byte 63 stay in bounds, then cut to
// `length`; for example, 181 gives the first 181 bytes. Byte 32 holds the type code and bytes 34
// to 39 the MAC.
Bytes statusPacket(uint8_t code = 85, size_t length = T4J_STATUS_LENGTH)
{
    Bytes p(length < 200 ? 200 : length, 0);
    p[32] = code;
    p[33] = 0x52;
    std::memcpy(&p[34], kMac.data(), 6);
    p[60] = 0x01;
    p[61] = 0x2C;
    p[62] = 0x6B;  // symbol rate 27500
    p[63] = 0x6C;
    p.resize(length);
    return p;
}

// A T4J made from a packet, at kAddress.
struct Made {
    // RECEIVER_IP is set as current so that a packet from kAddress matches the receiver's address.
    explicit Made(const Bytes& packet) : rx(packet.data()) { rx.setCurrentParameter(RECEIVER_IP, kAddress); }
    std::string current(ReceiverParameter p) { return rx.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }
    std::string entry(int i, ParameterSet set) { return rx.getIndexedParameter(PID, i, set)->getM_value(); }
    T4J rx;
};

}  // namespace

TEST(T4J, AttributeTableAndPorts)
{
    Made m(statusPacket());
    int declared = 0;
    // Every code below MAX_RECEIVER_PARAM is probed, so the count covers the whole attribute
    // table.
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        declared += m.rx.hasParameter(static_cast<ReceiverParameter>(code)) ? 1 : 0;
    EXPECT_EQ(declared, 51);
    for (ReceiverParameter absent : {DISCOVERY_REQUEST, COMMAND_PORT, DHCP_ENABLE, AUTO_SYMBOL_RATE,
                                     DVB_SIGNAL_TYPE_CONTROL, CARRIER_FREQUENCY, SIGNAL_STRENGTH_AS_DBM,
                                     SIZE_VPROGRAM_LIST, FACTORY_RESET, POLARITY_SWITCHING_VOLTAGE})
        EXPECT_FALSE(m.rx.hasParameter(absent)) << parameterName(absent);
    EXPECT_TRUE(m.rx.parameterIsIndexed(PID));
    EXPECT_TRUE(m.rx.parameterIsEnumerated(LNB_POWER));
    EXPECT_TRUE(m.rx.parameterIsStatus(SYMBOL_RATE) && m.rx.parameterIsConfig(SYMBOL_RATE));
    // PASSWORD can be written, never read.
    EXPECT_TRUE(m.rx.parameterWriteable(PASSWORD));
    EXPECT_FALSE(m.rx.parameterReadable(PASSWORD));

    // The port list is the same in both value sets; indexes outside 0 to 18, such as 19 and -1,
    // give 0.
    EXPECT_EQ(m.rx.numConfigPorts(), 19);
    const uint16_t ports[] = {6482, 6488, 6517, 6519, 6531, 6532, 8197, 8208, 8209, 8226,
                              39316, 39317, 39318, 39319, 39321, 39314, 39315, 39065, 8193};
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(m.rx.configPort(i, CURRENT_PARAMETERS), ports[i]) << i;
        EXPECT_EQ(m.rx.configPort(i, PENDING_PARAMETERS), ports[i]) << i;
    }
    EXPECT_EQ(m.rx.configPort(19, CURRENT_PARAMETERS), 0);
    EXPECT_EQ(m.rx.configPort(-1, CURRENT_PARAMETERS), 0);
}

TEST(T4J, IdentityOnlyFromAPacketWithItsTypeCode)
{
    Made with(statusPacket(85));
    EXPECT_EQ(with.current(DEVICE_TYPE), "9");
    EXPECT_EQ(with.rx.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), "T4J");
    EXPECT_EQ(with.current(RECEIVER_MAC), kMacText);
    EXPECT_EQ(with.current(DSP_VERSION), "5");
    EXPECT_EQ(with.current(DSP_REVISION), "2");
    EXPECT_EQ(with.current(RF_FIRMWARE_VERSION), "300");
    EXPECT_EQ(with.current(SIZE_PID_LIST), "16");
    // Definition flags stay unset; nothing is pending or decoded yet.
    EXPECT_FALSE(with.rx.getParameter(MPE, CURRENT_PARAMETERS)->isSet());
    EXPECT_FALSE(with.rx.getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->isSet());
    EXPECT_FALSE(with.rx.getParameter(PASSWORD, CURRENT_PARAMETERS)->isSet());

    // Byte 32 of a discovery reply is part of its subnet mask.
    Made without(statusPacket(86));
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION,
                                SIZE_PID_LIST})
        EXPECT_FALSE(without.rx.getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
    // The PID list is made all the same.
    EXPECT_TRUE(without.rx.setIndexedParameter(PID, 15, "100"));
    EXPECT_EQ(without.entry(15, PENDING_PARAMETERS), "100");
}

TEST(T4J, ItsStatusPacketsAndNoOtherDatagram)
{
    Made m(statusPacket());
    ASSERT_TRUE(m.rx.setParameter(RECEIVER_IP, "127.0.0.10"));  // pending, not applied
    Bytes otherMac = statusPacket();
    // Flips the low bit of byte 39, the last of the six MAC bytes written from offset 34.
    otherMac[39] ^= 0x01;
    const struct {
        const char* what;
        std::string address;
        Bytes packet;
        bool accepted;
    } cases[] = {
        {"current address", kAddress, statusPacket(), true},
        {"pending address", "127.0.0.10", statusPacket(), true},
        {"another address", "127.0.0.11", statusPacket(), false},
        {"type code 86", kAddress, statusPacket(86), false},
        {"another MAC", kAddress, otherMac, false},
        {"181 bytes", kAddress, statusPacket(85, 181), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.rx.checkStatusPacket(c.address, c.packet.data(), static_cast<int>(c.packet.size())), c.accepted)
            << c.what;
    const Bytes good = statusPacket();
    // Every length shorter than T4J_STATUS_LENGTH is refused, down to 0.
    for (int length = 0; length < T4J_STATUS_LENGTH; ++length)
        EXPECT_FALSE(m.rx.checkStatusPacket(kAddress, good.data(), length)) << length;

    // A MAC address stored in upper case never matches the packet's text.
    m.rx.setCurrentParameter(RECEIVER_MAC, "0A-1B-2C-3D-4E-5F");
    EXPECT_FALSE(m.rx.checkStatusPacket(kAddress, good.data(), T4J_STATUS_LENGTH));
}

TEST(T4J, StatusIsDecodedOnlyFromAPacketTakenAsItsOwn)
{
    Made m(statusPacket());
    // A 179-byte packet is refused, so the updateStatus that follows has nothing to decode and
    // SYMBOL_RATE stays unset.
    const Bytes shorter = statusPacket(85, 179);
    EXPECT_FALSE(m.rx.acceptStatus(kAddress, shorter.data(), 179));
    m.rx.updateStatus();
    EXPECT_FALSE(m.rx.getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->isSet());

    const Bytes good = statusPacket();
    ASSERT_TRUE(m.rx.acceptStatus(kAddress, good.data(), T4J_STATUS_LENGTH));
    m.rx.updateStatus();
    EXPECT_EQ(m.current(SYMBOL_RATE), "27500");
    EXPECT_EQ(m.current(SIGNAL_STRENGTH_AS_PERCENTAGE), "100.000000");
    // PID_COUNT comes from the list, not from the packet: 16 unset entries
    // read as 0, which is no free entry.
    EXPECT_EQ(m.rx.getParameter(PID_COUNT, CURRENT_PARAMETERS)->asString(), "16");
}

TEST(T4J, PidListEntriesAndClearing)
{
    Made m(statusPacket());
    // The list has 16 entries, so 16 and -1 are both out of range.
    EXPECT_FALSE(m.rx.setIndexedParameter(PID, 16, "100"));
    EXPECT_FALSE(m.rx.setIndexedParameter(PID, -1, "100"));
    // An out-of-range entry, or a table the model does not have, yields the same object as
    // ALL_PARAMETERS.
    EXPECT_EQ(m.rx.getIndexedParameter(PID, 16, CURRENT_PARAMETERS), m.rx.getParameter(ALL_PARAMETERS, CURRENT_PARAMETERS));
    EXPECT_EQ(m.rx.getIndexedParameter(RAW_FORWARD_FLAG, 0, CURRENT_PARAMETERS),
              m.rx.getParameter(ALL_PARAMETERS, CURRENT_PARAMETERS));

    ASSERT_TRUE(m.rx.setIndexedParameter(PID, 3, "512"));
    EXPECT_EQ(m.entry(3, PENDING_PARAMETERS), "512");
    // setIndexedParameter writes only the pending set; the current entry stays unset and reads "".
    EXPECT_EQ(m.entry(3, CURRENT_PARAMETERS), "");

    // clear(false) frees every pending entry and spares the network values.
    ASSERT_TRUE(m.rx.setParameter(SUBNET_MASK, "255.0.0.0"));
    // The pending subnet mask is cancelled before the two clears whose results are checked below.
    m.rx.cancel();
    m.rx.clear(false);
    for (int i = 0; i < T4J_PID_ENTRIES; ++i)
        EXPECT_EQ(m.entry(i, PENDING_PARAMETERS), "8191") << i;
    EXPECT_EQ(m.rx.getParameter(SYMBOL_RATE, PENDING_PARAMETERS)->getM_value(), "0");
    EXPECT_EQ(m.rx.getParameter(RECEIVER_IP, PENDING_PARAMETERS)->getM_value(), kAddress);
    m.rx.clear(true);
    for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, UNICAST_STATUS_IP, UNICAST_STATUS_PORT,
                                BROADCAST_STATUS_PORT, IGMP_ENABLE})
        EXPECT_EQ(m.rx.getParameter(p, PENDING_PARAMETERS)->getM_value(), "0") << parameterName(p);

    // Only the whole apply exists.
    EXPECT_FALSE(m.rx.apply(SYMBOL_RATE));
}

TEST(T4J, NothingModifiedIsNothingToApply)
{
    Made m(statusPacket());
    // With nothing modified, a whole apply answers true.
    EXPECT_TRUE(m.rx.apply(ALL_PARAMETERS));
    // A CAM operation is not the model's.
    EXPECT_FALSE(m.rx.getCAMProductInfo());
    EXPECT_FALSE(m.rx.sendMMIAnswer("1"));
}

TEST(T4JPidMessage, WordsSentAndTextsRefused)
{
    Made m(statusPacket());
    // Entries 5 to 15 are null in this array, so the loop gives them "8191". "0100" is accepted
    // and yields the same word as "100" (2064 in the hex below).
    const char* entries[T4J_PID_ENTRIES] = {"8191", "100", "0", "8190", "0100"};
    for (int i = 0; i < T4J_PID_ENTRIES; ++i)
        ASSERT_TRUE(m.rx.setIndexedParameter(PID, i, entries[i] != nullptr ? entries[i] : "8191"));
    ValueReader values(m.rx);
    T4JPidTable table;
    ASSERT_TRUE(t4jPidTableFrom(values, table));
    EXPECT_TRUE(values.complete());
    SignedMessage message = t4jPidMessage(table);
    pstruct block = {};
    std::memcpy(block.mac, kMac.data(), 6);
    setKeyBlockPassword(&block, "pidpass");
    message.sign(&block);
    const Bytes b(message.data(), message.data() + message.size());
    // 56 bytes for the whole signed message.
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(hexOf(b.data(), 12), "0002" "1fff" "2064" "2000" "3ffe" "2064");
    // Entries 5 to 15 all carry the word of 8191.
    EXPECT_EQ(hexOf(b.data() + 12, 22), "1fff1fff1fff1fff1fff1fff1fff1fff1fff1fff1fff");
    // The signature is checked against a reference built from the same MAC and password.
    EXPECT_TRUE(referenceSignatureValid(kMac, "pidpass", b));

    // Anything but a whole number 0-8191 makes no table.
    for (const char* bad : {"abc", "9000", "8192", "-1", "+5", "100.0", " 100", "", "1e3"}) {
        // Each bad text gets a fresh receiver, so only entry 7 is wrong. Setting pids[0] to 42
        // shows that a refused table is left unwritten.
        Made r(statusPacket());
        for (int i = 0; i < T4J_PID_ENTRIES; ++i)
            r.rx.setIndexedParameter(PID, i, i == 7 ? bad : "8191");
        ValueReader v(r.rx);
        T4JPidTable refused;
        refused.pids[0] = 42;
        EXPECT_FALSE(t4jPidTableFrom(v, refused)) << bad;
        EXPECT_EQ(refused.pids[0], 42) << bad;
    }

    // An entry set in neither value set is missing, not PID 0.
    Made fresh(statusPacket());
    ValueReader v(fresh.rx);
    EXPECT_FALSE(t4jPidTableFrom(v, table));
    EXPECT_FALSE(v.complete());
}

TEST(T4JPidMessage, ReadRequestAndReply)
{
    SignedMessage request = t4jPidReadRequest();
    pstruct block = {};
    std::memcpy(block.mac, kMac.data(), 6);
    // The hex below shows 0xBEEF stored low byte first, after the leading 0001 word.
    request.sign(&block, 0xBEEF);
    ASSERT_EQ(request.size(), 24u);
    EXPECT_EQ(hexOf(request.data(), 4), "0001efbe");
    // The request is signed with an empty password.
    EXPECT_TRUE(referenceSignatureValid(kMac, "", Bytes(request.data(), request.data() + 24)));

    Bytes reply(56, 0);
    const uint16_t words[] = {0x2064, 0x3FFF, 0xFFFF, 0x1FFF, 0x0000, 0x4005};
    // Sixteen big-endian words from byte 2: the six given first, then 0x1FFF for the rest.
    for (size_t i = 0; i < 16; ++i) {
        const uint16_t w = i < 6 ? words[i] : 0x1FFF;
        reply[2 + 2 * i] = uint8_t(w >> 8);
        reply[3 + 2 * i] = uint8_t(w);
    }
    T4JPidTable table;
    ASSERT_TRUE(t4jDecodePidReply(reply.data(), 56, table));
    const ValueTexts texts = t4jPidValueTexts(table);
    ASSERT_EQ(texts.size(), 16u);
    // The texts expected for the first six words, in order.
    const char* expected[] = {"100", "8191", "8191", "8191", "0", "5"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(texts[i].parameter, PID);
        EXPECT_EQ(texts[i].index, static_cast<int>(i));
        EXPECT_EQ(texts[i].text, expected[i]) << i;
    }
    T4JPidTable untouched;
    untouched.pids[0] = 7;
    // A 55-byte reply is refused and the table keeps its 7.
    EXPECT_FALSE(t4jDecodePidReply(reply.data(), 55, untouched));
    EXPECT_EQ(untouched.pids[0], 7);
}
