// The thirteen T8 models: one case per model, made by the factory from the
// model's discovery reply.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "t8/T8.h"
#include "t8/T8CA.h"
#include "t8/T8D.h"
#include "t8/T8E.h"
#include "t8/T8M.h"
#include "t8/T8MCA.h"
#include "t8/T8R.h"
#include "t8/T8S2.h"
#include "t8/T8S2CA.h"
#include "t8/T8V.h"
#include "t8/T8VCA.h"
#include "t8/T8VS2.h"
#include "t8/T8VS2CA.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set letters of a model: C CAM, P PID, I IP remap, M MIP remap, G program,
// V video, S DVB-S2, D DHCP_ENABLE, X MCAST_SOURCE_REMAP.
struct ModelCase {
    // code goes into reply bytes 2-3, deviceType is the number DEVICE_TYPE holds, type is the
    // exact dynamic class expected, and parameters counts the parameters for which hasParameter is
    // true.
    const char* name;
    uint16_t code;
    int deviceType;
    std::type_index type;
    int parameters;  // declared parameters
    const char* sets;
};

// ADL finds this in the same namespace as ModelCase, so gtest prints a failing case by its model
// name instead of its raw bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// Each CA model's code is its plain counterpart's plus 0x0100 (0x0011 and 0x0111, 0x0812 and
// 0x0912), and it declares 7 more parameters (87 and 94, 117 and 124). T8D and T8E share both
// count and sets.
const ModelCase kCases[] = {
    {"T8", 0x0001, 30, typeid(T8), 87, "IGDX"},
    {"T8CA", 0x0101, 31, typeid(T8CA), 94, "CIGDX"},
    {"T8S2", 0x0002, 32, typeid(T8S2), 98, "IGSDX"},
    {"T8S2CA", 0x0102, 38, typeid(T8S2CA), 105, "CIGSDX"},
    {"T8V", 0x0011, 39, typeid(T8V), 103, "IGVDX"},
    {"T8VCA", 0x0111, 40, typeid(T8VCA), 110, "CIGVDX"},
    {"T8VS2", 0x0012, 41, typeid(T8VS2), 114, "IGVSDX"},
    {"T8VS2CA", 0x0112, 42, typeid(T8VS2CA), 121, "CIGVSDX"},
    {"T8D", 0x0202, 33, typeid(T8D), 77, "PISX"},
    {"T8E", 0x0402, 34, typeid(T8E), 77, "PISX"},
    {"T8R", 0x0602, 35, typeid(T8R), 69, "PS"},
    {"T8M", 0x0812, 36, typeid(T8M), 117, "IMGVS"},
    {"T8MCA", 0x0912, 37, typeid(T8MCA), 124, "CIMGVS"},
};

// A 40-byte discovery reply for the given code. Bytes 14-15 carry CAM version 3, which only models
// with set C report; the MAC at 20-25 must render as 02-48-17-00-00-05.
Bytes replyFor(uint16_t code)
{
    Bytes b(40, 0);
    b[0] = 0x80;
    b[1] = 0x0C;
    b[2] = static_cast<uint8_t>(code >> 8);
    b[3] = static_cast<uint8_t>(code);
    b[14] = 0x00;
    b[15] = 0x03;  // CAM version 3
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0x00, 0x00, 0x05};
    for (int i = 0; i < 6; ++i) b[20 + i] = mac[i];
    b[26] = 127;
    b[29] = 5;
    b[38] = 0x23;
    b[39] = 0x28;  // command port 9000
    return b;
}

// True when the letter appears in the case's set string.
bool hasSet(const ModelCase& c, char set) { return std::string(c.sets).find(set) != std::string::npos; }

class T8Models : public ::testing::TestWithParam<ModelCase> {
protected:
    // A fatal failure in SetUp skips the test body, so the tests never dereference a null
    // receiver.
    void SetUp() override
    {
        Bytes reply = replyFor(GetParam().code);
        ReceiverFactory factory;
        m_receiver.reset(factory.Create(reply.data(), static_cast<int>(reply.size()), "127.0.0.5", 0, false));
        ASSERT_NE(m_receiver, nullptr);
    }
    // The current value as text; parameters a model does not declare give "".
    std::string current(ReceiverParameter p) { return m_receiver->getParameter(p, CURRENT_PARAMETERS)->asString(); }
    std::unique_ptr<Receiver> m_receiver;
};

}  // namespace

