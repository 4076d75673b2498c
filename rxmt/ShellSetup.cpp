/*
 * Builds the shell's command tree from one static table and runs the interactive session around
 * it. Each table row is registered under the node of its parent, found by its full command words
 * among the rows already registered, so parents must come before their children. rxmtcli reads the
 * start-up switches, puts the terminal into character mode and creates the shell engine with its
 * banner, host name and optional test idle limit. It then registers the tree, performs the
 * start-up login the command line asks for, runs the loop, and finally frees the engine and
 * restores the terminal.
 */
#include "ShellSetup.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "CommandLine.h"
#include "ShellCallbacks.h"
#include "SwitchExecutor.h"
#include "commands/Session.h"
#include "shell/TerminalMode.h"
#include "shell/cli.h"

namespace {

// One node of the command tree. `parent` names the node it hangs under by
// its full command words (null: the top level); nodes without a callback
// only group their children and carry no help text.
struct ShellCommand {
    const char* parent;
    const char* word;
    cli_callback callback;
    const char* help;
    // Passed unchanged to cli_register_command; the table uses CLI_HIDDEN for the "li" alias and
    // CLI_NO_HISTORY for "set password".
    unsigned flags;
};

// Shared by "login" and its hidden alias "li", so both show the same help text.
const char kLoginHelp[] = "Connect and log in to a Kavix Receiver.";
// Shared by "show satellite" and "show tuner", which call the same callback.
const char kSatelliteHelp[] = "Display satellite interface settings.";
// Shared by "add vprogram" and "mod vprogram".
const char kVProgramHelp[] = "Configures forwarding of a video program to a destination.";

// Registration order is the order of help listings and of matching, and it
// decides the shortest accepted abbreviations: keep it.
const ShellCommand kShellCommands[] = {
    {nullptr, "show", nullptr, nullptr, 0},
    {nullptr, "add", nullptr, nullptr, 0},
    {nullptr, "mod", nullptr, nullptr, 0},
    {nullptr, "delete", nullptr, nullptr, 0},
    {nullptr, "set", nullptr, nullptr, 0},
    {nullptr, "update", nullptr, nullptr, 0},
    {nullptr, "login", cb_login_command, kLoginHelp, 0},
    {nullptr, "li", cb_login_command, kLoginHelp, CLI_HIDDEN},
    // A line that sets a password is never kept in the history.
    {"set", "password", cb_setpassword_command, "Change receiver password.", CLI_NO_HISTORY},
    {nullptr, "exit", cb_exit_command, "Exit RXMT command line shell.", 0},
    {nullptr, "logout", cb_logout_command, "Disconnect from a Kavix Receiver.", 0},
    {"show", "version", cb_version_command, "Display RXMT version information.", 0},
    {"show", "device", cb_showdevice_command, "Display device model and firmware information.", 0},
    {nullptr, "reboot", cb_reboot_command, "Reboot the receiver.", 0},
    {nullptr, "list", cb_list_command, "List all receivers on the local subnet.", 0},
    {nullptr, "save", cb_save_command, "Save receiver configuration to a file.  save <file-name>", 0},
    {nullptr, "load", cb_load_command, "Load receiver configuration from a file. load <file-name>", 0},
    {nullptr, "ip", nullptr, nullptr, 0},
    {"ip", "address", cb_setip_command, "Set the IP address of the receiver's LAN interface.", 0},
    {"show", "lan", cb_showlaninterface_command, "Display LAN interface settings.", 0},
    {nullptr, "gateway", cb_gateway_command, "Specify receiver default route/gateway.", 0},
    {nullptr, "igmp", cb_igmp_command, "Turn on/off IGMP on the receiver LAN interface.", 0},
    {nullptr, "dhcp", cb_dhcp_command, "Turn on/off DHCP on the receiver LAN interface.", 0},
    {nullptr, "symbolrate", cb_sym_command, "Set receiver tuner's symbol rate in MSPS.", 0},
    {nullptr, "frequency", cb_rfreq_command, "Set receive frequency in MHz.", 0},
    {"show", "satellite", cb_showsatelliteinterface_command, kSatelliteHelp, 0},
    {"show", "tuner", cb_showsatelliteinterface_command, kSatelliteHelp, 0},
    {"show", "traffic", cb_showtraffic_command, "Display traffic statistics for all interfaces.", 0},
    {"show", "lnb", cb_showlnb_command, "Display LNB control settings and status.", 0},
    {nullptr, "mode", cb_receivermode_command, "Set mode of receiver to be either DVB-S or DVB-S2.", 0},
    {nullptr, "lnb", nullptr, nullptr, 0},
    {"lnb", "power", cb_lnbpower_command, "Turn on or off receiver power to LNB.", 0},
    {"lnb", "voltage", cb_lnbvoltage_command, "Specify voltage range used for LNB control.", 0},
    {"lnb", "line", nullptr, nullptr, 0},
    {"lnb line", "compensation", cb_linecompensation_command, "Turn on or off line compensation.", 0},
    {"lnb", "polarization", cb_lnbpolarization_command, "Specify LNB polarization.", 0},
    {"lnb", "tone", cb_lnbtone_command, "Turn on or off tone for LNB band selection.", 0},
    {"lnb", "frequency", cb_lnbtonefrequency_command, "Specify frequency of tone used for LNB band selection.", 0},
    {"add", "pid", nullptr, nullptr, 0},
    {"add pid", "mpe", cb_addpidmpe_command, "Specify PIDs for MPE processing.", 0},
    {"add pid", "raw", cb_mappid_command, "Map PIDs to destinations specified with IP addresses and ports.", 0},
    {"delete", "pid", nullptr, nullptr, 0},
    {"delete pid", "mpe", cb_delpidmpe_command, "Remove PIDs from the MPE processing list.", 0},
    {"delete pid", "raw", cb_unmappid_command, "Delete mappings of PIDs to destinations.", 0},
    {"show", "pids", cb_showpids_command, "Display PIDs being processed and mapped.", 0},
    {"show", "map", cb_showmap_command, "Display destinations and PIDs mapped to them.", 0},
    {nullptr, "sleep", cb_sleep_command, "Sleeps given number of seconds.", 0},
    {"show", "guide", cb_showGuide_command, "Displays video program guide contents.", 0},
    {"show", "programs", cb_showPrograms_command, "Displays information about video programs being forwarded.", 0},
    {"add", "vprogram", cb_addVProgram_command, kVProgramHelp, 0},
    {"mod", "vprogram", cb_modVProgram_command, kVProgramHelp, 0},
    {"delete", "vprogram", cb_delVProgram_command, "Deletes configured forwarding of a video program to a destination.",
     0},
    {"add", "dprogram", cb_addDProgram_command, "Configures receiver to process a data program.", 0},
    {"delete", "dprogram", cb_delDProgram_command, "Configures receiver to stop processing a data program.", 0},
    {nullptr, "gold", nullptr, nullptr, 0},
    {"gold", "code", cb_setgoldcode_command, "Set modulator gold code in use for signal being received.", 0},
    {nullptr, "isi", cb_ISI_command, "Enable or disable Input Stream Identifier (ISI) operation.", 0},
    {"set", "isi", cb_setISI_command, "Set Input Stream Identifier (ISI) value.", 0},
    {nullptr, "modcod", cb_modcod_command, "Set modulator MODCOD in use for signal being received.", 0},
    {"update", "firmware", cb_updatefirmware_command, "Update receiver firmware from code file.", 0},
};

const char kBanner[] = "RXMT Utility";
// The prompt's host name before any login, the same text setPromptHost uses when logged out.
const char kHostName[] = "RXMT";

// The start-up login by a lone address: the shell's login command.
void loginByAddress(cli_def* cli, char* address)
{
    // A one-word argument list ending in a null, with argc 1, so the callback reads only the
    // address. Its result is ignored, and the shell still opens after a failed login.
    char* words[] = {address, nullptr};
    (void)cb_login_command(cli, "login", words, 1);
}

}  // namespace

