// The model table and the factory, and the T8 discovery reply: byte-exact
// codecs, no sockets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "t4j/T4J.h"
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
#include "t6v/T6V.h"
#include "t6v/T6VCA.h"
#include "tj/T8N.h"
#include "tplus/D4IROVI.h"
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

// A discovery reply laid out field by field (numbers big-endian).
struct Reply {
    // Written big-endian at bytes 2 and 3. The default 0x0011 is the T8V row of the model table,
    // so a default reply builds a T8V with device type 39.
    uint16_t code = 0x0011;
    uint16_t dsp[3] = {1, 2, 3};
    uint16_t protocol[2] = {4, 5};
    uint16_t cam[2] = {6, 7};
    uint8_t fpga[2] = {8, 9};
    // Bytes 20 to 25 of the reply. MACFromDiscovery stops recognising the address once byte 22,
    // the third byte here, no longer holds 0x17.
    uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
    uint8_t ip[4] = {192, 168, 1, 20};
    uint8_t mask[4] = {255, 255, 255, 0};
    uint8_t gateway[4] = {192, 168, 1, 1};
    // At bytes 38 and 39. 0x1F90 is 8080, which the plain case expects as COMMAND_PORT.
    uint16_t port = 0x1F90;

    // Lays the fields out in a 40-byte datagram, the whole length a discovery reply needs: every
    // shorter prefix of it is refused. Bytes 0 and 1 are fixed at 0x80 0x0C. Byte 33 is mask[3],
    // which is 0 by default. The code-105 row of the factory table relies on that byte.
    Bytes bytes() const
    {
        Bytes b(40, 0);
        b[0] = 0x80;
        b[1] = 0x0C;
        // Writes the high byte first. For example, code 0x0011 gives b[2] = 0x00 and b[3] = 0x11.
        auto put16 = [&b](size_t at, uint16_t v) {
            b[at] = static_cast<uint8_t>(v >> 8);
            b[at + 1] = static_cast<uint8_t>(v);
        };
        put16(2, code);
        put16(4, dsp[0]);
        put16(6, dsp[1]);
        put16(8, dsp[2]);
        put16(10, protocol[0]);
        put16(12, protocol[1]);
        put16(14, cam[0]);
        put16(16, cam[1]);
        b[18] = fpga[0];
        b[19] = fpga[1];
        for (int i = 0; i < 6; ++i) b[20 + i] = mac[i];
        // Writes the address, mask and gateway in one pass, since they are three adjacent
        // four-byte runs starting at bytes 26, 30 and 34.
        for (int i = 0; i < 4; ++i) {
            b[26 + i] = ip[i];
            b[30 + i] = mask[i];
            b[34 + i] = gateway[i];
        }
        put16(38, port);
        return b;
    }
};

// Wraps the factory's raw result in a unique_ptr so each test frees what it makes. A null result
// means the factory refused the datagram. The empty default address leaves the address decoded
// from the reply in place, as AddressAndPortMarks checks.
std::unique_ptr<Receiver> create(const Bytes& datagram, const std::string& address = "", int port = 0,
                                 bool isStatus = false)
{
    ReceiverFactory factory;
    return std::unique_ptr<Receiver>(
        factory.Create(datagram.data(), static_cast<int>(datagram.size()), address, port, isStatus));
}

// The text held (an enumerated value holds its decimal code).
std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }

}  // namespace

