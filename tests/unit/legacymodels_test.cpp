// The five legacy models, one table: each made from a status broadcast with
// and without its marker, its identity values, which broadcasts are its own,
// the carrier frequency only T4V and T4V3 decode, and every operation that
// has nothing to do on these models.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/ReceiverFactory.h"
#include "t4j/G4.h"
#include "t4j/G4V.h"
#include "t4j/T4V.h"
#include "t4j/T4V21.h"
#include "t4j/T4V3.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row per model: marker goes into byte 32 of the broadcast, deviceType is the raw DEVICE_TYPE
// value and modelText its asString text, and construct builds the class straight from a packet,
// bypassing the factory.
struct LegacyCase {
    const char* name;
    uint8_t marker;
    std::type_index type;
    const char* deviceType;
    const char* modelText;  // how DEVICE_TYPE reads
    const char* pidListSize;
    bool carrierFrequency;
    Receiver* (*construct)(const unsigned char* packet);
};

// Gives gtest the case name to print in failure messages instead of the raw fields.
void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.name; }

// Lets the table hold a plain function pointer for each model's constructor.
template <class M>
Receiver* construct(const unsigned char* packet)
{
    return new M(packet);
}

const LegacyCase kCases[] = {
    {"G4", 'C', typeid(G4), "5", "G4", "16", false, construct<G4>},
    {"G4V", 'D', typeid(G4V), "8", "G4V", "32", false, construct<G4V>},
    {"T4V", '4', typeid(T4V), "6", "T4V", "32", true, construct<T4V>},
    {"T4V21", '2', typeid(T4V21), "3", "T4 V2.1", "32", false, construct<T4V21>},
    {"T4V3", '3', typeid(T4V3), "4", "T4 V3", "16", true, construct<T4V3>},
};

const char kAddress[] = "127.0.0.40";

// A broadcast: carrier frequency 10000 (low byte first) at 0-1, the marker
// at 32, the MAC at 48-53.
Bytes broadcast(uint8_t marker, size_t length = 64)
{
    // The packet is built at no less than 64 bytes and then cut to length: with 54 bytes the MAC
    // at 48-53 stays whole, while with 53 its last byte is lost.
    Bytes p(length < 64 ? 64 : length, 0);
    p[0] = 0x10;
    p[1] = 0x27;
    p[32] = marker;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (int i = 0; i < 6; ++i) p[48 + static_cast<size_t>(i)] = mac[i];
    p.resize(length);
    return p;
}

// The factory picks the class from the packet; port 6516 is the value BROADCAST_STATUS_PORT is
// expected to report.
std::unique_ptr<Receiver> make(const Bytes& packet, const std::string& address = kAddress, int port = 6516)
{
    ReceiverFactory factory;
    return std::unique_ptr<Receiver>(
        factory.Create(packet.data(), static_cast<int>(packet.size()), address, port, true));
}

std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }

class LegacyModels : public ::testing::TestWithParam<LegacyCase> {};

}  // namespace

TEST_P(LegacyModels, MadeFromItsBroadcastWithItsIdentity)
{
    const LegacyCase& c = GetParam();
    std::unique_ptr<Receiver> r = make(broadcast(c.marker));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::type_index(typeid(*r)), c.type);
    EXPECT_EQ(current(*r, DEVICE_TYPE), c.deviceType);
    EXPECT_EQ(r->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), c.modelText);
    EXPECT_EQ(current(*r, SIZE_PID_LIST), c.pidListSize);
    EXPECT_EQ(current(*r, RECEIVER_MAC), "00-1a-2b-3c-4d-5e");
    EXPECT_EQ(current(*r, RECEIVER_IP), kAddress);
    EXPECT_EQ(current(*r, BROADCAST_STATUS_PORT), "6516");
    EXPECT_FALSE(r->isRemote());
    // Versions the broadcast does not carry: set, with the empty text.
    for (ReceiverParameter p : {DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION}) {
        EXPECT_TRUE(r->getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
        EXPECT_EQ(current(*r, p), "") << parameterName(p);
    }
    // Counts declared parameters by trying every code below MAX_RECEIVER_PARAM; each model
    // declares exactly ten.
    int declared = 0;
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        declared += r->hasParameter(static_cast<ReceiverParameter>(code)) ? 1 : 0;
    EXPECT_EQ(declared, 10);
    // Not shown by the receiver list.
    EXPECT_FALSE(r->hasParameter(DISCOVERY_REQUEST));

    // The class made from another model's broadcast stores no identity.
    const Bytes foreign = broadcast(c.marker == 'C' ? 'D' : 'C');
    // The marker is 'D' for G4 and 'C' for every other model, so the packet always belongs to
    // another model.
    std::unique_ptr<Receiver> bare(c.construct(foreign.data()));
    EXPECT_EQ(std::type_index(typeid(*bare)), c.type);
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, DSP_VERSION, DSP_REVISION, RF_FIRMWARE_VERSION,
                                SIZE_PID_LIST})
        EXPECT_FALSE(bare->getParameter(p, CURRENT_PARAMETERS)->isSet()) << parameterName(p);
}

