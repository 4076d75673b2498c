// The TJ family's model: T8N's attribute table and codes, its construction
// from a status packet with and without its type code, the multicast source
// remapping its DSP firmware decides, the status packets it takes as its
// own, its port table and its indexed tables with cancel and clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tj/T8N.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A T8N status packet: versions at 0-3, MAC at 4-9, type code at 32, DSP
// version and revision at 33.
Bytes statusPacket(uint8_t typeCode = 144, uint8_t dsp = 0x2A, int length = 130)
{
    // Every byte the helper does not set stays zero. The default length of 130 is the only size
    // checkStatusPacket accepts: the 129- and 131-byte cases below are refused.
    Bytes b(static_cast<size_t>(length), 0);
    b[0] = 7;     // CAM version
    b[1] = 0x30;  // CAM revision 3
    b[2] = 4;     // FPGA version
    b[3] = 5;     // FPGA revision
    const uint8_t mac[6] = {0x02, 0x48, 0x17, 0xab, 0x0c, 0x01};
    for (int i = 0; i < 6; ++i)
        b[static_cast<size_t>(4 + i)] = mac[i];
    // The type code and DSP byte are written only when the buffer reaches byte 33, so a short
    // packet still gets its versions and MAC without writing past its end.
    if (length > 33) {
        b[32] = typeCode;
        // The DSP byte carries the version in its high nibble and the revision in its low one. The
        // default 0x2A reads back as DSP_VERSION "2" and DSP_REVISION "10" in the identity test.
        b[33] = dsp;
    }
    return b;
}

// A T8N with its flags in view.
class Probe : public T8N {
public:
    using T8N::T8N;
    // Gives the tests the protected per-parameter modified flags, indexed by parameter code, so
    // they can see which edits cancel and clear mark.
    bool modified(ReceiverParameter p) const { return m_modified[p]; }
};

// Both helpers return the stored text from getM_value, not asString. So DEVICE_TYPE reads "29"
// here, while asString gives the model name "T8N".
std::string current(Receiver& r, ReceiverParameter p) { return r.getParameter(p, CURRENT_PARAMETERS)->getM_value(); }
std::string pending(Receiver& r, ReceiverParameter p) { return r.getParameter(p, PENDING_PARAMETERS)->getM_value(); }

}  // namespace

TEST(TJModels, T8NDeclaresItsTableAndNoCamFeatures)
{
    // The model table is indexed by TJ_MODEL_T8N. Its deviceType and typeCode are the values
    // receiverTypeCode and typeIDCode report on a default-built T8N.
    const TJModelInfo& row = kTJModels[TJ_MODEL_T8N];
    EXPECT_STREQ(row.name, "T8N");
    EXPECT_EQ(row.deviceType, 29);
    EXPECT_EQ(row.typeCode, 144);

    T8N rx;
    EXPECT_EQ(rx.typeIDCode(), 144);
    EXPECT_EQ(rx.receiverTypeCode(), 29);
    // Counts every code below MAX_RECEIVER_PARAM that hasParameter accepts. Adding or removing a
    // declared parameter changes the expected 82.
    int declared = 0;
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code)
        declared += rx.hasParameter(static_cast<ReceiverParameter>(code)) ? 1 : 0;
    EXPECT_EQ(declared, 82);

    // Each row pins hasParameter and parameterWriteable together. Every undeclared parameter is
    // also unwriteable, and SIZE_IP_REMAP_LIST, AUTO_DVBS_TYPE and RESET are declared but
    // read-only.
    const struct {
        ReceiverParameter p;
        bool has;
        bool writeable;
    } gates[] = {
        {PID, true, true},
        {FORWARD_ALL_FLAG, true, true},
        {STREAM_DESTINATION_IP, true, true},
        {SIZE_IP_REMAP_LIST, true, false},
        {MCAST_SOURCE_REMAP, true, true},
        {GOLD_CODE, true, true},
        {TARGET_MODCOD, true, true},
        {AUTO_SYMBOL_RATE, true, true},
        {AUTO_DVBS_TYPE, true, false},
        {RESET, true, false},
        {PASSWORD, true, true},
        {SIZE_CA_PROGRAM_LIST, false, false},
        {CA_PROGRAM_NUMBER, false, false},
        {SIZE_MINI_PAT_LIST, false, false},
        {CAM_WATCHDOG_INTERVAL, false, false},
        {SIZE_FIXED_KEY_LIST, false, false},
        {FIXED_KEY, false, false},
        {RAW_FORWARD_FLAG, false, false},
        {SIGNAL_STRENGTH_AS_PERCENTAGE, false, false},
        {CAM_STATUS, false, false},
        {FACTORY_RESET, false, false},
        {DISCOVERY_REQUEST, false, false},
    };
    for (const auto& g : gates) {
        EXPECT_EQ(rx.hasParameter(g.p), g.has) << parameterName(g.p);
        EXPECT_EQ(rx.parameterWriteable(g.p), g.writeable) << parameterName(g.p);
    }
    // PASSWORD is writeable (see gates) yet not readable.
    EXPECT_FALSE(rx.parameterReadable(PASSWORD));
    EXPECT_TRUE(rx.parameterIsEnumerated(IP_REMAP_ACTION));
    EXPECT_TRUE(rx.parameterIsIndexed(IP_REMAP_ACTION));
    EXPECT_TRUE(rx.parameterIsIdentifier(RECEIVER_IP));
    // Without a CAM, the CAM product query and the MMI answer both return false.
    EXPECT_FALSE(rx.getCAMProductInfo());
    EXPECT_FALSE(rx.sendMMIAnswer("1"));
}

