// rxmt: start-up. Checks the settings, chooses between the shell and switch
// mode, runs the chosen front end and releases the receiver link.
#include <cstdio>
#include <string>

#include "CliMode.h"
#include "CommandLine.h"
#include "ShellSetup.h"
#include "SwitchExecutor.h"
#include "commands/Session.h"
#include "core/Settings.h"

int main(int argc, char** argv)
{
    std::string error;
    if (!loadTransferSettings(error)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] != nullptr ? argv[0] : "rxmt", error.c_str());
        return 1;
    }

    int status = 0;
    if (cliMode(argc, argv))
        (void)rxmtcli(argc, argv);
    else
        status = executeCommands(parseCmdline(argc, argv));

    session().disconnect();
    return status;
}
