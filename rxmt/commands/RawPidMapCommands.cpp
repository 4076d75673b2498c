/*
 * Adds and removes raw PID forwarding and shows the raw map. Mapping and unmapping find the
 * destination's Generic PID group numbered 0 with locateVProgram, make a group through newRawGroup
 * when mapping needs one, and change one entry of its PID list through MapWrites. With applyNow
 * off the writes stay pending, which lets delvideoprogram_command unmap each PID of a destination
 * and then apply or cancel all of them at once. An unmapping that empties a group deletes it.
 * showmap_command and the destination lookups read the flat PID table instead.
 */
#include "commands/RawPidMapCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/MpePidCommands.h"
#include "commands/ProgramCommands.h"
#include "core/Receiver.h"

namespace {

// DESTINATION_MASK is 16 bits wide: destinations from 16 on have no bit.
constexpr int kMaskDestinations = 16;

// Example: destination 0 gives 0x8000, destination 3 gives 0x1000, and 16 or a negative
// destination gives 0, which the mask loops treat as no PIDs.
uint16_t maskBit(int destination)
{
    return destination >= 0 && destination < kMaskDestinations ? static_cast<uint16_t>(0x8000u >> destination) : 0;
}

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

// The writes of one map change: through a write step when the change is
// applied at once (a failure withdraws them), straight into the pending
// values otherwise (the caller applies or withdraws them).
class MapWrites {
public:
    // With applyNow a WriteStep is built in place; otherwise m_step stays empty and writes go
    // straight to pending values.
    MapWrites(Receiver& rx, bool applyNow) : m_rx(rx)
    {
        if (applyNow)
            m_step.emplace(rx);
    }

    // In direct mode the first refused write clears m_accepted, and every later write is then
    // skipped.
    void indexed(ReceiverParameter p, int i, const std::string& value)
    {
        if (m_step)
            m_step->setIndexed(p, i, value);
        else if (m_accepted)
            m_accepted = m_rx.setIndexedParameter(p, i, value);
    }
    void dblIndexed(ReceiverParameter p, int i, int j, const std::string& value)
    {
        if (m_step)
            m_step->setDblIndexed(p, i, j, value);
        else if (m_accepted)
            m_accepted = m_rx.setDblIndexedParameter(p, i, j, value);
    }
    // Applies when the change is applied at once; true when every write (and
    // the apply) succeeded.
    bool commit() { return m_step ? m_step->commit() : m_accepted; }

private:
    Receiver& m_rx;
    std::optional<WriteStep> m_step;
    bool m_accepted = true;
};

// The first pending entry of the slot's PID list equal to `pid`, or -1.
int firstPid(Receiver& rx, int slot, int pid)
{
    const int size = getPidListSize(rx);
    for (int j = 0; j < size; ++j)
        if (sameNumber(tableNumber(rx, VPROGRAM_PID, slot, j, PENDING_PARAMETERS), pid))
            return j;
    return -1;
}

// newRawGroup: the program table is full (its message printed).
constexpr int kTableFull = -2;

// A new raw forwarding group for `ip`:`port` in a free slot; kTableFull, or
// -1 when no free slot was found.
int newRawGroup(Receiver& rx, MapWrites& writes, const std::string& ip, int port)
{
    // The pending used count is compared with the list size: 16 used of 16 prints the message and
    // gives kTableFull.
    const int used = rx.getParameter(VPROGRAM_COUNT, PENDING_PARAMETERS)->asShort();
    if (used >= getProgramListSize(rx)) {
        std::printf("Unable to add Program -- Program Table Full\n");
        return kTableFull;
    }
    // findFreeProgram makes the liveness test, so -1 also follows a failed test.
    const int slot = findFreeProgram(rx);
    if (slot < 0)
        return -1;
    // "129" is the Generic PID code; together with number 0 it lets locateVProgram find this group
    // later.
    writes.indexed(VPROGRAM_TYPE, slot, "129");
    writes.indexed(VPROGRAM_NUMBER, slot, "0");
    writes.indexed(VPROGRAM_DESTINATION_IP, slot, ip);
    writes.indexed(VPROGRAM_DESTINATION_PORT, slot, decimalText(port));
    // The list starts all free, so the first PID mapped lands in entry 0.
    const int entries = getPidListSize(rx);
    for (int j = 0; j < entries; ++j)
        writes.dblIndexed(VPROGRAM_PID, slot, j, decimalText(FREE_PID));
    return slot;
}

}  // namespace

