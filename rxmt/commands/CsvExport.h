// Status lines appended to CSV files: one whole line per successful call,
// beginning with the local time "%m/%d/%Y %R,", every field followed by a
// comma. Nothing is written by a call whose checks fail or that got no
// status from the receiver. Each answers 0 when the line was written and -1
// otherwise.
#ifndef RXMT_COMMANDS_CSVEXPORT_H
#define RXMT_COMMANDS_CSVEXPORT_H

// The basic status line (16 fields), or with `extended` the 21 fields that
// add the Ethernet counters.
int csvExport_command(bool extended, const char* path);
// The satellite screen as label and value fields.
int showsatelliteinterface_command(const char* path);

#endif
