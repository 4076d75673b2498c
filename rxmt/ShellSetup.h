// The interactive shell front end.
#pragma once

// Sets up the terminal and the shell, performs the start-up login the command
// line asks for, runs the shell until the user leaves and restores the
// terminal. Returns 0.
int rxmtcli(int argc, char** argv);
