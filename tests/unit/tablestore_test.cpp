// The core's table store: index bounds, the pending fall-back, writes by
// table kind, cancel, clear, commit of set entries only, read-backs, aliases,
// and a table added later keeping the entries already there.
#include <gtest/gtest.h>

#include <string>

#include "core/TableStore.h"

namespace {

const TableSpec kSpecs[] = {
    {PID, 1, 4, false, TABLE_PENDING, "8191"},
    {IP_REMAP_ACTION, 1, 2, true, TABLE_PENDING, "No Action"},
    {VPROGRAM_PID, 3, 2, false, TABLE_PENDING, nullptr},
    {CA_PROGRAM_STATUS, 1, 2, true, TABLE_CURRENT_WRITABLE, nullptr},
    {PROGRAM_GUIDE_PROGRAM_NAME, 1, 2, false, TABLE_CURRENT, nullptr},
};

class Store : public ::testing::Test {
protected:
    void SetUp() override { store.define(kSpecs, 5); }

    std::string read(ReceiverParameter p, ParameterSet set, int row, int entry)
    {
        const ParameterValue* v = store.read(p, set, row, entry);
        return v == nullptr ? "<none>" : v->isSet() ? v->asString() : "<unset>";
    }

    TableStore store;
};

}  // namespace

TEST_F(Store, EveryEntryStartsUnsetAndAnIndexOutsideReadsNothing)
{
    const struct {
        ReceiverParameter p;
        int row;
        int entry;
        const char* expected;
    } cases[] = {
        {PID, 0, 0, "<unset>"},
        {PID, 0, 3, "<unset>"},
        {PID, 0, 4, "<none>"},
        {PID, 0, -1, "<none>"},
        {PID, 1, 0, "<none>"},
        {VPROGRAM_PID, 2, 1, "<unset>"},
        {VPROGRAM_PID, 3, 0, "<none>"},
        {VPROGRAM_PID, -1, 0, "<none>"},
        {SYMBOL_RATE, 0, 0, "<none>"},
        {static_cast<ReceiverParameter>(-1), 0, 0, "<none>"},
        {static_cast<ReceiverParameter>(MAX_RECEIVER_PARAM), 0, 0, "<none>"},
    };
    for (const auto& c : cases) {
        for (ParameterSet set : {CURRENT_PARAMETERS, PENDING_PARAMETERS})
            EXPECT_EQ(read(c.p, set, c.row, c.entry), c.expected) << parameterName(c.p) << " " << c.row << "/"
                                                                  << c.entry << " set " << set;
        EXPECT_EQ(store.write(c.p, c.row, c.entry, "1") == TableStore::WRITE_REFUSED,
                  std::string(c.expected) == "<none>")
            << parameterName(c.p) << " " << c.row << "/" << c.entry;
    }
}

TEST_F(Store, PendingReadsFallBackToTheCurrentEntryUntilSet)
{
    store.storeRead(PID, 0, 1, "100", false);
    store.storeRead(PID, 0, 2, "200", false);
    EXPECT_EQ(store.write(PID, 0, 2, "300"), TableStore::WROTE_PENDING);
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 1), "100");  // not written: the current entry
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 2), "300");
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 2), "200");
    // The raw pending slot of an entry never written stays unset.
    EXPECT_FALSE(store.slot(PID, PENDING_PARAMETERS, 0, 1)->isSet());
}

TEST_F(Store, WritesFollowTheTableKind)
{
    EXPECT_EQ(store.write(CA_PROGRAM_STATUS, 0, 1, "3"), TableStore::WROTE_CURRENT);
    // One array serves both sets; an enumerated entry renders its code.
    EXPECT_EQ(read(CA_PROGRAM_STATUS, PENDING_PARAMETERS, 0, 1), "Decoding");
    EXPECT_EQ(store.slot(CA_PROGRAM_STATUS, PENDING_PARAMETERS, 0, 1), nullptr);
    EXPECT_EQ(store.write(PROGRAM_GUIDE_PROGRAM_NAME, 0, 0, "x"), TableStore::WRITE_REFUSED);
    EXPECT_EQ(read(PROGRAM_GUIDE_PROGRAM_NAME, CURRENT_PARAMETERS, 0, 0), "<unset>");
    store.storeRead(PROGRAM_GUIDE_PROGRAM_NAME, 0, 0, "News", true);
    EXPECT_EQ(read(PROGRAM_GUIDE_PROGRAM_NAME, PENDING_PARAMETERS, 0, 0), "News");
}