int mappid_command(int pid, const char* ip, int port, bool applyNow)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    if (!rx->hasParameter(VPROGRAM_COUNT)) {
        std::printf("Command not available for this receiver model.\n");
        return -1;
    }
    if (!isValidPIDRange(pid)) {
        std::printf("\nInvalid PID value specified (%d) for add pid raw command.\n", pid);
        return -1;
    }
    if (!validIP(ip)) {
        std::printf("\nInvalid IP address destination specified (%s) for add pid raw command.\n", orEmpty(ip));
        return -1;
    }
    if (port < 1 || port > 65535) {
        std::printf("\nInvalid port destination specified (%d) for add pid raw command.\n", port);
        return -1;
    }
    // locateVProgram compares addresses as text, so the canonical form serves both the search and
    // a new group.
    const std::string destination = canonicalAddress(ip);

    MapWrites writes(*rx, applyNow);
    int slot = locateVProgram(*rx, 0, destination, port, VPROGRAM_GENERIC_PID);
    if (slot < 0) {
        slot = newRawGroup(*rx, writes, destination, port);
        // The full-table message is already printed; -1 from newRawGroup falls to the next test
        // and its message.
        if (slot == kTableFull)
            return -1;
    }
    if (slot < 0) {
        std::printf("Unable to add PID (%d), no free Program slots found.\n", pid);
        return -1;
    }
    if (firstPid(*rx, slot, pid) >= 0) {
        std::printf("Unable to add PID (%d), this PID is already forwarded to this address.\n", pid);
        return -1;
    }
    const int entry = firstPid(*rx, slot, FREE_PID);
    if (entry >= 0)
        writes.dblIndexed(VPROGRAM_PID, slot, entry, decimalText(pid));
    // No free entry, or a refused write or apply, gives one error message; in direct mode nothing
    // is applied here.
    if (entry < 0 || !writes.commit()) {
        std::printf("\nError mapping PID.\n");
        return -1;
    }
    std::printf("PID mapped successfully.\n");
    return 0;
}

int unmappid_command(int pid, const char* ip, int port, bool applyNow)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    // The address and port are not validated here; a bad one simply finds no group.
    const std::string destination = canonicalAddress(ip);
    const int slot = locateVProgram(*rx, 0, destination, port, VPROGRAM_GENERIC_PID);
    if (slot < 0) {
        std::printf("Error: RAW PID Group at destination (%s:%d) cannot be found\n", orEmpty(ip), port);
        return -1;
    }

    MapWrites writes(*rx, applyNow);
    // A PID outside 0..8190 skips the search and ends as not removed.
    const int entry = isValidPIDRange(pid) ? firstPid(*rx, slot, pid) : -1;
    if (entry >= 0)
        writes.dblIndexed(VPROGRAM_PID, slot, entry, decimalText(FREE_PID));
    if (entry < 0 || !writes.commit()) {
        std::printf("\nError: Raw PID entry not removed successfully.\n");
        return -1;
    }
    std::printf("Raw PID entry successfully removed.\n");

    // The group is deleted once every pending entry reads 8191; the delete's result does not
    // change the 0 returned.
    refreshStatus(*rx);
    const int entries = getPidListSize(*rx);
    for (int j = 0; j < entries; ++j)
        if (tableNumber(*rx, VPROGRAM_PID, slot, j, PENDING_PARAMETERS) != FREE_PID)
            return 0;
    (void)delVProgram_command(0, destination.c_str(), port);
    return 0;
}

