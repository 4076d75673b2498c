/*
 * Adds, deletes and lists the MPE PIDs of the current receiver in one of two layouts, chosen by
 * whether the model has SIZE_VPROGRAM_LIST. In the program table, each MPE PID fills its own slot
 * of type Generic MPE; in the flat PID table, free entries hold FREE_PID. Every command starts
 * with commonChecks, the add and delete commands turn a missing list or non-positive count into
 * zero PIDs, and then the _program or _noprog variant takes over. Changes are gathered in one
 * WriteStep and committed once, only after the call's checks have passed.
 */
#include "commands/MpePidCommands.h"

#include <algorithm>
#include <cstdio>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/ProgramCommands.h"
#include "core/Receiver.h"

namespace {

// The PIDs a front end handed over: none for a missing list or a negative
// count.
int pidCount(const int* pids, int count) { return pids != nullptr && count > 0 ? count : 0; }

// The first PID of the list outside 0 to 8190, or nullptr.
const int* firstInvalidPID(const int* pids, int count)
{
    for (int i = 0; i < count; ++i)
        if (!isValidPIDRange(pids[i]))
            return &pids[i];
    return nullptr;
}

bool invalidPIDs(const int* pids, int count)
{
    const int* invalid = firstInvalidPID(pids, count);
    if (invalid == nullptr)
        return false;
    std::printf("Unable to add PIDs -- Invalid PID value (%d)\n", *invalid);
    return true;
}

// An MPE PID is listed twice in one call, or already has its Generic MPE
// slot.
bool mpeProgramExists(Receiver& rx, const int* pids, int i)
{
    // Only the PIDs before i are searched, so for {300, 301, 300} the check at i = 2 finds the
    // first 300 and refuses the repeat, while the first mention is checked against the table.
    if (std::find(pids, pids + i, pids[i]) != pids + i)
        return true;
    return vprogramIndex(rx, pids[i], VPROGRAM_GENERIC_MPE) >= 0;
}

int addpidmpe_program(Receiver& rx, const int* pids, int count)
{
    // With 16 slots and 14 in use, a call with 3 PIDs fails the second check (16 < 17) and a call
    // with 2 passes.
    const int used = rx.getParameter(VPROGRAM_COUNT, PENDING_PARAMETERS)->asShort();
    const int size = getProgramListSize(rx);
    if (used >= size) {
        std::printf("Unable to add PID -- Program Table Full\n");
        return -1;
    }
    if (size < used + count) {
        std::printf("Unable to add PIDs -- Not enough room in the Program Table\n");
        return -1;
    }
    // Repeats, existing slots and then ranges are checked for every PID before any field is set,
    // so a refused call writes nothing.
    for (int i = 0; i < count; ++i) {
        if (mpeProgramExists(rx, pids, i)) {
            std::printf("Unable to add PIDs -- MPE Program %d already exists\n", pids[i]);
            return -1;
        }
    }
    if (invalidPIDs(pids, count))
        return -1;

    WriteStep step(rx);
    bool failed = false;
    // Each PID takes the slot findFreeProgram gives at that point and gets its type, number, PMT
    // flag and destination mask; the loop stops at the first missing slot or refused field, and
    // the step is then not committed.
    for (int i = 0; i < count && !failed; ++i) {
        const int slot = findFreeProgram(rx);
        if (slot < 0) {
            failed = true;
            break;
        }
        step.setIndexed(VPROGRAM_TYPE, slot, "128")
            .setIndexed(VPROGRAM_NUMBER, slot, decimalText(pids[i]))
            .setIndexed(VPROGRAM_PMT_FLAG, slot, "1")
            .setIndexed(DESTINATION_MASK, slot, "0");
        failed = !step.accepted();
    }
    if (!failed && step.commit()) {
        std::printf("PID list saved successfully.\n");
        return 0;
    }
    std::printf("\nError saving PID list.\n");
    return -1;
}

int delpidmpe_program(Receiver& rx, const int* pids, int count)
{
    // The first pass only checks: a PID without a Generic MPE slot ends the call before anything
    // is set, and the message tells a PID used by another program type apart from one that is not
    // in the table.
    for (int i = 0; i < count; ++i) {
        if (vprogramIndex(rx, pids[i], VPROGRAM_GENERIC_MPE) >= 0)
            continue;
        if (findProgram(rx, pids[i], ANY_USED_TYPE) >= 0)
            std::printf("Error: Program (%d) is not of type Generic MPE.\n", pids[i]);
        else
            std::printf("Error: MPE Program (%d) does not exist.\n", pids[i]);
        return -1;
    }
    WriteStep step(rx);
    for (int i = 0; i < count; ++i) {
        // A PID named twice was freed by its first mention.
        const int slot = findProgram(rx, pids[i], VPROGRAM_GENERIC_MPE);
        if (slot >= 0)
            step.setIndexed(VPROGRAM_TYPE, slot, "NULL_STREAM");
    }
    if (step.commit()) {
        std::printf("PID list deleted successfully.\n");
        return 0;
    }
    std::printf("\nError deleting PID list.\n");
    return -1;
}

// The current number of each slot of `type`, in slot order.
std::vector<int> slotsOfType(Receiver& rx, int type)
{
    std::vector<int> slots;
    const int size = getProgramListSize(rx);
    for (int slot = 0; slot < size; ++slot)
        if (programType(rx, slot, CURRENT_PARAMETERS) == type)
            slots.push_back(slot);
    return slots;
}

void printMpeList(const std::vector<int>& pids, int firstLine)
{
    if (pids.empty()) {
        std::printf("\n\tMPE (PID) list is empty.\n");
        return;
    }
    std::printf("\n\tMPE PIDs being processed:");
    printValueLayout(pids, "\t%d", firstLine, 5, "\n\t\t\t\t");
    std::printf("\n");
}

void printRawGroups(Receiver& rx, const std::vector<int>& groups)
{
    if (groups.empty()) {
        std::printf("\n\tRAW forward  (PID) list is empty.\n");
        return;
    }
    std::printf("\n\tPIDs being forwarded raw:");
    // Each Generic PID slot has its own PID list of getPidListSize entries; its FREE_PID entries
    // are skipped, and the rest are printed in table order, unsorted, four on the first line and
    // five on each line after.
    const int entries = getPidListSize(rx);
    for (int slot : groups) {
        const std::string ip = rx.getIndexedParameter(VPROGRAM_DESTINATION_IP, slot, CURRENT_PARAMETERS)->asString();
        std::printf("\tDestination: %s:%d\n", printable(ip).c_str(),
                    static_cast<int>(tableNumber(rx, VPROGRAM_DESTINATION_PORT, slot, CURRENT_PARAMETERS)));
        std::printf("\t\t\t\t");
        std::vector<int> pids;
        for (int j = 0; j < entries; ++j) {
            const uint16_t pid = tableNumber(rx, VPROGRAM_PID, slot, j, CURRENT_PARAMETERS);
            if (pid != FREE_PID)
                pids.push_back(pid);
        }
        printValueLayout(pids, "\t%d", 4, 5, "\n\t\t\t\t");
        std::printf("\n\n\t\t\t\t");
    }
    std::printf("\n");
}

// The flat listing after the checks: the refresh, then the PIDs in order
// (none while the table never came).
int listFlatPids(Receiver& rx)
{
    (void)rx.updateStatus();
    refreshSettings(rx);
    if (!tablesShown(rx, {{PID, SIZE_PID_LIST}}, true))
        return -1;

    std::vector<int> pids;
    const int size = tableSize(rx, SIZE_PID_LIST);
    for (int i = 0; i < size; ++i) {
        const uint16_t pid = tableNumber(rx, PID, i, CURRENT_PARAMETERS);
        if (pid != FREE_PID)
            pids.push_back(pid);
    }
    // Only the flat listing is sorted; the program listing keeps slot order.
    std::sort(pids.begin(), pids.end());
    printMpeList(pids, 4);
    return 0;
}

}  // namespace