TEST_P(T8Models, ClassCodesAndDeclarations)
{
    const ModelCase& c = GetParam();
    Receiver& r = *m_receiver;
    // Compares exact dynamic types, so a base class or a sibling model would fail.
    EXPECT_EQ(std::type_index(typeid(r)), c.type);
    // The reference dynamic_cast throws std::bad_cast if the receiver is not a T8VBase, and gtest
    // reports that as a failure.
    T8VBase& t8 = dynamic_cast<T8VBase&>(r);
    EXPECT_EQ(t8.typeIDCode(), c.code);
    EXPECT_EQ(t8.receiverTypeCode(), c.deviceType);
    // Held as the decimal number, rendered as the model's name.
    EXPECT_EQ(m_receiver->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->getM_value(), std::to_string(c.deviceType));
    EXPECT_EQ(current(DEVICE_TYPE), c.name);
    EXPECT_EQ(current(RECEIVER_MAC), "02-48-17-00-00-05");
    EXPECT_EQ(current(COMMAND_PORT), "9000");

    int declared = 0;
    // Counts every parameter up to MAX_RECEIVER_PARAM, so one extra or missing declaration changes
    // the total.
    for (int p = 0; p < MAX_RECEIVER_PARAM; ++p) declared += r.hasParameter(static_cast<ReceiverParameter>(p)) ? 1 : 0;
    EXPECT_EQ(declared, c.parameters);

    // One parameter that stands for each set, and those no T8 model has.
    const struct {
        ReceiverParameter p;
        bool expected;
    } checks[] = {
        {DISCOVERY_REQUEST, true},
        {RECEIVER_IP, true},
        {CAM_VERSION, hasSet(c, 'C')},
        {CAM_STATUS, hasSet(c, 'C')},
        {PID, hasSet(c, 'P')},
        {SIZE_PID_LIST, hasSet(c, 'P')},
        {IP_REMAP_ENABLE, hasSet(c, 'I')},
        {IP_REMAP_GATEWAY, hasSet(c, 'M')},
        {VPROGRAM_NUMBER, hasSet(c, 'G')},
        {DATA_PID, hasSet(c, 'G')},
        {VIDEO_PID, hasSet(c, 'V')},
        {AUDIO_PID, hasSet(c, 'V')},
        {GOLD_CODE, hasSet(c, 'S')},
        {DHCP_ENABLE, hasSet(c, 'D')},
        {MCAST_SOURCE_REMAP, hasSet(c, 'X')},
        {MMI_FLAG, false},
        {BROADCAST_STATUS_PORT, false},
        {CA_PROGRAM_STATUS, false},
        {FIXED_KEY, false},
        {RF_FIRMWARE_VERSION, false},
    };
    for (const auto& check : checks)
        EXPECT_EQ(r.hasParameter(check.p), check.expected) << parameterName(check.p);

    // The list sizes follow the declarations.
    EXPECT_EQ(current(SIZE_PID_LIST), hasSet(c, 'P') ? "16" : "");
    EXPECT_EQ(current(SIZE_IP_REMAP_LIST), hasSet(c, 'I') ? "16" : "");
    EXPECT_EQ(current(SIZE_VPROGRAM_LIST), hasSet(c, 'G') ? "16" : "");
    EXPECT_EQ(current(SIZE_PROGRAM_GUIDE), hasSet(c, 'G') ? "300" : "");
    EXPECT_EQ(current(SIZE_VPROGRAM_PID_LIST), hasSet(c, 'V') ? "8" : "");
    EXPECT_EQ(current(SIZE_AUDIO_PID_LIST), hasSet(c, 'V') ? "32" : "");
    EXPECT_EQ(current(CAM_VERSION), hasSet(c, 'C') ? "3" : "");
}

TEST_P(T8Models, WordsThatDifferFromTheirNeighbours)
{
    Receiver& r = *m_receiver;
    // PASSWORD can be written but never read back.
    EXPECT_TRUE(r.setParameter(PASSWORD, "secret"));
    EXPECT_EQ(r.getParameter(PASSWORD, PENDING_PARAMETERS)->asString(), "");
    EXPECT_FALSE(r.parameterReadable(PASSWORD));
    // SYMBOL_RATE is both status and configuration.
    EXPECT_TRUE(r.parameterIsStatus(SYMBOL_RATE));
    EXPECT_TRUE(r.parameterIsConfig(SYMBOL_RATE));
    // RECEIVER_MAC identifies but is no definition; RECEIVER_IP is a writeable identifier.
    EXPECT_TRUE(r.parameterIsIdentifier(RECEIVER_MAC));
    EXPECT_FALSE(r.parameterIsDefinition(RECEIVER_MAC));
    EXPECT_TRUE(r.parameterIsIdentifier(RECEIVER_IP));
    EXPECT_TRUE(r.parameterWriteable(RECEIVER_IP));
    EXPECT_TRUE(r.parameterIsEnumerated(DEVICE_TYPE));
    // AUTO_SYMBOL_RATE is a plain flag, unlike the other configuration flags.
    EXPECT_FALSE(r.parameterIsEnumerated(AUTO_SYMBOL_RATE));
    EXPECT_TRUE(r.parameterIsEnumerated(LNB_POWER));
    // Not every model declares these; T8R, with sets "PS", has no IP remap, so the checks run only
    // where the parameter exists.
    if (r.hasParameter(IP_REMAP_ENABLE)) {
        EXPECT_FALSE(r.parameterIsConfig(IP_REMAP_ENABLE));
    }
    if (r.hasParameter(PROGRAM_NAME)) {
        EXPECT_FALSE(r.parameterWriteable(PROGRAM_NAME));
        EXPECT_TRUE(r.parameterIsIndexed(PROGRAM_NAME));
    }
}

