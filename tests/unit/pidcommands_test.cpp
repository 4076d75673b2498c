// MPE PID commands on both table designs and the raw PID forwarding map.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TableReceiver.h"
#include "commands/MpePidCommands.h"
#include "commands/RawPidMapCommands.h"

namespace {

// Shared fixture for the PID and raw map tests. Tests build a fresh receiver model with
// installProgramModel or installFlatModel and check what the commands staged, applied and printed
// through the returned TableReceiver.
class TableCommandTest : public ::testing::Test {
protected:
    // Ending the session after each test means the next one starts logged out;
    // EveryCommandNeedsALogin depends on that state.
    void TearDown() override { endSession(); }

    std::string run(const std::function<int()>& command)
    {
        // capture returns the command's printed text and stores its return code in result, so a
        // test can check the exact message and the 0 or -1 outcome from one call.
        return capture(command, result);
    }

    // Nothing was applied and nothing is left pending.
    void expectUntouched(TableReceiver& rx)
    {
        // An empty applied list shows no apply request reached the receiver; the pending check
        // below shows no staged write was left behind either.
        EXPECT_TRUE(rx.applied.empty());
        EXPECT_FALSE(rx.tableWritesPending());
    }

    // Return code of the most recent run; the commands here return 0 on success and -1 on refusal
    // or failure.
    int result = 0;
};

// ---- MPE PIDs on the program table ----

using MpeProgramTest = TableCommandTest;

// Slot 0 is taken by a video program (type 130), so the two MPE PIDs must land in slots 1 and 2 in
// the order given. Slot 3 must stay free.
TEST_F(MpeProgramTest, AddTakesTheLowestFreeSlotsAndApplies)
{
    TableReceiver& rx = installProgramModel();
    putSlot(rx, 0, 130, 5, "239.1.1.1", 5000);
    // A destination mask is preset on slot 2 so the test can show that adding an MPE PID rewrites
    // the mask to 0 rather than keeping the old value.
    rx.setCurrent(DESTINATION_MASK, 2, "65535");
    const std::vector<int> pids = {100, 200};

    EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 2); }), "PID list saved successfully.\n");
    EXPECT_EQ(result, 0);
    // Both PIDs go out in a single apply, not one apply per PID.
    ASSERT_EQ(rx.applied.size(), 1u);
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(rx.current(VPROGRAM_TYPE, slot), "128");
        EXPECT_EQ(rx.current(VPROGRAM_NUMBER, slot), slot == 1 ? "100" : "200");
        EXPECT_EQ(rx.current(VPROGRAM_PMT_FLAG, slot), "1");
        EXPECT_EQ(rx.current(DESTINATION_MASK, slot), "0");
    }
    // Slot 3 stays free (type 0): only as many slots as PIDs are taken.
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 3), "0");
}

// Every refusal returns -1 and leaves nothing applied or pending, so all checks run before any
// slot is written.
TEST_F(MpeProgramTest, AddRefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::vector<int> pids;
        int usedSlots;  // slots 0.. of type 130 numbered 1, 2, ...
        int mpeSlot;    // slot holding MPE PID 300, or -1
        const char* output;
    };
    // The default model has six slots. "not enough room" leaves 6 - 4 = 2 free slots for 3 PIDs.
    // "named twice" is refused although 301 is not in the table, so repeats inside one request
    // count as already existing. 8191 and negative values are rejected as PIDs.
    const Case cases[] = {
        {"table full", {100}, 6, -1, "Unable to add PID -- Program Table Full\n"},
        {"not enough room", {100, 101, 102}, 4, -1, "Unable to add PIDs -- Not enough room in the Program Table\n"},
        {"exists in slot 0", {100, 300}, 0, 0, "Unable to add PIDs -- MPE Program 300 already exists\n"},
        {"exists in a later slot", {300}, 2, 4, "Unable to add PIDs -- MPE Program 300 already exists\n"},
        {"named twice", {301, 301}, 0, -1, "Unable to add PIDs -- MPE Program 301 already exists\n"},
        {"free marker", {100, 8191}, 0, -1, "Unable to add PIDs -- Invalid PID value (8191)\n"},
        {"negative", {-1}, 0, -1, "Unable to add PIDs -- Invalid PID value (-1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installProgramModel();
        // Filler slots are video programs numbered 1, 2, ... with distinct ports, so none of them
        // looks like an MPE PID.
        for (int slot = 0; slot < c.usedSlots; ++slot)
            putSlot(rx, slot, 130, slot + 1, "239.1.1.1", 5000 + slot);
        if (c.mpeSlot >= 0)
            putSlot(rx, c.mpeSlot, 128, 300);
        EXPECT_EQ(run([&] { return addpidmpe_command(c.pids.data(), static_cast<int>(c.pids.size())); }), c.output);
        EXPECT_EQ(result, -1);
        expectUntouched(rx);
    }
}

