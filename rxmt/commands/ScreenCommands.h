// Status screens of the current receiver on standard output. Each answers 0,
// or -1 when the login or liveness test failed or no status came (with its
// message, and no value of the screen).
#ifndef RXMT_COMMANDS_SCREENCOMMANDS_H
#define RXMT_COMMANDS_SCREENCOMMANDS_H

int showlaninterface_command();
int showdevice_command();
int showsatelliteinterface_command();
int showlnb_command();
int showtraffic_command();

#endif
