// Shell engine: command tree, abbreviation matching, line splitting,
// command execution, help listings and the engine's output path.
#include "shell/cli.h"

#include "shell/CliTerminal.h"
#include "shell/OutputCapture.h"
#include "shell/PosixTerminal.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

const size_t kHelpNameWidth = 25;   // "  %-25s"
const size_t kHelpIndent = 27;      // two blanks and the name column
const size_t kHelpLineWidth = 80;
const size_t kHelpLongText = 40;    // longer help texts count twice toward a page
const size_t kModeStringMax = 63;

// Releases the node, its children and every sibling after it.
void freeNodes(cli_node* node)
{
    while (node) {
        cli_node* next = node->next;
        freeNodes(node->children);
        delete node;
        node = next;
    }
}

bool nodeApplies(const cli_def* cli, const cli_node* node)
{
    return node->privilege <= cli->privilege && (node->mode == cli->mode || node->mode == MODE_ANY);
}

// A typed word selects a node when it is a case-insensitive prefix of the
// command word at least unique_len long; a node whose every prefix clashes
// with a sibling (unique_len beyond its length) takes its whole word only.
bool wordMatches(const cli_node* node, const char* word)
{
    const size_t wordLen = std::strlen(word);
    const size_t cmdLen = node->command.size();
    if (static_cast<size_t>(node->unique_len) > cmdLen)
        return strcasecmp(word, node->command.c_str()) == 0;
    return wordLen >= static_cast<size_t>(node->unique_len) && wordLen <= cmdLen &&
           strncasecmp(word, node->command.c_str(), wordLen) == 0;
}

// The first node of the level that the shell may run and the word selects.
cli_node* matchNode(const cli_def* cli, cli_node* level, const char* word)
{
    for (cli_node* node = level; node; node = node->next) {
        if (nodeApplies(cli, node) && wordMatches(node, word))
            return node;
    }
    return nullptr;
}

void appendNode(cli_node** first, cli_node* node)
{
    cli_node** link = first;
    while (*link)
        link = &(*link)->next;
    *link = node;
}

// Formats a message and writes it cut at "\n", each piece ending in "\r\n".
void vprint(cli_def* cli, const char* format, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, ap);
    text.resize(static_cast<size_t>(n));

    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string piece = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        piece += "\r\n";
        cli_write(cli, piece.data(), piece.size());
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
}

// One help entry: the name column, then the help words wrapped at 80
// columns with continuation lines indented to the text column.
void printHelpEntry(cli_def* cli, const std::string& name, const std::string& help)
{
    char head[64];
    std::snprintf(head, sizeof head, "  %-*s", static_cast<int>(kHelpNameWidth), name.c_str());
    std::string line = head;
    if (name.size() > kHelpNameWidth)
        line = "  " + name;
    bool fresh = false; // a continuation line without a word yet
    size_t pos = 0;
    while (pos < help.size()) {
        while (pos < help.size() && help[pos] == ' ')
            ++pos;
        if (pos >= help.size())
            break;
        size_t end = help.find(' ', pos);
        if (end == std::string::npos)
            end = help.size();
        const size_t wordLen = end - pos;
        // A word too long for any line stays on an overlong line of its own
        // rather than leaving an empty indented line behind.
        if (!fresh && line.size() + wordLen + 1 > kHelpLineWidth) {
            cli_error(cli, "%s", line.c_str());
            line.assign(kHelpIndent, ' ');
            fresh = true;
        } else {
            fresh = false;
        }
        line += ' ';
        line.append(help, pos, wordLen);
        pos = end;
    }
    cli_error(cli, "%s", line.c_str());
}

void showHelpLevel(cli_def* cli, cli_node* level)
{
    for (cli_node* node = level; node; node = node->next) {
        if (node->callback && !node->command.empty() && nodeApplies(cli, node) && !(node->flags & CLI_HIDDEN)) {
            if (!node->help.empty()) {
                std::string name = cli_command_name(cli, node);
                printHelpEntry(cli, name, node->help);
            }
            cli->help_count += node->help.size() > kHelpLongText ? 2 : 1;
            if (cli->help_count > CLI_HELP_PAGE_LINES) {
                cli->help_count = 0;
                // Captured output is not on the screen yet: nothing to page.
                if (!cli->capturing) {
                    cli_error(cli, "-- More --");
                    cli->terminal->readKey(0);
                }
            }
        }
        if (node->children)
            showHelpLevel(cli, node->children);
    }
}