// When the apply fails, the attempt is still recorded in applied. After that, nothing is pending
// and slot 0's pending type is back to 0, so the staged write was withdrawn.
TEST_F(MpeProgramTest, FailedApplyIsReportedAndWithdrawn)
{
    TableReceiver& rx = installProgramModel();
    rx.applyAnswer = false;
    const int pid = 100;
    EXPECT_EQ(run([&] { return addpidmpe_command(&pid, 1); }), "\nError saving PID list.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(rx.applied.size(), 1u);
    EXPECT_FALSE(rx.tableWritesPending());
    EXPECT_EQ(rx.pending(VPROGRAM_TYPE, 0), "0");

    // The delete finds no MPE 100, which confirms the failed add left no trace in the current
    // table either.
    EXPECT_EQ(run([&] { return delpidmpe_command(&pid, 1); }), "Error: MPE Program (100) does not exist.\n");
}

TEST_F(MpeProgramTest, StaleAndForeignSlotsAreNeverTakenForAnMpePid)
{
    // Slot 0: a freed slot still numbered 100; slot 1: video program 100;
    // slot 3: MPE PID 100.
    TableReceiver& rx = installProgramModel();
    // Each of these slots holds number 100 but a different type. Only slot 3 (type 128) should
    // count as MPE PID 100.
    putSlot(rx, 0, 0, 100);
    putSlot(rx, 1, 130, 100, "239.1.1.1", 5000);
    putSlot(rx, 3, 128, 100);
    const int pid = 100;

    EXPECT_EQ(run([&] { return addpidmpe_command(&pid, 1); }), "Unable to add PIDs -- MPE Program 100 already exists\n");
    EXPECT_EQ(run([&] { return delpidmpe_command(&pid, 1); }), "PID list deleted successfully.\n");
    EXPECT_EQ(result, 0);
    // The deleted MPE slot reads back this type value. The video slot and the already freed slot
    // keep their types, so the delete touched slot 3 only.
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 3), "NULL_STREAM");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 1), "130");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), "0");

    // Only the video program and the freed slots hold 100 now.
    EXPECT_EQ(run([&] { return delpidmpe_command(&pid, 1); }), "Error: Program (100) is not of type Generic MPE.\n");
    EXPECT_EQ(result, -1);
    // Beside the video program, a new MPE PID 100 goes into the first free
    // slot (the freed slot 0), whatever number it still holds.
    EXPECT_EQ(run([&] { return addpidmpe_command(&pid, 1); }), "PID list saved successfully.\n");
    // The new MPE PID goes into slot 0, the lowest slot with type 0, even though slot 0 still
    // holds the number 100.
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), "128");
}

