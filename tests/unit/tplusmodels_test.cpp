// The eighteen TPlus models: one case per model, made by the factory from a
// status packet of the model; the identity values, definitions and feature
// gates each model declares; the family's port table and tables.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <string>
#include <typeindex>
#include <vector>

#include "core/ConfigPortTable.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "core/ReceiverFamily.h"
#include "tplus/D4IROVI.h"
#include "tplus/D4OZADE.h"
#include "tplus/D4OZEZEVI.h"
#include "tplus/D6ODURO.h"
#include "tplus/R6IDERO.h"
#include "tplus/R6UVE.h"
#include "tplus/T4CA.h"
#include "tplus/T4FK.h"
#include "tplus/T4IPREMAP.h"
#include "tplus/T4PLUS.h"
#include "tplus/T6.h"
#include "tplus/T6CA.h"
#include "tplus/T6FK.h"
#include "tplus/T6J.h"
#include "tplus/Z4IZIZO.h"
#include "tplus/Z6ARUVAVE2.h"
#include "tplus/Z6IRODAZU.h"
#include "tplus/Z6UDOVORADUZ.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feature gates of a model: C CA programs (and the CAM watchdog), P mini-PAT
// (and destinations), F forward-all, I IP remap, K fixed keys, S CipherSaber,
// V CipherSaber version, N CS server, R reset, G FPGA versions.
struct ModelCase {
    const char* name;
    uint16_t code;
    uint8_t byte33;
    int deviceType;
    const char* text;  // DEVICE_TYPE as shown
    std::type_index type;
    bool t6;
    int parameters;
    const char* gates;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

const ModelCase kCases[] = {
    {"T6", 112, 0x21, 17, "T6", typeid(T6), true, 69, "IRG"},
    {"R6UVE", 113, 0x21, 18, "T6 Pro", typeid(R6UVE), true, 81, "PFIRG"},
    {"T6CA", 114, 0x21, 19, "T6CA", typeid(T6CA), true, 76, "CIRG"},
    {"R6IDERO", 115, 0x21, 20, "T6CA Pro", typeid(R6IDERO), true, 88, "CPFIRG"},
    {"Z6IRODAZU", 120, 0x21, 21, "T6CA-CS", typeid(Z6IRODAZU), true, 76, "CPSG"},
    {"Z6ARUVAVE2", 121, 0x21, 22, "T6CA-CS2", typeid(Z6ARUVAVE2), true, 77, "CPSVG"},
    {"Z6UDOVORADUZ", 122, 0x21, 23, "T6CA-RSA-CS", typeid(Z6UDOVORADUZ), true, 78, "CPNG"},
    {"T6FK", 116, 0x21, 24, "T6FK", typeid(T6FK), true, 73, "KIRG"},
    {"D6ODURO", 117, 0x21, 25, "T6FK Pro", typeid(D6ODURO), true, 85, "PFKIRG"},
    {"T6J", 119, 0x21, 28, "T6J", typeid(T6J), true, 61, "R"},
    {"T4CA", 103, 0x21, 7, "T4CA", typeid(T4CA), false, 69, "CR"},
    {"D4IROVI", 102, 0x21, 13, "T4CA Pro", typeid(D4IROVI), false, 81, "CPFR"},
    {"D4IROVI_118", 118, 0x21, 13, "T4CA Pro", typeid(D4IROVI), false, 81, "CPFR"},
    {"T4FK", 107, 0x21, 11, "T4FK", typeid(T4FK), false, 68, "KRG"},
    {"Z4IZIZO", 106, 0x21, 14, "T4FK Pro", typeid(Z4IZIZO), false, 80, "PFKRG"},
    {"T4IPREMAP", 108, 0x21, 16, "T4+ IP Remap", typeid(T4IPREMAP), false, 70, "IR"},
    {"D4OZADE", 105, 0x57, 10, "T4J+", typeid(D4OZADE), false, 62, "R"},
    {"T4PLUS", 105, 0x21, 12, "T4+", typeid(T4PLUS), false, 62, "R"},
    {"D4OZEZEVI", 104, 0x21, 15, "T4+ Pro", typeid(D4OZEZEVI), false, 74, "PFR"},
};

const uint8_t kMac[6] = {0x02, 0x48, 0x17, 0x3a, 0x0b, 0x0c};

// A status packet of the generation: type code, byte 33, MAC address, and
// version bytes that tell the fields apart (T6: FPGA 4-5, CAM 58-59; T4-plus:
// 58-59 the RF firmware word).
Bytes statusPacket(bool t6, uint8_t code, uint8_t byte33)
{
    Bytes p(t6 ? 424 : 426, 0);
    p[4] = 7;
    p[5] = 8;
    p[32] = code;
    p[33] = byte33;
    for (int i = 0; i < 6; ++i)
        p[34 + static_cast<size_t>(i)] = kMac[i];
    p[58] = 0x12;
    p[59] = 0x34;
    return p;
}

bool hasGate(const ModelCase& c, char gate) { return std::string(c.gates).find(gate) != std::string::npos; }

class TPlusModels : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override
    {
        const ModelCase& c = GetParam();
        const Bytes packet = statusPacket(c.t6, static_cast<uint8_t>(c.code), c.byte33);
        ReceiverFactory factory;
        m_receiver.reset(factory.Create(packet.data(), static_cast<int>(packet.size()), "127.0.0.5", 0, true));
        ASSERT_NE(m_receiver, nullptr);
    }
    std::string current(ReceiverParameter p) { return m_receiver->getParameter(p, CURRENT_PARAMETERS)->asString(); }
    std::unique_ptr<Receiver> m_receiver;
};

}  // namespace