// A table of filled entries refuses writes like a table of current entries
// and keeps its entries for both value sets.
TEST_F(Store, FilledEntriesOnly)
{
    store.add({PROGRAM_GUIDE_PROGRAM_NUMBER, 1, 3, false, TABLE_CURRENT_FILLED, nullptr});
    EXPECT_EQ(store.write(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, 0, "5"), TableStore::WRITE_REFUSED);
    EXPECT_EQ(read(PROGRAM_GUIDE_PROGRAM_NUMBER, CURRENT_PARAMETERS, 0, 0), "<unset>");
    store.storeRead(PROGRAM_GUIDE_PROGRAM_NUMBER, 0, 1, "7", true);
    EXPECT_EQ(read(PROGRAM_GUIDE_PROGRAM_NUMBER, PENDING_PARAMETERS, 0, 1), "7");
    EXPECT_EQ(store.slot(PROGRAM_GUIDE_PROGRAM_NUMBER, PENDING_PARAMETERS, 0, 1), nullptr);
}

TEST_F(Store, CancelClearAndCommit)
{
    store.storeRead(PID, 0, 0, "100", false);
    store.write(PID, 0, 0, "101");
    store.write(PID, 0, 1, "102");  // its current entry was never read
    store.cancel();
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 0), "100");
    EXPECT_FALSE(store.slot(PID, PENDING_PARAMETERS, 0, 1)->isSet());
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 1), "<unset>");

    store.clear();
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 3), "8191");
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 0), "100");  // current entries untouched
    EXPECT_EQ(store.slot(IP_REMAP_ACTION, PENDING_PARAMETERS, 0, 1)->getM_value(), "No Action");
    EXPECT_EQ(read(IP_REMAP_ACTION, PENDING_PARAMETERS, 0, 1), "No Rule");  // "No Action" reads as code 0
    EXPECT_FALSE(store.slot(VPROGRAM_PID, PENDING_PARAMETERS, 0, 0)->isSet());  // no clear text

    // A commit copies the set pending entries only; an unset one leaves the
    // current entry (never marks an empty text as set).
    store.cancel();
    store.storeRead(VPROGRAM_PID, 1, 1, "33", false);
    store.write(VPROGRAM_PID, 1, 0, "44");
    store.commit(VPROGRAM_PID);
    EXPECT_EQ(read(VPROGRAM_PID, CURRENT_PARAMETERS, 1, 0), "44");
    EXPECT_EQ(read(VPROGRAM_PID, CURRENT_PARAMETERS, 1, 1), "33");
    EXPECT_FALSE(store.slot(VPROGRAM_PID, CURRENT_PARAMETERS, 2, 1)->isSet());
    store.commit(PROGRAM_GUIDE_PROGRAM_NAME);  // no pending entries: nothing
}

TEST_F(Store, ReadBacksSetPendingEntriesOnlyWhenAsked)
{
    store.write(PID, 0, 0, "500");
    store.storeRead(PID, 0, 0, "100", false);
    store.storeRead(PID, 0, 1, "101", true);
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 0), "500");
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 0), "100");
    EXPECT_EQ(store.slot(PID, PENDING_PARAMETERS, 0, 1)->getM_value(), "101");
    store.storeRead(PID, 0, 9, "x", true);  // outside: nothing
}

TEST_F(Store, AnAliasNamesTheSameTable)
{
    store.alias(DATA_PID, PID);
    store.write(DATA_PID, 0, 2, "77");
    EXPECT_EQ(read(PID, PENDING_PARAMETERS, 0, 2), "77");
    EXPECT_EQ(store.spec(DATA_PID), store.spec(PID));
}

TEST_F(Store, ATableAddedLaterKeepsTheOthersEntries)
{
    store.alias(DATA_PID, PID);
    store.storeRead(PID, 0, 1, "100", false);
    store.write(PID, 0, 2, "200");
    store.write(CA_PROGRAM_STATUS, 0, 0, "2");
    store.add({NEW_IP, 1, 3, false, TABLE_PENDING, "0.0.0.0"});
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 1), "100");
    EXPECT_EQ(read(DATA_PID, PENDING_PARAMETERS, 0, 2), "200");
    EXPECT_EQ(read(CA_PROGRAM_STATUS, CURRENT_PARAMETERS, 0, 0), "Searching");
    EXPECT_EQ(read(NEW_IP, PENDING_PARAMETERS, 0, 2), "<unset>");
    EXPECT_EQ(store.count(), 6);

    // Adding a table of a parameter that has one replaces it, afresh.
    store.add({PID, 1, 8, false, TABLE_PENDING, "8191"});
    EXPECT_EQ(store.count(), 6);
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 7), "<unset>");
    EXPECT_EQ(read(PID, CURRENT_PARAMETERS, 0, 1), "<unset>");
    EXPECT_EQ(read(NEW_IP, CURRENT_PARAMETERS, 0, 0), "<unset>");
    EXPECT_EQ(read(CA_PROGRAM_STATUS, CURRENT_PARAMETERS, 0, 0), "Searching");
}