void registerShellCommands(cli_def* cli)
{
    // Pairs each registered node with its full command words, for example "lnb line", so later
    // rows can find their parent.
    struct Registered {
        std::string name;
        cli_node* node;
    };
    std::vector<Registered> registered;
    // One slot per table row.
    registered.reserve(sizeof kShellCommands / sizeof kShellCommands[0]);
    for (const ShellCommand& c : kShellCommands) {
        cli_node* parent = nullptr;
        std::string name = c.word;
        if (c.parent != nullptr) {
            // A linear search over the rows already registered. For "compensation", the parent
            // "lnb line" matches the entry pushed when "line" was registered under "lnb" with the
            // name "lnb" + " " + "line".
            for (const Registered& r : registered) {
                if (r.name == c.parent) {
                    parent = r.node;
                    break;
                }
            }
            // Only a debug-build check; under NDEBUG a row whose parent is not found keeps a null
            // parent.
            assert(parent != nullptr && "a parent is registered before its children");
            name = std::string(c.parent) + " " + c.word;
        }
        // Every command is registered as unprivileged and in exec mode.
        cli_node* node = cli_register_command(cli, parent, c.word, c.callback, PRIVILEGE_UNPRIVILEGED, MODE_EXEC,
                                              c.help, c.flags);
        registered.push_back({name, node});
    }
}

