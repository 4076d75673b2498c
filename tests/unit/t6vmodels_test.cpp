// The two T6V models as one table (type code, DEVICE_TYPE, declared
// parameters), their construction from a status packet with and without
// their type code, the acceptance of status packets, the port table, the
// indexed tables and clearing, and the key block each class keeps apart from
// the other and from the other families. No sockets: every exchange here
// fails before it sends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FamilyMessages.h"
#include "core/Settings.h"
#include "t6v/T6V.h"
#include "t6v/T6VCA.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kMac[6] = {0x02, 0x48, 0x17, 0x0A, 0x1B, 0x2C};
const char kMacText[] = "02-48-17-0a-1b-2c";

Bytes statusPacket(uint8_t typeCode, int length = 136)
{
    Bytes p(static_cast<size_t>(length), 0);
    p[4] = 4;
    p[5] = 5;
    p[32] = typeCode;
    p[33] = 0x2B;
    std::memcpy(&p[34], kMac, 6);
    p[58] = 6;
    p[59] = 0x70;
    return p;
}

std::unique_ptr<T6VBase> make(bool ca, uint8_t typeCode)
{
    const Bytes p = statusPacket(typeCode);
    if (ca)
        return std::unique_ptr<T6VBase>(new T6VCA(p.data()));
    return std::unique_ptr<T6VBase>(new T6V(p.data()));
}

std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }
std::string pending(Receiver& r, ReceiverParameter p) { return r.getParameter(p, PENDING_PARAMETERS)->getM_value(); }

int declared(Receiver& r)
{
    int n = 0;
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        n += r.hasParameter(static_cast<ReceiverParameter>(code)) ? 1 : 0;
    return n;
}

struct ModelCase {
    const char* name;
    bool ca;
    int typeCode;
    int otherCode;
    const char* deviceType;
    const char* text;
    int parameters;
};

const ModelCase kModels[] = {
    {"T6V", false, 128, 130, "26", "T6V", 83},
    {"T6VCA", true, 130, 128, "27", "T6VCA", 84},
};

class T6VModels : public ::testing::TestWithParam<ModelCase> {};

}  // namespace

TEST_P(T6VModels, IdentityFromAPacketOfItsTypeCode)
{
    const ModelCase& m = GetParam();
    std::unique_ptr<T6VBase> r = make(m.ca, static_cast<uint8_t>(m.typeCode));
    EXPECT_EQ(r->typeIDCode(), m.typeCode);
    EXPECT_EQ(declared(*r), m.parameters);
    EXPECT_EQ(r->hasParameter(CAM_STATUS), m.ca);
    EXPECT_EQ(current(*r, DEVICE_TYPE), m.deviceType);
    EXPECT_EQ(r->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), m.text);
    EXPECT_EQ(current(*r, RECEIVER_MAC), kMacText);
    EXPECT_EQ(current(*r, DSP_VERSION), "2");
    EXPECT_EQ(current(*r, DSP_REVISION), "11");
    EXPECT_EQ(current(*r, FPGA_VERSION), "4");
    EXPECT_EQ(current(*r, FPGA_REVISION), "5");
    EXPECT_EQ(current(*r, SIZE_VPROGRAM_LIST), "12");
    EXPECT_EQ(current(*r, SIZE_PROGRAM_GUIDE), "300");
    EXPECT_EQ(current(*r, SIZE_AUDIO_PID_LIST), "16");
    // Neither model has CAM versions, destinations or PIDs.
    for (ReceiverParameter p : {CAM_VERSION, SIZE_DESTINATION_LIST, PID, VPROGRAM_TYPE, PID_DESTINATION_IP}) {
        EXPECT_FALSE(r->hasParameter(p)) << parameterName(p);
        EXPECT_FALSE(r->getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
    }
    // A few words, and the definition flags that callers test.
    EXPECT_TRUE(r->parameterIsEnumerated(FORWARD_ALL_FLAG));
    EXPECT_TRUE(r->parameterIsStatus(SYMBOL_RATE) && r->parameterIsConfig(SYMBOL_RATE));
    EXPECT_TRUE(r->parameterWriteable(VPROGRAM_DESTINATION_IP) && r->parameterIsIndexed(VPROGRAM_DESTINATION_IP));
    EXPECT_FALSE(r->parameterWriteable(PROGRAM_NAME));
    for (ReceiverParameter p : {CODE_DOWNLOAD, RESET, FACTORY_RESET, DVBS2_DEMODULATOR, TOTAL_ETHERNET_PACKETS_OUT})
        EXPECT_TRUE(r->hasParameter(p)) << parameterName(p);
    EXPECT_TRUE(r->setParameter(PASSWORD, "secret"));
    EXPECT_EQ(r->getParameter(PASSWORD, PENDING_PARAMETERS)->asString(), "");
}

