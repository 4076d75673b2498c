// The T8 family's lists through the Receiver interface: index ranges, the
// pending fall-back, clearing and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Receiver.h"
#include "t8/T8V.h"

namespace {

// A T8V made from its discovery reply, with its modified flags in view.
class ListReceiver : public T8V {
public:
    ListReceiver() : T8V(reply().data()) {}
    bool modified(ReceiverParameter p) const { return m_modified[p]; }

    static std::vector<unsigned char> reply()
    {
        std::vector<unsigned char> r(40, 0);
        r[0] = 0x80;
        r[1] = 0x0C;
        r[2] = 0x00;
        r[3] = 0x11;  // T8V
        const unsigned char tail[] = {0x02, 0x48, 0x17, 0x00, 0x00, 0x09, 127, 0, 0, 9,
                                      255,  0,    0,    0,    0,    0,    0,   0, 0x23, 0x28};
        for (size_t i = 0; i < sizeof tail; ++i)
            r[20 + i] = tail[i];
        return r;
    }
};

class T8Lists : public ::testing::Test {
protected:
    ListReceiver r;
    // The empty value every failed read hands out.
    ParameterValue* empty() { return r.getIndexedParameter(SYMBOL_RATE, 0, CURRENT_PARAMETERS); }
};

}  // namespace

// Indexes outside a list (negative ones, the size) read the empty value and
// make writes answer false without changing anything; the last valid index
// works. Some lists are reached by one kind of operation only.
TEST_F(T8Lists, IndexRanges)
{
    struct Case {
        ReceiverParameter p;
        int index;
        bool readsEntry;  // the read gives a list entry (not the empty value)
        bool writes;
    };
    const Case cases[] = {
        {PID, -1, false, false},
        {PID, 0, true, true},
        {PID, 15, true, true},
        {PID, 16, false, false},
        {FIXED_KEY, 63, true, true},
        {FIXED_KEY, 64, false, false},
        {IP_REMAP_ACTION, 15, true, true},
        {VPROGRAM_DESTINATION_TTL, 16, false, false},
        {PROGRAM_NAME, 15, true, true},
        {PROGRAM_NAME, 16, false, false},
        {PMT_PID, 15, true, false},  // unset, still the entry itself
        {PMT_PID, -1, false, false},
        {MMI_MENU_OPTION, 253, true, false},
        {MMI_MENU_OPTION, 254, false, false},
        {PROGRAM_GUIDE_PROGRAM_NAME, 0, false, false},  // unset guide entries read empty
        {PROGRAM_GUIDE_PROGRAM_NAME, 300, false, false},
        {VPROGRAM_PID, 0, false, false},  // two-index lists only
        {AUDIO_PID, 0, false, false},
        {SYMBOL_RATE, 0, false, false},  // no list at all
        {static_cast<ReceiverParameter>(MAX_RECEIVER_PARAM), 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p) + "[" + std::to_string(c.index) + "]");
        ListReceiver fresh;
        ParameterValue* none = fresh.getIndexedParameter(SYMBOL_RATE, 0, CURRENT_PARAMETERS);
        for (ParameterSet set : {CURRENT_PARAMETERS, PENDING_PARAMETERS}) {
            ParameterValue* v = fresh.getIndexedParameter(c.p, c.index, set);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v != none, c.readsEntry) << "set " << set;
        }
        EXPECT_EQ(fresh.setIndexedParameter(c.p, c.index, "100"), c.writes);
        if (!c.writes && c.p >= 0 && c.p < MAX_RECEIVER_PARAM) {
            EXPECT_FALSE(fresh.modified(c.p));
        }
        EXPECT_EQ(none->getM_value(), "") << "a write reached the empty value";
    }

    struct DblCase {
        ReceiverParameter p;
        int row;
        int entry;
        bool readsEntry;
        bool writes;
    };
    const DblCase dbl[] = {
        {VPROGRAM_PID, 15, 7, true, true},    {VPROGRAM_PID, 16, 0, false, false},
        {VPROGRAM_PID, 0, 8, false, false},   {VPROGRAM_PID, -1, 0, false, false},
        {VPROGRAM_PID, 0, -1, false, false},  {AUDIO_PID, 15, 31, true, false},
        {AUDIO_TYPE, 0, 32, false, false},    {AUDIO_PID_LANGUAGE, 16, 0, false, false},
        {PID, 0, 0, false, false},
    };
    for (const DblCase& c : dbl) {
        SCOPED_TRACE(std::to_string(c.p) + "[" + std::to_string(c.row) + "][" + std::to_string(c.entry) + "]");
        EXPECT_EQ(r.getDblIndexedParameter(c.p, c.row, c.entry, PENDING_PARAMETERS) != empty(), c.readsEntry);
        EXPECT_EQ(r.setDblIndexedParameter(c.p, c.row, c.entry, "8191"), c.writes);
    }
    EXPECT_TRUE(r.modified(VPROGRAM_PID));
}

