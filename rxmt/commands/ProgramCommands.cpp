/*
 * Implements the commands that add, modify and delete a program in the receiver's program table,
 * and the lookups they share over that table, its per-slot PID lists and the program guide. Each
 * command runs the common checks (with or without refreshes), validates its arguments, finds a
 * slot with the lookups and then queues its writes on one WriteStep, which it commits at the end.
 * Lookups match numbers against PENDING_PARAMETERS values. A command's word list keeps option
 * words from index 3 up to the first whole number and audio PIDs from there on. Option words are
 * both marked in ProgramMarks, for checkMarks, and written to the slot.
 */
#include "commands/ProgramCommands.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "core/Receiver.h"

namespace {

// A leading decimal number of a word as a base-10 conversion reads it: blanks,
// an optional sign, digits. `digits` is false when it consumes nothing,
// `whole` true when it consumes the whole word. The value saturates.
struct LeadingNumber {
    bool digits = false;
    bool whole = false;
    long long value = 0;
};

LeadingNumber readLeadingNumber(const char* word)
{
    LeadingNumber n;
    if (word == nullptr)
        return n;
    const char* p = word;
    // Blanks before the sign are skipped, as in a strtol-style conversion.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    // Digits after the magnitude reaches the limit are dropped, so the largest magnitude is (10^12
    // - 1) * 10 + 9 = 10^13 - 1, well inside long long.
    constexpr long long kLimit = 1000000000000LL;  // far above any PID or number
    long long magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        n.digits = true;
        if (magnitude < kLimit)
            magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    // A lone "+" or "-" also ends here: digits false, whole false, value 0.
    if (!n.digits)
        return n;
    n.value = negative ? -magnitude : magnitude;
    // Trailing text or blanks make the number partial: "12x" gives digits true, whole false, value
    // 12.
    n.whole = (*p == '\0');
    return n;
}

// A number read from a word, printed with "%d": cut into the int range.
int printedNumber(long long value)
{
    // "99999999999" saturates to 2147483647, which the PID range check then refuses and prints as
    // that value.
    if (value > 2147483647LL)
        return 2147483647;
    if (value < -2147483647LL)
        return -2147483647;
    return static_cast<int>(value);
}

const char* orEmpty(const char* s) { return s != nullptr ? s : ""; }

// One option word: its mark, the flag it writes and the value written.
struct OptionWord {
    const char* word;
    ProgramMark mark;
    ReceiverParameter flag;
    const char* value;
};

// Words match case-insensitively through strtoupper. AUD is the only word that writes "0",
// clearing the all-audio flag that the defaults set to "1".
const OptionWord kOptionWords[] = {
    {"TXT", MARK_TXT, VPROGRAM_TELETEXT_FLAG, "1"},
    {"NIT", MARK_NIT, VPROGRAM_NIT_FLAG, "1"},
    {"SDT", MARK_SDT, VPROGRAM_SDT_FLAG, "1"},
    {"CAT", MARK_CAT, VPROGRAM_CAT_FLAG, "1"},
    {"TDT", MARK_TDT, VPROGRAM_TDT_FLAG, "1"},
    {"AUD", MARK_AUD, VPROGRAM_ALL_AUDIO_FLAG, "0"},
    {"PMT", MARK_PMT, VPROGRAM_PMT_FLAG, "1"},
    {"RCA", MARK_RCA, VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, "1"},
};

const OptionWord* optionWord(const char* word)
{
    const std::string upper = strtoupper(orEmpty(word));
    for (const OptionWord& o : kOptionWords)
        if (upper == o.word)
            return &o;
    return nullptr;
}

// The default options, in the order they are written.
const std::pair<ReceiverParameter, const char*> kDefaultOptions[] = {
    {VPROGRAM_TELETEXT_FLAG, "0"}, {VPROGRAM_NIT_FLAG, "0"},
    {VPROGRAM_SDT_FLAG, "0"},      {VPROGRAM_CAT_FLAG, "0"},
    {VPROGRAM_TDT_FLAG, "0"},      {VPROGRAM_REMOVE_CA_DESCRIPTORS_FLAG, "0"},
    {VPROGRAM_ALL_AUDIO_FLAG, "1"}, {VPROGRAM_PMT_FLAG, "0"},
};

// The option combinations a program cannot have: 0, else -1 after the
// message. `withAudio`: audio PIDs were given.
int checkMarks(const ProgramMarks& marks, bool withAudio)
{
    // The checks run in this order and only the first failing one is reported.
    if (marks.has(MARK_PMT) && !marks.has(MARK_TXT)) {
        std::printf("The Full PMT Flag cannot be set without the TXT flag specified.\n");
        return -1;
    }
    if (marks.has(MARK_PMT) && marks.has(MARK_RCA)) {
        std::printf("The Full PMT Flag cannot be set with the RCA flag specified.\n");
        return -1;
    }
    if (withAudio && marks.has(MARK_AUD)) {
        std::printf("The No Audio Flag cannot be set with audio PIDs specified.\n");
        return -1;
    }
    if (withAudio && marks.has(MARK_PMT)) {
        std::printf("The Full PMT flag cannot be set with audio PIDs specified.\n");
        return -1;
    }
    return 0;
}

// Where the option words and the audio PIDs of a word list lie: the option
// words from 3 up to the first audio PID (or the end), the audio PIDs from
// there to the end. A word there that begins with a number without being one
// counts as an option word, so that it is refused instead of ignored.
struct WordRanges {
    // Defaults for lists of three words or fewer: the option loops run from 3 to 3, so they do
    // nothing, and there is no audio.
    int optionsEnd = 3;
    // -1 means no word is a whole number, so there are no audio PIDs.
    int audioStart = -1;
    int count = 0;
    bool hasAudio() const { return audioStart >= 0; }
};

WordRanges wordRanges(const char* const* words, int count)
{
    WordRanges r;
    if (words == nullptr || count <= 3)
        return r;
    int options = -1;
    int audio = -1;
    // Only the audio index is used here. It stays -1 when no word from index 3 on is a whole
    // number.
    getProgramOptions(words, options, audio, count);
    r.count = count;
    r.audioStart = audio;
    // Example: words a b c TXT PMT 101 102 (count 7) give audio 5, option words 3 to 4 and audio
    // PIDs 5 to 6.
    r.optionsEnd = audio >= 0 ? audio : count;
    return r;
}

}  // namespace

