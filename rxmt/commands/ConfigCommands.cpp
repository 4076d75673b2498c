#include "commands/ConfigCommands.h"

#include <cstdio>
#include <string>

#include "commands/CommonSteps.h"
#include "core/Exchange.h"
#include "core/Receiver.h"
#include "xml/ConfigFileResult.h"
#include "xml/ConfigValues.h"

namespace {

const char kSaveFailed[] = "\nError saving configuration.\n";
const char kSaveUnread[] = "The receiver did not answer while its configuration was being read; nothing was written.\n";
const char kLoadFailed[] = "\nError loading configuration from file.\n";
const char kApplyUnanswered[] =
    "The receiver stopped answering while the configuration was being sent; it may now be partly configured.\n";

// The receiver's own address settings, which a load keeps.
const ReceiverParameter kOwnAddress[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP};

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
    // A value whose status or read-back was lost would be saved empty or made
    // up, and loading the file would hand it to a receiver: the receiver is
    // read once more first.
    if (result == CONFIG_SAVE_VALUE_NOT_READ) {
        readOnceMore(*rx, true);
        result = rx->saveConfigToXML(file);
    }
    if (result != CONFIG_SAVED) {
        std::printf("%s", kSaveFailed);
        if (result == CONFIG_SAVE_VALUE_NOT_READ)
            std::printf("%s", kSaveUnread);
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
    if (file == nullptr)
        return loadFailed(*rx);
    // The load keeps the receiver's own address, mask and gateway: they must
    // have come from the receiver (they are read once more when they never
    // did). A receiver that does not answer is no fault of the file.
    if (!settingsRead(*rx, kOwnAddress)) {
        readOnceMore(*rx, false);
        if (!settingsRead(*rx, kOwnAddress)) {
            rx->cancel();
            printNotResponding();
            return -1;
        }
    }
    if (rx->loadConfigFromXML(file, true) != CONFIG_LOADED)
        return loadFailed(*rx);
    // A loaded file never moves the receiver: its own address settings are
    // written back, and only when they are addresses.
    for (ReceiverParameter p : kOwnAddress) {
        const std::string own = canonicalAddressText(rx->getParameter(p, CURRENT_PARAMETERS)->asString());
        if (own.empty())
            return loadFailed(*rx);
        (void)rx->setParameter(p, own);
    }
    const unsigned long unansweredBefore = Exchange::unansweredCount();
    if (!rx->apply(ALL_PARAMETERS)) {
        // The file was good. When a message went unanswered the fault is the
        // receiver's, and what it took before it stopped answering stays.
        const int result = loadFailed(*rx);
        if (Exchange::unansweredCount() != unansweredBefore)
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
