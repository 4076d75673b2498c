#include "CodeDownload.h"

#include "core/ByteOrder.h"
#include "core/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const uint16_t TYPE_MODE = 2;
const uint16_t TYPE_START = 3;
const uint16_t TYPE_DATA = 6;

const size_t CONTROL_REQUEST_BYTES = 6;
const size_t MODE_REPLY_MIN = 2;  // the type word
const size_t BLOCK_REPLY_MIN = 6; // type, length, reply code
const size_t START_REPLY_MIN = 2; // the type word

const int SENDS_PER_REQUEST = 6;
const int PASSES_PER_WAIT = 300;
const int DATAGRAMS_PER_PASS = 100;
const int MAX_MODE_CYCLES = 100;

const uint16_t REPLY_ACCEPTED = 8000;
const uint16_t REPLY_COMPLETE = 8001;
const uint16_t REPLY_COMPLETE_CA = 8022;

struct ReplyText {
    uint16_t code;
    const char* text;
};

const ReplyText FAILURE_TEXTS[] = {
    {8002, "\nDownload failed: Session Error\n"},
    {8003, "\nDownload failed: Checksum Error\n"},
    {8004, "\nDownload failed: Program Error\n"},
    {8005, "\nDownload failed: File Size Error\n"},
    {8006, "\nDownload failed: Session Closed\n"},
    {8007, "\nDownload failed: EEPROM Write Protected\n"},
    {8012, "\nDownload failed: File Header Checksum Error\n"},
    {8013, "\nDownload failed: File Too Large\n"},
    {8014, "\nDownload failed: Timed Out\n"},
    {8021, "\nDownload failed: CA Controller Not Found\n"},
    {8023, "\nDownload failed!\n"},
    {8026, "\nDownload failed: Unsupported Device\n"},
    {8027, "\nDownload failed: Unauthorized Code Change\n"},
};

const char* const TIMEOUT_TEXT = "\nT8 timeout error.\n";
const char* const INVALID_FILE_TEXT = "\nInvalid code file provided for firmware update.\n";
// The receiver accepted every block without reporting the download complete.
const char* const INCOMPLETE_TEXT = "\nDownload failed!\n";

// Control request (download mode request: type 2; start firmware request:
// type 3), 6 bytes:
//   offset  width  order  meaning
//   0       2      BE     type
//   2       2      BE     length in words after this field: 1
//   4       2      BE     CRC16 of bytes 0-3
void buildControlRequest(uint8_t* out, uint16_t type)
{
    putU16be(out, type);
    putU16be(out + 2, 1);
    putU16be(out + 4, CRC16(out, 4));
}

// Data block packet, 1212 bytes:
//   offset  width  order  meaning
//   0       2      BE     type: 6
//   2       2      BE     length in words after this field: 604
//   4       2      BE     download session id, the same in every block
//   6       2      BE     sequence: block index from 0
//   8       2      BE     data length in words: the block's file bytes / 2
//   10      1200   -      the block's file bytes in file order, then zeros
//   1210    2      BE     CRC16 of bytes 0-1209
void buildDataBlock(uint8_t* out, const std::vector<uint8_t>& code, size_t index, uint16_t session)
{
    size_t offset = index * CODE_BLOCK_BYTES;
    size_t count = std::min(CODE_BLOCK_BYTES, code.size() - offset);
    std::fill(out, out + CODE_PACKET_BYTES, 0);
    putU16be(out, TYPE_DATA);
    putU16be(out + 2, static_cast<uint16_t>((CODE_PACKET_BYTES - 4) / 2));
    putU16be(out + 4, session);
    putU16be(out + 6, static_cast<uint16_t>(index));
    putU16be(out + 8, static_cast<uint16_t>(count / 2));
    std::copy(code.begin() + static_cast<std::ptrdiff_t>(offset),
              code.begin() + static_cast<std::ptrdiff_t>(offset + count), out + 10);
    putU16be(out + CODE_PACKET_BYTES - 2, CRC16(out, CODE_PACKET_BYTES - 2));
}

std::string vformat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string printable(const char* text)
{
    std::string result(text ? text : "");
    for (char& c : result) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return result;
}

// Mode reply texts are zero-terminated; a text is absent when its first two
// bytes are both zero (bytes past the received length count as zero).
bool textPresent(const uint8_t* reply, size_t length, size_t offset)
{
    if (offset >= length)
        return false;
    return reply[offset] != 0 || (offset + 1 < length && reply[offset + 1] != 0);
}

std::string textAt(const uint8_t* reply, size_t length, size_t offset)
{
    std::string text;
    for (size_t i = offset; i < length && reply[i] != 0; ++i)
        text.push_back(static_cast<char>(reply[i]));
    return printable(text.c_str());
}

} // namespace

uint16_t CRC16(const uint8_t* bytes, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            bool dataBit = ((bytes[i] >> bit) & 1) != 0;
            bool topBit = (crc & 0x8000) != 0;
            crc = static_cast<uint16_t>(crc << 1);
            if (topBit != dataBit)
                crc ^= 0x1021;
        }
    }
    return crc;
}