TEST_P(TPlusModels, ClassCodesIdentityAndDeclarations)
{
    const ModelCase& c = GetParam();
    Receiver& r = *m_receiver;
    EXPECT_EQ(std::type_index(typeid(r)), c.type);
    TPlusBase& tplus = dynamic_cast<TPlusBase&>(r);
    EXPECT_EQ(tplus.typeIDCode(), c.code);
    EXPECT_EQ(tplus.receiverTypeCode(), c.deviceType);
    EXPECT_EQ(r.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->getM_value(), std::to_string(c.deviceType));
    EXPECT_EQ(current(DEVICE_TYPE), c.text);
    EXPECT_EQ(r.stringToEnum(DEVICE_TYPE, std::string("R_") + ReceiverFactory::lookup(c.code, c.byte33)->className),
              c.deviceType);
    EXPECT_EQ(current(RECEIVER_MAC), "02-48-17-3a-0b-0c");
    EXPECT_EQ(current(RECEIVER_IP), "127.0.0.5");
    EXPECT_EQ(current(DSP_VERSION), std::to_string(c.byte33 >> 4));
    EXPECT_EQ(current(DSP_REVISION), std::to_string(c.byte33 & 0x0F));
    EXPECT_TRUE(r.isRemote());

    int declared = 0;
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p)
        declared += r.hasParameter(static_cast<ReceiverParameter>(p)) ? 1 : 0;
    EXPECT_EQ(declared, c.parameters);

    // The parameters that open each message of the family.
    const struct {
        ReceiverParameter p;
        bool expected;
    } gates[] = {
        {SIZE_CA_PROGRAM_LIST, hasGate(c, 'C')},
        {CAM_WATCHDOG_INTERVAL, hasGate(c, 'C')},
        {SIZE_MINI_PAT_LIST, hasGate(c, 'P')},
        {RAW_FORWARD_FLAG, hasGate(c, 'P')},
        {FORWARD_ALL_FLAG, hasGate(c, 'F')},
        {SIZE_IP_REMAP_LIST, hasGate(c, 'I')},
        {SIZE_FIXED_KEY_LIST, hasGate(c, 'K')},
        {CIPHER_SABER_ITERATIONS, hasGate(c, 'S')},
        {CIPHER_SABER_VERSION, hasGate(c, 'V')},
        {CS_SERVER_IP, hasGate(c, 'N')},
        {RESET, hasGate(c, 'R')},
        {MPE, hasGate(c, 'R')},
        {FPGA_VERSION, hasGate(c, 'G')},
        {DVB_SIGNAL_TYPE_CONTROL, c.t6},
        {SIGNAL_STRENGTH_AS_DBM, c.t6},
        {AGCA, !c.t6},
        {NETWORK_CODE_DOWNLOAD, std::string(c.name) == "T6J"},
        {RF_FIRMWARE_VERSION, std::string(c.name) == "T4IPREMAP"},
        {DISCOVERY_REQUEST, false},
        {MMI_FLAG, false},
        {AUTO_SYMBOL_RATE, false},
    };
    for (const auto& gate : gates)
        EXPECT_EQ(r.hasParameter(gate.p), gate.expected) << parameterName(gate.p);

    // Definitions: the list sizes the model declares, the versions.
    EXPECT_EQ(current(SIZE_PID_LIST), "32");
    EXPECT_EQ(current(SIZE_CA_PROGRAM_LIST), hasGate(c, 'C') ? "16" : "");
    EXPECT_EQ(current(SIZE_MINI_PAT_LIST), hasGate(c, 'P') ? "16" : "");
    EXPECT_EQ(current(SIZE_DESTINATION_LIST), hasGate(c, 'P') ? "16" : "");
    EXPECT_EQ(current(SIZE_IP_REMAP_LIST), hasGate(c, 'I') ? "16" : "");
    EXPECT_EQ(current(SIZE_FIXED_KEY_LIST), hasGate(c, 'K') ? "64" : "");
    EXPECT_EQ(r.getParameter(MPE, CURRENT_PARAMETERS)->getM_value(), hasGate(c, 'R') ? "Supported" : "");
    EXPECT_EQ(current(FPGA_VERSION), !hasGate(c, 'G') ? "" : c.t6 ? "7" : "18");
    EXPECT_EQ(current(FPGA_REVISION), !hasGate(c, 'G') ? "" : c.t6 ? "8" : "3");
    EXPECT_EQ(current(CAM_VERSION), hasGate(c, 'C') ? "18" : "");
    EXPECT_EQ(current(CAM_REVISION), hasGate(c, 'C') ? "3" : "");
    EXPECT_EQ(current(RF_FIRMWARE_VERSION), std::string(c.name) == "T4IPREMAP" ? "4660" : "");

    // Words of note: written but never read back; indexed states that are
    // neither status nor configuration.
    for (ReceiverParameter p : {PASSWORD, FIXED_KEY}) {
        if (r.hasParameter(p)) {
            EXPECT_TRUE(r.parameterWriteable(p));
            EXPECT_FALSE(r.parameterReadable(p));
        }
    }
    if (r.hasParameter(CA_PROGRAM_STATUS)) {
        EXPECT_TRUE(r.parameterIsIndexed(CA_PROGRAM_STATUS));
        EXPECT_FALSE(r.parameterIsStatus(CA_PROGRAM_STATUS) || r.parameterIsConfig(CA_PROGRAM_STATUS));
    }

    // The port table: only the IP remap port differs between generations.
    EXPECT_EQ(r.numConfigPorts(), CONFIG_PORT_COUNT);
    EXPECT_EQ(r.configPort(CP_IP_REMAP, CURRENT_PARAMETERS), c.t6 ? 39316 : 39318);
    EXPECT_EQ(r.configPort(CP_PROGRAM_NAMES, PENDING_PARAMETERS), 39318);
    EXPECT_EQ(r.configPort(CP_PID, CURRENT_PARAMETERS), 6519);
    EXPECT_EQ(r.configPort(CP_CS_SERVER, CURRENT_PARAMETERS), 8193);
    EXPECT_EQ(r.configPort(CONFIG_PORT_COUNT, CURRENT_PARAMETERS), 0);
    EXPECT_EQ(r.configPort(-1, CURRENT_PARAMETERS), 0);
}

