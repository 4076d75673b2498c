#include "commands/ConfigCommands.h"

#include <cstdio>
#include <string>

#include "commands/CommonSteps.h"
#include "core/Receiver.h"
#include "xml/ConfigFileResult.h"
#include "xml/ConfigValues.h"

namespace {

const char kSaveFailed[] = "\nError saving configuration.\n";
const char kLoadFailed[] = "\nError loading configuration from file.\n";
const char kApplyUnanswered[] =
    "The receiver stopped answering while the configuration was being sent; it may now be partly configured.\n";

// The load ends without a commit: nothing it stored stays pending.
int loadFailed(Receiver& rx)
{
    rx.cancel();
    std::printf("%s", kLoadFailed);
    return -1;
}

}  // namespace

int save_command(const char* file)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    if (file == nullptr) {
        std::printf("%s", kSaveFailed);
        return -1;
    }
    int result = rx->saveConfigToXML(file);
    // A table whose read-back failed would be saved empty, and loading the
    // file would erase the entries of a receiver: it is read once first.
    if (result == CONFIG_SAVE_TABLE_NOT_READ) {
        refreshSettings(*rx);
        result = rx->saveConfigToXML(file);
    }
    if (result != CONFIG_SAVED) {
        std::printf("%s", kSaveFailed);
        return -1;
    }
    std::printf("\nConfiguration saved to %s.\n", file);
    return 0;
}

int load_command(const char* file)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    if (file == nullptr || rx->loadConfigFromXML(file, true) != CONFIG_LOADED)
        return loadFailed(*rx);
    // A loaded file never moves the receiver: its own address settings are
    // written back, and only when they are addresses.
    for (ReceiverParameter p : {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP}) {
        const std::string own = canonicalAddressText(rx->getParameter(p, CURRENT_PARAMETERS)->asString());
        if (own.empty())
            return loadFailed(*rx);
        (void)rx->setParameter(p, own);
    }
    if (!rx->apply(ALL_PARAMETERS)) {
        // The file was good: the fault is the receiver's, and what it took
        // before it stopped answering stays.
        const int result = loadFailed(*rx);
        std::printf("%s", kApplyUnanswered);
        return result;
    }
    refreshStatus(*rx);
    std::printf("\nConfiguration loaded.\n");
    return 0;
}

int xmlStatus_command()
{
    Receiver* rx = statusChecks(StatusRead::NONE);
    if (rx == nullptr)
        return -1;
    // A document cut short on its way out (a full disk under a redirection)
    // is a failure.
    return rx->statusToXML(stdout) == 0 ? 0 : -1;
}