// FREE_PID marks a free PID entry, so it and anything above it are refused.
bool isValidPIDRange(int pid) { return pid >= 0 && pid < FREE_PID; }

int tableSize(Receiver& rx, ReceiverParameter sizeParameter)
{
    const int size = rx.getParameter(sizeParameter, CURRENT_PARAMETERS)->asShort();
    // A negative size is read as 0, so loops over the table run no times.
    return size > 0 ? size : 0;
}

uint16_t tableNumber(Receiver& rx, ReceiverParameter p, int i, ParameterSet set)
{
    // The short is read as a 16-bit unsigned number, and callers compare it with sameNumber.
    return static_cast<uint16_t>(rx.getIndexedParameter(p, i, set)->asShort());
}

uint16_t tableNumber(Receiver& rx, ReceiverParameter p, int i, int j, ParameterSet set)
{
    return static_cast<uint16_t>(rx.getDblIndexedParameter(p, i, j, set)->asShort());
}

int getProgramListSize(Receiver& rx) { return tableSize(rx, SIZE_VPROGRAM_LIST); }

int getPidListSize(Receiver& rx) { return tableSize(rx, SIZE_VPROGRAM_PID_LIST); }

int programType(Receiver& rx, int slot, ParameterSet set)
{
    return rx.getIndexedParameter(VPROGRAM_TYPE, slot, set)->asShort();
}

namespace {

// Slot `slot` is used and of `type` (ANY_USED_TYPE: of any type).
bool usedSlotOfType(Receiver& rx, int slot, int type)
{
    const int t = programType(rx, slot);
    // VPROGRAM_NO_STREAM marks an empty slot, which never matches, whatever type is asked for.
    return t != VPROGRAM_NO_STREAM && (type == ANY_USED_TYPE || t == type);
}

}  // namespace