// The delete looks up every listed PID before writing anything. Because 200 is missing, 100 in
// slot 2 is left alone.
TEST_F(MpeProgramTest, DeleteChecksEveryPidBeforeWriting)
{
    TableReceiver& rx = installProgramModel();
    putSlot(rx, 2, 128, 100);
    const std::vector<int> pids = {100, 200};
    EXPECT_EQ(run([&] { return delpidmpe_command(pids.data(), 2); }), "Error: MPE Program (200) does not exist.\n");
    EXPECT_EQ(result, -1);
    expectUntouched(rx);

    rx.applyAnswer = false;
    // With a count of 1, only the first element (100) is deleted. The failed apply must leave slot
    // 2 still type 128 and nothing pending.
    EXPECT_EQ(run([&] { return delpidmpe_command(pids.data(), 1); }), "\nError deleting PID list.\n");
    EXPECT_FALSE(rx.tableWritesPending());
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 2), "128");
}

TEST_F(MpeProgramTest, ListingShowsMpePidsAndRawGroups)
{
    // This model has ten slots, and each slot has a list of eight PID entries.
    TableReceiver& rx = installProgramModel({10, 8, 4, 2});
    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE (PID) list is empty.\n\n\tRAW forward  (PID) list is empty.\n");

    // Seven MPE PIDs are placed so the listing wraps: the first line holds five PIDs (100 to 104)
    // and a continuation line holds 105 and 106.
    for (int i = 0; i < 7; ++i)
        putSlot(rx, i, 128, 100 + i);
    putSlot(rx, 7, 129, 0, "10.0.0.1", 40000);
    // The group's PIDs sit at entries 0 and 3. The listing prints them together as 200 and 201,
    // skipping the free entries between them.
    rx.setCurrent(VPROGRAM_PID, 7, 0, "200");
    rx.setCurrent(VPROGRAM_PID, 7, 3, "201");
    putSlot(rx, 8, 129, 0, "10.0.0.2", 5000);
    // Slot 8 is a raw group with no PIDs, so only its destination and an empty PID line appear.
    // The video program in slot 9 is not listed at all.
    putSlot(rx, 9, 130, 5, "239.1.1.1", 5000);
    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE PIDs being processed:\t100\t101\t102\t103\t104\n\t\t\t\t\t105\t106\n"
              "\n\tPIDs being forwarded raw:"
              "\tDestination: 10.0.0.1:40000\n\t\t\t\t\t200\t201\n\n\t\t\t\t"
              "\tDestination: 10.0.0.2:5000\n\t\t\t\t\n\n\t\t\t\t"
              "\n");
    EXPECT_EQ(result, 0);
}

// ---- MPE PIDs on the flat PID table ----

using MpeFlatTest = TableCommandTest;

TEST_F(MpeFlatTest, AddAndDeleteUseFreeEntries)
{
    // This flat model has six PID entries and two destinations. Entry 0 already holds 50, so the
    // new PIDs must take entries 1 and 2.
    TableReceiver& rx = installFlatModel(6, 2);
    rx.setCurrent(PID, 0, "50");
    const std::vector<int> pids = {100, 200};
    EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 2); }), "Successfully added MPE PIDs.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(PID, 1), "100");
    EXPECT_EQ(rx.current(PID, 2), "200");

    const std::vector<int> gone = {50, 200};
    // Deleting writes 8191 into each removed entry. The surviving 100 stays in entry 1, so entries
    // are not compacted.
    EXPECT_EQ(run([&] { return delpidmpe_command(gone.data(), 2); }), "Successfully deleted MPE PID(s).\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(PID, 0), "8191");
    EXPECT_EQ(rx.current(PID, 1), "100");
    EXPECT_EQ(rx.current(PID, 2), "8191");
}

// A free entry read back as raw takes an MPE PID as MPE; a model without the
// kind of its entries writes only the PID.
TEST_F(MpeFlatTest, AddedPidsAreMpe)
{
    // With kinds true, the raw flag on entry 0 is reset to 0 when the MPE PID is written. With
    // RAW_FORWARD_FLAG left out of the model, the flag reads back empty and only the PID is set.
    for (bool kinds : {true, false}) {
        SCOPED_TRACE(kinds);
        TableReceiver& rx = kinds ? installFlatModel(4, 1) : installFlatModel(4, 1, {RAW_FORWARD_FLAG});
        rx.setCurrent(RAW_FORWARD_FLAG, 0, "1");
        const std::vector<int> pids = {100};
        EXPECT_EQ(run([&] { return addpidmpe_command(pids.data(), 1); }), "Successfully added MPE PIDs.\n");
        EXPECT_EQ(rx.current(PID, 0), "100");
        EXPECT_EQ(rx.current(RAW_FORWARD_FLAG, 0), kinds ? "0" : "");
    }
}