int testIdleSeconds()
{
    // Test-only: lets the end-to-end tests see the idle limit pass without
    // waiting ten minutes.
    const char* text = std::getenv("RXMT_TEST_IDLE_SECONDS");
    // Unset or empty leaves the engine's own idle limit in place.
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    // Base 10 only. Trailing characters reject the whole value, so "30s" gives 0. A value that
    // overflows strtol returns LONG_MAX, which fails the range test and also gives 0.
    const long seconds = std::strtol(text, &end, 10);
    // Accepted only in 1..CLI_IDLE_SECONDS: "45" gives 45, while "0" or "-5" give 0.
    if (*end != '\0' || seconds < 1 || seconds > CLI_IDLE_SECONDS)
        return 0;
    return static_cast<int>(seconds);
}

int rxmtcli(int argc, char** argv)
{
    // The start-up switches are read before the terminal changes: a bad one
    // ends the process inside the parser with the terminal as it was.
    const s_Cmdline* startup = argc > 2 ? &parseCmdline(argc, argv) : nullptr;

    // Character-at-a-time input without echo; restored on every way out,
    // signals and exit() included. Standard input that is no terminal is
    // read as it comes.
    TerminalMode terminal;
    (void)terminal.enter(STDIN_FILENO, 1, 0);

    // A failed engine start still answers 0.
    cli_def* cli = cli_init();
    if (cli == nullptr)
        return 0;
    cli_set_banner(cli, kBanner);
    cli_set_hostname(cli, kHostName);
    const int idle = testIdleSeconds();
    // Only a positive test value changes the idle limit; 0 keeps the engine's default.
    if (idle > 0)
        cli_set_idle_timeout(cli, idle);
    // The tree is complete before the start-up login and the loop.
    registerShellCommands(cli);

    // Whether the shell loop runs; only the switch-driven login can clear it.
    bool open = true;
    if (argc == 2) {
        // A lone address: interactive login with password prompts, then the shell opens whatever
        // the result.
        loginByAddress(cli, argv[1]);
    } else if (startup != nullptr) {
        // The exit status of executeCommands is dropped; only the session's login state decides
        // whether the shell opens.
        executeCommands(*startup);
        open = session().loggedIn();
        // Keeps the prompt in step with the login the switches performed: "RXMT <address>" after
        // success, "RXMT" otherwise.
        setPromptHost(cli, open);
    }

    if (open)
        (void)cli_loop(cli);
    // The engine is freed before the terminal is restored, on both the loop path and the no-shell
    // path.
    cli_done(cli);
    terminal.restore();
    return 0;
}
