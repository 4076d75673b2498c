// The interactive shell engine: a command tree matched word by word with
// case-insensitive abbreviations, help listings with paging, a line editor
// with history on a character-mode terminal, output filters after "|" and
// an idle limit. It knows nothing about what the commands do.
//
// Use:
//     cli_def* cli = cli_init();
//     cli_set_banner(cli, "...");  cli_set_hostname(cli, "...");
//     cli_node* grp = cli_register_command(cli, nullptr, "show", nullptr, 0, MODE_EXEC, nullptr);
//     cli_register_command(cli, grp, "lan", cb_showlan, 0, MODE_EXEC, "Display ...");
//     cli_register_command(cli, setNode, "password", cb_pw, 0, MODE_EXEC, "...", CLI_NO_HISTORY);
//     cli_loop(cli);     // until exit/quit, end of input or the idle limit
//     cli_done(cli);
//
// Callbacks: int callback(cli_def* cli, const char* command, char** argv, int argc)
//   command  the full command name ("show lan"), valid during the call
//   argv     the words typed after the command words, up to the first "|";
//            argv[argc] is the next word of the line ("|" when filters
//            follow) or nullptr at the line's end
//   result   0 success, -1 failure (both ignored by the loop), CLI_QUIT (-2)
//            ends the shell.
//
// Terminal: by default the engine reads keys from standard input and writes
// to standard output through a PosixTerminal; cli_set_terminal() replaces
// that seam (tests). The engine does not change terminal attributes: the
// caller switches the terminal to character input without echo (see
// TerminalMode) and restores it after cli_loop.
//
// Output filters: while a command runs with filters ("show lan | include IP"),
// its standard output (file descriptor 1) is redirected into an unlinked
// temporary file; engine messages printed during the command (help,
// history, errors) go there too, in order. When the callback returns, the
// captured text is cut into lines at "\n", each line goes through the filter
// chain and the lines that pass are written to the terminal as they were
// printed. Standard error and /dev/tty are not captured: a command that asks
// the user something while it runs (password prompts, a selection prompt)
// must write its prompt to standard error or /dev/tty and flush it, so the
// prompt stays visible under a filter. Help paging ("-- More --") is off
// while output is captured.
//
// Idle limit: the loop waits at most cli_def::idle_seconds (CLI_IDLE_SECONDS
// by default) for each key; then it prints the idle message with
// CLI_IDLE_SECONDS on standard error and ends. cli_set_idle_timeout()
// shortens the wait for tests; the message always names the nominal limit.
#pragma once

#include <array>
#include <csignal>
#include <string>
#include <vector>

class CliTerminal;
class OutputCapture;

const int CLI_OK = 0;
const int CLI_ERROR = -1;
const int CLI_QUIT = -2;

const int CLI_HISTORY_SIZE = 256;
const int CLI_LINE_SIZE = 4096;      // line buffer; a line holds at most 4095 characters
const int CLI_MAX_WORDS = 128;       // word array; a line gives at most 127 words
const int CLI_IDLE_SECONDS = 600;
const int CLI_HELP_PAGE_LINES = 18;  // counted help entries before "-- More --"

const int PRIVILEGE_UNPRIVILEGED = 0;
const int PRIVILEGE_PRIVILEGED = 15;
const int MODE_ANY = -1;
const int MODE_EXEC = 0;
const int MODE_CONFIG = 1;

// Registration flags.
const unsigned CLI_NO_HISTORY = 1u;  // lines running this command are never kept in the history
const unsigned CLI_HIDDEN = 2u;      // runs like any command, but help listings leave it out

struct cli_def;
typedef int (*cli_callback)(cli_def* cli, const char* command, char** argv, int argc);

struct cli_node
{
    std::string command;              // the command word
    cli_callback callback = nullptr;  // nullptr for a node that only groups children
    int unique_len = 0;               // shortest accepted prefix; > command length: whole word only
    std::string help;                 // help text; empty when none
    int privilege = 0;                // lowest shell privilege that sees and runs it
    int mode = 0;                     // shell mode it applies in; MODE_ANY for every mode
    unsigned flags = 0;               // CLI_NO_HISTORY, CLI_HIDDEN
    cli_node* next = nullptr;         // next sibling
    cli_node* children = nullptr;     // first child
    cli_node* parent = nullptr;
};

// One output filter of the running command. filter() is called with each
// output line (0 pass, -1 drop) and once with nullptr when the output ended;
// release() frees data.
struct cli_filter
{
    int (*filter)(cli_def* cli, const char* line, void* data) = nullptr;
    void (*release)(void* data) = nullptr;
    void* data = nullptr;
};

