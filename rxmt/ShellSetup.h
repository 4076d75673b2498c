// The interactive shell front end.
#pragma once

struct cli_def;

// Sets up the terminal and the shell, performs the start-up login the command
// line asks for, runs the shell until the user leaves and restores the
// terminal. Returns 0.
//
// Start-up by the number of command-line words: 1 (no arguments) opens the
// shell at once; 2 (a lone address) logs in to it with password prompts and
// opens the shell whatever the result; more (-ip, -pw, -timeout with values)
// logs in through the switch executor and opens the shell only when that
// login succeeded.
int rxmtcli(int argc, char** argv);

// Registers the shell's command tree below the engine's built-ins.
void registerShellCommands(cli_def* cli);

// Test aid: the idle limit in seconds taken from the environment variable
// RXMT_TEST_IDLE_SECONDS (1 to 600), or 0 when it is unset or not such a
// number. The shell then waits that long for a key instead of 600 seconds;
// its message still names 600 seconds.
int testIdleSeconds();