// A packet with another type code makes an object without identity values;
// its status packets are refused.
TEST_P(TPlusModels, OtherTypeCodeGivesNoIdentity)
{
    const ModelCase& c = GetParam();
    const Bytes other = statusPacket(c.t6, 0x42, c.byte33);
    std::unique_ptr<Receiver> r(makeTPlusReceiver(c.deviceType, c.code, other.data()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->getM_value(), "");
    EXPECT_EQ(r->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->getM_value(), "");
    EXPECT_EQ(r->getParameter(SIZE_PID_LIST, CURRENT_PARAMETERS)->getM_value(), "");
}

INSTANTIATE_TEST_SUITE_P(All, TPlusModels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// D4OZADE and T4PLUS share type code 105 and their parameters: only the
// DEVICE_TYPE differs.
TEST(TPlusModelPairs, D4ozadeAndT4plusDifferOnlyInTheirDeviceType)
{
    const Bytes packet = statusPacket(false, 105, 0x57);
    D4OZADE d4(packet.data(), 105);
    T4PLUS t4(packet.data(), 105);
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) {
        const ReceiverParameter code = static_cast<ReceiverParameter>(p);
        EXPECT_EQ(d4.hasParameter(code), t4.hasParameter(code)) << parameterName(code);
    }
    EXPECT_EQ(d4.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), "T4J+");
    EXPECT_EQ(t4.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), "T4+");
}

