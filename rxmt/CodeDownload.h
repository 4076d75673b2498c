// Firmware download: loads a code file into a receiver over the receiver's
// own UDP download protocol. One download runs at a time on a socket of its
// own, bound to the local port equal to the receiver's command port and
// sending to that port at the receiver's address.
//
// The downloader does not know the receiver object: the caller hands it the
// step that resets the receiver into download mode (and disconnects it), and
// may replace the pauses and the output so that the protocol runs alone.
#ifndef RXMT_CODEDOWNLOAD_H
#define RXMT_CODEDOWNLOAD_H

#include "core/UdpSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// File bytes carried by one data block, and the size of a data block packet.
const size_t CODE_BLOCK_BYTES = 1200;
const size_t CODE_PACKET_BYTES = 1212;
// The largest code file accepted. Blocks count 16-bit words, so a file must
// also have an even length.
const size_t CODE_FILE_MAX_BYTES = 99999;

// CRC-16 with polynomial 0x1021, initial value 0xFFFF, no reflection and no
// final XOR, over bytes taken most significant bit first.
uint16_t CRC16(const uint8_t* bytes, size_t length);

enum CodeFileResult {
    CODE_FILE_OK = 0,
    CODE_FILE_NO_PATH,      // no file name given
    CODE_FILE_OPEN_FAILED,  // missing or not readable
    CODE_FILE_NOT_REGULAR,  // a directory, device, pipe ...
    CODE_FILE_EMPTY,
    CODE_FILE_ODD_LENGTH,
    CODE_FILE_TOO_LARGE,    // more than CODE_FILE_MAX_BYTES
    CODE_FILE_READ_FAILED,
};

// Reads a whole code file into data (cleared unless the result is
// CODE_FILE_OK). Only regular files are read, and never more than
// CODE_FILE_MAX_BYTES + 1 bytes.
CodeFileResult readCodeFile(const char* path, std::vector<uint8_t>& data);

// Checks the receiver's address text (four decimal numbers) and command port
// (1-65535) of a download: true with the host-order address in destination,
// or false with the text to print in message.
bool checkDownloadTarget(const char* address, int port, uint32_t& destination, std::string& message);

// The lines printed for the receiver's answer to the download mode request:
// its download and application firmware versions and its CAM controller.
// Texts stop at the received length; control characters are replaced.
std::string describeModeReply(const uint8_t* reply, size_t length);

// The protocol's waits. The defaults are the real ones; tests shorten them.
struct CodeDownloadTiming {
    int modePauseMs = 10000;       // before each cycle of download mode requests
    int modeWaitMs = 10000;        // whole wait for the answer to one mode request
    int modeCycles = 3;            // cycles of up to 6 mode requests before giving up
    int blockPassMs = 1000;        // one receive pass while blocks and the start request go out
    int startPauseMs = 2000;       // before the start firmware request
    int startWaitMs = 10000;       // whole wait for the answer to one start request
    int afterStartPauseMs = 10000; // after the start firmware request
};

struct CodeDownloadHooks {
    // Resets the receiver into download mode and disconnects it. May be empty.
    std::function<void()> resetReceiver;
    // Pauses for the given milliseconds. Empty: a real sleep.
    std::function<void(int)> sleepMs;
    // Writes progress and outcome texts. Empty: standard output.
    std::function<void(const std::string&)> print;
};

class CodeDownload {
public:
    // localAddress is the host-order address the download socket binds to;
    // 0 binds every local address.
    explicit CodeDownload(CodeDownloadHooks hooks, CodeDownloadTiming timing = CodeDownloadTiming(),
                          uint32_t localAddress = 0);
    CodeDownload(const CodeDownload&) = delete;
    CodeDownload& operator=(const CodeDownload&) = delete;

    // Runs one download of the code file at path into the receiver at address
    // (dotted quad) whose command port is port. The file, the port, the
    // address and the local socket are checked before the receiver is reset;
    // any failure there sends nothing. Returns 1 when the receiver reported
    // the download complete, 0 otherwise; every outcome is printed.
    int DownLoad2(const char* path, const char* address, int port);

private:
    int CommandMode2();
    void Run2();
    int sendBlocks(const char* path, const std::vector<uint8_t>& code);
    int Send2(const uint8_t* request, size_t length, size_t minReply, int passMs, int64_t waitMs);
    int Receive(int64_t deadlineMs);
    int establishSocket(uint16_t port);
    void pause(int ms);
    void out(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static constexpr size_t REPLY_CAPACITY = 1500;

    CodeDownloadHooks m_hooks;
    CodeDownloadTiming m_timing;
    uint32_t m_localAddress;
    UdpSocket m_socket;
    uint32_t m_destination = 0;
    uint16_t m_port = 0;
    uint8_t m_reply[REPLY_CAPACITY + 1] = {};
    size_t m_replyLength = 0;
};

#endif