TEST_F(T8Lists, PendingReadsFallBackToCurrentWhileUnset)
{
    ParameterValue* current = r.getIndexedParameter(PID, 3, CURRENT_PARAMETERS);
    EXPECT_EQ(r.getIndexedParameter(PID, 3, PENDING_PARAMETERS), current);
    ASSERT_TRUE(r.setIndexedParameter(PID, 3, "100"));
    ParameterValue* pending = r.getIndexedParameter(PID, 3, PENDING_PARAMETERS);
    EXPECT_NE(pending, current);
    EXPECT_EQ(pending->asString(), "100");
    EXPECT_TRUE(r.modified(PID));
    EXPECT_EQ(r.getIndexedParameter(PID, 3, CURRENT_PARAMETERS), current);
    EXPECT_FALSE(current->isSet());

    // Each parameter writes its own list alone.
    ASSERT_TRUE(r.setIndexedParameter(FIXED_KEY_PID, 2, "100"));
    EXPECT_FALSE(r.getIndexedParameter(FIXED_KEY_SIGN, 2, PENDING_PARAMETERS)->isSet());
    EXPECT_FALSE(r.modified(FIXED_KEY_SIGN));

    // The program-ID rows: the pending entry, set or not, with no fall-back.
    ParameterValue* pidCurrent = r.getDblIndexedParameter(VPROGRAM_PID, 2, 7, CURRENT_PARAMETERS);
    ParameterValue* pidPending = r.getDblIndexedParameter(VPROGRAM_PID, 2, 7, PENDING_PARAMETERS);
    EXPECT_NE(pidPending, pidCurrent);
    EXPECT_FALSE(pidPending->isSet());

    // Read-only lists serve both sets; DATA_PID and VIDEO_PID are one list.
    EXPECT_EQ(r.getIndexedParameter(DATA_PID, 5, PENDING_PARAMETERS),
              r.getIndexedParameter(VIDEO_PID, 5, CURRENT_PARAMETERS));

    // Program names are stored without a modified flag.
    ASSERT_TRUE(r.setIndexedParameter(PROGRAM_NAME, 0, "News"));
    EXPECT_EQ(r.getIndexedParameter(PROGRAM_NAME, 0, CURRENT_PARAMETERS)->asString(), "News");
    EXPECT_FALSE(r.modified(PROGRAM_NAME));
}