TEST_F(MpeFlatTest, AddRefusals)
{
    struct Case {
        const char* name;
        int usedEntries;  // entries 0.. holding 10, 11, ...
        std::vector<int> pids;
        const char* output;
    };
    // There are four entries. "3 free, 4 PIDs" has one used entry leaving three. 9000 is refused
    // as well as 8191. In "exists", entries 0 and 1 hold 10 and 11, so 11 blocks the whole
    // request, including the valid 100.
    const Case cases[] = {
        {"table full", 4, {100}, "Unable to add PID(s) -- Table Full.\n"},
        {"3 free, 4 PIDs", 1, {1, 2, 3, 4}, "Unable to add PID(s), not enough room in the PID Table.\n"},
        {"free marker", 0, {8191}, "Unable to add PIDs -- Invalid PID value (8191)\n"},
        {"above 8191", 0, {100, 9000}, "Unable to add PIDs -- Invalid PID value (9000)\n"},
        {"exists", 2, {100, 11}, "Error: MPE PID (11) already exists in the table.\n"},
        {"named twice", 0, {300, 300}, "Error: MPE PID (300) already exists in the table.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = installFlatModel(4, 1);
        for (int i = 0; i < c.usedEntries; ++i)
            rx.setCurrent(PID, i, std::to_string(10 + i));
        EXPECT_EQ(run([&] { return addpidmpe_command(c.pids.data(), static_cast<int>(c.pids.size())); }), c.output);
        EXPECT_EQ(result, -1);
        expectUntouched(rx);
    }
}

TEST_F(MpeFlatTest, DeleteOfAMissingOrFreePidRemovesNothing)
{
    // The first PID (100) exists and the second does not. The delete is all or nothing, so entry 0
    // keeps 100. 8191 counts as not found, so a free entry can never be deleted.
    for (int missing : {555, 8191}) {
        SCOPED_TRACE(missing);
        TableReceiver& rx = installFlatModel(4, 1);
        rx.setCurrent(PID, 0, "100");
        const std::vector<int> pids = {100, missing};
        EXPECT_EQ(run([&] { return delpidmpe_command(pids.data(), 2); }),
                  "\nMPE PID(" + std::to_string(missing) +
                      ") could not be found in the table.\n\nError deleting MPE PID(s).\n");
        EXPECT_EQ(result, -1);
        expectUntouched(rx);
        EXPECT_EQ(rx.current(PID, 0), "100");
    }
}

TEST_F(MpeFlatTest, ListingIsSortedFourThenFive)
{
    TableReceiver& rx = installFlatModel(10, 1);
    EXPECT_EQ(run([] { return showpids_command(); }), "\n\tMPE (PID) list is empty.\n");
    // Eight of the ten entries are filled, one of them with 8191. The listing drops that entry,
    // sorts the rest ascending, and prints four on the first line and the remainder on the next.
    const char* pids[] = {"70", "10", "8191", "60", "20", "50", "30", "40"};
    for (int i = 0; i < 8; ++i)
        rx.setCurrent(PID, i, pids[i]);
    // Entry 0 (PID 70) is flagged raw but still appears in the MPE listing of the flat table.
    rx.setCurrent(RAW_FORWARD_FLAG, 0, "1");
    EXPECT_EQ(run([] { return showpids_command(); }),
              "\n\tMPE PIDs being processed:\t10\t20\t30\t40\n\t\t\t\t\t50\t60\t70\n");
}

// ---- Raw PID forwarding groups ----

using RawMapTest = TableCommandTest;

TEST_F(RawMapTest, MappingMakesOneGroupPerDestination)
{
    TableReceiver& rx = installProgramModel();
    // This video program shares the destination, but only type 129 slots are raw groups. The new
    // group must therefore take slot 1.
    putSlot(rx, 0, 130, 5, "10.0.0.1", 40000);  // a video program: not a group
    EXPECT_EQ(run([] { return mappid_command(300, "10.0.0.1", 40000, true); }), "PID mapped successfully.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 1), "129");
    EXPECT_EQ(rx.current(VPROGRAM_NUMBER, 1), "0");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_IP, 1), "10.0.0.1");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_PORT, 1), "40000");
    EXPECT_EQ(rx.current(VPROGRAM_PID, 1, 0), "300");
    // A new group starts with the mapped PID in entry 0 and 8191 in the other entries, up to entry
    // 7.
    EXPECT_EQ(rx.current(VPROGRAM_PID, 1, 7), "8191");

    // The same address written with leading zeros is the same destination.
    EXPECT_EQ(run([] { return mappid_command(301, "10.000.0.01", 40000, true); }), "PID mapped successfully.\n");
    // 301 joins the existing group at entry 1 rather than opening slot 2, because the address
    // comparison ignores leading zeros.
    EXPECT_EQ(rx.current(VPROGRAM_PID, 1, 1), "301");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 2), "0");
    EXPECT_EQ(run([] { return mappid_command(300, "10.0.0.1", 40000, true); }),
              "Unable to add PID (300), this PID is already forwarded to this address.\n");
    EXPECT_EQ(result, -1);
}