// A D4IROVI made for device code 118 takes 118 as its type code wherever the
// type byte is tested, and still accepts 102; one made for 102 likewise
// accepts both.
TEST(TPlusModelPairs, D4iroviAcceptsBothOfItsCodes)
{
    for (uint16_t madeFor : {118, 102}) {
        SCOPED_TRACE(madeFor);
        for (uint8_t reported : {118, 102, 103}) {
            SCOPED_TRACE(int(reported));
            const Bytes packet = statusPacket(false, reported, 0x21);
            D4IROVI r(packet.data(), madeFor);
            EXPECT_EQ(r.typeIDCode(), madeFor);
            const bool own = reported != 103;
            EXPECT_EQ(r.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->getM_value(), own ? "13" : "");
            r.setCurrentParameter(RECEIVER_IP, "127.0.0.5");
            r.setCurrentParameter(RECEIVER_MAC, "02-48-17-3a-0b-0c");
            EXPECT_EQ(r.checkStatusPacket("127.0.0.5", packet.data(), static_cast<int>(packet.size())), own);
        }
    }
}

namespace {

// A model with its modified flags in view, made from its status packet, at
// 127.0.0.5.
template <class Model, TPlusModelId Id>
class Probe : public Model {
public:
    Probe()
        : Model(statusPacket(std::is_base_of<T6Base, Model>::value, static_cast<uint8_t>(kTPlusModels[Id].typeCode),
                             0x21)
                    .data(),
                static_cast<uint16_t>(kTPlusModels[Id].typeCode))
    {
        this->setCurrentParameter(RECEIVER_IP, "127.0.0.5");
    }
    bool modified(ReceiverParameter p) const { return this->m_modified[p]; }
};
using T6CAProbe = Probe<T6CA, TPLUS_MODEL_T6CA>;

}  // namespace

// Table entries through the Receiver interface: index ranges, the pending
// fall-back, the program states (current entries only, never modified).
TEST(TPlusTables, EntriesPendingAndStates)
{
    T6CAProbe r;
    ParameterValue* empty = r.getIndexedParameter(SYMBOL_RATE, 0, CURRENT_PARAMETERS);
    const struct {
        ReceiverParameter p;
        int index;
        bool exists;
    } ranges[] = {
        {PID, -1, false},          {PID, 0, true},         {PID, 31, true},     {PID, 32, false},
        {ORIGINAL_IP, 15, true},   {ORIGINAL_IP, 16, false}, {FIXED_KEY, 63, true}, {FIXED_KEY, 64, false},
        {CA_PROGRAM_STATUS, 15, true}, {CA_PROGRAM_STATUS, 16, false}, {SYMBOL_RATE, 0, false},
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(std::string(parameterName(c.p)) + " " + std::to_string(c.index));
        EXPECT_EQ(r.getIndexedParameter(c.p, c.index, PENDING_PARAMETERS) != empty, c.exists);
        EXPECT_EQ(r.setIndexedParameter(c.p, c.index, "7"), c.exists);
    }

    T6CAProbe t;
    ASSERT_TRUE(t.setIndexedParameter(PID, 3, "100"));
    EXPECT_TRUE(t.modified(PID));
    EXPECT_EQ(t.getIndexedParameter(PID, 3, PENDING_PARAMETERS)->asString(), "100");
    EXPECT_FALSE(t.getIndexedParameter(PID, 3, CURRENT_PARAMETERS)->isSet());
    EXPECT_FALSE(t.getIndexedParameter(PID, 4, PENDING_PARAMETERS)->isSet());
    ASSERT_TRUE(t.setIndexedParameter(PID, 0, "abc"));  // stored as it is
    EXPECT_EQ(t.getIndexedParameter(PID, 0, PENDING_PARAMETERS)->asString(), "abc");
    ASSERT_TRUE(t.setIndexedParameter(FIXED_KEY_PID, 0, "100"));
    EXPECT_FALSE(t.getIndexedParameter(FIXED_KEY_SIGN, 0, PENDING_PARAMETERS)->isSet());
    EXPECT_FALSE(t.modified(FIXED_KEY_SIGN));

    ASSERT_TRUE(t.setIndexedParameter(CA_PROGRAM_STATUS, 2, "3"));
    EXPECT_FALSE(t.modified(CA_PROGRAM_STATUS));
    EXPECT_EQ(t.getIndexedParameter(CA_PROGRAM_STATUS, 2, CURRENT_PARAMETERS)->asString(), "Decoding");
    EXPECT_EQ(t.getIndexedParameter(CA_PROGRAM_STATUS, 2, PENDING_PARAMETERS)->asString(), "Decoding");

    // Cancelling a table never read leaves its pending entries unset.
    t.cancel();
    EXPECT_FALSE(t.getIndexedParameter(PID, 3, PENDING_PARAMETERS)->isSet());
    EXPECT_FALSE(t.modified(PID));
}

