/*
 * Prints the receiver's program table and program guide, mostly from current values, each screen
 * making its checks and refreshes first. The list form gives one line per video or data slot. The
 * detail form finds its slot with locateVProgram on pending values after checksAndFullRefresh,
 * then hands a data slot to showDataProgram and a video slot to printVprogramInformation.
 * findGuide links a program number to its guide entry, repeating the login and liveness tests and
 * the name reading on each call, and checkIsMissing decides when the CA status column reads
 * "Missing".
 */
#include "commands/ProgramScreens.h"

#include <cstdio>
#include <string>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/ProgramCommands.h"
#include "core/Receiver.h"

namespace {

// The text of a value that came from the receiver, safe to print.
std::string shown(ParameterValue* value) { return printable(value->asString()); }

// Entry `slot` of an indexed parameter, read from current values and passed through printable
// before it is printed.
std::string slotText(Receiver& rx, ReceiverParameter p, int slot)
{
    return shown(rx.getIndexedParameter(p, slot, CURRENT_PARAMETERS));
}

std::string audioLanguage(Receiver& rx, int slot, int j)
{
    return shown(rx.getDblIndexedParameter(AUDIO_PID_LANGUAGE, slot, j, CURRENT_PARAMETERS));
}

bool slotFlag(Receiver& rx, ReceiverParameter p, int slot)
{
    return rx.getIndexedParameter(p, slot, CURRENT_PARAMETERS)->asFlag();
}

// Current value as an unsigned 16-bit number, so a free PID reads exactly 8191 and compares with
// FREE_PID.
uint16_t slotNumber(Receiver& rx, ReceiverParameter p, int slot)
{
    return tableNumber(rx, p, slot, CURRENT_PARAMETERS);
}

// "Missing" when checkIsMissing holds, otherwise the text of the slot's scrambled flag.
std::string caStatus(Receiver& rx, int slot)
{
    return checkIsMissing(rx, slot) ? "Missing" : slotText(rx, CA_PROGRAM_SCRAMBLED_FLAG, slot);
}

// Entries of the slot's audio list: SIZE_AUDIO_PID_LIST, or 1 on a model
// without that size.
int audioCount(Receiver& rx)
{
    // A model without SIZE_AUDIO_PID_LIST is read as having one audio entry, so only entry 0 of
    // AUDIO_PID is looked at.
    return rx.hasParameter(SIZE_AUDIO_PID_LIST) ? tableSize(rx, SIZE_AUDIO_PID_LIST) : 1;
}

// A selected audio PID: neither 0 nor a free entry (8191) nor above the PID
// range.
bool shownAudio(uint16_t pid) { return pid != 0 && pid < FREE_PID; }

// "\t%u (0x%x)"-style PID line when the PID was found.
void printPid(const char* format, uint16_t pid)
{
    // 8191 means the receiver found no such PID, so the line is left out; the format takes the PID
    // twice, in decimal and in hex.
    if (pid != FREE_PID)
        std::printf(format, static_cast<unsigned>(pid), static_cast<unsigned>(pid));
}

// Example: all audio on, teletext on, CA kept and PMT flag off give "PMT (Complete)"; all audio
// off, teletext off, CA removed and PMT flag off give "PMT  (Sel. Audio) (No Teletext) (No CA
// Desc.)". With the PMT flag set the line reads complete and "(No Teletext)" is dropped, but "(No
// CA Desc.)" still follows when CA descriptors are removed.
void printPmtLine(bool allAudio, bool teletext, bool removeCa, bool fullPmt)
{
    // A complete PMT carries every audio PID: "(Sel. Audio)" never follows it.
    const bool complete = (allAudio && teletext && !removeCa) || fullPmt;
    std::printf(complete ? "\t\tPMT (Complete)" : "\t\tPMT ");
    if (!complete && !allAudio)
        std::printf(" (Sel. Audio)");
    if (!teletext && !fullPmt)
        std::printf(" (No Teletext)");
    if (removeCa)
        std::printf(" (No CA Desc.)");
    std::printf("\n\n");
}

}  // namespace