TEST(TJModels, PortTable)
{
    T8N rx;
    // numConfigPorts reports 19, yet index 19 and index -1 both yield port 0, the value returned
    // outside the table.
    EXPECT_EQ(rx.numConfigPorts(), 19);
    const struct {
        int index;
        uint16_t port;
    } ports[] = {{0, 6482},  {1, 6488},  {2, 6517},  {3, 6519},  {4, 6531},  {7, 8208}, {8, 8209},
                 {9, 8226},  {10, 39316}, {13, 39319}, {14, 39321}, {18, 8193}, {19, 0},  {-1, 0}};
    for (const auto& p : ports)
        EXPECT_EQ(rx.configPort(p.index, CURRENT_PARAMETERS), p.port) << p.index;
}

TEST(TJModels, IdentityOnlyFromAPacketWithTheTypeCode)
{
    // The packet carries type code 144 and DSP 0x2A, so identity values are filled and
    // MCAST_SOURCE_REMAP is kept.
    T8N rx(statusPacket().data());
    const struct {
        ReceiverParameter p;
        const char* text;
    } identity[] = {
        {DEVICE_TYPE, "29"},  {RECEIVER_MAC, "02-48-17-ab-0c-01"},
        {DSP_VERSION, "2"},   {DSP_REVISION, "10"},
        {FPGA_VERSION, "4"},  {FPGA_REVISION, "5"},
        {SIZE_PID_LIST, "16"}, {SIZE_IP_REMAP_LIST, "16"},
        {CODE_DOWNLOAD, "Supported"}, {NETWORK_CODE_DOWNLOAD, "Supported"},
        {MPE, "Supported"},   {AUTO_DVBS_TYPE, "Supported"},
        // A setting keeps no definition text; these two get no value.
        {AUTO_SYMBOL_RATE, ""}, {RESET, ""}, {DVBS2_DEMODULATOR, ""},
    };
    for (const auto& v : identity)
        EXPECT_EQ(current(rx, v.p), v.text) << parameterName(v.p);
    // The empty text for AUTO_SYMBOL_RATE means unset, not an empty value.
    EXPECT_FALSE(rx.getParameter(AUTO_SYMBOL_RATE, CURRENT_PARAMETERS)->isSet());
    EXPECT_EQ(rx.getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asString(), "T8N");

    // Another type code at byte 32: no identity, but the tables exist.
    T8N other(statusPacket(145).data());
    // With type code 145 no identity value is set, but the indexed tables still take writes and
    // MCAST_SOURCE_REMAP stays declared.
    for (const auto& v : identity)
        EXPECT_FALSE(other.getParameter(v.p, CURRENT_PARAMETERS)->isSet()) << parameterName(v.p);
    EXPECT_TRUE(other.setIndexedParameter(PID, 15, "100"));
    EXPECT_TRUE(other.hasParameter(MCAST_SOURCE_REMAP));
}

TEST(TJModels, MulticastSourceRemapNeedsDsp2Revision10)
{
    const struct {
        uint8_t dsp;
        bool kept;
    } cases[] = {{0x1F, false}, {0x29, false}, {0x2A, true}, {0x30, true}};
    for (const auto& c : cases) {
        T8N rx(statusPacket(144, c.dsp).data());
        SCOPED_TRACE(int(c.dsp));
        EXPECT_EQ(rx.hasParameter(MCAST_SOURCE_REMAP), c.kept);
        EXPECT_EQ(rx.setParameter(MCAST_SOURCE_REMAP, "1"), c.kept);
        EXPECT_EQ(rx.getParameter(MCAST_SOURCE_REMAP, PENDING_PARAMETERS)->isSet(), c.kept);
        // IP_REMAP_ENABLE stays declared whatever the DSP revision.
        EXPECT_TRUE(rx.hasParameter(IP_REMAP_ENABLE));
    }
}

