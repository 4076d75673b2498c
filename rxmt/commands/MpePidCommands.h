// The list of PIDs whose MPE data the current receiver processes: add,
// delete and show. Models with a program table (SIZE_VPROGRAM_LIST) keep an
// MPE PID as a Generic MPE slot numbered with the PID; the others keep a flat
// PID table (SIZE_PID_LIST entries of PID, RAW_FORWARD_FLAG and
// DESTINATION_MASK, "8191" free).
#ifndef RXMT_COMMANDS_MPEPIDCOMMANDS_H
#define RXMT_COMMANDS_MPEPIDCOMMANDS_H

#include <vector>

class Receiver;

// Commands: 0 when every PID was added (removed) and applied, -1 otherwise.
// Every PID must lie in 0 to 8190.
int addpidmpe_command(const int* pids, int count);
int delpidmpe_command(const int* pids, int count);
// Lists the MPE PIDs and, on a program table, the raw forwarding groups.
int showpids_command();

// The flat-table branches. The add and delete make no checks of their own
// (the command made them); showpids_noprog, a command of its own, makes the
// login and liveness tests and the refresh itself (showpids_command, which
// made them already, lists without them).
int addpidmpe_noprog(Receiver& rx, const int* pids, int count);
int delpidmpe_noprog(Receiver& rx, const int* pids, int count);
int showpids_noprog();

// Flat-table lookups on pending values (-1 when nothing matches).
int countPIDs(Receiver& rx);
int findPID_noprog(Receiver& rx, int pid);
int findFreePID_noprog(Receiver& rx);
// findPID_noprog after the liveness test.
int pidIndex(Receiver& rx, int pid);

// Prints `values` with `format` (one int each): `firstLine` values on the
// first line, `perLine` on every further line, each further line opened by
// `lineOpener`.
void printValueLayout(const std::vector<int>& values, const char* format, int firstLine, int perLine,
                      const char* lineOpener);

#endif