TEST(T8DiscoveryReply, DecodesIntoIdentityAndNetworkValues)
{
    // Each case lists only the parameters it checks, so the extremes case need not repeat what
    // plain already covers.
    struct Case {
        const char* what;
        Reply reply;
        std::map<ReceiverParameter, std::string> expected;
    };
    Reply plain;
    Reply extremes;
    // 0x0102 must read back as 258. Taking only one byte would give 1 or 2 instead.
    extremes.dsp[0] = 0x0102;
    // 0xFF must read back as 255, not as -1 from a signed byte.
    extremes.fpga[0] = 0xFF;
    extremes.port = 0xFFFF;
    extremes.ip[0] = 10;
    extremes.ip[1] = 0;
    extremes.ip[2] = 0;
    extremes.ip[3] = 255;
    Reply upper;
    // The input uses upper-case hex digits, but the decoded MAC must use lower case.
    const uint8_t upperMac[6] = {0x02, 0x48, 0x17, 0xAB, 0xCD, 0xEF};
    for (int i = 0; i < 6; ++i) upper.mac[i] = upperMac[i];
    // 50000 is above 32767, so reading the port as a signed 16-bit value would give a negative
    // number.
    upper.port = 50000;

    const std::vector<Case> cases = {
        {"plain",
         plain,
         {{DEVICE_TYPE, "39"},
          {RECEIVER_MAC, "02-48-17-ab-0c-01"},
          {DSP_VERSION, "1"},
          {DSP_REVISION, "2"},
          {DSP_MINOR_REVISION, "3"},
          {PROTOCOL_VERSION, "4"},
          {PROTOCOL_REVISION, "5"},
          {FPGA_VERSION, "8"},
          {FPGA_REVISION, "9"},
          {RECEIVER_IP, "192.168.1.20"},
          {SUBNET_MASK, "255.255.255.0"},
          {DEFAULT_GATEWAY_IP, "192.168.1.1"},
          {COMMAND_PORT, "8080"}}},
        {"extremes",
         extremes,
         {{DSP_VERSION, "258"}, {FPGA_VERSION, "255"}, {COMMAND_PORT, "65535"}, {RECEIVER_IP, "10.0.0.255"}}},
        {"lower-case MAC, unsigned port", upper, {{RECEIVER_MAC, "02-48-17-ab-cd-ef"}, {COMMAND_PORT, "50000"}}},
    };
    for (const Case& c : cases) {
        // The constructor gets only a pointer. The temporary vector from bytes() lives until the
        // end of this full expression, which covers the whole construction.
        T8V model(c.reply.bytes().data());
        for (const auto& e : c.expected) {
            EXPECT_EQ(current(model, e.first), e.second) << c.what << ": " << parameterName(e.first);
            // isSet is checked along with the text, so a value that merely happens to equal the
            // expected empty or default text does not pass by accident.
            EXPECT_TRUE(model.getParameter(e.first, CURRENT_PARAMETERS)->isSet());
        }
        // Nothing pending, nothing modified: a pending read falls back to the current value.
        EXPECT_EQ(model.getParameter(RECEIVER_IP, PENDING_PARAMETERS),
                  model.getParameter(RECEIVER_IP, CURRENT_PARAMETERS));
    }
}

TEST(T8DiscoveryReply, AnotherModelsCodeLeavesIdentityAndAddressUnset)
{
    Reply reply;
    // 0x0012 is the T8VS2 row of the table. A T8V given it must treat the reply as not its own.
    reply.code = 0x0012;  // a T8VS2's reply handed to a T8V
    T8V model(reply.bytes().data());
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, DSP_VERSION, RECEIVER_IP, COMMAND_PORT, SIZE_VPROGRAM_LIST})
        EXPECT_FALSE(model.getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
    // The parameter stays declared even though it was left unset. The mismatch empties values but
    // does not remove parameters.
    EXPECT_TRUE(model.hasParameter(RECEIVER_MAC));
}

TEST(T8DiscoveryReply, CamVersionOnlyForModelsWithACam)
{
    Reply reply;
    // 0x0001 is the plain T8 and 0x0101 is the T8CA. Both read the same reply, whose cam field
    // holds 6 and 7 at bytes 14 to 17.
    reply.code = 0x0001;
    T8 plain(reply.bytes().data());
    reply.code = 0x0101;
    T8CA withCam(reply.bytes().data());
    EXPECT_FALSE(plain.getParameter(CAM_VERSION, CURRENT_PARAMETERS)->isSet());
    EXPECT_EQ(current(withCam, CAM_VERSION), "6");
    EXPECT_EQ(current(withCam, CAM_REVISION), "7");
}