TEST(TJModels, StatusPacketsOfThisReceiverOnly)
{
    T8N rx(statusPacket().data());
    // The current RECEIVER_IP is the address a status packet must come from to be accepted.
    rx.setCurrentParameter(RECEIVER_IP, "127.0.0.20");
    Bytes otherMac = statusPacket();
    // Only the last MAC byte differs, which is enough for refusal: the whole six-byte MAC is
    // matched.
    otherMac[9] = 0x02;
    const Bytes longer = statusPacket(144, 0x2A, 131);
    const Bytes shorter = statusPacket(144, 0x2A, 129);
    const struct {
        const char* what;
        std::string address;
        Bytes packet;
        bool accepted;
    } cases[] = {
        {"own packet", "127.0.0.20", statusPacket(), true},
        {"third address", "127.0.0.21", statusPacket(), false},
        {"other MAC", "127.0.0.20", otherMac, false},
        {"other type code", "127.0.0.20", statusPacket(145), false},
        {"131 bytes", "127.0.0.20", longer, false},
        {"129 bytes", "127.0.0.20", shorter, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rx.checkStatusPacket(c.address, c.packet.data(), static_cast<int>(c.packet.size())), c.accepted)
            << c.what;

    // A new address set but not applied yet is the receiver's too.
    ASSERT_TRUE(rx.setParameter(RECEIVER_IP, "127.0.0.21"));
    // Once a new address is pending, both the pending and the current address are accepted, and
    // any third one is refused.
    EXPECT_TRUE(rx.checkStatusPacket("127.0.0.21", statusPacket().data(), 130));
    EXPECT_TRUE(rx.checkStatusPacket("127.0.0.20", statusPacket().data(), 130));
    EXPECT_FALSE(rx.checkStatusPacket("127.0.0.22", statusPacket().data(), 130));
}

TEST(TJTables, EntriesCancelAndClear)
{
    // Built from a full packet, so the indexed tables have their sizes: PID indices 0-15,
    // FIXED_KEY 0-63.
    Probe rx(statusPacket().data());
    const struct {
        ReceiverParameter p;
        int index;
        bool written;
    } writes[] = {
        {PID, 15, true},          {PID, 16, false},          {PID, -1, false},  {FIXED_KEY, 63, true},
        {FIXED_KEY, 64, false},   {IP_REMAP_ACTION, 0, true}, {ORIGINAL_PORT, 0, false},
        {CA_PROGRAM_STATUS, 2, true},
    };
    // Indices outside a table's range, and ORIGINAL_PORT at index 0, are refused.
    // CA_PROGRAM_STATUS is written although the T8N does not declare it.
    for (const auto& w : writes)
        EXPECT_EQ(rx.setIndexedParameter(w.p, w.index, "1"), w.written) << parameterName(w.p) << " " << w.index;
    EXPECT_TRUE(rx.modified(PID));
    // Writing CA_PROGRAM_STATUS leaves its modified flag clear, unlike PID.
    EXPECT_FALSE(rx.modified(CA_PROGRAM_STATUS));
    EXPECT_EQ(rx.getIndexedParameter(CA_PROGRAM_STATUS, 2, PENDING_PARAMETERS)->getM_value(), "1");
    // Both out-of-range lookups, pending index 16 and current index -1, return the same pointer.
    EXPECT_EQ(rx.getIndexedParameter(PID, 16, PENDING_PARAMETERS), rx.getIndexedParameter(PID, -1, CURRENT_PARAMETERS));

    // Cancel: a pending entry whose current entry is unset reads unset again.
    rx.cancel();
    // Cancel copies current back into pending, so an entry with no current value is unset again
    // and the flag is cleared.
    EXPECT_FALSE(rx.getIndexedParameter(PID, 15, PENDING_PARAMETERS)->isSet());
    EXPECT_FALSE(rx.modified(PID));

    // clear(false) spares the network settings; clear(true) takes them too.
    ASSERT_TRUE(rx.setParameter(SUBNET_MASK, "255.255.0.0"));
    // clear(false) resets the non-network settings to defaults and marks them modified.
    // SUBNET_MASK keeps its pending value and IGMP_ENABLE stays unmarked.
    rx.clear(false);
    EXPECT_EQ(pending(rx, SUBNET_MASK), "255.255.0.0");
    EXPECT_FALSE(rx.modified(IGMP_ENABLE));
    // The default LNB_POWER written by clear is "0".
    EXPECT_EQ(pending(rx, LNB_POWER), "0");
    EXPECT_TRUE(rx.modified(LNB_POWER));
    EXPECT_TRUE(rx.modified(PID));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rx.getIndexedParameter(PID, i, PENDING_PARAMETERS)->getM_value(), "8191");
        EXPECT_EQ(rx.getIndexedParameter(ORIGINAL_IP, i, PENDING_PARAMETERS)->getM_value(), "0.0.0.0");
        EXPECT_FALSE(rx.getIndexedParameter(PID, i, CURRENT_PARAMETERS)->isSet());
    }
    // The fixed keys are left as they were, and never marked.
    EXPECT_FALSE(rx.getIndexedParameter(FIXED_KEY, 0, PENDING_PARAMETERS)->isSet());
    // clear(true) also resets the network group, so SUBNET_MASK becomes "0" and IGMP_ENABLE and
    // RECEIVER_IP are marked.
    rx.clear(true);
    EXPECT_EQ(pending(rx, SUBNET_MASK), "0");
    EXPECT_TRUE(rx.modified(IGMP_ENABLE));
    EXPECT_TRUE(rx.modified(RECEIVER_IP));
}
