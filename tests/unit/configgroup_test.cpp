// Configuration groups on a receiver: when a group is due, what its commit
// makes current, what a read-back may overwrite, and that a message is never
// built from values nobody read or wrote.
#include <gtest/gtest.h>

#include <string>

#include "TestReceiver.h"
#include "core/ValueReader.h"

namespace {

const uint16_t kWord = PARAM_EXISTS | PARAM_READABLE | PARAM_WRITEABLE | PARAM_CONFIG;
const uint16_t kEnumerated = kWord | PARAM_ENUMERATED | PARAM_TYPE_SHORT;
const uint16_t kTable = kWord | PARAM_INDEXED;

const ReceiverParameter kMembers[] = {PID, RAW_FORWARD_FLAG, FORWARD_ALL_FLAG, STREAM_DESTINATION_IP};
const ReceiverParameter kTables[] = {PID, RAW_FORWARD_FLAG};
const ConfigGroup kGroup = makeGroup(kMembers, kTables);
const ReceiverParameter kOtherMembers[] = {SYMBOL_RATE};
const ConfigGroup kOther = makeGroup(kOtherMembers);

// A receiver with one group of two tables and two single values.
class GroupReceiver : public TestReceiver {
public:
    GroupReceiver()
        : TestReceiver({{PID, kTable},
                        {RAW_FORWARD_FLAG, kTable | PARAM_ENUMERATED},
                        {FORWARD_ALL_FLAG, kEnumerated},
                        {STREAM_DESTINATION_IP, kWord},
                        {SYMBOL_RATE, kWord}})
    {
        addTable(PID, 4, {"100", "101", "102", "103"}, "8191");
        addTable(RAW_FORWARD_FLAG, 4, {"0", "0", "0", "0"});
    }
    using Receiver::commitGroup;
    using Receiver::groupDue;
    using Receiver::storeReadBack;
    using Receiver::clearPendingValues;
    using Receiver::valuesComplete;

    std::string pending(ReceiverParameter p, int i = -1)
    {
        return (i < 0 ? getParameter(p, PENDING_PARAMETERS) : getIndexedParameter(p, i, PENDING_PARAMETERS))
            ->getM_value();
    }
    std::string current(ReceiverParameter p, int i = -1)
    {
        return (i < 0 ? getParameter(p, CURRENT_PARAMETERS) : getIndexedParameter(p, i, CURRENT_PARAMETERS))
            ->getM_value();
    }
};

}  // namespace

TEST(ConfigGroup, DueWhenAnyMemberIsModified)
{
    GroupReceiver r;
    EXPECT_FALSE(r.groupDue(kGroup));
    EXPECT_TRUE(r.setParameter(SYMBOL_RATE, "27500"));
    EXPECT_FALSE(r.groupDue(kGroup));
    EXPECT_TRUE(r.groupDue(kOther));
    EXPECT_TRUE(r.setIndexedParameter(RAW_FORWARD_FLAG, 2, "1"));  // a table counts as a whole
    EXPECT_TRUE(r.groupDue(kGroup));
    EXPECT_TRUE(r.modified(RAW_FORWARD_FLAG));
    EXPECT_FALSE(r.modified(PID));
}

TEST(ConfigGroup, CommitMakesWhatWasSentCurrent)
{
    GroupReceiver r;
    r.setIndexedParameter(PID, 1, "200");
    r.setIndexedParameter(RAW_FORWARD_FLAG, 3, "1");
    r.setParameter(FORWARD_ALL_FLAG, "1.0");  // enumerated: committed as its decimal code
    r.commitGroup(kGroup);

    EXPECT_EQ(r.current(PID, 1), "200");
    EXPECT_EQ(r.current(PID, 0), "100");
    EXPECT_EQ(r.current(RAW_FORWARD_FLAG, 3), "1");
    EXPECT_EQ(r.getParameter(FORWARD_ALL_FLAG, CURRENT_PARAMETERS)->getM_value(), "1");
    // A member never set stays unset: no empty text is marked set.
    EXPECT_FALSE(r.getParameter(STREAM_DESTINATION_IP, CURRENT_PARAMETERS)->isSet());
    for (ReceiverParameter p : kMembers)
        EXPECT_FALSE(r.modified(p)) << parameterName(p);
}

