// Screens of the receiver's video and data programs and of its program guide
// (the services the receiver found in the transport stream's service
// description).
#ifndef RXMT_COMMANDS_PROGRAMSCREENS_H
#define RXMT_COMMANDS_PROGRAMSCREENS_H

class Receiver;

// One line per video or data program.
int showPrograms_command();
// The detail of the one program with that number (-1 when two slots hold
// it).
int showPrograms_command(int program);
// The detail of the program at `ip`:`port` ("0.0.0.0" and 0 for a data
// program).
int showPrograms_command(int program, const char* ip, int port);
// Every service of the program guide.
int showGuide_command();

// True for the types the screens show: Video Stream and Data Stream.
bool isShowableProgram(int type);
// The program's stream tables are missing: no PMT PID, or none of its PCR,
// video (data), teletext and first audio PIDs was found.
bool checkIsMissing(Receiver& rx, int slot);
// The guide entry holding `program`, after the login and liveness tests and a
// new reading of the service names; -1 when none.
int findGuide(int program);
// Guide entry `g` when its number is not 0: the wide form of the guide
// listing or the narrow form of a program's detail.
void showGuideLine(Receiver& rx, int g, bool wide);
// The detail blocks of a video program (no final newline) and of a data
// program.
void printVprogramInformation(Receiver& rx, int slot);
int showDataProgram(Receiver& rx, int slot);

#endif