// Generic MPE, Generic PID and free slots stay off the program screens.
bool isShowableProgram(int type) { return type == VPROGRAM_VIDEO_STREAM || type == VPROGRAM_DATA_STREAM; }

bool checkIsMissing(Receiver& rx, int slot)
{
    // The tests stop at the first PID found; a free PMT PID alone makes the program missing.
    if (slotNumber(rx, PMT_PID, slot) == FREE_PID)
        return true;
    const auto found = [&](ReceiverParameter p) { return slotNumber(rx, p, slot) != FREE_PID; };
    // The PCR PID counts only on a model that has it; failing that, stream types 10 and 13 are
    // tested on DATA_PID and every other type on VIDEO_PID, then teletext.
    bool present = rx.hasParameter(PCR_PID) && found(PCR_PID);
    if (!present) {
        const int streamType = rx.getIndexedParameter(PROGRAM_STREAM_TYPE, slot, CURRENT_PARAMETERS)->asShort();
        if (streamType == 10 || streamType == 13)
            present = found(DATA_PID);
        else
            present = rx.hasParameter(VIDEO_PID) && found(VIDEO_PID);
    }
    if (!present)
        present = rx.hasParameter(TELETEXT_PID) && found(TELETEXT_PID);
    if (present)
        return false;
    // With nothing else found, the program is missing unless the model has AUDIO_PID and its first
    // entry is not 8191.
    return !rx.hasParameter(AUDIO_PID) || tableNumber(rx, AUDIO_PID, slot, 0, CURRENT_PARAMETERS) == FREE_PID;
}

int findGuide(int program)
{
    Receiver* rx = loginTest();
    if (rx == nullptr || !livenessTest(*rx))
        return -1;
    (void)rx->readProgramNames();
    // The outcome of the name reading is ignored; a failed test, a model without a guide and an
    // unknown number all give -1.
    if (!rx->hasParameter(SIZE_PROGRAM_GUIDE))
        return -1;
    const int size = tableSize(*rx, SIZE_PROGRAM_GUIDE);
    // sameNumber makes a program outside 0..65535 match no entry.
    for (int g = 0; g < size; ++g)
        if (sameNumber(slotNumber(*rx, PROGRAM_GUIDE_PROGRAM_NUMBER, g), program))
            return g;
    return -1;
}

// An entry numbered 0 prints nothing. The wide form pads name and type to 40 and 20 columns for
// the guide listing; the narrow form opens with a newline for the program detail.
void showGuideLine(Receiver& rx, int g, bool wide)
{
    const unsigned number = slotNumber(rx, PROGRAM_GUIDE_PROGRAM_NUMBER, g);
    if (number == 0)
        return;
    const std::string name = slotText(rx, PROGRAM_GUIDE_PROGRAM_NAME, g);
    const std::string type = slotText(rx, PROGRAM_GUIDE_PROGRAM_TYPE, g);
    if (wide)
        std::printf(" %u (0x%X)\t%-40s\t%-20s\n", number, number, name.c_str(), type.c_str());
    else
        std::printf("\n\t%u (0x%X)\t%s\t%s\n", number, number, name.c_str(), type.c_str());
}

