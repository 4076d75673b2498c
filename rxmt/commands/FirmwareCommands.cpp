#include "commands/FirmwareCommands.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommonSteps.h"
#include "commands/LoginCommands.h"
#include "commands/ScreenCommands.h"
#include "commands/Session.h"
#include "core/Password.h"
#include "core/Receiver.h"

namespace {

// The pause between the checks and the download.
constexpr int kBeforeDownloadMs = 10000;
// The new login's query waits as long as a switch-mode login does: a
// receiver that has just started its new firmware is not answering within a
// few milliseconds.
constexpr int kLoginWaitMs = 1000;
constexpr int kStatusTries = 6;

const char* const kInvalidCodeFile = "\nInvalid code file provided for firmware update.\n";

// The remembered password, copied before the new login wipes it.
struct PasswordCopy {
    char text[Session::PASSWORD_SIZE] = {};
    ~PasswordCopy() { secureWipe(text, sizeof text); }
};

}  // namespace

int updateFirmware(const char* path, const FirmwareUpdateOptions& options)
{
    beginCommand();
    Receiver* rx = loginTest();
    if (rx == nullptr || !livenessTest(*rx))
        return -1;
    std::printf("Please wait, validating Code Download Parameters ...\n");
    if (!governingParameterTest(*rx, NETWORK_CODE_DOWNLOAD_2))
        return -1;
    std::vector<uint8_t> code;
    if (readCodeFile(path, code) != CODE_FILE_OK) {
        std::printf("%s", kInvalidCodeFile);
        return -1;
    }

    const std::string address = rx->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString();
    const int port = static_cast<uint16_t>(rx->getParameter(COMMAND_PORT, CURRENT_PARAMETERS)->asShort());
    uint32_t destination = 0;
    std::string refusal;
    if (!checkDownloadTarget(address.c_str(), port, destination, refusal)) {
        std::printf("%s", refusal.c_str());
        return -1;
    }
    // The receiver keeps no readable password: log in again with the one
    // this login was accepted with.
    PasswordCopy password;
    const char* remembered = session().password();
    const size_t length = strnlen(remembered, sizeof password.text - 1);
    std::memcpy(password.text, remembered, length);

    std::printf("ip=%s, cmd_port=%d\n", address.c_str(), port);
    std::fflush(stdout);
    if (options.sleepMs)
        options.sleepMs(kBeforeDownloadMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kBeforeDownloadMs));

    CodeDownloadHooks hooks;
    hooks.resetReceiver = [rx] {
        (void)rx->reset();
        rx->disconnect();
    };
    hooks.sleepMs = options.sleepMs;
    CodeDownload downloader(hooks, options.timing, options.localAddress);
    const bool downloaded = downloader.DownLoad2(path, address.c_str(), port) != 0;

    const int login = login_command(address.c_str(), kLoginWaitMs, true, password.text);
    if (Receiver* again = session().hdev()) {
        for (int i = 0; i < kStatusTries && !again->getStatus(); ++i) {
        }
    }
    rx = loginTest();
    if (rx == nullptr || !livenessTest(*rx))
        return -1;
    refreshStatus(*rx);
    refreshSettings(*rx);
    (void)showdevice_command();
    // A refused download is a failure even when the receiver answers again.
    return (login < 0 || !downloaded) ? -1 : 0;
}

int updateFirmware_command(const char* path)
{
    return updateFirmware(path, FirmwareUpdateOptions());
}