// A packet of the other model's type code: the object is made, without
// identity values, and refuses every status packet.
TEST_P(T6VModels, NoIdentityFromAnotherModelsPacket)
{
    const ModelCase& m = GetParam();
    std::unique_ptr<T6VBase> r = make(m.ca, static_cast<uint8_t>(m.otherCode));
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, DSP_VERSION, FPGA_VERSION, SIZE_VPROGRAM_LIST})
        EXPECT_FALSE(r->getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
    r->setCurrentParameter(RECEIVER_IP, "127.0.0.5");
    for (int code : {m.typeCode, m.otherCode}) {
        const Bytes p = statusPacket(static_cast<uint8_t>(code));
        EXPECT_FALSE(r->checkStatusPacket("127.0.0.5", p.data(), 136)) << code;
    }
}

// Sender (current or pending address), exact length, type code and MAC.
TEST_P(T6VModels, StatusPacketAcceptance)
{
    const ModelCase& m = GetParam();
    std::unique_ptr<T6VBase> r = make(m.ca, static_cast<uint8_t>(m.typeCode));
    r->setCurrentParameter(RECEIVER_IP, "127.0.0.5");
    ASSERT_TRUE(r->setParameter(RECEIVER_IP, "127.0.0.6"));
    const Bytes good = statusPacket(static_cast<uint8_t>(m.typeCode));
    Bytes foreignMac = good;
    foreignMac[39] ^= 1;
    const Bytes otherType = statusPacket(static_cast<uint8_t>(m.otherCode));
    const Bytes longer = statusPacket(static_cast<uint8_t>(m.typeCode), 137);
    const struct {
        const char* what;
        const char* address;
        const Bytes* packet;
        int length;
        bool accepted;
    } cases[] = {
        {"current address", "127.0.0.5", &good, 136, true},
        {"pending address", "127.0.0.6", &good, 136, true},
        {"a third address", "127.0.0.7", &good, 136, false},
        {"135 bytes", "127.0.0.5", &good, 135, false},
        {"137 bytes", "127.0.0.5", &longer, 137, false},
        {"another MAC", "127.0.0.5", &foreignMac, 136, false},
        {"the other model's code", "127.0.0.5", &otherType, 136, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->checkStatusPacket(c.address, c.packet->data(), c.length), c.accepted) << c.what;

    // A MAC address stored in upper case is not the packet's.
    r->setCurrentParameter(RECEIVER_MAC, "02-48-17-0A-1B-2C");
    EXPECT_FALSE(r->checkStatusPacket("127.0.0.5", good.data(), 136));
}

TEST_P(T6VModels, PortsAndOperationsWithoutAnAnswer)
{
    const ModelCase& m = GetParam();
    std::unique_ptr<T6VBase> r = make(m.ca, static_cast<uint8_t>(m.typeCode));
    const uint16_t ports[19] = {6482, 6488, 6517, 6519, 6531, 6532, 8197, 8208, 8209, 8226,
                                39316, 39317, 39318, 39319, 39321, 39314, 39315, 39065, 8193};
    ASSERT_EQ(r->numConfigPorts(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(r->configPort(i, CURRENT_PARAMETERS), ports[i]) << i;
        EXPECT_EQ(r->configPort(i, PENDING_PARAMETERS), ports[i]) << i;
    }
    EXPECT_EQ(r->configPort(19, CURRENT_PARAMETERS), 0);
    EXPECT_EQ(r->configPort(-1, CURRENT_PARAMETERS), 0);

    EXPECT_FALSE(r->getCAMProductInfo());
    EXPECT_FALSE(r->getMMIMenu());
    EXPECT_FALSE(r->closeMMI());
    EXPECT_FALSE(r->getMMIMessage());
    EXPECT_FALSE(r->sendMMIMenuOption(1));
    EXPECT_FALSE(r->sendMMIListOption(1));
    EXPECT_FALSE(r->sendMMICancel());
    EXPECT_FALSE(r->sendMMIAnswer("1234"));

    // Not connected: nothing modified applies without traffic; any other
    // parameter is refused; what needs the receiver fails.
    EXPECT_TRUE(r->apply(ALL_PARAMETERS));
    EXPECT_FALSE(r->apply(SYMBOL_RATE));
    EXPECT_FALSE(r->connected(2));
    EXPECT_FALSE(r->reset());
    EXPECT_FALSE(r->factoryReset());
    EXPECT_FALSE(r->readCurrentSettings());
    EXPECT_FALSE(r->readStreamInfo());
    EXPECT_FALSE(r->readProgramNames());
    ASSERT_TRUE(r->setParameter(SYMBOL_RATE, "27500"));
    EXPECT_FALSE(r->apply(ALL_PARAMETERS));
}

INSTANTIATE_TEST_SUITE_P(Both, T6VModels, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Writes and reads of every kind of table: the pending video program tables,
// the names written without a modified flag, the guide and the stream
// information the receiver fills, the audio rows, and the tables of the port
// scheme these models keep without declaring them.
TEST(T6VTables, WritesAndReads)
{
    std::unique_ptr<T6VBase> r = make(false, 128);
    const struct {
        ReceiverParameter parameter;
        int index;
        bool accepted;
    } writes[] = {
        {VPROGRAM_NUMBER, 11, true},        {VPROGRAM_NUMBER, 12, false},     {VPROGRAM_NUMBER, -1, false},
        {VPROGRAM_DESTINATION_IP, 0, true}, {VPROGRAM_DESTINATION_PORT, 5, true},
        {PROGRAM_NAME, 3, true},            {PROGRAM_NAME, 12, false},        {PID, 0, false},
        {PID_DESTINATION_PORT, 15, true},   {PID_DESTINATION_PORT, 16, false},
        {PMT_PID, 0, false},                {PROGRAM_GUIDE_PROGRAM_NUMBER, 0, false},
        {VPROGRAM_TYPE, 0, false},          {CA_PROGRAM_STATUS, 0, false},
    };
    for (const auto& w : writes)
        EXPECT_EQ(r->setIndexedParameter(w.parameter, w.index, "1001"), w.accepted)
            << parameterName(w.parameter) << " " << w.index;

    EXPECT_EQ(r->getIndexedParameter(VPROGRAM_NUMBER, 11, PENDING_PARAMETERS)->getM_value(), "1001");
    EXPECT_FALSE(r->getIndexedParameter(VPROGRAM_NUMBER, 11, CURRENT_PARAMETERS)->isSet());
    EXPECT_EQ(r->getIndexedParameter(PROGRAM_NAME, 3, CURRENT_PARAMETERS)->getM_value(), "1001");
    EXPECT_EQ(r->getIndexedParameter(PROGRAM_NAME, 3, PENDING_PARAMETERS)->getM_value(), "1001");
    EXPECT_FALSE(r->hasParameter(PID_DESTINATION_PORT));

    // A guide entry never filled, an index outside a table, CA programs and
    // the audio rows read through one index give the empty value; the video
    // PID is the data PID.
    ParameterValue* empty = r->getParameter(ALL_PARAMETERS, CURRENT_PARAMETERS);
    EXPECT_EQ(r->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getIndexedParameter(PROGRAM_GUIDE_PROGRAM_NAME, 300, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getIndexedParameter(CA_PROGRAM_STATUS, 0, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getIndexedParameter(AUDIO_PID, 0, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getIndexedParameter(PID, 0, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getIndexedParameter(VIDEO_PID, 4, CURRENT_PARAMETERS),
              r->getIndexedParameter(DATA_PID, 4, PENDING_PARAMETERS));
    EXPECT_NE(r->getDblIndexedParameter(AUDIO_PID, 11, 15, PENDING_PARAMETERS), empty);
    EXPECT_EQ(r->getDblIndexedParameter(AUDIO_PID, 11, 16, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getDblIndexedParameter(AUDIO_TYPE, 12, 0, CURRENT_PARAMETERS), empty);
    EXPECT_EQ(r->getDblIndexedParameter(VPROGRAM_NUMBER, 0, 0, CURRENT_PARAMETERS), empty);
    EXPECT_FALSE(r->setDblIndexedParameter(AUDIO_PID, 0, 0, "100"));
}

// clear(false) spares the network settings, clear(true) does not; both
// write the free values into the pending video program entries and mark the
// groups modified; cancel takes pending entries back.
TEST(T6VTables, ClearAndCancel)
{
    std::unique_ptr<T6VBase> r = make(true, 130);
    r->setCurrentParameter(RECEIVER_IP, "127.0.0.5");
    r->clear(false);
    EXPECT_EQ(pending(*r, RECEIVER_IP), "127.0.0.5");
    for (ReceiverParameter p : {LBAND_FREQUENCY, FORWARD_ALL_FLAG, STREAM_DESTINATION_IP, LNB_POWER, SYMBOL_RATE})
        EXPECT_EQ(pending(*r, p), "0") << parameterName(p);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(r->getIndexedParameter(VPROGRAM_NUMBER, i, PENDING_PARAMETERS)->getM_value(), "0");
        EXPECT_EQ(r->getIndexedParameter(VPROGRAM_DESTINATION_IP, i, PENDING_PARAMETERS)->getM_value(), "0.0.0.0");
        EXPECT_EQ(r->getIndexedParameter(VPROGRAM_DESTINATION_PORT, i, PENDING_PARAMETERS)->getM_value(), "0");
    }
    r->clear(true);
    EXPECT_EQ(pending(*r, RECEIVER_IP), "0");

    r->cancel();
    EXPECT_EQ(pending(*r, RECEIVER_IP), "127.0.0.5");
    EXPECT_FALSE(r->getIndexedParameter(VPROGRAM_DESTINATION_IP, 2, PENDING_PARAMETERS)->isSet());
    // Nothing modified any more: an apply sends nothing (and needs no socket).
    EXPECT_TRUE(r->apply(ALL_PARAMETERS));
}

// A login or password change of one class fills that class's key block
// only: not the other class's, and not the block the TPlus, TJ and T4J
// families share. Every object of a class shares its block.
TEST(T6VKeyBlocks, EachClassKeepsItsOwn)
{
    std::unique_ptr<T6VBase> v = make(false, 128);
    std::unique_ptr<T6VBase> otherV = make(false, 128);
    std::unique_ptr<T6VBase> ca = make(true, 130);
    ASSERT_NE(v->keyBlock(), ca->keyBlock());
    ASSERT_EQ(v->keyBlock(), otherV->keyBlock());
    ASSERT_NE(v->keyBlock(), sharedFamilyKeyBlock());
    ASSERT_NE(ca->keyBlock(), sharedFamilyKeyBlock());

    auto password = [](const T6VBase& r) {
        return std::string(reinterpret_cast<const char*>(r.keyBlock()->password), 8);
    };
    auto shared = [] { return std::string(reinterpret_cast<const char*>(sharedFamilyKeyBlock()->password), 8); };
    const std::string sharedBefore = shared();

    // No address: the login fills the block, then fails without sending.
    EXPECT_FALSE(v->login("video123456"));
    EXPECT_EQ(password(*v), "video123");
    EXPECT_EQ(std::memcmp(v->keyBlock()->mac, kMac, 6), 0);
    EXPECT_FALSE(ca->login("cam"));
    EXPECT_EQ(password(*ca), std::string("cam\0\0\0\0\0", 8));
    EXPECT_EQ(password(*v), "video123");

    // Not connected: the change fails, and the class's block keeps the new
    // password.
    EXPECT_FALSE(ca->changePassword("newcam", password_transfer_key()));
    EXPECT_EQ(password(*ca), std::string("newcam\0\0", 8));
    EXPECT_EQ(password(*otherV), "video123");
    EXPECT_FALSE(otherV->changePassword("again", password_transfer_key()));
    EXPECT_EQ(password(*v), std::string("again\0\0\0", 8));
    EXPECT_EQ(password(*ca), std::string("newcam\0\0", 8));
    EXPECT_EQ(shared(), sharedBefore);
}
