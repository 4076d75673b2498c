// The choice between switch mode and the interactive shell.
#pragma once

// True when the command line asks for the shell: no arguments, one dotted
// address, or only -ip/-pw/-timeout switches (any case) each with one value.
// A lone argument beginning with "-list" (any case) always means switch mode.
bool cliMode(int argc, char** argv);