TEST(ReceiverFactory, EveryDeviceCodeOfTheTableAndNothingElse)
{
    struct Row {
        uint16_t code;
        const char* className;
        int deviceType;
    };
    // There are 40 codes. Both 102 and 118 name the D4IROVI with device type 13, so the count of
    // class names is one less than the count of codes.
    const std::vector<Row> rows = {
        {50, "T4V21", 3},     {51, "T4V3", 4},        {67, "G4", 5},          {52, "T4V", 6},
        {103, "T4CA", 7},     {68, "G4V", 8},         {85, "T4J", 9},         {107, "T4FK", 11},
        {102, "D4IROVI", 13}, {118, "D4IROVI", 13},   {106, "Z4IZIZO", 14},   {104, "D4OZEZEVI", 15},
        {108, "T4IPREMAP", 16}, {112, "T6", 17},      {113, "R6UVE", 18},     {114, "T6CA", 19},
        {115, "R6IDERO", 20}, {120, "Z6IRODAZU", 21}, {121, "Z6ARUVAVE2", 22}, {122, "Z6UDOVORADUZ", 23},
        {116, "T6FK", 24},    {117, "D6ODURO", 25},   {128, "T6V", 26},       {130, "T6VCA", 27},
        {119, "T6J", 28},     {144, "T8N", 29},       {0x0001, "T8", 30},     {0x0101, "T8CA", 31},
        {0x0002, "T8S2", 32}, {0x0202, "T8D", 33},    {0x0402, "T8E", 34},    {0x0602, "T8R", 35},
        {0x0812, "T8M", 36},  {0x0912, "T8MCA", 37},  {0x0102, "T8S2CA", 38}, {0x0011, "T8V", 39},
        {0x0111, "T8VCA", 40}, {0x0012, "T8VS2", 41}, {0x0112, "T8VS2CA", 42},
        {105, "T4PLUS", 12},  // byte 33 of the test reply is 0: not the 0x5_ of a D4OZADE
    };
    // Lists the classes the factory can build. A row whose class is missing here, such as G4 or
    // T4V, must yield no receiver.
    const std::map<std::string, std::type_index> built = {
        {"T8", typeid(T8)},       {"T8CA", typeid(T8CA)},       {"T8S2", typeid(T8S2)},   {"T8S2CA", typeid(T8S2CA)},
        {"T8V", typeid(T8V)},     {"T8VCA", typeid(T8VCA)},     {"T8VS2", typeid(T8VS2)}, {"T8VS2CA", typeid(T8VS2CA)},
        {"T8D", typeid(T8D)},     {"T8E", typeid(T8E)},         {"T8R", typeid(T8R)},     {"T8M", typeid(T8M)},
        {"T8MCA", typeid(T8MCA)}, {"T8N", typeid(T8N)},       {"T6V", typeid(T6V)},     {"T6VCA", typeid(T6VCA)},
        {"T4J", typeid(T4J)},
        {"T4CA", typeid(T4CA)},   {"T4FK", typeid(T4FK)},       {"T4PLUS", typeid(T4PLUS)}, {"D4IROVI", typeid(D4IROVI)},
        {"Z4IZIZO", typeid(Z4IZIZO)}, {"D4OZEZEVI", typeid(D4OZEZEVI)}, {"T4IPREMAP", typeid(T4IPREMAP)},
        {"T6", typeid(T6)},       {"R6UVE", typeid(R6UVE)},     {"T6CA", typeid(T6CA)},   {"R6IDERO", typeid(R6IDERO)},
        {"Z6IRODAZU", typeid(Z6IRODAZU)}, {"Z6ARUVAVE2", typeid(Z6ARUVAVE2)}, {"Z6UDOVORADUZ", typeid(Z6UDOVORADUZ)},
        {"T6FK", typeid(T6FK)},   {"D6ODURO", typeid(D6ODURO)}, {"T6J", typeid(T6J)},
    };

    std::set<uint16_t> codes;
    for (const Row& row : rows) {
        codes.insert(row.code);
        SCOPED_TRACE(row.className);
        // Passes 0 as byte 33, which matches the default reply. Code 105 therefore resolves to
        // T4PLUS here.
        const ReceiverFactory::Model* model = ReceiverFactory::lookup(row.code, 0);
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->className, row.className);
        EXPECT_EQ(model->deviceType, row.deviceType);

        Reply reply;
        reply.code = row.code;
        std::unique_ptr<Receiver> r = create(reply.bytes(), "10.1.2.3");
        auto it = built.find(row.className);
        if (it == built.end()) {
            // A family not built yet makes no receiver, nor does a legacy
            // code in a 40-byte reply (its layout needs 54 bytes).
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so this checks the concrete
        // class the factory chose, not just Receiver.
        EXPECT_EQ(std::type_index(typeid(*r)), it->second);
        // A family made from its status packets keeps no identity from a
        // discovery reply (its byte 32 is not the model's type code).
        EXPECT_EQ(current(*r, DEVICE_TYPE), model->family == FAMILY_T8 ? std::to_string(row.deviceType) : "");
        EXPECT_EQ(current(*r, RECEIVER_IP), "10.1.2.3");
        EXPECT_TRUE(r->isRemote());
    }
    // Duplicate codes in the rows would collapse in the set and fail this count.
    EXPECT_EQ(codes.size(), 40u);

    // The table holds exactly these codes.
    std::set<uint16_t> tableCodes;
    // Compares the table against the rows in both directions. A code added to kModels without a
    // row here, or a row with no table entry, fails.
    for (int i = 0; i < ReceiverFactory::kModelCount; ++i) tableCodes.insert(ReceiverFactory::kModels[i].code);
    EXPECT_EQ(tableCodes, codes);

    // 0x0003 and 0x0013 sit next to the known codes 0x0002 and 0x0012. This shows that lookup
    // matches whole codes, not ranges.
    for (uint16_t unknown : {0x0000, 0x1234, 0x0003, 0x0013, 0x00FF}) {
        Reply reply;
        reply.code = unknown;
        EXPECT_EQ(create(reply.bytes()), nullptr) << unknown;
    }
}