void printVprogramInformation(Receiver& rx, int slot)
{
    const unsigned number = slotNumber(rx, VPROGRAM_NUMBER, slot);
    std::printf("\n\tVideo Program:\t%u (0x%x)\n", number, number);
    std::printf("\t  Destination:\t%s:%d\n", slotText(rx, VPROGRAM_DESTINATION_IP, slot).c_str(),
                static_cast<int>(slotNumber(rx, VPROGRAM_DESTINATION_PORT, slot)));
    std::printf("\t    CA Status:\t%s\n", caStatus(rx, slot).c_str());

    const bool allAudio = slotFlag(rx, VPROGRAM_ALL_AUDIO_FLAG, slot);
    const bool teletext = slotFlag(rx, VPROGRAM_TELETEXT_FLAG, slot);
    const bool removeCa = slotFlag(rx, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, slot);
    const bool fullPmt = slotFlag(rx, VPROGRAM_PMT_FLAG, slot);

    // With all audio or the whole PMT forwarded, the slot's PID list of selected audio is not
    // printed.
    if (allAudio || fullPmt) {
        std::printf("\n\tForwarding All Audio PIDs\n");
    } else {
        std::printf("\n\tAudio PIDs Selected:");
        bool any = false;
        const int entries = getPidListSize(rx);
        // Zero and free entries are skipped: a list holding 256, 8191 and 0 prints only "RAW PID
        // 256 (0x100)", and an empty one prints "None".
        for (int j = 0; j < entries; ++j) {
            const uint16_t pid = tableNumber(rx, VPROGRAM_PID, slot, j, CURRENT_PARAMETERS);
            if (shownAudio(pid)) {
                std::printf("\n\t\tRAW PID %u (0x%x)", static_cast<unsigned>(pid), static_cast<unsigned>(pid));
                any = true;
            }
        }
        if (!any)
            std::printf("\t None");
        std::printf("\n");
    }
    std::printf(teletext ? "\n\t     Teletext:\tOn\n" : "\n\t     Teletext:\tOff\n");
    std::printf("\n\tService Information Tables:\n");
    printPmtLine(allAudio, teletext, removeCa, fullPmt);
    std::printf("\t\tSDT\t%s", slotFlag(rx, VPROGRAM_SDT_FLAG, slot) ? "Y\n" : "N\n");
    std::printf("\t\tNIT\t%s", slotFlag(rx, VPROGRAM_NIT_FLAG, slot) ? "Y\n" : "N\n");
    std::printf("\t\tCAT\t%s", slotFlag(rx, VPROGRAM_CAT_FLAG, slot) ? "Y\n" : "N\n");
    std::printf("\t\tTDT\t%s", slotFlag(rx, VPROGRAM_TDT_FLAG, slot) ? "Y\n" : "N\n");

    std::printf("\n\tPIDS:");
    printPid("\n\t\t  PMT:\t%u (0x%x)", slotNumber(rx, PMT_PID, slot));
    printPid("\n\t\t  PCR:\t%u (0x%x)", slotNumber(rx, PCR_PID, slot));
    printPid("\n\t\tVideo:\t%u (0x%x)", slotNumber(rx, VIDEO_PID, slot));

    // The audio PIDs the receiver found: the header prints once before the first shown, and
    // entries after entry 0 get an extra tab to line up under it.
    const int audio = audioCount(rx);
    bool header = false;
    for (int j = 0; j < audio; ++j) {
        const uint16_t pid = tableNumber(rx, AUDIO_PID, slot, j, CURRENT_PARAMETERS);
        if (!shownAudio(pid))
            continue;
        if (!header) {
            std::printf("\n\t\tAudio:");
            header = true;
        }
        if (j > 0)
            std::printf("\t");
        std::printf("\t%u (0x%x) %s\n\t", static_cast<unsigned>(pid), static_cast<unsigned>(pid),
                    audioLanguage(rx, slot, j).c_str());
    }

    const uint16_t teletextPid = slotNumber(rx, TELETEXT_PID, slot);
    if (teletextPid != FREE_PID)
        std::printf("     Teletext:\t%u (0x%x) %s", static_cast<unsigned>(teletextPid),
                    static_cast<unsigned>(teletextPid), slotText(rx, TELETEXT_PID_LANGUAGE, slot).c_str());
}

int showDataProgram(Receiver& rx, int slot)
{
    // The guide is searched with the pending number, the value the slot was located by, while the
    // lines below print current values.
    const int g = findGuide(tableNumber(rx, VPROGRAM_NUMBER, slot, PENDING_PARAMETERS));
    if (g < 0) {
        std::printf("\n *Program Tables are missing*\n");
    } else if (slotNumber(rx, PROGRAM_GUIDE_PROGRAM_NUMBER, g) != 0) {
        std::printf("\n");
        showGuideLine(rx, g, true);
    }
    const unsigned number = slotNumber(rx, VPROGRAM_NUMBER, slot);
    std::printf("\n\tData Program:\t%u (0x%x)\n", number, number);
    printPid("\t\t PMT:\t%u (0x%x)\n\n", slotNumber(rx, PMT_PID, slot));
    return 0;
}