// A break comes before the value at index firstLine and then every perLine values: with firstLine
// 4 and perLine 5, lineOpener is printed before values 4, 9 and 14, so the first line holds four
// values and every later line five. With no more than firstLine values there is no break.
void printValueLayout(const std::vector<int>& values, const char* format, int firstLine, int perLine,
                      const char* lineOpener)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index >= firstLine && (index - firstLine) % perLine == 0)
            std::printf("%s", lineOpener);
        std::printf(format, values[i]);
    }
}

int countPIDs(Receiver& rx)
{
    const int size = tableSize(rx, SIZE_PID_LIST);
    int used = 0;
    for (int i = 0; i < size; ++i)
        if (tableNumber(rx, PID, i, PENDING_PARAMETERS) != FREE_PID)
            ++used;
    return used;
}

int findPID_noprog(Receiver& rx, int pid)
{
    // The first matching entry wins, so a search for FREE_PID yields the first free entry.
    const int size = tableSize(rx, SIZE_PID_LIST);
    for (int i = 0; i < size; ++i)
        if (sameNumber(tableNumber(rx, PID, i, PENDING_PARAMETERS), pid))
            return i;
    return -1;
}

int findFreePID_noprog(Receiver& rx) { return findPID_noprog(rx, FREE_PID); }

// -1 means either that the link test failed or that the PID is not in the table.
int pidIndex(Receiver& rx, int pid)
{
    if (!livenessTest(rx))
        return -1;
    return findPID_noprog(rx, pid);
}

