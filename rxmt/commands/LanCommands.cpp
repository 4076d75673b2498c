/*
 * Changes the current receiver's Ethernet settings: its address and mask, its default gateway, and
 * its IGMP and DHCP switches. The address and gateway commands run the login and link tests
 * themselves, with a check of the given text between them. The two switches start with
 * commonChecks and share one helper driven by a table of parameter and messages. Each success
 * refreshes the status, except the address change, which ends the login instead.
 */
#include "commands/LanCommands.h"

#include <cstdio>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/Session.h"
#include "core/Receiver.h"

namespace {

// The messages of one on/off LAN switch.
struct SwitchMessages {
    ReceiverParameter parameter;
    const char* on;
    const char* off;
    const char* failed;
};

const SwitchMessages kIgmp = {IGMP_ENABLE, "\nIGMP ON. \a \n", "\nIGMP OFF. \a \n", "\nIGMP configuration failed.\n"};
const SwitchMessages kDhcp = {DHCP_ENABLE, "\nDHCP ON. \a \n", "\nDHCP OFF. \a \n", "\nDHCP configuration failed.\n"};

// The word is matched to on or off before anything is written; a word that is neither prints the
// switch's failure message, the same one a refused write prints.
int onOffCommand(const SwitchMessages& messages, const char* word)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    const char* value = nullptr;
    if (acceptedWord(word, "on"))
        value = "1";
    else if (acceptedWord(word, "off"))
        value = "0";
    if (value == nullptr) {
        std::printf("%s", messages.failed);
        return -1;
    }
    if (!writeStep(*rx, messages.parameter, value)) {
        std::printf("%s", messages.failed);
        return -1;
    }
    // value can only be "1" or "0" here, so its first character picks the message.
    std::printf("%s", value[0] == '1' ? messages.on : messages.off);
    refreshStatus(*rx);
    return 0;
}

}  // namespace

int setip_command(const char* address, const char* mask)
{
    beginCommand();
    Receiver* rx = loginTest();
    if (rx == nullptr)
        return -1;
    // The texts are checked after the login test but before the link test, so a malformed address
    // is reported without waiting on the receiver.
    if (!validReceiverAddress(address, mask)) {
        std::printf("Invalid receiver IP address or net mask specified.\n");
        return -1;
    }
    if (!livenessTest(*rx))
        return -1;
    refreshStatus(*rx);
    WriteStep step(*rx);
    // Address and mask go to the receiver in a single commit.
    step.set(RECEIVER_IP, canonicalAddress(address)).set(SUBNET_MASK, canonicalAddress(mask));
    if (!step.commit()) {
        std::printf("\nIP address configuration failed.\a \n");
        return -1;
    }
    std::printf("\nIP address configuration OK \n");
    session().endLogin();
    return 0;
}

int gateway_command(const char* gateway)
{
    beginCommand();
    Receiver* rx = loginTest();
    if (rx == nullptr)
        return -1;
    if (!validGateway(gateway)) {
        std::printf("Invalid gateway IP address specified.\n");
        return -1;
    }
    if (!livenessTest(*rx))
        return -1;
    if (!writeStep(*rx, DEFAULT_GATEWAY_IP, canonicalAddress(gateway))) {
        std::printf("\nDefault gateway configuration failed.\n");
        return -1;
    }
    std::printf("\nDefault gateway configuration OK \a \n");
    refreshStatus(*rx);
    return 0;
}

int igmp_command(const char* word)
{
    return onOffCommand(kIgmp, word);
}

int dhcp_command(const char* word)
{
    return onOffCommand(kDhcp, word);
}
