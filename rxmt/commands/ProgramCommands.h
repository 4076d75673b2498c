// The receiver's program table as the commands see it, and the commands that
// add, modify and delete video and data programs in it.
//
// Slot i (0 to SIZE_VPROGRAM_LIST - 1) is a set of indexed parameters: its
// type (VPROGRAM_TYPE), program number, destination address and port, option
// flags and a list of PIDs (VPROGRAM_PID, SIZE_VPROGRAM_PID_LIST entries per
// slot, 8191 free). A slot is free when its type reads as the number 0.
//
// Searches read pending values (which fall back to the current ones), so that
// entries written and not yet applied are found; checks that confirm a found
// slot before a change read current values. Program numbers, PIDs and ports
// read from the table are unsigned 16-bit values.
#ifndef RXMT_COMMANDS_PROGRAMCOMMANDS_H
#define RXMT_COMMANDS_PROGRAMCOMMANDS_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"
#include "core/itoa.h"

class Receiver;
class WriteStep;

// Slot types (VPROGRAM_TYPE codes).
enum VProgramType : int {
    VPROGRAM_NO_STREAM = 0,
    VPROGRAM_GENERIC_MPE = 128,
    VPROGRAM_GENERIC_PID = 129,
    VPROGRAM_VIDEO_STREAM = 130,
    VPROGRAM_DATA_STREAM = 131
};
// A type filter that accepts every used slot.
constexpr int ANY_USED_TYPE = -1;

// The free marker of every PID list, and the valid PID range 0 to 8190.
constexpr int FREE_PID = 8191;
bool isValidPIDRange(int pid);

// ---- Values of a receiver table ----

// The number of entries of the table sized by `sizeParameter` (its current
// value; 0 when the model lacks it or it reads negative).
int tableSize(Receiver& rx, ReceiverParameter sizeParameter);
// Entry `i` (or entry `j` of list `i`) of a table read as an unsigned 16-bit
// number.
uint16_t tableNumber(Receiver& rx, ReceiverParameter p, int i, ParameterSet set);
uint16_t tableNumber(Receiver& rx, ReceiverParameter p, int i, int j, ParameterSet set);
// True when the unsigned 16-bit value `tableValue` equals `given` (a number
// outside 0..65535 equals nothing).
inline bool sameNumber(uint16_t tableValue, int given) { return given >= 0 && given == tableValue; }

// ---- Program table lookups (-1 when nothing matches) ----

int getProgramListSize(Receiver& rx);
int getPidListSize(Receiver& rx);
// The pending type of slot `slot` as a number (0: free).
int programType(Receiver& rx, int slot, ParameterSet set = PENDING_PARAMETERS);
// The first used slot whose number equals `program` and whose type is `type`
// (ANY_USED_TYPE: any type but free). A free slot that still holds an old
// number is never found. Makes the liveness test first; -1 after its message
// when it fails.
int vprogramIndex(Receiver& rx, int program, int type);
// The same search without the liveness test.
int findProgram(Receiver& rx, int program, int type);
// The first free slot, after the liveness test.
int findFreeProgram(Receiver& rx);
// The first used slot of `type` (ANY_USED_TYPE: any) whose number, port and
// destination address text equal the given ones; the address is compared as
// text, so callers pass canonical address texts.
int locateVProgram(Receiver& rx, int program, const std::string& ip, int port, int type = ANY_USED_TYPE);
// The one used slot whose number equals `program`: -1 when none, and
// MORE_THAN_ONE_PROGRAM after its message when two slots hold it.
constexpr int MORE_THAN_ONE_PROGRAM = -2;
int uniqueProgramSlot(Receiver& rx, int program);
// The result of vdestinationIndex for a model without destinations (after
// "\nCommand not available for this receiver model.\n").
constexpr int DESTINATIONS_NOT_AVAILABLE = -2;
// The first used slot forwarding to `ip` and `port`; -1 when none.
int vdestinationIndex(Receiver& rx, const std::string& ip, int port);
// The last free entry of the slot's PID list, and the last entry equal to
// `pid`.
int findFreePid(Receiver& rx, int slot);
int findPid(Receiver& rx, int slot, int pid);
// The program guide entry holding `program`, after the liveness test and a
// new reading of the receiver's service names.
int programGuideIndex(Receiver& rx, int program);

// ---- Table writes (made through a write step, so that a failed command
// withdraws them) ----

// Every entry of the slot's PID list becomes "8191".
void initializePIDList(WriteStep& step, Receiver& rx, int slot);
// The default options of a new program: all audio, no teletext, no service
// information table, CA descriptors kept, PMT not forwarded whole.
void resetOptions(WriteStep& step, Receiver& rx, int slot);

// ---- Option words ----

// The marks an option word sets, in their order.
enum ProgramMark { MARK_PMT, MARK_RCA, MARK_TXT, MARK_NIT, MARK_SDT, MARK_CAT, MARK_TDT, MARK_AUD, MARK_COUNT };
struct ProgramMarks {
    bool set[MARK_COUNT] = {};
    bool has(ProgramMark m) const { return set[m]; }
};

std::string strtoupper(const std::string& text);
// Where the option words and the audio PIDs start among `words` (word 0 the
// program number, 1 the address, 2 the port): `options` becomes 3 when word 3
// does not begin with a decimal number, `audio` the index of the first word
// from 3 on that is wholly a decimal number. Each stays as it was otherwise.
void getProgramOptions(const char* const* words, int& options, int& audio, int count);
// Sets the mark of a known option word: 0, else -1.
int setProgramFlags(const char* word, ProgramMarks& marks);
// Writes the flag of a known option word into the slot (only when the model
// has that flag): 0, else -1 after "Found an error (%s)\n".
int setProgramOptions(WriteStep& step, Receiver& rx, const char* word, int slot);
// Adds one audio PID (a whole decimal number, 0 to 8190, not yet listed) at
// the last free entry of the slot's PID list: 0, else -1 after a message.
int addProgramAudioPid(WriteStep& step, Receiver& rx, const char* word, int slot);

// The login and liveness tests, then a refresh of the status, the service
// names and the tables (results ignored). The receiver, or null after the
// failing test's message.
Receiver* checksAndFullRefresh();
// checksAndFullRefresh, then `byDestination` for the one used slot numbered `program` (its
// pending address text and port; "" and 0 when no slot holds it). -1 after
// the test's message, or after "Error:  There are more than one programs ..."
// when two slots hold the number.
int byProgramNumber(int program, int (*byDestination)(int program, const char* ip, int port));

// ---- Commands (0 success, -1 failure; each prints its result) ----

// Adds video program `program` forwarded to `ip`:`port` with the option words
// and audio PIDs of `words` (from word 3 on), or, with port 0, data program
// `program`.
int addVProgram_command(int program, const char* ip, int port, const char* const* words, int count);
// Replaces the options and audio PIDs of the program at `ip`:`port`.
int modVProgram_command(int program, const char* ip, int port, const char* const* words, int count);
// Deletes the program at `ip`:`port`; with a port below 1 the data program.
int delVProgram_command(int program, const char* ip, int port);
// Deletes the one program with that number.
int delVProgram_command(int program);

#endif