TEST(ReceiverFactory, Code105DependsOnTheHighNibbleOfByte33AndCode118IsTheD4IROVI)
{
    const struct {
        uint16_t code;
        uint8_t byte33;
        const char* className;
    } cases[] = {
        {105, 0x57, "D4OZADE"}, {105, 0x50, "D4OZADE"}, {105, 0x5F, "D4OZADE"}, {105, 0x60, "T4PLUS"},
        {105, 0x4F, "T4PLUS"},  {105, 0x05, "T4PLUS"},  {118, 0x57, "D4IROVI"}, {102, 0x00, "D4IROVI"},
    };
    for (const auto& c : cases) {
        const ReceiverFactory::Model* model = ReceiverFactory::lookup(c.code, c.byte33);
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->className, c.className) << c.code << " byte 33 " << int(c.byte33);
    }
}

TEST(ReceiverFactory, StatusPacketsNameTheModelAtByte32)
{
    // Byte 32 = 0x11 names a T8V: made from the status bytes, whose bytes 2
    // and 3 are not its code, so its identity stays unset.
    Bytes status(94, 0);
    // 0x11 at byte 32 is the same value as the T8V's discovery code 0x0011. A 94-byte packet is
    // the least a T8 status packet may be.
    status[32] = 0x11;
    std::unique_ptr<Receiver> r = create(status, "127.0.0.7", 6516, true);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(dynamic_cast<T8V*>(r.get()), nullptr);
    EXPECT_FALSE(r->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->isSet());
    EXPECT_EQ(current(*r, RECEIVER_IP), "127.0.0.7");
    // A T8 model does not keep a status port, so it is polled, never listened for.
    EXPECT_FALSE(r->hasParameter(BROADCAST_STATUS_PORT));
    EXPECT_TRUE(r->isRemote());
}

TEST(ReceiverFactory, RefusesDatagramsShorterThanTheLayoutTheirCodeNames)
{
    Reply reply;
    Bytes full = reply.bytes();
    for (size_t length = 0; length < full.size(); ++length) {
        // Lengths 0 to 39 cover every prefix of the reply, including the empty datagram.
        Bytes shorter(full.begin(), full.begin() + static_cast<long>(length));
        EXPECT_EQ(create(shorter), nullptr) << length;
    }
    EXPECT_NE(create(full), nullptr);
    Bytes longer = full;
    // Extra trailing bytes, here filled with 0xEE, are ignored rather than refused.
    longer.resize(200, 0xEE);
    EXPECT_NE(create(longer), nullptr);

    // A T8 code in a status packet needs the family's 94 bytes.
    Bytes status(93, 0);
    // A code 0x01 at byte 32 names the plain T8. Its status layout needs 94 bytes, so 93 is one
    // short.
    status[32] = 0x01;
    EXPECT_EQ(create(status, "", 0, true), nullptr);
    status.resize(94, 0);
    EXPECT_NE(create(status, "", 0, true), nullptr);

    // The legacy layout needs 54 bytes whichever kind of datagram names it.
    EXPECT_EQ(ReceiverFactory::minimumLength(*ReceiverFactory::lookup(67, 0), false), 54);
    // The same T6 code needs 424 bytes as a status packet but only 40 as a discovery reply. The
    // required length depends on both the model and the kind of datagram.
    EXPECT_EQ(ReceiverFactory::minimumLength(*ReceiverFactory::lookup(112, 0), true), 424);
    EXPECT_EQ(ReceiverFactory::minimumLength(*ReceiverFactory::lookup(112, 0), false), 40);
}