TEST_F(RawMapTest, MapRefusals)
{
    struct Case {
        const char* name;
        int pid;
        const char* ip;
        int port;
        bool fullTable;  // every slot used, none a group
        bool fullGroup;  // a group at 10.0.0.1:6000 whose PID list is full
        bool failApply;
        std::set<ReceiverParameter> omit;
        const char* output;
    };
    const Case cases[] = {
        {"no program count", 100, "10.0.0.1", 6000, false, false, false, {VPROGRAM_COUNT},
         "Command not available for this receiver model.\n"},
        {"pid 8191", 8191, "10.0.0.1", 6000, false, false, false, {},
         "\nInvalid PID value specified (8191) for add pid raw command.\n"},
        {"bad address", 100, "10.0.0.0", 6000, false, false, false, {},
         "\nInvalid IP address destination specified (10.0.0.0) for add pid raw command.\n"},
        {"port 0", 100, "10.0.0.1", 0, false, false, false, {},
         "\nInvalid port destination specified (0) for add pid raw command.\n"},
        {"port 65536", 100, "10.0.0.1", 65536, false, false, false, {},
         "\nInvalid port destination specified (65536) for add pid raw command.\n"},
        {"table full", 100, "10.0.0.1", 6000, true, false, false, {}, "Unable to add Program -- Program Table Full\n"},
        {"group full", 100, "10.0.0.1", 6000, false, true, false, {}, "\nError mapping PID.\n"},
        {"apply fails", 100, "10.0.0.1", 6000, false, false, true, {}, "\nError mapping PID.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the parameters listed in omit from a six-slot model. The "no program
        // count" case uses this to make the command unavailable.
        TableReceiver& rx = installProgramModel({6, 8, 4, 2}, c.omit);
        // The fullTable test inside the loop condition means the slots are filled only for that
        // case.
        for (int slot = 0; c.fullTable && slot < 6; ++slot)
            putSlot(rx, slot, 130, slot + 1, "239.1.1.1", 5000 + slot);
        if (c.fullGroup) {
            putSlot(rx, 2, 129, 0, "10.0.0.1", 6000);
            for (int j = 0; j < 8; ++j)
                rx.setCurrent(VPROGRAM_PID, 2, j, std::to_string(j + 1));
        }
        rx.applyAnswer = !c.failApply;
        EXPECT_EQ(run([&] { return mappid_command(c.pid, c.ip, c.port, true); }), c.output);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(rx.tableWritesPending());
        // Slot 0 must hold whatever the case put there: a video program when the table was filled,
        // otherwise still free.
        EXPECT_EQ(rx.current(VPROGRAM_TYPE, 0), c.fullTable ? "130" : "0");
    }
}

TEST_F(RawMapTest, AnExistingGroupTakesAPidInAFullTable)
{
    TableReceiver& rx = installProgramModel();
    // Five video programs plus the group at slot 5 use all six default slots.
    for (int slot = 0; slot < 5; ++slot)
        putSlot(rx, slot, 130, slot + 1, "239.1.1.1", 5000 + slot);
    putSlot(rx, 5, 129, 0, "10.0.0.1", 6000);
    rx.setCurrent(VPROGRAM_PID, 5, 0, "100");
    // A PID for an existing destination goes into the group's next free entry (1) without needing
    // a new slot. A new destination needs a free slot and is refused.
    EXPECT_EQ(run([] { return mappid_command(101, "10.0.0.1", 6000, true); }), "PID mapped successfully.\n");
    EXPECT_EQ(rx.current(VPROGRAM_PID, 5, 1), "101");
    EXPECT_EQ(run([] { return mappid_command(102, "10.0.0.2", 6000, true); }),
              "Unable to add Program -- Program Table Full\n");
}

TEST_F(RawMapTest, UnmapRemovesPidsAndThenTheGroup)
{
    TableReceiver& rx = installProgramModel();
    // This freed slot has the same destination but type 0, so unmapping must look only at slot 3.
    putSlot(rx, 0, 0, 0, "10.0.0.1", 6000);  // a freed group: never taken
    putSlot(rx, 3, 129, 0, "10.0.0.1", 6000);
    rx.setCurrent(VPROGRAM_PID, 3, 4, "100");
    rx.setCurrent(VPROGRAM_PID, 3, 6, "101");

    // Three refusals come before any write: 102 is not in the group, 8191 is never a mapped PID,
    // and port 6001 has no group.
    EXPECT_EQ(run([] { return unmappid_command(102, "10.0.0.1", 6000, true); }),
              "\nError: Raw PID entry not removed successfully.\n");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(run([] { return unmappid_command(8191, "10.0.0.1", 6000, true); }),
              "\nError: Raw PID entry not removed successfully.\n");
    EXPECT_EQ(run([] { return unmappid_command(100, "10.0.0.1", 6001, true); }),
              "Error: RAW PID Group at destination (10.0.0.1:6001) cannot be found\n");
    expectUntouched(rx);

    EXPECT_EQ(run([] { return unmappid_command(100, "10.0.0.1", 6000, true); }),
              "Raw PID entry successfully removed.\n");
    EXPECT_EQ(result, 0);
    // Removing one of two PIDs writes 8191 to its entry and keeps the group (type 129).
    EXPECT_EQ(rx.current(VPROGRAM_PID, 3, 4), "8191");
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 3), "129");

    EXPECT_EQ(run([] { return unmappid_command(101, "10.0.0.1", 6000, true); }),
              "Raw PID entry successfully removed.\n\nProgram 0 removed from given destination.\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rx.current(VPROGRAM_TYPE, 3), "0");
    EXPECT_EQ(rx.current(VPROGRAM_DESTINATION_IP, 3), "0.0.0.0");
}

