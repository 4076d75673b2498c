// The shell's command tree: which callback each typed form reaches (the
// shortest forms, any case, and the forms one character too short), the
// help listing with its texts, and the lines kept out of the history.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "FakeCliTerminal.h"
#include "ShellCallbacks.h"
#include "ShellSetup.h"
#include "shell/cli.h"

namespace {

// Filled by recordRun in run order. ran() clears it before each line, while the history test reads
// it across a whole cli_loop.
std::vector<std::string> g_ran;                     // full command names run
// Filled by replaceCallbacks. Looking up a name that was never registered with operator[] inserts
// a null callback, which fails the callback comparison and also the final size check.
std::map<std::string, cli_callback> g_registered;   // full name -> callback registered

// Has the cli_callback signature so it can take the place of any shell callback. It records the
// full command name the engine passes and returns 0, so no real shell action runs and the engine
// sees success.
int recordRun(cli_def*, const char* command, char**, int)
{
    g_ran.push_back(command);
    return 0;
}

// These four engine callbacks stay in place so that help, quit, history and configure terminal
// still work; the help and history tests depend on them.
bool builtIn(cli_callback callback)
{
    return callback == cli_int_help || callback == cli_int_quit || callback == cli_int_history ||
           callback == cli_int_configure_terminal;
}

// Every callback of the shell's own nodes is replaced by recordRun; what was
// registered is kept by full command name. The engine's built-ins stay.
void replaceCallbacks(cli_def* cli, cli_node* node)
{
    // Follows the sibling chain through next and recurses into children, so nodes at every depth
    // are visited.
    for (; node != nullptr; node = node->next) {
        // Nodes without a callback are only walked through. Only nodes that run something are
        // recorded and replaced.
        if (node->callback != nullptr && !builtIn(node->callback)) {
            // Keyed by full command name, so a hidden alias such as li gets its own entry even
            // though it shares login's callback.
            g_registered[cli_command_name(cli, node)] = node->callback;
            node->callback = recordRun;
        }
        // Children are walked whether or not this node had a callback.
        replaceCallbacks(cli, node->children);
    }
}

class ShellTree : public ::testing::Test {
protected:
    // Each test gets a fresh tree. replaceCallbacks changes nodes in place, and TearDown frees
    // them. The hostname gives the "RXMT> " prompt that the history test expects at the end of its
    // output.
    void SetUp() override
    {
        g_ran.clear();
        g_registered.clear();
        cli = cli_init();
        ASSERT_NE(cli, nullptr);
        cli_set_terminal(cli, &term);
        cli_set_hostname(cli, "RXMT");
        registerShellCommands(cli);
    }
    // Frees the tree whose callbacks a test may have replaced, so no test sees another test's
    // recordRun nodes.
    void TearDown() override { cli_done(cli); }

    // The command name the line ran, "" when it ran none.
    std::string ran(const std::string& line)
    {
        // Cleared first so that only the callbacks of this one line are counted.
        g_ran.clear();
        cli_run_command(cli, line.c_str());
        // More than one entry would mean one typed line ran several callbacks. The failure message
        // names the line.
        EXPECT_LE(g_ran.size(), 1u) << line;
        return g_ran.empty() ? "" : g_ran[0];
    }