TEST(ReceiverFactory, AddressAndPortMarks)
{
    Reply reply;
    // An empty address keeps the address of the reply.
    std::unique_ptr<Receiver> r = create(reply.bytes(), "");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(current(*r, RECEIVER_IP), "192.168.1.20");
    EXPECT_TRUE(r->isRemote());
    // The sender's address replaces it.
    r = create(reply.bytes(), "127.0.0.9");
    EXPECT_EQ(current(*r, RECEIVER_IP), "127.0.0.9");
    // When the sender's address replaces the reply's address, no pending change is recorded. The
    // pending read returns the same object as the current one.
    EXPECT_EQ(r->getParameter(RECEIVER_IP, PENDING_PARAMETERS), r->getParameter(RECEIVER_IP, CURRENT_PARAMETERS));
}

TEST(ReceiverFactory, MacFromStatusTakesTheFirstPlaceWithTheMakersPrefix)
{
    // Builds a zero-filled packet with each given MAC copied in at its offset. The default length
    // of 54 is the smallest that MACFromStatus reads.
    auto packet = [](std::initializer_list<std::pair<int, std::vector<uint8_t>>> macs, size_t length = 54) {
        Bytes p(length, 0);
        for (const auto& m : macs)
            for (size_t i = 0; i < m.second.size(); ++i) p[static_cast<size_t>(m.first) + i] = m.second[i];
        return p;
    };
    // The three prefixed MACs differ only in their tail bytes, so the result shows which offset
    // was taken.
    const std::vector<uint8_t> a = {0x02, 0x48, 0x17, 0x00, 0x00, 0x48};
    const std::vector<uint8_t> b = {0x02, 0x48, 0x17, 0x00, 0x00, 0x34};
    const std::vector<uint8_t> c = {0x02, 0x48, 0x17, 0xAB, 0xCD, 0xEF};
    const std::vector<uint8_t> foreign = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const struct {
        const char* what;
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {"48 wins over 34 and 4", packet({{48, a}, {34, b}, {4, c}}), "02-48-17-00-00-48"},
        {"34 when 48 is foreign", packet({{48, foreign}, {34, b}, {4, c}}), "02-48-17-00-00-34"},
        {"4 alone, lower case", packet({{4, c}}), "02-48-17-ab-cd-ef"},
        {"no prefix anywhere", packet({{48, foreign}, {34, foreign}, {4, foreign}}), ""},
        {"shorter than 54 bytes", packet({{34, b}}, 53), ""},
    };
    ReceiverFactory factory;
    for (const auto& c2 : cases)
        EXPECT_EQ(factory.MACFromStatus(c2.bytes.data(), static_cast<int>(c2.bytes.size())), c2.expected) << c2.what;
}

TEST(ReceiverFactory, MacFromDiscoveryNeedsTheMakersPrefixAndAWholeReply)
{
    ReceiverFactory factory;
    Reply reply;
    Bytes bytes = reply.bytes();
    EXPECT_EQ(factory.MACFromDiscovery(bytes.data(), 40), "02-48-17-ab-0c-01");
    // A 39-byte reply is refused, even though the MAC at bytes 20 to 25 lies inside it.
    EXPECT_EQ(factory.MACFromDiscovery(bytes.data(), 39), "");
    // Changes the third prefix byte, 0x17, to 0x18. That alone makes the reply's MAC unrecognised.
    bytes[22] = 0x18;
    EXPECT_EQ(factory.MACFromDiscovery(bytes.data(), 40), "");
}
