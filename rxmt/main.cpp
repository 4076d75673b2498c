// rxmt: start-up. Opens closed standard descriptors on /dev/null, checks the
// settings, chooses between the shell and switch mode, runs the chosen front
// end and releases the receiver link. A switch-mode run whose output could
// not be written exits 1.
#include <cstdio>
#include <string>

#include "CliMode.h"
#include "CommandLine.h"
#include "ShellSetup.h"
#include "StandardStreams.h"
#include "SwitchExecutor.h"
#include "commands/Session.h"
#include "core/Settings.h"

int main(int argc, char** argv)
{
    // Before anything opens a descriptor: a closed standard stream must not
    // become a socket.
    if (!openClosedStandardDescriptors())
        return 1;
    std::string error;
    if (!loadSettings(error)) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] != nullptr ? argv[0] : "rxmt", error.c_str());
        return 1;
    }

    int status = 0;
    if (cliMode(argc, argv)) {
        (void)rxmtcli(argc, argv);
    } else {
        status = executeCommands(parseCmdline(argc, argv));
        // Output that never arrived is a failed run.
        if (!standardStreamsWritten())
            status = 1;
    }

    session().disconnect();
    return status;
}
