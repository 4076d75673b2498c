// Typed shell lines: keys fed through a scripted terminal into the shell
// engine's loop (line editor, history, help, command matching and output
// filters) over the shell's real command tree, whose commands are replaced by
// a recorder so that nothing reaches a receiver.
//
// Checks: the loop ends by itself when the keys run out; each command gets
// its words as the engine promises (argc within the word limit, every word
// present, argv[argc] null or the "|" before the filters); every line in the
// history is one the history may keep (none that sets a password); the
// history is wiped when the loop ends.
#include <cstdint>
#include <cstring>
#include <string>

#include "FakeCliTerminal.h"
#include "FuzzSupport.h"
#include "ShellSetup.h"
#include "shell/cli.h"

namespace {

int recordRun(cli_def* cli, const char* command, char** argv, int argc)
{
    FUZZ_CHECK(command != nullptr && *command != '\0');
    FUZZ_CHECK(argc >= 0 && argc < CLI_MAX_WORDS);
    for (int i = 0; i < argc; ++i)
        FUZZ_CHECK(argv[i] != nullptr);
    FUZZ_CHECK(argv[argc] == nullptr || std::strcmp(argv[argc], "|") == 0);
    for (const std::string& line : cli->history)
        FUZZ_CHECK(line.empty() || cli_history_allowed(cli, line.c_str()));

    // Some output for the filters to work on.
    cli_print(cli, "%s", command);
    for (int i = 0; i < argc; ++i)
        cli_print(cli, "  %d: %s", i, argv[i]);
    return std::strcmp(command, "exit") == 0 ? CLI_QUIT : CLI_OK;
}

bool builtIn(cli_callback callback)
{
    return callback == cli_int_help || callback == cli_int_quit || callback == cli_int_history ||
           callback == cli_int_configure_terminal;
}

void replaceCallbacks(cli_node* node)
{
    for (; node != nullptr; node = node->next) {
        if (node->callback != nullptr && !builtIn(node->callback))
            node->callback = recordRun;
        replaceCallbacks(node->children);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeCliTerminal terminal(std::string(reinterpret_cast<const char*>(data), size));
    cli_def* cli = cli_init();
    FUZZ_CHECK(cli != nullptr);
    cli_set_terminal(cli, &terminal);
    cli_set_hostname(cli, "RXMT");
    registerShellCommands(cli);
    replaceCallbacks(cli->commands);

    FUZZ_CHECK(cli_loop(cli) == CLI_OK);
    for (const std::string& line : cli->history)
        FUZZ_CHECK(line.empty());
    cli_done(cli);
    return 0;
}