// Lists slots whose current number is not 0 and whose current type is Video Stream or Data Stream;
// port 0 shows as "Data".
int showPrograms_command()
{
    Receiver* rx = commonChecks(SIZE_VPROGRAM_LIST);
    if (rx == nullptr)
        return -1;
    refreshStatus(*rx);
    if (!tablesShown(*rx,
                     {{VPROGRAM_TYPE, SIZE_VPROGRAM_LIST},
                      {VPROGRAM_NUMBER, SIZE_VPROGRAM_LIST},
                      {VPROGRAM_DESTINATION_IP, SIZE_VPROGRAM_LIST},
                      {VPROGRAM_DESTINATION_PORT, SIZE_VPROGRAM_LIST}},
                     false))
        return -1;

    std::printf("\n\tDestination\t\tProgram\t\tType\t\t\tCA Status\n\n");
    for (int slot = 0; slot < getProgramListSize(*rx); ++slot) {
        const uint16_t number = slotNumber(*rx, VPROGRAM_NUMBER, slot);
        if (number == 0 || !isShowableProgram(programType(*rx, slot, CURRENT_PARAMETERS)))
            continue;
        const uint16_t port = slotNumber(*rx, VPROGRAM_DESTINATION_PORT, slot);
        const std::string destination =
            port == 0 ? std::string("Data") : slotText(*rx, VPROGRAM_DESTINATION_IP, slot) + ":" + decimalText(port);
        std::printf("\t%-22s\t%5d\t\t%s\t\t%s\n", destination.c_str(), static_cast<int>(number),
                    slotText(*rx, VPROGRAM_TYPE, slot).c_str(), caStatus(*rx, slot).c_str());
    }
    std::printf("\n");
    return 0;
}

int showPrograms_command(int program)
{
    // The cast selects the three-argument overload as the callback that receives the slot's
    // pending address text and port.
    return byProgramNumber(program, static_cast<int (*)(int, const char*, int)>(showPrograms_command));
}

int showPrograms_command(int program, const char* ip, int port)
{
    Receiver* rx = checksAndFullRefresh();
    if (rx == nullptr)
        return -1;

    // Port 0 names a data program: only a Data Stream slot is taken for it.
    const std::string destination = canonicalAddress(ip);
    const int slot =
        locateVProgram(*rx, program, destination, port, port == 0 ? VPROGRAM_DATA_STREAM : ANY_USED_TYPE);
    if (slot < 0) {
        std::printf("Error:  Cannot find program.  Invalid Parameters: specified\n");
        return -1;
    }
    // programType reads the pending type, so a type written and not yet applied decides which
    // screen is shown.
    if (programType(*rx, slot) == VPROGRAM_DATA_STREAM)
        return showDataProgram(*rx, slot);

    // The lookup matched pending values; a slot whose current number differs, such as one written
    // and not applied, is reported as not found.
    if (sameNumber(slotNumber(*rx, VPROGRAM_NUMBER, slot), program)) {
        const int g = findGuide(program);
        if (g >= 0)
            showGuideLine(*rx, g, false);
        printVprogramInformation(*rx, slot);
    } else {
        std::printf("Video program (%d) is not found on this device.", program);
    }
    std::printf("\n");
    return 0;
}

int showGuide_command()
{
    Receiver* rx = commonChecks(SIZE_PROGRAM_GUIDE);
    if (rx == nullptr)
        return -1;
    // Unlike findGuide, a failed name reading ends the command with the not-responding message.
    if (!rx->readProgramNames()) {
        printNotResponding();
        return -1;
    }

    std::printf("\n\t\tProgram Guide Contents\n\n");
    const int size = tableSize(*rx, SIZE_PROGRAM_GUIDE);
    for (int g = 0; g < size; ++g)
        showGuideLine(*rx, g, true);
    std::printf("\n");
    return 0;
}