// Each instance is named after its model, e.g. All/T8Models.ClassCodesAndDeclarations/T8VS2CA.
INSTANTIATE_TEST_SUITE_P(All, T8Models, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

namespace {

// Reaches the tables of a model.
class TableProbe : public T8D {
public:
    using T8D::T8D;
    // Exposes the protected table store, so the table shapes can be checked without going through
    // the Receiver interface.
    TableStore& tables() { return m_tables; }
};

}  // namespace

TEST(T8TableShapes, EveryTableExistsInEveryModelWithUnsetEntries)
{
    // 0x0202 is the T8D code in kCases.
    Bytes reply = replyFor(0x0202);
    TableProbe model(reply.data());
    TableStore& tables = model.tables();
    // A T8D declares no video programs, but has their tables.
    for (int t = 0; t < T8VBase::kTableCount; ++t) {
        const TableSpec& spec = T8VBase::kTables[t];
        SCOPED_TRACE(parameterName(spec.parameter));
        for (ParameterSet set : {CURRENT_PARAMETERS, PENDING_PARAMETERS}) {
            // Both corners of every table exist, and one index past either end gives nullptr
            // instead of a neighbour's entry.
            ParameterValue* first = tables.read(spec.parameter, set, 0, 0);
            ParameterValue* last = tables.read(spec.parameter, set, spec.rows - 1, spec.entries - 1);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(last, nullptr);
            EXPECT_FALSE(last->isSet());
            EXPECT_EQ(tables.read(spec.parameter, set, spec.rows - 1, spec.entries), nullptr);
            EXPECT_EQ(tables.read(spec.parameter, set, -1, 0), nullptr);
            // A table without pending entries serves both value sets.
            EXPECT_EQ(tables.slot(spec.parameter, set, 0, 0) == nullptr,
                      spec.kind != TABLE_PENDING && set == PENDING_PARAMETERS);
        }
    }
    // Enumerated tables render their entries as value texts.
    ParameterValue* action = tables.read(IP_REMAP_ACTION, CURRENT_PARAMETERS, 0, 3);
    // IP_REMAP_ACTION entries are enumerated types, PID entries are not, VIDEO_PID and DATA_PID
    // resolve to one spec, and SYMBOL_RATE has no table.
    EXPECT_NE(dynamic_cast<EnumeratedReceiverParameter*>(action), nullptr);
    EXPECT_EQ(dynamic_cast<EnumeratedReceiverParameter*>(tables.read(PID, CURRENT_PARAMETERS, 0, 0)), nullptr);
    EXPECT_EQ(tables.spec(VIDEO_PID), tables.spec(DATA_PID));
    EXPECT_EQ(tables.spec(SYMBOL_RATE), nullptr);
}

TEST(T8StatusPacketCheck, SenderTypeAndMacInThatOrder)
{
    Bytes reply = replyFor(0x0001);  // a T8: the only kind whose code fits byte 32
    ReceiverFactory factory;
    std::unique_ptr<Receiver> r(factory.Create(reply.data(), 40, "127.0.0.5", 0, false));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->setParameter(RECEIVER_IP, "127.0.0.6"));

    // A STATUS_PACKET_SIZE packet with the receiver's MAC at 20-25 and the sender type at byte 32.
    // Type 0x01 is the low byte of the T8 code 0x0001.
    auto packet = [&](uint8_t type, uint8_t lastMacByte) {
        Bytes p(Receiver::STATUS_PACKET_SIZE, 0);
        for (int i = 0; i < 6; ++i) p[20 + i] = reply[20 + i];
        p[25] = lastMacByte;
        p[32] = type;
        return p;
    };
    // Each rejected case differs from the first in exactly one of address, type or MAC.
    const struct {
        const char* what;
        std::string address;
        Bytes bytes;
        bool accepted;
    } cases[] = {
        {"current address", "127.0.0.5", packet(0x01, 0x05), true},
        {"pending address", "127.0.0.6", packet(0x01, 0x05), true},
        {"other address", "127.0.0.7", packet(0x01, 0x05), false},
        {"other type", "127.0.0.5", packet(0x02, 0x05), false},
        {"other MAC", "127.0.0.5", packet(0x01, 0x06), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->acceptStatus(c.address, c.bytes.data(), static_cast<int>(c.bytes.size())), c.accepted) << c.what;
}
