// The shell's command callbacks: each reads the words typed after its
// command, answers a first word beginning with "?" with its usage text, calls
// one receiver command and hands its result back to the shell engine. The
// login, list, logout, reboot and ip address callbacks also keep the prompt's
// host name in step with the login.
//
// Callback form (shell engine): int cb(cli_def* cli, const char* command,
// char** argv, int argc). argv[0] .. argv[argc - 1] are the words typed after
// the command words, up to the first "|"; a callback never reads past argc.
// Result: 0 success (also after a usage text), -1 failure, -2 (CLI_QUIT)
// ends the shell.
//
// A number word a callback needs but cannot read (missing, not a whole
// number, out of the int range) is refused: the callback prints its usage
// text or its own message and answers -1; no command is called with an
// unread value.
#pragma once

#include <array>

struct cli_def;

// ---- Argument readers (messages on standard error) ----

enum class ArgRead {
    Ok,       // the value is stored
    Absent,   // no word, or not a number of the asked kind (not forced: silent)
    Refused,  // a message was printed (forced, or a number out of range)
};

// Word `index` as a whole integer (automatic base: decimal, "0x" hexadecimal,
// leading "0" octal; sign and surrounding white space allowed). Out of the
// signed 32-bit range: "Parameter too large to represent\n", Refused. Missing
// or not whole: forced prints "Missing or malformed integer value\n" and
// answers Refused; not forced answers Absent.
ArgRead mygetIntOpt(int argc, char** argv, int index, int& value, bool forced);

// Word `index` as a whole decimal floating-point number (single precision;
// a value that single precision cannot hold is not read). Missing or not
// whole: forced prints "Missing or malformed float value after option \n"
// and answers Refused; not forced answers Absent.
ArgRead mygetFloatOpt(int argc, char** argv, int index, float& value, bool forced);

// Room of an integer list: the most values a command takes at once.
constexpr int kMaxIntOpts = 16;
using IntOpts = std::array<int, kMaxIntOpts>;

// Reads up to `maximum` (at most kMaxIntOpts) whole integers from word
// `index` on; the first word that is not one ends the list. The number of
// values read; 0 after "Option wants at least %d parameters\n" when fewer
// than `minimum` words stand there; -1 after "Parameter should be an integer
// value\n" when fewer than `minimum` values were read, or after "Parameter
// too large to represent\n".
int mygetIntOpts(int argc, char** argv, int index, IntOpts& values, int minimum, int maximum);

// ---- Prompt host name ----

// "RXMT <address>" with the session's address text after a login, "RXMT"
// otherwise.
void setPromptHost(cli_def* cli, bool loggedIn);

// ---- The list procedure's choice ----

// Asks "\nSelect receiver by number to connect to or 0 to exit: " on the
// terminal, reads one line (keys up to the line end, bounded; its first 4
// characters count), echoes the decimal number at its start ("%d\n") or just
// a line end when it has none, and answers that number when it lies in
// 1..count, else 0. End of input selects nothing.
int listSelection(cli_def* cli, int count);

// ---- Callbacks, in the order of the command tree ----

int cb_login_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_setpassword_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_exit_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_logout_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_version_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showdevice_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_reboot_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_list_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_save_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_load_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_setip_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showlaninterface_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_gateway_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_igmp_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_dhcp_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_sym_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_rfreq_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showsatelliteinterface_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showtraffic_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showlnb_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_receivermode_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_lnbpower_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_lnbvoltage_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_linecompensation_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_lnbpolarization_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_lnbtone_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_lnbtonefrequency_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_addpidmpe_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_mappid_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_delpidmpe_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_unmappid_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showpids_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showmap_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_sleep_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showGuide_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_showPrograms_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_addVProgram_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_modVProgram_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_delVProgram_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_addDProgram_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_delDProgram_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_setgoldcode_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_ISI_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_setISI_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_modcod_command(cli_def* cli, const char* command, char** argv, int argc);
int cb_updatefirmware_command(cli_def* cli, const char* command, char** argv, int argc);