int findProgram(Receiver& rx, int program, int type)
{
    const int size = getProgramListSize(rx);
    // The first used slot in table order that holds the number wins.
    for (int slot = 0; slot < size; ++slot) {
        if (!usedSlotOfType(rx, slot, type))
            continue;
        if (sameNumber(tableNumber(rx, VPROGRAM_NUMBER, slot, PENDING_PARAMETERS), program))
            return slot;
    }
    return -1;
}

int vprogramIndex(Receiver& rx, int program, int type)
{
    // A failed liveness test returns -1, the same as "not found", so callers cannot tell the two
    // apart.
    if (!livenessTest(rx))
        return -1;
    return findProgram(rx, program, type);
}

int findFreeProgram(Receiver& rx)
{
    if (!livenessTest(rx))
        return -1;
    const int size = getProgramListSize(rx);
    for (int slot = 0; slot < size; ++slot)
        if (programType(rx, slot) == VPROGRAM_NO_STREAM)
            return slot;
    return -1;
}

int locateVProgram(Receiver& rx, int program, const std::string& ip, int port, int type)
{
    // An empty address never matches any slot.
    if (ip.empty())
        return -1;
    const int size = getProgramListSize(rx);
    for (int slot = 0; slot < size; ++slot) {
        if (!usedSlotOfType(rx, slot, type))
            continue;
        // Number, port and address must all match.
        if (sameNumber(tableNumber(rx, VPROGRAM_NUMBER, slot, PENDING_PARAMETERS), program) &&
            sameNumber(tableNumber(rx, VPROGRAM_DESTINATION_PORT, slot, PENDING_PARAMETERS), port) &&
            rx.getIndexedParameter(VPROGRAM_DESTINATION_IP, slot, PENDING_PARAMETERS)->asString() == ip)
            return slot;
    }
    return -1;
}

int uniqueProgramSlot(Receiver& rx, int program)
{
    int match = -1;
    const int size = getProgramListSize(rx);
    // Scans the whole table: no match gives -1, one gives its slot, a second prints an error and
    // gives MORE_THAN_ONE_PROGRAM.
    for (int slot = 0; slot < size; ++slot) {
        if (!usedSlotOfType(rx, slot, ANY_USED_TYPE) ||
            !sameNumber(tableNumber(rx, VPROGRAM_NUMBER, slot, PENDING_PARAMETERS), program))
            continue;
        if (match >= 0) {
            std::printf("Error:  There are more than one programs with program number (%d).  Please specify the IP "
                        "Address and port.\n",
                        program);
            return MORE_THAN_ONE_PROGRAM;
        }
        match = slot;
    }
    return match;
}

int vdestinationIndex(Receiver& rx, const std::string& ip, int port)
{
    // On a model without destination addresses it returns a code of its own so that the add
    // command stops, instead of treating the destination as unused.
    if (!rx.hasParameter(VPROGRAM_DESTINATION_IP)) {
        std::printf("\nCommand not available for this receiver model.\n");
        return DESTINATIONS_NOT_AVAILABLE;
    }
    const int size = getProgramListSize(rx);
    for (int slot = 0; slot < size; ++slot) {
        if (!usedSlotOfType(rx, slot, ANY_USED_TYPE))
            continue;
        if (sameNumber(tableNumber(rx, VPROGRAM_DESTINATION_PORT, slot, PENDING_PARAMETERS), port) &&
            rx.getIndexedParameter(VPROGRAM_DESTINATION_IP, slot, PENDING_PARAMETERS)->asString() == ip)
            return slot;
    }
    return -1;
}

int findFreePid(Receiver& rx, int slot) { return findPid(rx, slot, FREE_PID); }

int findPid(Receiver& rx, int slot, int pid)
{
    // Scans from the last entry down, so findFreePid gives the highest free entry and a repeated
    // PID gives its last position.
    for (int j = getPidListSize(rx) - 1; j >= 0; --j)
        if (sameNumber(tableNumber(rx, VPROGRAM_PID, slot, j, PENDING_PARAMETERS), pid))
            return j;
    return -1;
}