// clear(false) spares the network values; clear(true) sets them to "0" as
// well. The tables take their free values; the fixed keys and the
// CipherSaber key file keep their pending values and flags.
TEST(TPlusTables, ClearLeavesTheKeysAlone)
{
    for (bool withNetwork : {false, true}) {
        SCOPED_TRACE(withNetwork);
        Probe<D6ODURO, TPLUS_MODEL_D6ODURO> r;
        ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY_PID, 0, "100"));
        r.clear(withNetwork);
        EXPECT_EQ(r.modified(RECEIVER_IP), withNetwork);
        EXPECT_EQ(r.getParameter(SUBNET_MASK, PENDING_PARAMETERS)->getM_value(), withNetwork ? "0" : "");
        EXPECT_TRUE(r.modified(LNB_POWER));
        EXPECT_EQ(r.getParameter(LNB_POWER, PENDING_PARAMETERS)->getM_value(), "0");
        EXPECT_TRUE(r.modified(PID));
        EXPECT_EQ(r.getIndexedParameter(PID, 31, PENDING_PARAMETERS)->asString(), "8191");
        EXPECT_EQ(r.getIndexedParameter(IP_REMAP_ACTION, 0, PENDING_PARAMETERS)->getM_value(), "No Action");
        EXPECT_EQ(r.getIndexedParameter(IP_REMAP_ACTION, 0, PENDING_PARAMETERS)->asString(), "No Rule");
        EXPECT_EQ(r.getIndexedParameter(PID_DESTINATION_IP, 15, PENDING_PARAMETERS)->asString(), "0.0.0.0");
        EXPECT_FALSE(r.getIndexedParameter(PID, 0, CURRENT_PARAMETERS)->isSet());
        // The fixed keys: as the caller left them.
        EXPECT_TRUE(r.modified(FIXED_KEY_PID));
        EXPECT_FALSE(r.modified(FIXED_KEY));
        EXPECT_EQ(r.getIndexedParameter(FIXED_KEY_PID, 0, PENDING_PARAMETERS)->asString(), "100");
        EXPECT_FALSE(r.getIndexedParameter(FIXED_KEY, 0, PENDING_PARAMETERS)->isSet());
        EXPECT_FALSE(r.getIndexedParameter(FIXED_KEY_SIGN, 1, PENDING_PARAMETERS)->isSet());
    }
    Probe<Z6ARUVAVE2, TPLUS_MODEL_Z6ARUVAVE2> cs;
    cs.clear(true);
    EXPECT_FALSE(cs.modified(CIPHER_SABER_KEY_FILE));
    EXPECT_FALSE(cs.getParameter(CIPHER_SABER_KEY_FILE, PENDING_PARAMETERS)->isSet());
    EXPECT_TRUE(cs.modified(CIPHER_SABER_ITERATIONS));
    ASSERT_TRUE(cs.setParameter(CIPHER_SABER_KEY_FILE, "keys.bin"));
    cs.clear(true);
    EXPECT_TRUE(cs.modified(CIPHER_SABER_KEY_FILE));
    EXPECT_EQ(cs.getParameter(CIPHER_SABER_KEY_FILE, PENDING_PARAMETERS)->asString(), "keys.bin");
}

// A status packet heard is the receiver's only from its current or pending
// address, at the generation's exact length, with its type code and MAC.
TEST(TPlusStatusAcceptance, SenderLengthTypeAndMac)
{
    T6CAProbe r;
    ASSERT_TRUE(r.setParameter(RECEIVER_IP, "127.0.0.6"));
    const Bytes good = statusPacket(true, 114, 0x21);
    Bytes otherMac = good;
    otherMac[39] ^= 1;
    Bytes otherType = good;
    otherType[32] = 115;
    Bytes longer = good;
    longer.push_back(0);
    const struct {
        const char* name;
        std::string from;
        Bytes packet;
        bool accepted;
    } cases[] = {
        {"own", "127.0.0.5", good, true},
        {"pending address", "127.0.0.6", good, true},
        {"third address", "127.0.0.7", good, false},
        {"other MAC", "127.0.0.5", otherMac, false},
        {"other type", "127.0.0.5", otherType, false},
        {"one byte more", "127.0.0.5", longer, false},
        {"the T4-plus length", "127.0.0.5", statusPacket(false, 114, 0x21), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.checkStatusPacket(c.from, c.packet.data(), static_cast<int>(c.packet.size())), c.accepted);
    }
    for (int length = 0; length < 424; length += 53)
        EXPECT_FALSE(r.checkStatusPacket("127.0.0.5", good.data(), length)) << length;
}
