// Which PIDs the current receiver forwards raw (as transport stream packets)
// to which IP destinations.
//
// On a program table a destination and its PIDs form a raw forwarding group:
// a Generic PID slot numbered 0 holding the destination and its PID list. The
// map screen shows the destinations of the flat PID table and the PIDs whose
// DESTINATION_MASK selects each of them (bit 0x8000 >> d for destination d).
#ifndef RXMT_COMMANDS_RAWPIDMAPCOMMANDS_H
#define RXMT_COMMANDS_RAWPIDMAPCOMMANDS_H

#include <string>

class Receiver;

// Forwards `pid` raw to `ip`:`port`, making the destination's group when it
// has none. With `applyNow` the change is applied (and withdrawn when it
// fails); without it the writes stay pending for the caller to apply or
// withdraw. 0 when mapped, -1 otherwise.
int mappid_command(int pid, const char* ip, int port, bool applyNow);
// Stops forwarding `pid` to `ip`:`port`; a group left without PIDs is
// deleted. `applyNow` as for mappid_command. 0 when removed, -1 otherwise.
int unmappid_command(int pid, const char* ip, int port, bool applyNow);
// The destinations of the flat PID table with the PIDs mapped to each.
int showmap_command();
// Removes every PID mapped to the destination of video program `program`.
// 0 when the final apply succeeded, -1 otherwise.
int delvideoprogram_command(const char* ip, int port, int program);

// Flat destination lookups on pending values: with port 0 the first free
// destination, else the first with that address text and port; -1 if none.
int destinationIndex(Receiver& rx, const std::string& ip, int port);
// The number of destinations in use (port not 0).
int destinationCount(Receiver& rx);

#endif