// The help request "?" (or "xy?"): the whole listing, then the commands of
// this level that begin with the word less its "?".
void helpRequest(cli_def* cli, cli_node* level, const char* word)
{
    cli_error(cli, "\nCommands available:");
    cli_show_help(cli, cli->commands);
    const size_t prefixLen = std::strlen(word) - 1;
    for (cli_node* node = level; node; node = node->next) {
        if ((node->callback || node->children) && nodeApplies(cli, node) &&
            strncasecmp(node->command.c_str(), word, prefixLen) == 0)
            cli_error(cli, "  %-20s %s", node->command.c_str(), node->help.c_str());
    }
}

// Runs the callback with its output captured and passed through the
// filter chain that cli_setup_filters() built.
int runFiltered(cli_def* cli, cli_node* node, const char* name, char** argv, int argc)
{
    OutputCapture capture;
    if (!capture.start()) {
        cli_release_filters(cli, false);
        cli_error(cli, "Cannot filter the command's output");
        return CLI_ERROR;
    }
    cli->capturing = true;
    int rc = node->callback(cli, name, argv, argc);
    capture.finish();
    cli->capturing = false;
    cli_filter_output(cli, capture);
    cli_release_filters(cli, true);
    return rc;
}

} // namespace

cli_def* cli_init()
{
    cli_def* cli = new (std::nothrow) cli_def();
    if (!cli)
        return nullptr;
    cli->own_terminal = new (std::nothrow) PosixTerminal();
    if (!cli->own_terminal) {
        delete cli;
        return nullptr;
    }
    cli->terminal = cli->own_terminal;

    // No SA_RESTART: the alarm must break the wait for a key.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handleALARM;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGALRM, &sa, nullptr);

    cli_register_command(cli, nullptr, "help", cli_int_help, PRIVILEGE_UNPRIVILEGED, MODE_ANY,
                         "Show available commands");
    cli_register_command(cli, nullptr, "quit", cli_int_quit, PRIVILEGE_UNPRIVILEGED, MODE_ANY, "Disconnect");
    cli_register_command(cli, nullptr, "history", cli_int_history, PRIVILEGE_UNPRIVILEGED, MODE_ANY,
                         "Show a list of previously run commands");
    cli_node* configure = cli_register_command(cli, nullptr, "configure", nullptr, PRIVILEGE_PRIVILEGED, MODE_EXEC,
                                               "Enter configuration mode");
    cli_register_command(cli, configure, "terminal", cli_int_configure_terminal, PRIVILEGE_PRIVILEGED, MODE_EXEC,
                         "Configure from the terminal");
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);
    return cli;
}

int cli_done(cli_def* cli)
{
    if (!cli)
        return CLI_OK;
    cli_release_filters(cli, false);
    freeNodes(cli->commands);
    delete cli->own_terminal;
    delete cli;
    return CLI_OK;
}

void cli_set_terminal(cli_def* cli, CliTerminal* terminal)
{
    cli->terminal = terminal ? terminal : cli->own_terminal;
}

void cli_set_idle_timeout(cli_def* cli, int seconds)
{
    cli->idle_seconds = seconds > 0 ? seconds : CLI_IDLE_SECONDS;
}

void cli_set_banner(cli_def* cli, const char* banner)
{
    cli->banner = banner ? banner : "";
}

void cli_set_hostname(cli_def* cli, const char* hostname)
{
    cli->host_name = hostname ? hostname : "";
}

int cli_set_privilege(cli_def* cli, int privilege)
{
    int old = cli->privilege;
    if (privilege != old) {
        cli->privilege = privilege;
        cli->prompt_char = privilege == PRIVILEGE_PRIVILEGED ? "# " : "> ";
    }
    return old;
}

void cli_set_promptchar(cli_def* cli, const char* promptchar)
{
    cli->prompt_char = promptchar ? promptchar : "";
}

int cli_set_configmode(cli_def* cli, int mode, const char* config_desc)
{
    int old = cli->mode;
    if (mode != old) {
        cli->mode = mode;
        if (mode == MODE_EXEC) {
            cli->mode_string.clear();
        } else if (config_desc && *config_desc) {
            char text[kModeStringMax + 1];
            std::snprintf(text, sizeof text, "(config-%s)", config_desc);
            cli->mode_string = text;
        } else {
            cli->mode_string = "(config)";
        }
    }
    return old;
}

