/*
 * Exercises a test receiver that keeps each parameter's attribute word together with a current and
 * a pending value. The word decides whether a parameter exists, can be read or written, is
 * enumerated, and which class it belongs to. Reads of anything missing or unreadable return one
 * shared empty value object. Pending values fall back to the current object until set. Cancel,
 * counts over tables, and declaring a whole word table then build on that store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestReceiver.h"

namespace {

// kCount and kSize each serve two parameters in makeModel, so one word can describe several
// parameters.
constexpr uint16_t kMac = 0x080B;       // identifier text, readable
constexpr uint16_t kIp = 0x400F;        // configuration text, readable and writeable
constexpr uint16_t kPassword = 0x000D;  // writeable text, not readable
constexpr uint16_t kLnbPower = 0x4287;  // configuration flag, enumerated
constexpr uint16_t kLock = 0x2283;      // status flag, enumerated, read only
constexpr uint16_t kCount = 0x2013;     // status number
constexpr uint16_t kSize = 0x1013;      // definition number
constexpr uint16_t kTable = 0x4417;     // indexed configuration number

// Returns a new model by value, so every test starts with no values set. VPROGRAM_TYPE is left
// undeclared here; the count test relies on that until it declares it itself.
TestReceiver makeModel()
{
    return TestReceiver({{RECEIVER_MAC, kMac},
                         {RECEIVER_IP, kIp},
                         {PASSWORD, kPassword},
                         {LNB_POWER, kLnbPower},
                         {SIGNAL_LOCK, kLock},
                         {PID_COUNT, kCount},
                         {VPROGRAM_COUNT, kCount},
                         {SIZE_PID_LIST, kSize},
                         {SIZE_VPROGRAM_LIST, kSize},
                         {PID, kTable},
                         {VPROGRAM_NUMBER, kTable}});
}

}  // namespace

TEST(ReceiverStore, MissingUnreadableAndForeignCodesReadEmptyAndRefuseWrites)
{
    TestReceiver model = makeModel();
    // The list mixes an undeclared parameter, a declared but unreadable one (PASSWORD), and codes
    // outside the declared ones, including a negative and a very large one; all of them must give
    // the shared empty object from either value set.
    const ReceiverParameter missing[] = {SYMBOL_RATE, PASSWORD, static_cast<ReceiverParameter>(229),
                                         static_cast<ReceiverParameter>(-1), static_cast<ReceiverParameter>(100000)};
    for (ReceiverParameter p : missing) {
        SCOPED_TRACE(static_cast<int>(p));
        for (ParameterSet set : {CURRENT_PARAMETERS, PENDING_PARAMETERS}) {
            ParameterValue* v = model.getParameter(p, set);
            ASSERT_EQ(v, model.emptyValueObject());
            EXPECT_FALSE(v->isSet());
            EXPECT_EQ(v->asString(), "");
            EXPECT_EQ(v->asShort(), 0);
        }
        EXPECT_EQ(model.getDblIndexedParameter(p, 0, 0, CURRENT_PARAMETERS), model.emptyValueObject());
        EXPECT_FALSE(model.parameterReadable(p));
    }
    // PASSWORD is left out here because it exists and accepts writes, as checked just below.
    for (ReceiverParameter p : {SYMBOL_RATE, static_cast<ReceiverParameter>(229), static_cast<ReceiverParameter>(-1),
                                static_cast<ReceiverParameter>(100000)}) {
        EXPECT_FALSE(model.hasParameter(p));
        EXPECT_FALSE(model.setCurrentParameter(p, "1"));
        EXPECT_FALSE(model.setParameter(p, "1"));
        EXPECT_FALSE(model.cancelParameter(p));
        // matches is false even for the empty text, whereas a declared parameter never set matches
        // "" (see the RECEIVER_IP case in MatchesComparesRenderedTextsExactly).
        EXPECT_FALSE(model.matches(p, "", CURRENT_PARAMETERS));
        EXPECT_FALSE(model.matches(p, "", PENDING_PARAMETERS));
    }
    // Writeable but not readable: writes land, reads stay empty.
    EXPECT_TRUE(model.hasParameter(PASSWORD));
    EXPECT_TRUE(model.setParameter(PASSWORD, "secret"));
    EXPECT_TRUE(model.modified(PASSWORD));
    // The write marks PASSWORD as modified, yet reading the pending value still gives the empty
    // text.
    EXPECT_EQ(model.getParameter(PASSWORD, PENDING_PARAMETERS)->asString(), "");
    // Read only: no pending value to write or compare.
    EXPECT_FALSE(model.setParameter(SIGNAL_LOCK, "1"));
    EXPECT_FALSE(model.matches(SIGNAL_LOCK, "No Lock", PENDING_PARAMETERS));
    EXPECT_FALSE(model.cancelParameter(SIGNAL_LOCK));
}

TEST(ReceiverStore, WhateverACallerWritesIntoTheEmptyValueDoesNotLast)
{
    TestReceiver model = makeModel();
    // Writes a text into the shared empty object through a missing parameter; the read of another
    // missing parameter below must still be unset, empty and 0.
    model.getParameter(SYMBOL_RATE, CURRENT_PARAMETERS)->setM_value("27500");
    ParameterValue* v = model.getParameter(CARRIER_FREQUENCY, CURRENT_PARAMETERS);
    EXPECT_FALSE(v->isSet());
    EXPECT_EQ(v->asString(), "");
    EXPECT_EQ(v->asLong(), 0);
}

TEST(ReceiverStore, AttributePredicatesReadSingleBits)
{
    TestReceiver model = makeModel();
    EXPECT_TRUE(model.parameterReadable(LNB_POWER));
    EXPECT_TRUE(model.parameterWriteable(LNB_POWER));
    EXPECT_TRUE(model.parameterIsEnumerated(LNB_POWER));
    EXPECT_TRUE(model.parameterIsConfig(LNB_POWER));
    EXPECT_FALSE(model.parameterIsStatus(LNB_POWER));
    EXPECT_TRUE(model.parameterIsStatus(SIGNAL_LOCK));
    EXPECT_FALSE(model.parameterWriteable(SIGNAL_LOCK));
    EXPECT_TRUE(model.parameterIsIdentifier(RECEIVER_MAC));
    EXPECT_TRUE(model.parameterIsDefinition(SIZE_PID_LIST));
    EXPECT_TRUE(model.parameterIsIndexed(PID));
    EXPECT_FALSE(model.parameterReadable(PASSWORD));
    EXPECT_TRUE(model.parameterWriteable(PASSWORD));

    // The predicates do not require the exists bit; hasParameter is that bit.
    TestReceiver odd({{CAM_TYPE, PARAM_READABLE | PARAM_WRITEABLE}});
    EXPECT_FALSE(odd.hasParameter(CAM_TYPE));
    EXPECT_TRUE(odd.parameterReadable(CAM_TYPE));
    EXPECT_EQ(odd.getParameter(CAM_TYPE, CURRENT_PARAMETERS), odd.emptyValueObject());
    EXPECT_FALSE(odd.setParameter(CAM_TYPE, "1"));
}

TEST(ReceiverStore, PendingValuesFallBackToCurrentUntilSet)
{
    TestReceiver model = makeModel();
    ASSERT_TRUE(model.setCurrentParameter(RECEIVER_IP, "10.0.0.5"));
    EXPECT_FALSE(model.modified(RECEIVER_IP));

    ParameterValue* current = model.getParameter(RECEIVER_IP, CURRENT_PARAMETERS);
    // Until setParameter runs, the pending read returns the very current object, not a copy.
    EXPECT_EQ(model.getParameter(RECEIVER_IP, PENDING_PARAMETERS), current);

    EXPECT_TRUE(model.setParameter(RECEIVER_IP, "10.0.0.9"));
    EXPECT_TRUE(model.modified(RECEIVER_IP));
    ParameterValue* pending = model.getParameter(RECEIVER_IP, PENDING_PARAMETERS);
    // The first pending write creates a separate pending object and leaves the current text
    // untouched.
    EXPECT_NE(pending, current);
    EXPECT_EQ(pending->asString(), "10.0.0.9");
    EXPECT_EQ(model.getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), "10.0.0.5");

    // The pending value, not the current one, is matched; no fallback.
    EXPECT_TRUE(model.matches(RECEIVER_IP, "10.0.0.9", PENDING_PARAMETERS));
    EXPECT_TRUE(model.matches(RECEIVER_IP, "10.0.0.5", CURRENT_PARAMETERS));
    EXPECT_TRUE(model.matches(LNB_POWER, "", PENDING_PARAMETERS) == false);
    // An unset enumerated value renders as the text of code 0, so it matches "Off" but not "".
    EXPECT_TRUE(model.matches(LNB_POWER, "Off", PENDING_PARAMETERS));  // unset pending renders code 0

    // A read-only parameter answers its current value for either set.
    model.setCurrentParameter(SIGNAL_LOCK, "1");
    // The status flag has no pending value, so the pending read gives the current value, rendered
    // as "Locked" for code "1".
    EXPECT_EQ(model.getParameter(SIGNAL_LOCK, PENDING_PARAMETERS)->asString(), "Locked");
}

TEST(ReceiverStore, EnumeratedParametersGetEnumeratedValueObjects)
{
    TestReceiver model = makeModel();
    EXPECT_NE(dynamic_cast<EnumeratedReceiverParameter*>(model.getParameter(LNB_POWER, CURRENT_PARAMETERS)), nullptr);
    model.setParameter(LNB_POWER, "1");
    auto* pending = dynamic_cast<EnumeratedReceiverParameter*>(model.getParameter(LNB_POWER, PENDING_PARAMETERS));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->getEnumType(), LNB_POWER);
    // asString renders the enumerated text while getM_value keeps the raw code "1".
    EXPECT_EQ(pending->asString(), "On");
    EXPECT_EQ(pending->getM_value(), "1");
    EXPECT_EQ(dynamic_cast<EnumeratedReceiverParameter*>(model.getParameter(RECEIVER_IP, CURRENT_PARAMETERS)), nullptr);
}

TEST(ReceiverStore, MatchesComparesRenderedTextsExactly)
{
    TestReceiver model = makeModel();
    model.setCurrentParameter(RECEIVER_MAC, "00-0a-1b-2c-3d-4e");
    model.setCurrentParameter(SIGNAL_LOCK, "1");
    // The comparison is on the rendered text and is exact: case, a trailing space and a shorter
    // prefix all fail, and an enumerated value matches its text "Locked" but not its code "1".
    const struct {
        ReceiverParameter p;
        const char* text;
        bool result;
    } cases[] = {
        {RECEIVER_MAC, "00-0a-1b-2c-3d-4e", true},
        {RECEIVER_MAC, "00-0A-1B-2C-3D-4E", false},
        {RECEIVER_MAC, "00-0a-1b-2c-3d-4e ", false},
        {RECEIVER_MAC, "00-0a-1b-2c-3d-4", false},
        {SIGNAL_LOCK, "Locked", true},
        {SIGNAL_LOCK, "1", false},
        {RECEIVER_IP, "", true},  // never set: the empty text
        {SYMBOL_RATE, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.matches(c.p, c.text, CURRENT_PARAMETERS), c.result) << c.text;
}

TEST(ReceiverStore, CancelReturnsPendingValuesToCurrentOnes)
{
    TestReceiver model = makeModel();
    model.addTable(PID, 2, {"100", "200"});
    model.setCurrentParameter(RECEIVER_IP, "10.0.0.5");
    model.setParameter(RECEIVER_IP, "10.0.0.9");
    model.setParameter(LNB_POWER, "1");  // current never read
    model.setIndexedParameter(PID, 0, "300");

    model.cancel();
    // One call to cancel cancels the tables once.
    EXPECT_EQ(model.cancelIndexedCalls(), 1);
    EXPECT_FALSE(model.modified(RECEIVER_IP));
    EXPECT_FALSE(model.modified(LNB_POWER));
    EXPECT_FALSE(model.modified(PID));
    ParameterValue* ip = model.getParameter(RECEIVER_IP, PENDING_PARAMETERS);
    EXPECT_EQ(ip->asString(), "10.0.0.5");
    EXPECT_EQ(model.getIndexedParameter(PID, 0, PENDING_PARAMETERS)->asString(), "100");
    // An unread current value leaves the pending one unset, its text kept.
    EXPECT_TRUE(model.matches(LNB_POWER, "Off", PENDING_PARAMETERS));
    // Cancel leaves LNB_POWER's pending value unset, so the pending read falls back to the current
    // object again.
    EXPECT_EQ(model.getParameter(LNB_POWER, PENDING_PARAMETERS), model.getParameter(LNB_POWER, CURRENT_PARAMETERS));

    // cancelParameter copies the current text even when it is unset.
    model.setParameter(LNB_POWER, "1");
    // Unlike cancel, cancelParameter builds a separate pending object that is set and holds the
    // current text, here empty, and it leaves the tables alone.
    EXPECT_TRUE(model.cancelParameter(LNB_POWER));
    EXPECT_FALSE(model.modified(LNB_POWER));
    ParameterValue* pending = model.getParameter(LNB_POWER, PENDING_PARAMETERS);
    EXPECT_NE(pending, model.getParameter(LNB_POWER, CURRENT_PARAMETERS));
    EXPECT_TRUE(pending->isSet());
    EXPECT_EQ(pending->getM_value(), "");
    EXPECT_EQ(model.cancelIndexedCalls(), 1);  // tables untouched
}

TEST(ReceiverStore, CountsAreTakenOverTheRequestedTable)
{
    TestReceiver model = makeModel();
    model.setCurrentParameter(SIZE_PID_LIST, "4");
    // The last argument gives the text for an unused entry; entries holding it are not counted, so
    // 100 and 200 give a current count of 2.
    model.addTable(PID, 4, {"100", "8191", "200", "8191"}, "8191");
    model.setIndexedParameter(PID, 1, "300");

    ParameterValue* currentCount = model.getParameter(PID_COUNT, CURRENT_PARAMETERS);
    EXPECT_EQ(currentCount->asString(), "2");
    ParameterValue* pendingCount = model.getParameter(PID_COUNT, PENDING_PARAMETERS);
    EXPECT_EQ(pendingCount, currentCount);  // the only PID_COUNT object
    // Counted over pending values, the table holds 100, 300 and 200, so the count is 3. Because
    // both sets return one object, its text changes with each request; reading currentCount now
    // would also give "3".
    EXPECT_EQ(pendingCount->asString(), "3");

    // Without VPROGRAM_TYPE the program numbers are counted.
    model.setCurrentParameter(SIZE_VPROGRAM_LIST, "3");
    model.addTable(VPROGRAM_NUMBER, 3, {"0", "17", "0"});
    // Without VPROGRAM_TYPE the nonzero program numbers are counted: {0, 17, 0} gives 1.
    EXPECT_EQ(model.getParameter(VPROGRAM_COUNT, CURRENT_PARAMETERS)->asString(), "1");
    model.declare({{VPROGRAM_TYPE, kTable}});  // makes every value object anew
    // declare rebuilt every value object, so the size must be set again before the types are
    // added.
    model.setCurrentParameter(SIZE_VPROGRAM_LIST, "3");
    model.addTable(VPROGRAM_TYPE, 3, {"130", "0", "128"});
    // With VPROGRAM_TYPE declared the nonzero types are counted instead: {130, 0, 128} gives 2.
    EXPECT_EQ(model.getParameter(VPROGRAM_COUNT, CURRENT_PARAMETERS)->asString(), "2");

    // No size: nothing counted.
    TestReceiver bare({{PID_COUNT, kCount}});
    EXPECT_EQ(bare.getParameter(PID_COUNT, CURRENT_PARAMETERS)->asString(), "0");
}

TEST(ReceiverStore, CurrentWritesNeedOnlyTheParameter)
{
    TestReceiver model = makeModel();
    // A read-only status parameter accepts a current write, and it does not count as modified.
    EXPECT_TRUE(model.setCurrentParameter(SIGNAL_LOCK, "1", 7));
    EXPECT_FALSE(model.modified(SIGNAL_LOCK));
    EXPECT_EQ(model.getParameter(SIGNAL_LOCK, CURRENT_PARAMETERS)->asString(), "Locked");
    // PASSWORD has a current value object too (writeable), but reads stay empty.
    EXPECT_TRUE(model.setCurrentParameter(PASSWORD, "x"));
    // The current write is accepted, yet the read still gives the shared empty object because
    // PASSWORD is not readable.
    EXPECT_EQ(model.getParameter(PASSWORD, CURRENT_PARAMETERS), model.emptyValueObject());
    EXPECT_FALSE(model.setCurrentParameter(SYMBOL_RATE, "27500"));
}

TEST(ReceiverStore, BaseOperationsAnswerAsAModelWithoutThem)
{
    TestReceiver model = makeModel();
    unsigned char buffer[Receiver::STATUS_PACKET_SIZE] = {};
    // A model that does not supply these operations accepts any login and refuses every device
    // operation.
    EXPECT_TRUE(model.login("anything"));
    EXPECT_FALSE(model.factoryReset());
    EXPECT_FALSE(model.readStreamInfo());
    EXPECT_FALSE(model.readProgramNames());
    EXPECT_FALSE(model.pollStatus(buffer, 2));
    EXPECT_FALSE(model.setDblIndexedParameter(VPROGRAM_PID, 0, 0, "100"));
    EXPECT_FALSE(model.isRemote());
    model.setRemote();
    // setRemote turns on isRemote; the model starts local.
    EXPECT_TRUE(model.isRemote());
}

namespace {

// A model whose attribute words come from one table.
class TableModel : public TestReceiver {
public:
    // Exposes declareAttributeWords so the test can hand over a whole table of words at once.
    void declareTable(const ParameterWord* words, size_t count) { declareAttributeWords(words, count); }
};

}  // namespace

TEST(ReceiverStore, AModelTableOfWordsReplacesEveryWord)
{
    TableModel model;
    model.declare({{COMMAND_PORT, kIp}, {RECEIVER_IP, kMac}});
    const ParameterWord words[] = {{RECEIVER_IP, kIp}, {LNB_POWER, kLnbPower}, {SIZE_PID_LIST, kSize}};
    model.declareTable(words, 3);
    // The table replaces every word declare gave: COMMAND_PORT is gone and RECEIVER_IP now has the
    // configuration word, which makes it writeable.
    EXPECT_FALSE(model.hasParameter(COMMAND_PORT)) << "a word not in the table is 0";
    EXPECT_TRUE(model.parameterWriteable(RECEIVER_IP));
    EXPECT_TRUE(model.parameterIsEnumerated(LNB_POWER));
    // The value objects exist: writes land in pending values, reads see them.
    EXPECT_TRUE(model.setParameter(RECEIVER_IP, "10.0.0.1"));
    EXPECT_EQ(model.getParameter(RECEIVER_IP, PENDING_PARAMETERS)->asString(), "10.0.0.1");
    // The definition number refuses a pending write but accepts a current one.
    EXPECT_FALSE(model.setParameter(SIZE_PID_LIST, "16"));
    EXPECT_TRUE(model.setCurrentParameter(SIZE_PID_LIST, "16"));
}