TEST(ConfigGroup, AReadBackRefreshesPendingValuesOnlyWhileTheGroupIsNotModified)
{
    ValueTexts texts;
    addEntry(texts, PID, 0, "300");
    addEntry(texts, RAW_FORWARD_FLAG, 0, "1");
    addSingle(texts, STREAM_DESTINATION_IP, "10.0.0.5");

    {
        SCOPED_TRACE("group not modified");
        GroupReceiver r;
        r.storeReadBack(texts, kGroup);
        EXPECT_EQ(r.current(PID, 0), "300");
        EXPECT_EQ(r.pending(PID, 0), "300");
        EXPECT_TRUE(r.getIndexedParameter(RAW_FORWARD_FLAG, 0, PENDING_PARAMETERS) !=
                    r.getIndexedParameter(RAW_FORWARD_FLAG, 0, CURRENT_PARAMETERS));  // copied to pending
        EXPECT_EQ(r.pending(STREAM_DESTINATION_IP), "10.0.0.5");
    }
    {
        SCOPED_TRACE("an edit not yet applied");
        GroupReceiver r;
        r.setIndexedParameter(PID, 3, "900");
        r.setParameter(STREAM_DESTINATION_IP, "10.0.0.9");
        r.storeReadBack(texts, kGroup);
        EXPECT_EQ(r.current(PID, 0), "300");
        EXPECT_EQ(r.current(STREAM_DESTINATION_IP), "10.0.0.5");
        // No pending value of the group is replaced, single values included.
        EXPECT_EQ(r.pending(PID, 3), "900");
        EXPECT_EQ(r.pending(STREAM_DESTINATION_IP), "10.0.0.9");
        EXPECT_FALSE(r.getIndexedParameter(RAW_FORWARD_FLAG, 0, PENDING_PARAMETERS) !=
                     r.getIndexedParameter(RAW_FORWARD_FLAG, 0, CURRENT_PARAMETERS));  // pending entry left unset
        EXPECT_TRUE(r.modified(PID));
    }
    {
        SCOPED_TRACE("values of no group: a modified value is still kept");
        GroupReceiver r;
        r.setParameter(STREAM_DESTINATION_IP, "10.0.0.9");
        r.storeReadBack(texts, kNoGroup);
        EXPECT_EQ(r.pending(STREAM_DESTINATION_IP), "10.0.0.9");
        EXPECT_EQ(r.pending(PID, 0), "300");
    }
}

TEST(ConfigGroup, AMessageIsBuiltOnlyFromValuesSomebodyReadOrWrote)
{
    GroupReceiver r;
    const auto take = [](ValueReader& v) {
        v.entry(PID, 0);
        v.single(STREAM_DESTINATION_IP);
    };
    int reads = 0;
    // Never read: the group's read runs first; failing, nothing is built.
    EXPECT_FALSE(r.valuesComplete(take, [&reads] { return ++reads, false; }));
    EXPECT_EQ(reads, 1);
    // A read that fills the value completes it.
    EXPECT_TRUE(r.valuesComplete(take, [&] {
        ++reads;
        r.setCurrentParameter(STREAM_DESTINATION_IP, "10.0.0.1");
        return true;
    }));
    EXPECT_EQ(reads, 2);
    // Complete values need no read; a pending value counts as set.
    EXPECT_TRUE(r.valuesComplete(take, [&reads] { return ++reads, false; }));
    EXPECT_EQ(reads, 2);
    // A read that answers but leaves a value unset still builds nothing.
    GroupReceiver fresh;
    EXPECT_FALSE(fresh.valuesComplete(take, [] { return true; }));
    fresh.setParameter(STREAM_DESTINATION_IP, "10.0.0.2");
    EXPECT_TRUE(fresh.valuesComplete(take, [] { return false; }));
}

TEST(ConfigGroup, ClearSparesTheNetworkGroupUnlessAskedAndClearsTheTables)
{
    GroupReceiver r;
    r.setCurrentParameter(SYMBOL_RATE, "27500");
    r.clearPendingValues(false, kOther);  // SYMBOL_RATE stands for the network here
    EXPECT_EQ(r.pending(SYMBOL_RATE), "27500");
    EXPECT_FALSE(r.modified(SYMBOL_RATE));
    EXPECT_EQ(r.pending(FORWARD_ALL_FLAG), "0");
    EXPECT_TRUE(r.modified(FORWARD_ALL_FLAG));
    EXPECT_EQ(r.pending(PID, 2), "8191");
    EXPECT_EQ(r.current(PID, 2), "102");

    r.clearPendingValues(true, kOther);
    EXPECT_EQ(r.pending(SYMBOL_RATE), "0");
    EXPECT_TRUE(r.modified(SYMBOL_RATE));
}