struct cli_def
{
    cli_node* commands = nullptr;        // first top-level node
    std::string banner;                  // empty: none
    std::string host_name;               // empty: none
    std::string mode_string;             // empty: none
    std::string prompt_char = "> ";
    int privilege = PRIVILEGE_UNPRIVILEGED;
    int mode = MODE_EXEC;
    std::array<std::string, CLI_HISTORY_SIZE> history;  // empty entry: unused
    std::vector<cli_filter> filters;     // of the running command, in line order
    int idle_seconds = CLI_IDLE_SECONDS; // wait for a key before the shell ends
    // Internal state.
    CliTerminal* terminal = nullptr;     // where keys come from and output goes
    CliTerminal* own_terminal = nullptr; // the default terminal, owned
    bool capturing = false;              // a filtered command is running
    int help_count = 0;                  // help entries counted toward the page
    std::string command_name;            // buffer of cli_command_name
};

// Cleared by the idle alarm (handleALARM); the loop runs while it is not 0.
extern volatile sig_atomic_t loopOK;
extern "C" void handleALARM(int sig);

// Engine state and tree.
cli_def* cli_init();
int cli_done(cli_def* cli);
void cli_set_terminal(cli_def* cli, CliTerminal* terminal);   // nullptr: the default terminal
void cli_set_idle_timeout(cli_def* cli, int seconds);         // test aid; <= 0: CLI_IDLE_SECONDS
void cli_set_banner(cli_def* cli, const char* banner);
void cli_set_hostname(cli_def* cli, const char* hostname);
int cli_set_privilege(cli_def* cli, int privilege);
void cli_set_promptchar(cli_def* cli, const char* promptchar);
int cli_set_configmode(cli_def* cli, int mode, const char* config_desc);
void cli_set_modestring(cli_def* cli, const char* modestring);
cli_node* cli_register_command(cli_def* cli, cli_node* parent, const char* command, cli_callback callback,
                               int privilege, int mode, const char* help, unsigned flags = 0);
int cli_unregister_command(cli_def* cli, const char* command);
const char* cli_command_name(cli_def* cli, const cli_node* node);
void cli_build_shortest(cli_def* cli, cli_node* first);

// Running lines.
int cli_parse_line(const char* line, std::vector<std::string>& words, int max_words);
int cli_run_command(cli_def* cli, const char* line);
int cli_find_command(cli_def* cli, cli_node* level, int num_words, char** words, int start_word,
                     const int* filters, int num_filters);
bool cli_history_allowed(cli_def* cli, const char* line);
void cli_show_help(cli_def* cli, cli_node* level);
void cli_error(cli_def* cli, const char* format, ...) __attribute__((format(printf, 2, 3)));
void cli_print(cli_def* cli, const char* format, ...) __attribute__((format(printf, 2, 3)));
void cli_write(cli_def* cli, const char* data, size_t len);
void show_prompt(cli_def* cli);

// Built-in commands.
int cli_int_help(cli_def* cli, const char* command, char** argv, int argc);
int cli_int_quit(cli_def* cli, const char* command, char** argv, int argc);
int cli_int_history(cli_def* cli, const char* command, char** argv, int argc);
int cli_int_configure_terminal(cli_def* cli, const char* command, char** argv, int argc);

// Line editor and history.
int cli_loop(cli_def* cli);
int cli_add_history(cli_def* cli, const char* line);
void cli_clear_line(cli_def* cli, char* buffer, int& length, int& cursor);
int cli_get_completions(const char* line, char** completions, int max_completions);

// Output filters.
// Sets up the filter segments named by the filter positions: 1 when the
// chain is ready, 0 after printing filter help, -1 after printing an error
// (nothing is left set up unless the result is 1).
int cli_setup_filters(cli_def* cli, int num_words, char** words, const int* filters, int num_filters);
void cli_filter_output(cli_def* cli, OutputCapture& capture);
void cli_release_filters(cli_def* cli, bool flush);
int cli_match_filter_init(cli_def* cli, int argc, char** argv, cli_filter* filt);
int cli_range_filter_init(cli_def* cli, int argc, char** argv, cli_filter* filt);
int cli_count_filter_init(cli_def* cli, int argc, char** argv, cli_filter* filt);
int cli_match_filter(cli_def* cli, const char* line, void* data);
int cli_range_filter(cli_def* cli, const char* line, void* data);
int cli_count_filter(cli_def* cli, const char* line, void* data);
std::string join_words(int argc, char** argv);
