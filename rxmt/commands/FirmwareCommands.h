// The firmware update command: loads a code file into the current receiver,
// logs in to it again and shows its device screen.
#ifndef RXMT_COMMANDS_FIRMWARECOMMANDS_H
#define RXMT_COMMANDS_FIRMWARECOMMANDS_H

#include <cstdint>
#include <functional>

#include "CodeDownload.h"

// Everything is checked before the receiver is touched: the login, the link,
// the model's NETWORK_CODE_DOWNLOAD_2, the code file (a regular file of 1 to
// 99999 bytes of even length), the receiver's address and command port. A
// failed download still ends with the new login. 0, or -1 when a check or
// the new login failed.
int updateFirmware_command(const char* path);

// The command with the download's waits and pauses, its socket's local
// address and the pause before the download (through sleepMs) given.
struct FirmwareUpdateOptions {
    CodeDownloadTiming timing;
    std::function<void(int)> sleepMs;  // empty: real sleeps
    uint32_t localAddress = 0;
};
int updateFirmware(const char* path, const FirmwareUpdateOptions& options);

#endif