TEST_P(LegacyModels, OnlyItsOwnBroadcastsFromItsCurrentAddress)
{
    const LegacyCase& c = GetParam();
    std::unique_ptr<Receiver> r = make(broadcast(c.marker));
    // setParameter changes only the pending value, so the current address stays kAddress.
    ASSERT_TRUE(r->setParameter(RECEIVER_IP, "127.0.0.41"));  // pending: does not count
    Bytes otherMac = broadcast(c.marker);
    // Flips one bit in the last MAC byte.
    otherMac[53] ^= 0x01;
    // '3' for T4V21 and '2' for the others, so the marker is never the model's own.
    const uint8_t otherMarker = c.marker == '2' ? '3' : '2';
    const struct {
        const char* what;
        std::string address;
        Bytes packet;
        bool accepted;
    } cases[] = {
        {"own broadcast", kAddress, broadcast(c.marker), true},
        {"54 bytes are enough", kAddress, broadcast(c.marker, 54), true},
        {"pending address", "127.0.0.41", broadcast(c.marker), false},
        {"another address", "127.0.0.42", broadcast(c.marker), false},
        {"another model's marker", kAddress, broadcast(otherMarker), false},
        {"another MAC", kAddress, otherMac, false},
        {"53 bytes", kAddress, broadcast(c.marker, 53), false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(r->checkStatusPacket(k.address, k.packet.data(), static_cast<int>(k.packet.size())), k.accepted)
            << k.what;
}

TEST_P(LegacyModels, NothingToConfigureOrLogInTo)
{
    const LegacyCase& c = GetParam();
    std::unique_ptr<Receiver> r = make(broadcast(c.marker));
    const Bytes p = broadcast(c.marker);
    // Only T4V and T4V3 decode bytes 0-1, giving 10000 with six decimals; the others give the
    // empty text.
    EXPECT_EQ(r->dynamicParamFromStatus(CARRIER_FREQUENCY, p.data(), 0), c.carrierFrequency ? "10000.000000" : "");
    EXPECT_EQ(r->dynamicParamFromStatus(SYMBOL_RATE, p.data(), 0), "");
    EXPECT_EQ(r->fixedParamFromStatus(DSP_VERSION, p.data()), "");
    // Declared by none of them, so the status refresh stores nothing.
    EXPECT_FALSE(r->hasParameter(CARRIER_FREQUENCY));

    EXPECT_FALSE(r->login("any"));
    EXPECT_FALSE(r->login(""));
    EXPECT_FALSE(r->connected(2000));
    EXPECT_EQ(r->numConfigPorts(), 0);
    EXPECT_EQ(r->configPort(0, CURRENT_PARAMETERS), 0);
    EXPECT_EQ(r->pollStatus(nullptr, 2), 0);
    EXPECT_FALSE(r->reset());
    EXPECT_FALSE(r->readCurrentSettings());
    const unsigned char key[16] = {};
    EXPECT_FALSE(r->changePassword("new", key));
    EXPECT_FALSE(r->setIndexedParameter(PID, 0, "100"));
    // With nothing indexed, the result is the same object that getParameter returns for
    // ALL_PARAMETERS.
    EXPECT_EQ(r->getIndexedParameter(PID, 0, CURRENT_PARAMETERS), r->getParameter(ALL_PARAMETERS, CURRENT_PARAMETERS));

    // Clearing empties the four network values whatever the argument; no
    // apply sends them.
    for (bool withNetwork : {false, true}) {
        // cancel runs before each clear, so both rounds start from the same pending state.
        r->cancel();
        r->clear(withNetwork);
        for (ReceiverParameter q : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, BROADCAST_STATUS_PORT})
            EXPECT_EQ(r->getParameter(q, PENDING_PARAMETERS)->getM_value(), "0") << parameterName(q);
        EXPECT_FALSE(r->apply(ALL_PARAMETERS));
    }
}

// Each instance is named after its model, so the test names end in G4, G4V and so on.
INSTANTIATE_TEST_SUITE_P(FiveModels, LegacyModels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LegacyCase>& info) { return info.param.name; });