int programGuideIndex(Receiver& rx, int program)
{
    if (!livenessTest(rx))
        return -1;
    (void)rx.readProgramNames();
    const int size = tableSize(rx, SIZE_PROGRAM_GUIDE);
    for (int g = 0; g < size; ++g)
        if (sameNumber(tableNumber(rx, PROGRAM_GUIDE_PROGRAM_NUMBER, g, PENDING_PARAMETERS), program))
            return g;
    return -1;
}

void initializePIDList(WriteStep& step, Receiver& rx, int slot)
{
    const int size = getPidListSize(rx);
    // Every entry is set free, so the audio PIDs added afterwards replace the whole list.
    for (int j = 0; j < size; ++j)
        step.setDblIndexed(VPROGRAM_PID, slot, j, decimalText(FREE_PID));
}

void resetOptions(WriteStep& step, Receiver& rx, int slot)
{
    // Only flags the model has are written.
    for (const auto& option : kDefaultOptions)
        if (rx.hasParameter(option.first))
            step.setIndexed(option.first, slot, option.second);
}

std::string strtoupper(const std::string& s)
{
    std::string upper = s;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

void getProgramOptions(const char* const* words, int& options, int& audio, int count)
{
    if (words == nullptr || count <= 3)
        return;
    // options becomes 3 only when word 3 does not begin with a number. Otherwise it keeps the
    // caller's value.
    if (!readLeadingNumber(words[3]).digits)
        options = 3;
    for (int i = 3; i < count; ++i) {
        // The first whole number ends the option words. "12x" is not whole, so it stays an option
        // word and is refused there.
        if (readLeadingNumber(words[i]).whole) {
            audio = i;
            return;
        }
    }
}

int setProgramFlags(const char* word, ProgramMarks& marks)
{
    const OptionWord* o = optionWord(word);
    if (o == nullptr)
        return -1;
    // Only known words set a mark. An unknown word returns -1 and marks nothing.
    marks.set[o->mark] = true;
    return 0;
}

int setProgramOptions(WriteStep& step, Receiver& rx, const char* word, int slot)
{
    const OptionWord* o = optionWord(word);
    if (o == nullptr) {
        std::printf("Found an error (%s)\n", strtoupper(orEmpty(word)).c_str());
        return -1;
    }
    // A known word whose flag the model lacks is accepted without writing anything.
    if (rx.hasParameter(o->flag))
        step.setIndexed(o->flag, slot, o->value);
    return 0;
}

int addProgramAudioPid(WriteStep& step, Receiver& rx, const char* word, int slot)
{
    const LeadingNumber n = readLeadingNumber(word);
    // Checks run in this order: whole number, range, not already listed, then a free entry.
    if (!n.whole) {
        std::printf("Found an error (%s)\n", strtoupper(orEmpty(word)).c_str());
        return -1;
    }
    const int pid = printedNumber(n.value);
    if (!isValidPIDRange(pid)) {
        std::printf("PID (%d) is out of the valid PID range.\n", pid);
        return -1;
    }
    if (findPid(rx, slot, pid) >= 0) {
        std::printf("PID (%d) already exists in this list\n", pid);
        return -1;
    }
    const int entry = findFreePid(rx, slot);
    if (entry < 0) {
        std::printf("PID (%d) cannot be added, due to no free space.\n", pid);
        return -1;
    }
    step.setDblIndexed(VPROGRAM_PID, slot, entry, decimalText(pid));
    return 0;
}

int addVProgram_command(int program, const char* ip, int port, const char* const* words, int count)
{
    ProgramMarks marks;
    Receiver* rx = commonChecks(SIZE_VPROGRAM_LIST);
    if (rx == nullptr)
        return -1;
    (void)rx->updateStatus();
    refreshSettings(*rx);

    // Only a warning; the program is still added.
    if (programGuideIndex(*rx, program) < 0)
        std::printf("\nWARNING: Program number %d is not in program guide.\n", program);

    if (port < 0 || port > 65535) {
        std::printf("\nInvalid port destination specified.\n");
        return -1;
    }
    // Port 0 makes a data program (type "131") and any other port a video program (type "130"),
    // for example 1234.
    const bool video = port != 0;
    if (video && !validIP(ip)) {
        std::printf("\nInvalid IP address destination specified.\n");
        return -1;
    }
    std::string destination = canonicalAddress(ip);
    // A data program given no address is stored with 0.0.0.0.
    if (!video && destination.empty())
        destination = "0.0.0.0";

    if (video) {
        // The destination is compared with pending values, but the program number of a used
        // destination is read from current values. The same program returns 0 without writing;
        // another program is refused.
        const int used = vdestinationIndex(*rx, destination, port);
        if (used == DESTINATIONS_NOT_AVAILABLE)
            return -1;
        if (used >= 0) {
            const uint16_t number = tableNumber(*rx, VPROGRAM_NUMBER, used, CURRENT_PARAMETERS);
            if (sameNumber(number, program)) {
                std::printf("\nProgram is already being forwarded to the given destination.\n");
                return 0;
            }
            std::printf("\nDestination is already being used for program %d.\n", static_cast<int>(number));
            return -1;
        }
    } else if (vprogramIndex(*rx, program, VPROGRAM_DATA_STREAM) >= 0) {
        std::printf("\nData program %d already being processed.\n", program);
        return -1;
    }

    const int slot = findFreeProgram(*rx);
    if (slot < 0) {
        std::printf("\nVideo Program destination list is full.  %d not added.\n", program);
        return -1;
    }

    WriteStep step(*rx);
    step.setIndexed(VPROGRAM_DESTINATION_IP, slot, destination)
        .setIndexed(VPROGRAM_DESTINATION_PORT, slot, decimalText(port))
        .setIndexed(VPROGRAM_NUMBER, slot, decimalText(program))
        .setIndexed(VPROGRAM_TYPE, slot, video ? "130" : "131");
    // A refused write is only recorded, so every option word is still checked and reported before
    // the commit is skipped.
    bool failed = !step.accepted();
    initializePIDList(step, *rx, slot);
    resetOptions(step, *rx, slot);

    const WordRanges words3 = wordRanges(words, count);
    // When setProgramFlags refuses a word, setProgramOptions is not called for it, but the word
    // still sets failed.
    for (int i = 3; i < words3.optionsEnd; ++i) {
        if (setProgramFlags(words[i], marks) != 0 || setProgramOptions(step, *rx, words[i], slot) != 0)
            failed = true;
    }
    // Refused combinations return before any commit.
    if (checkMarks(marks, words3.hasAudio()) != 0)
        return -1;
    if (words3.hasAudio()) {
        for (int i = words3.audioStart; i < words3.count; ++i)
            if (addProgramAudioPid(step, *rx, words[i], slot) != 0)
                return -1;
        // With audio PIDs, the all-audio flag is forced to "0" after the defaults set it to "1".
        if (rx->hasParameter(VPROGRAM_ALL_AUDIO_FLAG))
            step.setIndexed(VPROGRAM_ALL_AUDIO_FLAG, slot, "0");
    }

    // Nothing is committed when an earlier write or word failed.
    if (!failed && step.commit()) {
        std::printf("Program added successfully.\n");
        return 0;
    }
    std::printf("\nError adding program.\n");
    return -1;
}

int modVProgram_command(int program, const char* ip, int port, const char* const* words, int count)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    // Unlike the add command, there is no refresh and no port or address check, and errors in
    // words are ignored: unknown words and refused PIDs are skipped and the rest is committed.
    const WordRanges words3 = wordRanges(words, count);
    ProgramMarks marks;

    const int slot = locateVProgram(*rx, program, canonicalAddress(ip), port);
    if (slot < 0) {
        std::printf("Could not find program (%d, %s:%d) to modify\n", program, orEmpty(ip), port);
        return -1;
    }

    WriteStep step(*rx);
    // The PID list and options are rebuilt from the defaults, so a modification replaces the
    // slot's settings instead of merging with them.
    initializePIDList(step, *rx, slot);
    resetOptions(step, *rx, slot);
    for (int i = 3; i < words3.optionsEnd; ++i) {
        (void)setProgramFlags(words[i], marks);
        (void)setProgramOptions(step, *rx, words[i], slot);
    }
    if (checkMarks(marks, words3.hasAudio()) != 0)
        return -1;
    if (words3.hasAudio()) {
        for (int i = words3.audioStart; i < words3.count; ++i)
            (void)addProgramAudioPid(step, *rx, words[i], slot);
        if (rx->hasParameter(VPROGRAM_ALL_AUDIO_FLAG))
            step.setIndexed(VPROGRAM_ALL_AUDIO_FLAG, slot, "0");
    }

    if (!step.commit()) {
        std::printf("\nError adding program.\n");
        return -1;
    }
    std::printf("Program (%d %s:%d) modified successfully\n", program, orEmpty(ip), port);
    return 0;
}

