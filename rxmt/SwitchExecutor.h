// Switch mode's second half: the actions the parsed command line asks for.
#pragma once

#include "CommandLine.h"

// Performs -help or -list alone, or one login followed by every requested
// action once, in a fixed order independent of the command line's order.
// A failed action does not stop the later ones.
//
// Answers the process exit status: 0 when -help or -list ran, or when the
// login succeeded and every action performed succeeded; 1 when the login
// failed (nothing else is done) or when any action failed or was refused
// here (an on/off word that is neither, a bad port or PID, a wrong number
// of values).
int executeCommands(const s_Cmdline& cmd);
