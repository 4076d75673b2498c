// Switch mode's second half: the actions the parsed command line asks for.
#pragma once

#include "CommandLine.h"

// Performs -help or -list alone, or one login followed by every requested
// action once, in a fixed order independent of the command line's order.
void executeCommands(const s_Cmdline& cmd);