int delVProgram_command(int program, const char* ip, int port)
{
    Receiver* rx = commonChecks(SIZE_VPROGRAM_LIST);
    if (rx == nullptr)
        return -1;
    (void)rx->updateStatus();
    refreshSettings(*rx);

    if (port < 0 || port > 65535) {
        std::printf("\nInvalid port destination specified.\n");
        return -1;
    }
    // Port 0 is a data program, which is found by number alone, so its address is not checked.
    if (port >= 1 && !validIP(ip)) {
        std::printf("\nInvalid IP address destination specified.\n");
        return -1;
    }

    const int slot = port < 1 ? vprogramIndex(*rx, program, VPROGRAM_DATA_STREAM)
                              : locateVProgram(*rx, program, canonicalAddress(ip), port);
    if (slot < 0) {
        std::printf("\nError removing program.  Program %d cannot be found.\n", program);
        return -1;
    }
    // The slot was found on pending values. Removal is refused when the current value holds
    // another number.
    if (!sameNumber(tableNumber(*rx, VPROGRAM_NUMBER, slot, CURRENT_PARAMETERS), program)) {
        std::printf("\nProgram %d not being forwarded to %s:%d.\n", program, orEmpty(ip), port);
        return -1;
    }

    WriteStep step(*rx);
    step.setIndexed(VPROGRAM_NUMBER, slot, "0")
        .setIndexed(VPROGRAM_DESTINATION_IP, slot, "0.0.0.0")
        .setIndexed(VPROGRAM_DESTINATION_PORT, slot, "0")
        .setIndexed(VPROGRAM_TYPE, slot, "0");
    if (!step.commit()) {
        std::printf("\nError removing program %d.\n", program);
        return -1;
    }
    if (port != 0)
        std::printf("\nProgram %d removed from given destination.\n", program);
    else
        std::printf("\nData program %d removed.\n", program);
    return 0;
}