TEST_F(T8Lists, ClearingGivesEachListItsFreeText)
{
    r.clearIndexedParameters();
    const struct {
        ReceiverParameter p;
        int index;
        const char* text;
    } cases[] = {
        {PID, 0, "8191"},
        {PID, 15, "8191"},
        {FIXED_KEY_PID, 63, "8191"},
        {FIXED_KEY, 0, "0000000000000000"},
        {PID_DESTINATION_IP, 4, "0.0.0.0"},
        {IP_REMAP_ACTION, 7, "No Action"},
        {IP_REMAP_GATEWAY, 1, "0.0.0.0"},
        {VPROGRAM_DESTINATION_TTL, 15, "4"},
        {VPROGRAM_TYPE, 3, "0"},
        {VPROGRAM_TDT_FLAG, 9, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        ParameterValue* pending = r.getIndexedParameter(c.p, c.index, PENDING_PARAMETERS);
        EXPECT_TRUE(pending->isSet());
        EXPECT_EQ(pending->getM_value(), c.text);
        EXPECT_FALSE(r.getIndexedParameter(c.p, c.index, CURRENT_PARAMETERS)->isSet());
        EXPECT_FALSE(r.modified(c.p));
    }
    for (int row = 0; row < 16; ++row) {
        for (int entry = 0; entry < 8; ++entry)
            ASSERT_EQ(r.getDblIndexedParameter(VPROGRAM_PID, row, entry, PENDING_PARAMETERS)->getM_value(), "0");
    }
    EXPECT_FALSE(r.getIndexedParameter(PMT_PID, 0, CURRENT_PARAMETERS)->isSet());
}

TEST_F(T8Lists, ClearSparesTheNetworkSettingsUnlessAsked)
{
    const ReceiverParameter network[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT, IGMP_ENABLE};
    for (bool withNetwork : {false, true}) {
        SCOPED_TRACE(withNetwork);
        ListReceiver fresh;
        fresh.clear(withNetwork);
        for (ReceiverParameter p : network) {
            ASSERT_TRUE(fresh.hasParameter(p)) << p;
            EXPECT_EQ(fresh.modified(p), withNetwork) << p;
            EXPECT_EQ(fresh.getParameter(p, PENDING_PARAMETERS)->getM_value(),
                      withNetwork ? std::string("0") : fresh.getParameter(p, CURRENT_PARAMETERS)->getM_value())
                << p;
        }
        // Writeable but not readable: cleared and marked all the same.
        EXPECT_TRUE(fresh.modified(PASSWORD));
        EXPECT_TRUE(fresh.modified(VPROGRAM_PID));
        EXPECT_EQ(fresh.getIndexedParameter(VPROGRAM_DESTINATION_TTL, 0, PENDING_PARAMETERS)->getM_value(), "4");
    }
}

TEST_F(T8Lists, CancelReturnsPendingEntriesToCurrent)
{
    ASSERT_TRUE(r.setIndexedParameter(PID, 0, "100"));
    ASSERT_TRUE(r.setIndexedParameter(PID, 1, "200"));
    ASSERT_TRUE(r.setDblIndexedParameter(VPROGRAM_PID, 0, 0, "300"));
    ParameterValue* current1 = r.getIndexedParameter(PID, 1, CURRENT_PARAMETERS);
    current1->setM_value("77");  // as a read-back would
    r.setIndexedParameter(PROGRAM_NAME, 0, "News");

    r.cancel();
    // Entry 0 had no current value: the pending one is unset, and reads fall
    // back to the current entry again.
    EXPECT_EQ(r.getIndexedParameter(PID, 0, PENDING_PARAMETERS), r.getIndexedParameter(PID, 0, CURRENT_PARAMETERS));
    EXPECT_EQ(r.getIndexedParameter(PID, 1, PENDING_PARAMETERS)->getM_value(), "77");
    EXPECT_NE(r.getIndexedParameter(PID, 1, PENDING_PARAMETERS), current1);
    EXPECT_FALSE(r.getDblIndexedParameter(VPROGRAM_PID, 0, 0, PENDING_PARAMETERS)->isSet());
    EXPECT_FALSE(r.modified(VPROGRAM_PID));
    EXPECT_EQ(r.getIndexedParameter(PROGRAM_NAME, 0, CURRENT_PARAMETERS)->asString(), "News");
}
