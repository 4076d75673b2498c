#include "commands/LoginCommands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/PasswordPrompt.h"
#include "commands/Session.h"
#include "core/Password.h"
#include "core/Receiver.h"
#include "core/ReceiverList.h"
#include "core/ReceiverSearch.h"
#include "core/Settings.h"

namespace {

// Waits of the login: the query by address is made once, in discovery mode;
// the sockets are opened with the commands' short wait.
constexpr int kQueryAttempts = 1;
constexpr int kQueryDiscoveryMode = 2;
constexpr int kConnectWaitMs = 2;
constexpr int kPasswordPrompts = 3;

// A password answer that is wiped when it goes out of scope.
struct SecretAnswer {
    char text[PROMPT_ANSWER_SIZE] = {};
    ~SecretAnswer() { secureWipe(text, sizeof text); }
};

// Tries `password` with the family's login; remembers it when accepted.
bool tryPassword(Receiver& rx, const char* password)
{
    if (!rx.login(password))
        return false;
    session().loginAccepted(password);
    return true;
}

// Up to three prompts; every refusal is reported with the prompts left. An
// answer that cannot be read (end of input) ends the prompting without a
// report.
void promptForPassword(Receiver& rx)
{
    for (int left = kPasswordPrompts; left > 0;) {
        SecretAnswer answer;
        if (!promptPassword("Password: ", answer.text))
            return;
        --left;
        if (tryPassword(rx, answer.text))
            return;
        std::printf("\nInvalid password. %d attempts left\n", left);
    }
}

}  // namespace

int login_command(const char* address, int wait, bool interactive, const char* password)
{
    // The arguments may be texts of the login that ends here (the current
    // receiver's address, the remembered password): copy them first.
    const bool valid = validIP(address);
    const std::string given = address != nullptr ? address : "";
    const std::string ip = canonicalAddress(address);
    SecretAnswer first;
    if (password != nullptr)
        std::strncpy(first.text, password, sizeof first.text - 1);
    session().beginLogin();
    beginCommand();
    if (!valid) {
        std::printf("Invalid receiver IP address specified: %s.\n", given.c_str());
        return -1;
    }

    ReceiverSearch search;
    session().setReceiver(std::unique_ptr<Receiver>(search.getRemote(ip, wait, kQueryAttempts, kQueryDiscoveryMode)));
    Receiver* rx = session().hdev();
    int error = -1;
    if (rx != nullptr) {
        KAVIX_ERRORS connectError = ERR_NONE;
        error = connectReceiver(*rx, kConnectWaitMs, connectError) ? 0 : static_cast<int>(connectError);
    }
    if (rx == nullptr || error != 0) {
        std::printf("Unable to communicate with receiver at IP address %s\n.", ip.c_str());
        std::printf("Error code: %d\n.", error);
        return -1;
    }

    if (password != nullptr && !tryPassword(*rx, first.text) && interactive)
        std::printf("\nInvalid password. %d attempts left\n", kPasswordPrompts);
    if (interactive && !session().loggedIn())
        promptForPassword(*rx);
    if (!session().loggedIn())
        return -1;

    refreshStatus(*rx);
    refreshSettings(*rx);
    return 0;
}

int logout_command()
{
    session().endLogin();
    return 0;
}

int reboot_command()
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    std::printf(rx->reset() ? "\nReceiver reboot is complete.\n" : "\nReceiver is not responding.\n");
    return 0;
}

int setpassword_command(const char* newPassword)
{
    Receiver* rx = commonChecks();
    if (rx == nullptr)
        return -1;
    SecretAnswer first;
    const char* chosen = newPassword;
    if (chosen == nullptr) {
        SecretAnswer second;
        chosen = "";
        // No answer to the first prompt leaves the password empty; no answer
        // to the second counts as an empty answer.
        if (promptPassword("New password: ", first.text)) {
            (void)promptPassword("Re-enter new password: ", second.text);
            if (constantTimeEqual(reinterpret_cast<const uint8_t*>(first.text),
                                  reinterpret_cast<const uint8_t*>(second.text), sizeof first.text))
                chosen = first.text;
            else
                std::printf("\nPasswords do not match.");
        }
    }
    if (chosen[0] == '\0' || !rx->changePassword(chosen, password_transfer_key())) {
        std::printf("\n\aError changing password.\n");
        return -1;
    }
    session().passwordChanged(chosen);
    std::printf("\nPassword changed successfully.\n");
    return 0;
}

int list_command()
{
    ReceiverList list;
    ReceiverSearch search;
    (void)search.discoverLocal(&list);
    int shown = 0;
    for (int i = 0; i < list.count(); ++i) {
        Receiver* rx = list.getReceiver(i);
        if (rx == nullptr || !rx->hasParameter(DISCOVERY_REQUEST))
            continue;
        const std::string model =
            printable(rx->enumToString(DEVICE_TYPE, rx->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->asShort()));
        const std::string ip = printable(rx->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString());
        const std::string mac = printable(rx->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString());
        std::printf("%d. %s\tIP address: %s\tMAC: %s\n", ++shown, model.c_str(), ip.c_str(), mac.c_str());
    }
    if (shown == 0)
        std::printf("No local receivers found.\n");
    for (int i = 0; i < list.count(); ++i) {
        Receiver* rx = list.getReceiver(i);
        if (rx != nullptr) {
            rx->disconnect();
            delete rx;
        }
    }
    return 0;
}