int showmap_command()
{
    Receiver* rx = commonChecks(PID_DESTINATION_IP);
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    if (!tablesShown(*rx,
                     {{PID_DESTINATION_IP, SIZE_DESTINATION_LIST},
                      {PID_DESTINATION_PORT, SIZE_DESTINATION_LIST},
                      {PID, SIZE_PID_LIST},
                      {DESTINATION_MASK, SIZE_PID_LIST}},
                     false))
        return -1;

    std::printf("\n\t   Destination\t\t\t\tPIDs\n\n");
    const int destinations = tableSize(*rx, SIZE_DESTINATION_LIST);
    const int entries = tableSize(*rx, SIZE_PID_LIST);
    for (int d = 0; d < destinations; ++d) {
        const uint16_t port = tableNumber(*rx, PID_DESTINATION_PORT, d, CURRENT_PARAMETERS);
        // A destination whose port is 0 is free and skipped.
        if (port == 0)
            continue;
        const std::string ip = rx->getIndexedParameter(PID_DESTINATION_IP, d, CURRENT_PARAMETERS)->asString();
        const std::string column = printable(ip) + ":" + decimalText(port);
        std::printf("\t%-22s", column.c_str());

        std::vector<int> pids;
        const uint16_t bit = maskBit(d);
        // An entry belongs to destination d when its mask holds d's bit; free PIDs are left out
        // and the rest sorted ascending.
        for (int e = 0; bit != 0 && e < entries; ++e) {
            if ((tableNumber(*rx, DESTINATION_MASK, e, CURRENT_PARAMETERS) & bit) == 0)
                continue;
            const uint16_t pid = tableNumber(*rx, PID, e, CURRENT_PARAMETERS);
            if (pid != FREE_PID)
                pids.push_back(pid);
        }
        std::sort(pids.begin(), pids.end());
        printValueLayout(pids, "%4d\t", 7, 7, "\n\t\t\t");
        std::printf("\n");
    }
    return 0;
}

int delvideoprogram_command(const char* ip, int port, int program)
{
    Receiver* rx = commonChecks(PID_DESTINATION_IP);
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    if (!validIP(ip)) {
        std::printf("\nInvalid IP address destination specified for delete video commands.\n");
        return -1;
    }
    if (port < 1 || port > 65535) {
        std::printf("\nInvalid port destination specified for delete video command.\n");
        return -1;
    }
    const std::string destination = canonicalAddress(ip);
    const int slot = locateVProgram(*rx, program, destination, port);
    if (slot < 0) {
        std::printf("\nError deleting video program.  IP destination not currently mapped.\n");
        return -1;
    }
    // The program's slot index selects the mask bit, so slots from 16 on unmap nothing. Each PID
    // is unmapped with applyNow off, results ignored, and all changes are then applied together; a
    // failed apply cancels every pending change.
    const uint16_t bit = maskBit(slot);
    const int entries = tableSize(*rx, SIZE_PID_LIST);
    for (int e = 0; bit != 0 && e < entries; ++e)
        if (tableNumber(*rx, DESTINATION_MASK, e, CURRENT_PARAMETERS) & bit)
            (void)unmappid_command(tableNumber(*rx, PID, e, CURRENT_PARAMETERS), destination.c_str(), port, false);
    if (rx->apply(ALL_PARAMETERS))
        return 0;
    rx->cancel();
    return -1;
}

int destinationIndex(Receiver& rx, const std::string& ip, int port)
{
    const int size = tableSize(rx, SIZE_DESTINATION_LIST);
    for (int d = 0; d < size; ++d) {
        const uint16_t p = tableNumber(rx, PID_DESTINATION_PORT, d, PENDING_PARAMETERS);
        // Port 0 asks for a free destination and ignores the address; any other port needs both
        // port and exact address text to match.
        if (port == 0 ? p == 0
                      : sameNumber(p, port) &&
                            rx.getIndexedParameter(PID_DESTINATION_IP, d, PENDING_PARAMETERS)->asString() == ip)
            return d;
    }
    return -1;
}

int destinationCount(Receiver& rx)
{
    const int size = tableSize(rx, SIZE_DESTINATION_LIST);
    int used = 0;
    for (int d = 0; d < size; ++d)
        if (tableNumber(rx, PID_DESTINATION_PORT, d, PENDING_PARAMETERS) != 0)
            ++used;
    return used;
}