void cli_set_modestring(cli_def* cli, const char* modestring)
{
    cli->mode_string = modestring ? modestring : "";
}

cli_node* cli_register_command(cli_def* cli, cli_node* parent, const char* command, cli_callback callback,
                               int privilege, int mode, const char* help, unsigned flags)
{
    if (!cli || !command)
        return nullptr;
    cli_node* node = new (std::nothrow) cli_node();
    if (!node)
        return nullptr;
    node->command = command;
    node->callback = callback;
    node->help = help ? help : "";
    node->privilege = privilege;
    node->mode = mode;
    node->flags = flags;
    node->parent = parent;
    if (parent) {
        appendNode(&parent->children, node);
        cli_build_shortest(cli, parent);
    } else {
        appendNode(&cli->commands, node);
        cli_build_shortest(cli, cli->commands);
    }
    return node;
}

int cli_unregister_command(cli_def* cli, const char* command)
{
    if (!command)
        return CLI_ERROR;
    for (cli_node** link = &cli->commands; *link; link = &(*link)->next) {
        cli_node* node = *link;
        if (node->command == command) {
            *link = node->next;
            freeNodes(node->children);
            delete node;
            break;
        }
    }
    return CLI_OK;
}

const char* cli_command_name(cli_def* cli, const cli_node* node)
{
    std::string name;
    for (; node; node = node->parent)
        name = name.empty() ? node->command : node->command + " " + name;
    cli->command_name = name;
    return cli->command_name.c_str();
}

// unique_len of each node from `first` to the end of its sibling list: the
// smallest length at which no other node of that run shares the prefix
// (case-sensitive), or the word's length + 1 when every length clashes.
// Then the same for every child list below those nodes.
void cli_build_shortest(cli_def* cli, cli_node* first)
{
    for (cli_node* node = first; node; node = node->next) {
        const size_t len = node->command.size();
        size_t q = 1;
        for (; q <= len; ++q) {
            bool clash = false;
            for (cli_node* other = first; other && !clash; other = other->next)
                clash = other != node && std::strncmp(node->command.c_str(), other->command.c_str(), q) == 0;
            if (!clash)
                break;
        }
        node->unique_len = static_cast<int>(q);
    }
    for (cli_node* node = first; node; node = node->next) {
        if (node->children)
            cli_build_shortest(cli, node->children);
    }
}

// Splits a line into words: white space separates, "|" outside quotes is a
// word of its own, '...' and "..." make one word with blanks and "|" inside.
// A quote that does not close the current word starts a new quoted word and
// drops what the word held so far. At most max_words - 1 words.
int cli_parse_line(const char* line, std::vector<std::string>& words, int max_words)
{
    words.clear();
    if (!line || max_words < 1)
        return 0;
    const size_t limit = static_cast<size_t>(max_words - 1);
    char quote = 0;
    bool inWord = false;
    const char* start = nullptr;
    const char* p = line;
    for (; *p && words.size() < limit; ++p) {
        const char c = *p;
        const bool isQuote = c == '"' || c == '\'';
        if (quote) {
            if (c == quote) {
                words.emplace_back(start, p);
                quote = 0;
            } else if (isQuote) {
                quote = c;
                start = p + 1;
            }
        } else if (isQuote) {
            quote = c;
            start = p + 1;
            inWord = false;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
            if (inWord)
                words.emplace_back(start, p);
            inWord = false;
            if (c == '|' && words.size() < limit)
                words.emplace_back("|");
        } else if (!inWord) {
            inWord = true;
            start = p;
        }
    }
    if ((quote || inWord) && words.size() < limit)
        words.emplace_back(start, p);
    return static_cast<int>(words.size());
}

int cli_run_command(cli_def* cli, const char* line)
{
    if (!cli || !line)
        return CLI_ERROR;
    while (*line && std::isspace(static_cast<unsigned char>(*line)))
        ++line;
    if (!*line)
        return CLI_OK;

    std::vector<std::string> words;
    const int count = cli_parse_line(line, words, CLI_MAX_WORDS);
    if (count == 0)
        return CLI_OK;
    std::vector<char*> argv(static_cast<size_t>(count) + 1, nullptr);
    int filters[CLI_MAX_WORDS];
    int numFilters = 0;
    for (int i = 0; i < count; ++i) {
        argv[static_cast<size_t>(i)] = &words[static_cast<size_t>(i)][0];
        if (words[static_cast<size_t>(i)][0] == '|' && numFilters < CLI_MAX_WORDS - 1)
            filters[numFilters++] = i;
    }
    int rc = cli_find_command(cli, cli->commands, count, argv.data(), 0, filters, numFilters);
    return rc == CLI_QUIT ? CLI_QUIT : CLI_OK;
}