Receiver* checksAndFullRefresh()
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return nullptr;
    // Status, program names and settings are refreshed in this order before lookups read the
    // table.
    refreshStatus(*rx);
    (void)rx->readProgramNames();
    refreshSettings(*rx);
    return rx;
}

int byProgramNumber(int program, int (*byDestination)(int program, const char* ip, int port))
{
    Receiver* rx = checksAndFullRefresh();
    if (rx == nullptr)
        return -1;

    const int match = uniqueProgramSlot(*rx, program);
    if (match == MORE_THAN_ONE_PROGRAM)
        return -1;
    // No used slot has the number, so the command runs as for a data program, with an empty
    // address and port 0.
    if (match < 0)
        return byDestination(program, "", 0);
    const std::string ip = rx->getIndexedParameter(VPROGRAM_DESTINATION_IP, match, PENDING_PARAMETERS)->asString();
    const int port = tableNumber(*rx, VPROGRAM_DESTINATION_PORT, match, PENDING_PARAMETERS);
    return byDestination(program, ip.c_str(), port);
}

int delVProgram_command(int program)
{
    // The cast selects the three-argument overload, which byProgramNumber calls with the
    // destination it found.
    return byProgramNumber(program, static_cast<int (*)(int, const char*, int)>(delVProgram_command));
}