int addpidmpe_noprog(Receiver& rx, const int* pids, int count)
{
    // A direct call with a null list or a non-positive count is handled as zero PIDs.
    count = pidCount(pids, count);
    const int size = tableSize(rx, SIZE_PID_LIST);
    const int used = countPIDs(rx);
    if (used >= size) {
        std::printf("Unable to add PID(s) -- Table Full.\n");
        return -1;
    }
    // size - used is the free room: with 8 entries and 6 in use, three PIDs are refused and two
    // accepted.
    if (size - used < count) {
        std::printf("Unable to add PID(s), not enough room in the PID Table.\n");
        return -1;
    }
    if (invalidPIDs(pids, count))
        return -1;

    WriteStep step(rx);
    bool failed = false;
    // A PID already in the table, or a lack of free entries, marks the call failed but the loop
    // goes on, so every such PID is reported; nothing is committed afterwards.
    for (int i = 0; i < count; ++i) {
        if (findPID_noprog(rx, pids[i]) >= 0) {
            std::printf("Error: MPE PID (%u) already exists in the table.\n", static_cast<unsigned>(pids[i]));
            failed = true;
            continue;
        }
        const int entry = findFreePID_noprog(rx);
        if (entry < 0) {
            std::printf("Error: Not enough free table space for MPE PIDs.\n");
            failed = true;
            continue;
        }
        step.setIndexed(PID, entry, decimalText(pids[i]));
        // A free entry may have been read as raw (its kind bit is not
        // kept): an MPE PID goes in as MPE.
        if (rx.hasParameter(RAW_FORWARD_FLAG))
            step.setIndexed(RAW_FORWARD_FLAG, entry, "0");
        failed = failed || !step.accepted();
    }
    if (failed || !step.commit())
        return -1;
    std::printf("Successfully added MPE PIDs.\n");
    return 0;
}

int delpidmpe_noprog(Receiver& rx, const int* pids, int count)
{
    count = pidCount(pids, count);
    WriteStep step(rx);
    bool failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        // A PID out of range is treated as not in the table; the first PID not found stops the
        // loop, and the step is then not committed, so no entry is freed.
        const int entry = isValidPIDRange(pids[i]) ? findPID_noprog(rx, pids[i]) : -1;
        if (entry < 0) {
            std::printf("\nMPE PID(%u) could not be found in the table.\n", static_cast<unsigned>(pids[i]));
            failed = true;
            break;
        }
        // The entry is freed by writing FREE_PID, the value the count and the lookups treat as
        // free.
        step.setIndexed(PID, entry, decimalText(FREE_PID));
        failed = !step.accepted();
    }
    if (!failed && step.commit()) {
        std::printf("Successfully deleted MPE PID(s).\n");
        return 0;
    }
    std::printf("\nError deleting MPE PID(s).\n");
    return -1;
}

int addpidmpe_command(const int* pids, int count)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    count = pidCount(pids, count);
    // Only the presence of SIZE_VPROGRAM_LIST selects the layout; unlike a delete, an add makes no
    // refresh first.
    if (!rx->hasParameter(SIZE_VPROGRAM_LIST))
        return addpidmpe_noprog(*rx, pids, count);
    return addpidmpe_program(*rx, pids, count);
}

int delpidmpe_command(const int* pids, int count)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    // The status and settings are refreshed before the lookups that decide what is deleted.
    count = pidCount(pids, count);
    (void)rx->updateStatus();
    refreshSettings(*rx);
    if (!rx->hasParameter(SIZE_VPROGRAM_LIST))
        return delpidmpe_noprog(*rx, pids, count);
    return delpidmpe_program(*rx, pids, count);
}

int showpids_command()
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    // The checks were made: the flat listing does not make them again (a
    // receiver that does not answer would be waited for twice).
    if (!rx->hasParameter(SIZE_VPROGRAM_LIST))
        return listFlatPids(*rx);
    (void)rx->updateStatus();
    refreshSettings(*rx);
    if (!tablesShown(*rx, {{VPROGRAM_TYPE, SIZE_VPROGRAM_LIST}, {VPROGRAM_NUMBER, SIZE_VPROGRAM_LIST}}, true))
        return -1;

    std::vector<int> mpe;
    for (int slot : slotsOfType(*rx, VPROGRAM_GENERIC_MPE))
        mpe.push_back(tableNumber(*rx, VPROGRAM_NUMBER, slot, CURRENT_PARAMETERS));
    printMpeList(mpe, 5);
    printRawGroups(*rx, slotsOfType(*rx, VPROGRAM_GENERIC_PID));
    return 0;
}

int showpids_noprog()
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    // The flat listing is used whatever the model's layout.
    return listFlatPids(*rx);
}