CodeFileResult readCodeFile(const char* path, std::vector<uint8_t>& data)
{
    data.clear();
    if (!path || !*path)
        return CODE_FILE_NO_PATH;
    switch (readRegularFile(path, CODE_FILE_MAX_BYTES, data)) {
    case REGULAR_FILE_OK: break;
    case REGULAR_FILE_OPEN_FAILED: return CODE_FILE_OPEN_FAILED;
    case REGULAR_FILE_NOT_REGULAR: return CODE_FILE_NOT_REGULAR;
    case REGULAR_FILE_TOO_LARGE: return CODE_FILE_TOO_LARGE;
    case REGULAR_FILE_READ_FAILED: return CODE_FILE_READ_FAILED;
    }
    if (data.empty())
        return CODE_FILE_EMPTY;
    if (data.size() % 2 != 0) {
        data.clear();
        return CODE_FILE_ODD_LENGTH;
    }
    return CODE_FILE_OK;
}

// Download mode reply (type 2); every field is optional up to the received
// length:
//   offset  width  order  meaning
//   0       2      BE     type: 2
//   4       -      text   version of the code-download firmware
//   10      -      text   version of the application firmware
//   74      2      BE     CAM controller word: 15 when a CAM controller is present
//   76      -      text   version of the CAM firmware
//   140     -      text   part ID of the CAM controller
//   172     -      text   CAM bootloader version, major part
//   188     -      text   CAM bootloader version, minor part
// Texts end at their first zero byte.
std::string describeModeReply(const uint8_t* reply, size_t length)
{
    std::string out = "\nCode Download Firmware: " + textAt(reply, length, 4) + "\n";
    if (textPresent(reply, length, 10))
        out += "Application Firmware: " + textAt(reply, length, 10) + "\n";
    else
        out += "Firmware: Not installed.\n";
    if (length >= 76 && getU16be(reply + 74) == 15) {
        if (textPresent(reply, length, 140))
            out += "CAM Controller: Part ID " + textAt(reply, length, 140) + "\n";
        else
            out += "CAM Controller: Unknown Part\n";
        if (textPresent(reply, length, 172)) {
            out += "CAM Bootloader: V" + textAt(reply, length, 172);
            if (textPresent(reply, length, 188))
                out += "." + textAt(reply, length, 188);
            out += "\n";
        } else {
            out += "CAM Bootloader: Version Unknown\n";
        }
        if (textPresent(reply, length, 76))
            out += "CAM Firmware: " + textAt(reply, length, 76) + "\n";
        else
            out += "CAM Firmware: Not installed.\n";
    } else {
        out += "CAM Controller: Not Detected.\n";
    }
    return out;
}

bool checkDownloadTarget(const char* address, int port, uint32_t& destination, std::string& message)
{
    char text[80];
    if (port < 1 || port > 65535) {
        std::snprintf(text, sizeof text, "\nERROR: Command Port (%d) is out of range.\n", port);
    } else if (!address || !parseIPv4(address, destination)) {
        std::snprintf(text, sizeof text, "\nERROR: Receiver address (%.20s) is invalid.\n",
                      printable(address).c_str());
    } else {
        return true;
    }
    message = text;
    return false;
}

CodeDownload::CodeDownload(CodeDownloadHooks hooks, CodeDownloadTiming timing, uint32_t localAddress)
    : m_hooks(std::move(hooks)), m_timing(timing), m_localAddress(localAddress)
{
}