TEST_F(RawMapTest, UnmapWithdrawsAFailedApply)
{
    TableReceiver& rx = installProgramModel();
    putSlot(rx, 1, 129, 0, "10.0.0.1", 6000);
    rx.setCurrent(VPROGRAM_PID, 1, 0, "100");
    rx.applyAnswer = false;
    EXPECT_EQ(run([] { return unmappid_command(100, "10.0.0.1", 6000, true); }),
              "\nError: Raw PID entry not removed successfully.\n");
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(rx.tableWritesPending());
    // After the failed apply, the staged 8191 is withdrawn and the pending entry reads 100 again.
    EXPECT_EQ(rx.pending(VPROGRAM_PID, 1, 0), "100");
}

TEST_F(RawMapTest, MapScreenShowsUsedPidsOfEachDestination)
{
    // The flat model has 12 PID entries and 17 destinations. A destination shows up in the map
    // once its port is nonzero, which is why index 2 (port 0) is absent.
    TableReceiver& rx = installFlatModel(12, 17);
    rx.setCurrent(PID_DESTINATION_IP, 0, "10.0.0.1");
    rx.setCurrent(PID_DESTINATION_PORT, 0, "40000");
    rx.setCurrent(PID_DESTINATION_IP, 1, "10.0.0.2");  // in use, nothing mapped
    rx.setCurrent(PID_DESTINATION_PORT, 1, "5000");
    rx.setCurrent(PID_DESTINATION_IP, 2, "10.0.0.3");  // port 0: not in use
    rx.setCurrent(PID_DESTINATION_IP, 16, "10.0.0.17");
    rx.setCurrent(PID_DESTINATION_PORT, 16, "1234");
    const char* pids[] = {"80", "10", "70", "20", "60", "30", "50", "40", "8191"};
    for (int e = 0; e < 9; ++e) {
        rx.setCurrent(PID, e, pids[e]);
        // The mask has sixteen bits, so even with 65535 the seventeenth destination (index 16)
        // gets no PIDs and prints with an empty list.
        rx.setCurrent(DESTINATION_MASK, e, "65535");  // every one of the 16 bits
    }
    rx.setCurrent(DESTINATION_MASK, 1, "16384");  // destination 1 only

    EXPECT_EQ(run([] { return showmap_command(); }),
              "\n\t   Destination\t\t\t\tPIDs\n\n"
              "\t10.0.0.1:40000        "
              "  20\t  30\t  40\t  50\t  60\t  70\t  80\t\n"
              "\t10.0.0.2:5000         "
              "  10\t  20\t  30\t  40\t  50\t  60\t  70\t\n\t\t\t  80\t\n"
              "\t10.0.0.17:1234        \n");
    EXPECT_EQ(result, 0);

    installProgramModel();
    // showmap works only on the flat model; on the program model it reports the command as
    // unavailable and returns -1.
    EXPECT_EQ(run([] { return showmap_command(); }), "\nCommand not available for this receiver model.\n");
    EXPECT_EQ(result, -1);
}