    cli_def* cli = nullptr;
    FakeCliTerminal term;
};

TEST_F(ShellTree, ShortestFormsReachTheirCallbacks)
{
    // Callbacks must be replaced before anything runs, or the real shell actions would execute.
    // This also fills g_registered for the checks below.
    replaceCallbacks(cli, cli->commands);
    struct Case {
        const char* typed;
        const char* command;
        cli_callback callback;
    };
    // One case per registered full name. li and login share cb_login_command, and "show satellite"
    // and "show tuner" share one callback but are separate nodes.
    const Case cases[] = {
        {"logi", "login", cb_login_command},
        {"li", "li", cb_login_command},
        {"se p", "set password", cb_setpassword_command},
        {"e", "exit", cb_exit_command},
        {"logo", "logout", cb_logout_command},
        {"sh v", "show version", cb_version_command},
        {"sh d", "show device", cb_showdevice_command},
        {"r", "reboot", cb_reboot_command},
        {"lis", "list", cb_list_command},
        {"sa", "save", cb_save_command},
        {"loa", "load", cb_load_command},
        {"ip a", "ip address", cb_setip_command},
        {"sh la", "show lan", cb_showlaninterface_command},
        {"ga", "gateway", cb_gateway_command},
        {"ig", "igmp", cb_igmp_command},
        {"d", "dhcp", cb_dhcp_command},
        {"sy", "symbolrate", cb_sym_command},
        {"f", "frequency", cb_rfreq_command},
        {"sh s", "show satellite", cb_showsatelliteinterface_command},
        {"sh tu", "show tuner", cb_showsatelliteinterface_command},
        {"sh tr", "show traffic", cb_showtraffic_command},
        {"sh ln", "show lnb", cb_showlnb_command},
        {"mode", "mode", cb_receivermode_command},
        {"ln pow", "lnb power", cb_lnbpower_command},
        {"ln v", "lnb voltage", cb_lnbvoltage_command},
        {"ln l c", "lnb line compensation", cb_linecompensation_command},
        {"ln pol", "lnb polarization", cb_lnbpolarization_command},
        {"ln t", "lnb tone", cb_lnbtone_command},
        {"ln f", "lnb frequency", cb_lnbtonefrequency_command},
        {"a p m", "add pid mpe", cb_addpidmpe_command},
        {"a p r", "add pid raw", cb_mappid_command},
        {"de p m", "delete pid mpe", cb_delpidmpe_command},
        {"de p r", "delete pid raw", cb_unmappid_command},
        {"sh pi", "show pids", cb_showpids_command},
        {"sh m", "show map", cb_showmap_command},
        {"sl", "sleep", cb_sleep_command},
        {"sh g", "show guide", cb_showGuide_command},
        {"sh pr", "show programs", cb_showPrograms_command},
        {"a v", "add vprogram", cb_addVProgram_command},
        {"mod v", "mod vprogram", cb_modVProgram_command},
        {"de v", "delete vprogram", cb_delVProgram_command},
        {"a d", "add dprogram", cb_addDProgram_command},
        {"de d", "delete dprogram", cb_delDProgram_command},
        {"go c", "gold code", cb_setgoldcode_command},
        {"is", "isi", cb_ISI_command},
        {"se i", "set isi", cb_setISI_command},
        {"modc", "modcod", cb_modcod_command},
        {"u f", "update firmware", cb_updatefirmware_command},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the typed form that produced it.
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ran(c.typed), c.command);
        // Checks that the node the typed form reached carries the callback expected for it, not
        // just the right name.
        EXPECT_EQ(g_registered[c.command], c.callback);
        // The full words in capitals, with arguments, reach the same node.
        std::string upper = c.command;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(ran(upper + " 1 2"), c.command);
        // One character less in the last word reaches something else.
        const std::string typed = c.typed;
        // Index of the last word's first character. For "ln l c", rfind(' ') is 4, so the last
        // word starts at 5 and has length 1. For "logi" there is no space, so it starts at 0 with
        // length 4.
        const size_t lastWord = typed.rfind(' ') == std::string::npos ? 0 : typed.rfind(' ') + 1;
        // One-letter last words are skipped, since dropping their only character would change the
        // word count. Otherwise, for example, "log" must not run login, which proves "logi" is its
        // shortest form.
        if (typed.size() - lastWord >= 2) {
            EXPECT_NE(ran(typed.substr(0, typed.size() - 1)), c.command);
        }
    }
    // Every callback node of the tree is reached by one of the cases above.
    for (const auto& r : g_registered) {
        bool covered = false;
        for (const Case& c : cases)
            covered = covered || r.first == c.command;
        EXPECT_TRUE(covered) << r.first;
    }
    // Together with the loop above, equal counts mean cases and registered names correspond one to
    // one, with no duplicate case names.
    EXPECT_EQ(g_registered.size(), sizeof cases / sizeof cases[0]);
}