void CodeDownload::out(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (m_hooks.print) {
        m_hooks.print(text);
    } else {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

void CodeDownload::pause(int ms)
{
    if (m_hooks.sleepMs)
        m_hooks.sleepMs(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int CodeDownload::DownLoad2(const char* path, const char* address, int port)
{
    if (!path || !*path) {
        out("You must provide a filename\n");
        return 0;
    }
    uint32_t destination = 0;
    std::string refusal;
    if (!checkDownloadTarget(address, port, destination, refusal)) {
        out("%s", refusal.c_str());
        return 0;
    }
    std::vector<uint8_t> code;
    switch (readCodeFile(path, code)) {
    case CODE_FILE_OK:
        break;
    case CODE_FILE_OPEN_FAILED:
        out("ERROR: Problem opening %s\n", path);
        return 0;
    case CODE_FILE_TOO_LARGE:
    case CODE_FILE_READ_FAILED:
        out("Error reading file: %s\n", path);
        return 0;
    default:
        out("%s", INVALID_FILE_TEXT);
        return 0;
    }

    m_destination = destination;
    m_port = static_cast<uint16_t>(port);
    if (establishSocket(m_port) != 0) {
        out("Cannot Create Socket = %d\n", -1);
        return 0;
    }
    out("\nStarting Code Download ...");
    int result = 0;
    if (CommandMode2() == 0)
        result = sendBlocks(path, code);
    m_socket.close();
    return result;
}

int CodeDownload::establishSocket(uint16_t port)
{
    int failure = 0;
    if (!m_socket.open())
        failure = 1;
    else if (!m_socket.setReuseAddress())
        failure = 6;
    else if (!m_socket.bind(m_localAddress, port))
        failure = 2;
    if (failure == 0)
        return 0;
    out("Failed to establish socket! : %d\n", failure);
    m_socket.close();
    return -1;
}

int CodeDownload::CommandMode2()
{
    if (m_hooks.resetReceiver)
        m_hooks.resetReceiver();
    uint8_t request[CONTROL_REQUEST_BYTES];
    buildControlRequest(request, TYPE_MODE);
    int cycles = std::min(std::max(m_timing.modeCycles, 1), MAX_MODE_CYCLES);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        pause(m_timing.modePauseMs);
        for (int send = 0; send < SENDS_PER_REQUEST; ++send) {
            if (Send2(request, sizeof request, MODE_REPLY_MIN, m_timing.modeWaitMs, m_timing.modeWaitMs) == 0) {
                out("%s", describeModeReply(m_reply, m_replyLength).c_str());
                out("Receiver Ready\n");
                out("Device is ready for code download.\n");
                return 0;
            }
        }
    }
    out("%s", TIMEOUT_TEXT);
    return -1;
}

int CodeDownload::sendBlocks(const char* path, const std::vector<uint8_t>& code)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    uint16_t session = static_cast<uint16_t>(std::rand() & 0xFFFF);
    out("Loading: %s .", path);

    // At most 84 blocks: the file size was checked.
    size_t blocks = (code.size() + CODE_BLOCK_BYTES - 1) / CODE_BLOCK_BYTES;
    int64_t blockWait = static_cast<int64_t>(m_timing.blockPassMs) * PASSES_PER_WAIT;
    uint8_t packet[CODE_PACKET_BYTES];
    for (size_t index = 0; index < blocks; ++index) {
        buildDataBlock(packet, code, index, session);
        if (Send2(packet, sizeof packet, BLOCK_REPLY_MIN, m_timing.blockPassMs, blockWait) != 0) {
            out("%s", TIMEOUT_TEXT);
            return 0;
        }
        // Data block reply (type 6):
        //   offset  width  order  meaning
        //   0       2      BE     type: 6
        //   4       2      BE     reply code
        uint16_t reply = getU16be(m_reply + 4);
        if (reply == REPLY_ACCEPTED)
            continue;
        if (reply == REPLY_COMPLETE || reply == REPLY_COMPLETE_CA) {
            out("\nDownload complete!\n");
            Run2();
            return 1;
        }
        for (const ReplyText& r : FAILURE_TEXTS) {
            if (r.code == reply) {
                out("%s", r.text);
                return 0;
            }
        }
        out("\nUnknown message reply: %d\n", reply);
        return 0;
    }
    out("%s", INCOMPLETE_TEXT);
    return 0;
}

void CodeDownload::Run2()
{
    pause(m_timing.startPauseMs);
    uint8_t request[CONTROL_REQUEST_BYTES];
    buildControlRequest(request, TYPE_START);
    out("Starting new firmware, Please wait ");
    bool answered = false;
    for (int send = 0; send < SENDS_PER_REQUEST && !answered; ++send)
        answered = Send2(request, sizeof request, START_REPLY_MIN, m_timing.blockPassMs, m_timing.startWaitMs) == 0;
    m_socket.close();
    pause(m_timing.afterStartPauseMs);
    out("%s", answered ? "\nReceiver Ready\n" : TIMEOUT_TEXT);
}

// Sends the request once and waits for the receiver's answer of the same type
// in up to 300 receive passes of passMs each, all within waitMs of the send.
// 0 when answered (the answer is in m_reply), 1 otherwise.
int CodeDownload::Send2(const uint8_t* request, size_t length, size_t minReply, int passMs, int64_t waitMs)
{
    m_socket.drain();
    m_socket.sendTo(request, length, m_destination, m_port);
    uint16_t type = getU16be(request);
    int64_t end = monotonicMs() + waitMs;
    for (int pass = 0; pass < PASSES_PER_WAIT; ++pass) {
        bool received = Receive(std::min(monotonicMs() + passMs, end)) == 0;
        out(".");
        if (received && m_replyLength >= minReply && getU16be(m_reply) == type)
            return 0;
        if (monotonicMs() >= end)
            break;
    }
    return 1;
}

// One receive pass: waits until deadlineMs for a datagram from the receiver's
// address and command port, skipping up to 100 others. 0 when one arrived.
int CodeDownload::Receive(int64_t deadlineMs)
{
    m_replyLength = 0;
    for (int i = 0; i < DATAGRAMS_PER_PASS; ++i) {
        uint32_t from = 0;
        uint16_t fromPort = 0;
        int n = m_socket.receiveUntil(m_reply, REPLY_CAPACITY, deadlineMs, &from, &fromPort);
        if (n < 0)
            return 1;
        if (from != m_destination || fromPort != m_port || static_cast<size_t>(n) > REPLY_CAPACITY)
            continue;
        if (n == 0)
            return 1;
        m_replyLength = static_cast<size_t>(n);
        return 0;
    }
    return 1;
}
