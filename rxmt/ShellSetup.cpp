#include "ShellSetup.h"

// TODO(shell): terminal set-up, command tree, start-up login and the loop.
int rxmtcli(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