int cli_find_command(cli_def* cli, cli_node* level, int num_words, char** words, int start_word,
                     const int* filters, int num_filters)
{
    const int stop = num_filters > 0 ? filters[0] : num_words;
    if (start_word < 0 || start_word >= num_words || !words[start_word])
        return CLI_ERROR;
    const char* word = words[start_word];
    const size_t wordLen = std::strlen(word);

    if (wordLen > 0 && word[0] == '?' && word[wordLen - 1] == '?') {
        helpRequest(cli, level, word);
        return CLI_OK;
    }

    cli_node* node = matchNode(cli, level, word);
    if (!node) {
        cli_error(cli, "Invalid %s \"%s\"", level == cli->commands ? "command" : "argument", word);
        return CLI_ERROR;
    }
    if (node->children) {
        if (start_word + 1 < stop)
            return cli_find_command(cli, node->children, num_words, words, start_word + 1, filters, num_filters);
        cli_error(cli, "Incomplete command");
        return CLI_ERROR;
    }
    const std::string name = cli_command_name(cli, node);
    if (!node->callback) {
        cli_error(cli, "No callback for \"%s\"", name.c_str());
        return CLI_ERROR;
    }

    char** argv = words + start_word + 1;
    const int argc = stop > start_word + 1 ? stop - start_word - 1 : 0;
    if (num_filters == 0)
        return node->callback(cli, name.c_str(), argv, argc);

    const int ready = cli_setup_filters(cli, num_words, words, filters, num_filters);
    if (ready != 1)
        return ready;
    return runFiltered(cli, node, name.c_str(), argv, argc);
}

// Whether a line may be kept in the history: not when the command it names
// (or a group on its way) was registered with CLI_NO_HISTORY.
bool cli_history_allowed(cli_def* cli, const char* line)
{
    std::vector<std::string> words;
    const int count = cli_parse_line(line, words, CLI_MAX_WORDS);
    cli_node* level = cli->commands;
    for (int i = 0; i < count && level; ++i) {
        const std::string& word = words[static_cast<size_t>(i)];
        if (word[0] == '|')
            break;
        cli_node* node = matchNode(cli, level, word.c_str());
        if (!node)
            break;
        if (node->flags & CLI_NO_HISTORY)
            return false;
        level = node->children;
    }
    return true;
}

void cli_show_help(cli_def* cli, cli_node* level)
{
    cli->help_count = 0;
    showHelpLevel(cli, level);
}

void cli_write(cli_def* cli, const char* data, size_t len)
{
    if (cli->capturing) {
        // Into the capture, in order with what the command prints.
        std::fwrite(data, 1, len, stdout);
        return;
    }
    cli->terminal->write(data, len);
}

void cli_error(cli_def* cli, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprint(cli, format, ap);
    va_end(ap);
}

// Output printed while a filtered command runs is captured and filtered as
// a whole, so this is the same path as cli_error.
void cli_print(cli_def* cli, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprint(cli, format, ap);
    va_end(ap);
}

void show_prompt(cli_def* cli)
{
    const std::string prompt = cli->host_name + cli->mode_string + cli->prompt_char;
    cli_write(cli, prompt.data(), prompt.size());
}

int cli_int_help(cli_def* cli, const char*, char**, int)
{
    cli_error(cli, "\nCommands available:");
    cli_show_help(cli, cli->commands);
    return CLI_OK;
}

int cli_int_quit(cli_def* cli, const char*, char**, int)
{
    cli_set_privilege(cli, PRIVILEGE_UNPRIVILEGED);
    cli_set_configmode(cli, MODE_EXEC, nullptr);
    return CLI_QUIT;
}

int cli_int_history(cli_def* cli, const char*, char**, int)
{
    cli_error(cli, "\nCommand history:");
    for (int i = 0; i < CLI_HISTORY_SIZE; ++i) {
        if (!cli->history[static_cast<size_t>(i)].empty())
            cli_error(cli, "%3d. %s", i, cli->history[static_cast<size_t>(i)].c_str());
    }
    return CLI_OK;
}

int cli_int_configure_terminal(cli_def* cli, const char*, char**, int)
{
    cli_set_configmode(cli, MODE_CONFIG, nullptr);
    return CLI_OK;
}