TEST_F(RawMapTest, VideoProgramPidRemovalNeedsAMappedDestination)
{
    TableReceiver& rx = installFlatModel(4, 2);
    rx.setCurrent(PID_DESTINATION_IP, 0, "10.0.0.1");
    rx.setCurrent(PID_DESTINATION_PORT, 0, "6000");
    struct Case {
        const char* ip;
        int port;
        const char* output;
    };
    const Case cases[] = {
        {"10.0.0", 6000, "\nInvalid IP address destination specified for delete video commands.\n"},
        {"10.0.0.1", 0, "\nInvalid port destination specified for delete video command.\n"},
        {"10.0.0.1", 6000, "\nError deleting video program.  IP destination not currently mapped.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(run([&] { return delvideoprogram_command(c.ip, c.port, 5); }), c.output);
        EXPECT_EQ(result, -1);
    }
    expectUntouched(rx);
}

TEST_F(RawMapTest, FlatDestinationLookups)
{
    TableReceiver& rx = installFlatModel(4, 4);
    rx.setCurrent(PID_DESTINATION_IP, 1, "10.0.0.1");
    rx.setCurrent(PID_DESTINATION_PORT, 1, "40000");
    rx.setCurrent(PID_DESTINATION_IP, 3, "10.0.0.2");
    rx.setCurrent(PID_DESTINATION_PORT, 3, "6000");
    // Only destinations 1 and 3 have a nonzero port, so two are counted.
    EXPECT_EQ(destinationCount(rx), 2);
    EXPECT_EQ(destinationIndex(rx, "10.0.0.1", 40000), 1);
    EXPECT_EQ(destinationIndex(rx, "10.0.0.2", 6000), 3);
    EXPECT_EQ(destinationIndex(rx, "10.0.0.2", 40000), -1);
    // An empty address with port 0 finds the first unused destination, which is index 0.
    EXPECT_EQ(destinationIndex(rx, "", 0), 0);
    rx.setIndexedParameter(PID_DESTINATION_PORT, 0, "1234");  // pending values count
    // Setting a pending port on index 0 marks it as used. The lookup then skips to index 2 and the
    // count rises to 3, so pending values are counted.
    EXPECT_EQ(destinationIndex(rx, "", 0), 2);
    EXPECT_EQ(destinationCount(rx), 3);
}

// ---- Listings show only tables that came ----

// A table whose read-back never came (at the login, nor by the listing's own
// read) is not listed as free or empty entries: the receiver is not
// responding.
TEST_F(TableCommandTest, ListingsOfATableNeverReadSayTheReceiverIsNotResponding)
{
    const char kNotResponding[] = "\nDevice is not responding.\n";
    const struct {
        const char* name;
        bool flat;
        ReceiverParameter table;
        int entry;
        std::function<int()> command;
        int settingsReads;  // the PID listing's own read, or the map's read once more
    } cases[] = {
        {"flat PID list", true, PID, 3, [] { return showpids_command(); }, 1},
        {"flat PID list, its own command", true, PID, 0, [] { return showpids_noprog(); }, 1},
        {"program table", false, VPROGRAM_TYPE, 2, [] { return showpids_command(); }, 1},
        {"program numbers", false, VPROGRAM_NUMBER, 5, [] { return showpids_command(); }, 1},
        {"map destinations", true, PID_DESTINATION_PORT, 1, [] { return showmap_command(); }, 1},
        {"map PID masks", true, DESTINATION_MASK, 0, [] { return showmap_command(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableReceiver& rx = c.flat ? installFlatModel(4, 2) : installProgramModel();
        // Marking a single entry of one table as unset is enough to make the listing fail with not
        // responding, rather than show free or empty entries.
        rx.getIndexedParameter(c.table, c.entry, CURRENT_PARAMETERS)->setM_isSet(false);
        EXPECT_EQ(run(c.command), kNotResponding);
        EXPECT_EQ(result, -1);
        // Exactly one settings read is made before the command gives up.
        EXPECT_EQ(rx.settingsReads, c.settingsReads);
        expectUntouched(rx);
        // Once the entry came, the listing shows the table.
        rx.getIndexedParameter(c.table, c.entry, CURRENT_PARAMETERS)->setM_isSet(true);
        EXPECT_NE(run(c.command), kNotResponding);
        EXPECT_EQ(result, 0);
    }
}

// ---- Every command checks the login first ----

TEST_F(TableCommandTest, EveryCommandNeedsALogin)
{
    // Called at the start as well as in TearDown, so every command below runs with no session at
    // all.
    endSession();
    const int pid = 100;
    // Each command must refuse with the same login message and -1, before any argument checks or
    // table access.
    const std::vector<std::function<int()>> commands = {
        [&] { return addpidmpe_command(&pid, 1); },
        [&] { return delpidmpe_command(&pid, 1); },
        [] { return showpids_command(); },
        [] { return showpids_noprog(); },
        [] { return mappid_command(100, "10.0.0.1", 6000, true); },
        [] { return unmappid_command(100, "10.0.0.1", 6000, true); },
        [] { return showmap_command(); },
        [] { return delvideoprogram_command("10.0.0.1", 6000, 5); },
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run(commands[i]), "\nError: Not logged in to any device.  Use LOGIN command.\n");
        EXPECT_EQ(result, -1);
    }
}

}  // namespace