TEST_F(ShellTree, AmbiguousAndIncompleteFormsRunNothing)
{
    // Replaced so that a wrongly resolved line records a name instead of running a real action.
    replaceCallbacks(cli, cli->commands);
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"s lan", "Invalid command \"s\"\r\n"},     // show, set and save need two letters
        {"mo v", "Invalid command \"mo\"\r\n"},     // mod, mode and modcod
        {"mod", "Incomplete command\r\n"},          // mod only groups vprogram
        {"l", "Invalid command \"l\"\r\n"},
        {"ln l", "Incomplete command\r\n"},
        {"ln p on", "Invalid argument \"p\"\r\n"},  // power and polarization
        {"de p x", "Invalid argument \"x\"\r\n"},
        {"delete", "Incomplete command\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared so that only the message of this line is compared.
        term.out.clear();
        // An empty name means no callback ran: the engine rejected the line before reaching any
        // node.
        EXPECT_EQ(ran(c.typed), "");
        EXPECT_EQ(term.out, c.message);
    }
}

TEST_F(ShellTree, HelpListsEveryCommandButLiWithItsText)
{
    // Three pauses at "-- More --", each taking one key.
    term.type("   ");
    // The listing below contains login but not li, so the hidden alias is left out of help.
    cli_run_command(cli, "help");
    const char* expected =
        "\r\n"
        "Commands available:\r\n"
        "  help                      Show available commands\r\n"
        "  quit                      Disconnect\r\n"
        "  history                   Show a list of previously run commands\r\n"
        "  show version              Display RXMT version information.\r\n"
        "  show device               Display device model and firmware information.\r\n"
        "  show lan                  Display LAN interface settings.\r\n"
        "  show satellite            Display satellite interface settings.\r\n"
        "  show tuner                Display satellite interface settings.\r\n"
        "  show traffic              Display traffic statistics for all interfaces.\r\n"
        "  show lnb                  Display LNB control settings and status.\r\n"
        "  show pids                 Display PIDs being processed and mapped.\r\n"
        "  show map                  Display destinations and PIDs mapped to them.\r\n"
        "  show guide                Displays video program guide contents.\r\n"
        "  show programs             Displays information about video programs being\r\n"
        "                            forwarded.\r\n"
        "  add pid mpe               Specify PIDs for MPE processing.\r\n"
        "-- More --\r\n"
        "  add pid raw               Map PIDs to destinations specified with IP addresses\r\n"
        "                            and ports.\r\n"
        "  add vprogram              Configures forwarding of a video program to a\r\n"
        "                            destination.\r\n"
        "  add dprogram              Configures receiver to process a data program.\r\n"
        "  mod vprogram              Configures forwarding of a video program to a\r\n"
        "                            destination.\r\n"
        "  delete pid mpe            Remove PIDs from the MPE processing list.\r\n"
        "  delete pid raw            Delete mappings of PIDs to destinations.\r\n"
        "  delete vprogram           Deletes configured forwarding of a video program to\r\n"
        "                            a destination.\r\n"
        "  delete dprogram           Configures receiver to stop processing a data\r\n"
        "                            program.\r\n"
        "  set password              Change receiver password.\r\n"
        "  set isi                   Set Input Stream Identifier (ISI) value.\r\n"
        "  update firmware           Update receiver firmware from code file.\r\n"
        "  login                     Connect and log in to a Kavix Receiver.\r\n"
        "-- More --\r\n"
        "  exit                      Exit RXMT command line shell.\r\n"
        "  logout                    Disconnect from a Kavix Receiver.\r\n"
        "  reboot                    Reboot the receiver.\r\n"
        "  list                      List all receivers on the local subnet.\r\n"
        "  save                      Save receiver configuration to a file. save\r\n"
        "                            <file-name>\r\n"
        "  load                      Load receiver configuration from a file. load\r\n"
        "                            <file-name>\r\n"
        "  ip address                Set the IP address of the receiver's LAN interface.\r\n"
        "  gateway                   Specify receiver default route/gateway.\r\n"
        "  igmp                      Turn on/off IGMP on the receiver LAN interface.\r\n"
        "  dhcp                      Turn on/off DHCP on the receiver LAN interface.\r\n"
        "  symbolrate                Set receiver tuner's symbol rate in MSPS.\r\n"
        "  frequency                 Set receive frequency in MHz.\r\n"
        "  mode                      Set mode of receiver to be either DVB-S or DVB-S2.\r\n"
        "-- More --\r\n"
        "  lnb power                 Turn on or off receiver power to LNB.\r\n"
        "  lnb voltage               Specify voltage range used for LNB control.\r\n"
        "  lnb line compensation     Turn on or off line compensation.\r\n"
        "  lnb polarization          Specify LNB polarization.\r\n"
        "  lnb tone                  Turn on or off tone for LNB band selection.\r\n"
        "  lnb frequency             Specify frequency of tone used for LNB band\r\n"
        "                            selection.\r\n"
        "  sleep                     Sleeps given number of seconds.\r\n"
        "  gold code                 Set modulator gold code in use for signal being\r\n"
        "                            received.\r\n"
        "  isi                       Enable or disable Input Stream Identifier (ISI)\r\n"
        "                            operation.\r\n"
        "  modcod                    Set modulator MODCOD in use for signal being\r\n"
        "                            received.\r\n";
    // The exact comparison also fixes where the pager breaks, including continuation lines of
    // wrapped texts.
    EXPECT_EQ(term.out, expected);
    // Zero keys left means exactly three pauses consumed the three spaces. Fewer pauses would
    // leave keys behind, and more would find none to read.
    EXPECT_EQ(term.keysLeft(), 0u);

    // The level list of a "?" shows the hidden li as well.
    term.out.clear();
    // Keys are typed again in case "?" pages too; this test does not check whether they are
    // consumed.
    term.type("   ");
    cli_run_command(cli, "?");
    const std::string out = term.out;
    // A contiguous block proves li is listed right after login with the same text. This level list
    // uses a narrower name column than help does.
    EXPECT_NE(out.find("\r\n  update               \r\n"
                       "  login                Connect and log in to a Kavix Receiver.\r\n"
                       "  li                   Connect and log in to a Kavix Receiver.\r\n"
                       "  exit                 Exit RXMT command line shell.\r\n"),
              std::string::npos)
        << out;
}

TEST_F(ShellTree, PasswordLinesStayOutOfTheHistory)
{
    // Callbacks are replaced so the password and login lines only record their names.
    replaceCallbacks(cli, cli->commands);
    // Password lines are typed in three forms: shortest, capitals and without an argument. They
    // are followed by two ordinary lines and then history.
    term.type("se p secret1\nSET PASSWORD secret2\nset password\nsh v\nli 10.0.0.1\nhistory\n");
    cli_loop(cli);
    // All three password forms did run, so their absence from the history below is not caused by
    // failing to run.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"set password", "set password", "set password", "show version", "li"}));
    const std::string out = term.out;
    // Only the text from the listing onward is compared, so output of the earlier lines does not
    // matter.
    const size_t listing = out.find("Command history:");
    ASSERT_NE(listing, std::string::npos);
    // The history is numbered from 0 and holds just the two non-password lines. The listing is
    // followed by a blank line and the prompt.
    EXPECT_EQ(out.substr(listing), "Command history:\r\n  0. sh v\r\n  1. li 10.0.0.1\r\n\r\nRXMT> ");
}

}  // namespace
