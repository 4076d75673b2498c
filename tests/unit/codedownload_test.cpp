/*
 * Tests a UDP firmware download against receivers simulated on loopback. FakeReceiver answers mode
 * (type 2), start (type 3) and code-block (type 6) datagrams from a thread, as a Script directs,
 * and records every datagram it got; download() runs CodeDownload::DownLoad2 with hooks that count
 * resets, record sleeps instead of waiting and collect printed text. Tests then compare the
 * result, text, sleeps and per-type datagram counts. Other tests check CRC16 values,
 * describeModeReply's report of a mode reply, a Python simulator process speaking the same
 * protocol, and updateFirmware's checks and new login through a CommandTestReceiver session.
 */
#include <gtest/gtest.h>

#include "CodeDownload.h"
#include "CommandTestReceiver.h"
#include "commands/FirmwareCommands.h"
#include "commands/Session.h"
#include "core/ByteOrder.h"
#include "core/UdpSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so the simulator runs with the test's environment.
extern char** environ;

namespace {

const uint32_t RECEIVER_ADDRESS = 0x7F000002; // 127.0.0.2: the simulated receiver
const uint32_t LOCAL_ADDRESS = 0x7F000003;    // 127.0.0.3: the download socket

using Bytes = std::vector<uint8_t>;

// Binding port 0 lets the kernel pick a port, so this is how tests learn it; returns 0 if
// getsockname fails.
uint16_t boundPort(const UdpSocket& socket)
{
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// File contents where every position differs from its neighbours and from
// the same position of the next block, so a misplaced byte shows.
Bytes codeImage(size_t size)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 131 + i / 251 + 1);
    return data;
}

// Datagrams shorter than two bytes give 0xFFFF, so they never match a type the tests count.
uint16_t typeOf(const Bytes& datagram) { return datagram.size() >= 2 ? getU16be(datagram.data()) : 0xFFFF; }

// The answer to a code block: type 6, the value 2, the result code, then CRC16 over the first six
// bytes.
Bytes blockReply(uint16_t code)
{
    Bytes reply(8);
    putU16be(&reply[0], 6);
    putU16be(&reply[2], 2);
    putU16be(&reply[4], code);
    putU16be(&reply[6], CRC16(reply.data(), 6));
    return reply;
}

// How the simulated receiver behaves in one download.
struct Script {
    // With no answer to type 2, the downloader keeps asking; the "silent receiver" case expects 18
    // such requests before it gives up.
    bool modeSilent = false;
    int silentFromBlock = -1;   // no answer to this block and the ones after it
    int codeBlock = -1;         // the block answered with code
    // The result sent for codeBlock in place of 8000.
    uint16_t code = 0;
    uint16_t lastCode = 8001;   // the answer to the last block of the image
    // No answer to the start request; the "start request unanswered" case expects 6 attempts and
    // still a result of 1.
    bool startSilent = false;
    bool shortReplies = false;  // blocks answered by 5-byte datagrams only
    bool strays = false;        // wrong answers come before each real block answer
};

// A receiver in download mode on 127.0.0.2, answering from a thread and
// recording every datagram it got.
class FakeReceiver {
public:
    // m_blocks rounds up, so a 3000-byte image counts three blocks, the last one partial.
    FakeReceiver(const Script& script, size_t imageSize) : m_script(script)
    {
        m_blocks = static_cast<int>((imageSize + CODE_BLOCK_BYTES - 1) / CODE_BLOCK_BYTES);
        // The download socket binds the same port number on LOCAL_ADDRESS, so
        // the port is taken where it is free there (other tests running
        // beside this one bind ports of 127.0.0.3 too).
        bool ok = false;
        // Each try has a probe let the kernel pick a port free on LOCAL_ADDRESS at that moment,
        // then binds the receiver socket to that number on its own address; another socket may
        // take the number in between, hence up to 20 tries.
        for (int attempt = 0; attempt < 20 && !ok; ++attempt) {
            UdpSocket probe;
            if (!probe.open() || !probe.bind(LOCAL_ADDRESS, 0))
                continue;
            const uint16_t port = boundPort(probe);
            // Closing first keeps a socket from a failed try from being reused in an unknown
            // state.
            m_socket.close();
            ok = m_socket.open() && m_socket.setReuseAddress() && m_socket.bind(RECEIVER_ADDRESS, port);
        }
        // The stray socket takes any port on the receiver address, so its datagrams come from a
        // port the downloader is not talking to.
        ok = ok && m_stray.open() && m_stray.bind(RECEIVER_ADDRESS, 0);
        EXPECT_TRUE(ok);
        m_port = boundPort(m_socket);
        // The thread starts only once both sockets are bound.
        m_thread = std::thread([this] { run(); });
    }
    ~FakeReceiver() { stop(); }

    uint16_t port() const { return m_port; }
    // Stops the thread after it took every datagram already queued.
    const std::vector<Bytes>& stop()
    {
        // The joinable check lets the destructor call stop again after a test already did; the
        // second call only returns the record.
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        return m_received;
    }

private:
    // Waits in 10 ms slices so it notices m_stop; once stop is seen it keeps taking datagrams with
    // no wait until none is queued, so everything sent before stop is recorded.
    void run()
    {
        uint8_t buffer[2048];
        for (;;) {
            bool stopping = m_stop.load();
            uint32_t from = 0;
            uint16_t fromPort = 0;
            int n = m_socket.receiveUntil(buffer, sizeof buffer, monotonicMs() + (stopping ? 0 : 10), &from,
                                          &fromPort);
            if (n < 0) {
                if (stopping)
                    return;
                continue;
            }
            // The copy is clamped to the buffer's size.
            m_received.emplace_back(buffer, buffer + std::min<size_t>(static_cast<size_t>(n), sizeof buffer));
            answer(m_received.back(), from, fromPort);
        }
    }

    void reply(const Bytes& datagram, uint32_t to, uint16_t port)
    {
        m_socket.sendTo(datagram.data(), datagram.size(), to, port);
    }

    // Answers by type; code packets are answered only at exactly CODE_PACKET_BYTES, so other type
    // 6 datagrams get nothing.
    void answer(const Bytes& request, uint32_t from, uint16_t port)
    {
        uint16_t type = typeOf(request);
        if (type == 2 && !m_script.modeSilent) {
            Bytes modeReply(20, 0);
            putU16be(&modeReply[0], 2);
            // The reply is 20 bytes, so nothing reaches offset 74 and the downloader prints the
            // CAM controller as not detected.
            std::memcpy(&modeReply[4], "1.05", 4);
            std::memcpy(&modeReply[10], "2.10", 4);
            reply(modeReply, from, port);
        } else if (type == 3 && !m_script.startSilent) {
            // The reply ends with 0xCDB1, the CRC16 value the CRC test lists for its first four
            // bytes.
            reply(Bytes{0x00, 0x03, 0x00, 0x01, 0xCD, 0xB1}, from, port);
        } else if (type == 6 && request.size() == CODE_PACKET_BYTES) {
            // The word at offset 6 is the block index counted from 0, as
            // SendsTheWholeFileInByteExactBlocks checks.
            int sequence = getU16be(&request[6]);
            // Dropping this block and every later one leaves the downloader waiting until it times
            // out.
            if (m_script.silentFromBlock >= 0 && sequence >= m_script.silentFromBlock)
                return;
            if (m_script.shortReplies) {
                // Five bytes are too short to hold a result code, so the downloader times out on
                // block 0.
                reply(Bytes{0x00, 0x06, 0x00, 0x02, 0x1F}, from, port);
                return;
            }
            // Four answers the downloader must ignore come first: 8023, a failure code, from the
            // stray port; the same with type 2; a five-byte reply; and an empty datagram. The case
            // still completes, so none was taken as the verdict.
            if (m_script.strays) {
                Bytes other = blockReply(8023);
                m_stray.sendTo(other.data(), other.size(), from, port); // from another port
                Bytes wrongType = blockReply(8023);
                putU16be(&wrongType[0], 2);
                reply(wrongType, from, port);
                reply(Bytes{0x00, 0x06, 0x00, 0x02, 0x1F}, from, port);
                reply(Bytes{}, from, port);
            }
            // Every block gets 8000 except the scripted one and the last; if codeBlock is also the
            // last block, the scripted code wins.
            uint16_t code = 8000;
            if (sequence == m_script.codeBlock)
                code = m_script.code;
            else if (sequence == m_blocks - 1)
                code = m_script.lastCode;
            reply(blockReply(code), from, port);
        }
    }

    Script m_script;
    int m_blocks = 0;
    UdpSocket m_socket;
    UdpSocket m_stray;
    uint16_t m_port = 0;
    // Set by the test thread and read by the receiver thread, hence atomic.
    std::atomic<bool> m_stop{false};
    // Written only by the receiver thread; tests read it through stop(), after the join.
    std::vector<Bytes> m_received;
    std::thread m_thread;
};

// Creates a unique directory under /tmp and removes it with everything inside when destroyed,
// ignoring errors; if mkdtemp fails the test fails and paths point into a directory that does not
// exist.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/codedownload.XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_path = made ? made : "/nonexistent";
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // The stream is closed when file returns, so the data is on disk before the path is used.
    std::string file(const std::string& name, const Bytes& data) const
    {
        std::string path = m_path + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }
    // Builds a path inside the directory without creating anything, for missing files and special
    // files.
    std::string path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

CodeDownloadTiming fastTiming()
{
    // The pauses keep their real values: they go to the recording sleep.
    CodeDownloadTiming timing;
    // Shorter reply waits make each timeout case end well inside the 10-second bound checked in
    // EndsOnTheReceiversVerdict.
    timing.modeWaitMs = 100;
    timing.blockPassMs = 2;
    timing.startWaitMs = 100;
    return timing;
}

struct Outcome {
    // Stays -1 unless DownLoad2 returned.
    int result = -1;
    std::string output;
    std::vector<int> sleeps;
    int resets = 0;
};

// The downloader binds LOCAL_ADDRESS on the given port, which is why FakeReceiver picks a port
// number free there; the hooks only count, record or collect.
Outcome download(const std::string& path, const char* address, int port, const CodeDownloadTiming& timing)
{
    Outcome outcome;
    CodeDownloadHooks hooks;
    hooks.resetReceiver = [&outcome] { ++outcome.resets; };
    hooks.sleepMs = [&outcome](int ms) { outcome.sleeps.push_back(ms); };
    hooks.print = [&outcome](const std::string& text) { outcome.output += text; };
    CodeDownload downloader(hooks, timing, LOCAL_ADDRESS);
    outcome.result = downloader.DownLoad2(path.c_str(), address, port);
    return outcome;
}

int countType(const std::vector<Bytes>& datagrams, uint16_t type)
{
    int n = 0;
    for (const Bytes& d : datagrams)
        n += typeOf(d) == type ? 1 : 0;
    return n;
}

// Each text must appear after the end of the one before it; the check stops at the first missing
// text so later texts do not add false failures.
void expectInOrder(const std::string& output, std::initializer_list<const char*> texts)
{
    size_t at = 0;
    for (const char* text : texts) {
        size_t found = output.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: [" << text << "] in:\n" << output;
        if (found == std::string::npos)
            return;
        at = found + std::strlen(text);
    }
}

// Also fails when the output is shorter than the ending, before compare could be misused.
void expectEnding(const std::string& output, const std::string& ending)
{
    EXPECT_TRUE(output.size() >= ending.size() && output.compare(output.size() - ending.size(), ending.size(), ending) == 0)
        << "does not end with [" << ending << "]:\n" << output;
}

TEST(CRC16, PublishedAndProtocolVectors)
{
    struct Case {
        Bytes input;
        uint16_t crc;
    };
    const char* digits = "123456789";
    const Case cases[] = {
        // CRC-16/IBM-3740 check value (Greg Cook's CRC catalogue).
        {Bytes(digits, digits + 9), 0x29B1},
        {Bytes{}, 0xFFFF},
        {Bytes{'A'}, 0xB915},
        {Bytes{0x00, 0x02, 0x00, 0x01}, 0xFA81}, // download mode request
        {Bytes{0x00, 0x03, 0x00, 0x01}, 0xCDB1}, // start firmware request
    };
    // The empty input gives 0xFFFF, the CRC's initial value, as no byte changes it.
    for (const Case& c : cases)
        EXPECT_EQ(CRC16(c.input.data(), c.input.size()), c.crc) << "input of " << c.input.size() << " bytes";
}

// For each size the receiver must get the mode request, one full-size packet per block, then the
// start request: blocks + 2 datagrams. 99998 is the largest accepted size, since 99999 is refused
// as odd and 100000 as too large.
TEST(CodeDownload, SendsTheWholeFileInByteExactBlocks)
{
    // One partial block, an exact multiple of a block, and the largest file.
    for (size_t size : {size_t(1000), size_t(2400), size_t(99998)}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        TempDir dir;
        Bytes image = codeImage(size);
        std::string path = dir.file("code.bin", image);
        FakeReceiver receiver(Script(), size);
        Outcome outcome = download(path, "127.0.0.2", receiver.port(), fastTiming());
        const std::vector<Bytes>& got = receiver.stop();

        EXPECT_EQ(outcome.result, 1) << outcome.output;
        EXPECT_EQ(outcome.resets, 1);
        // The pauses, in order, as passed to the recording hook.
        EXPECT_EQ(outcome.sleeps, (std::vector<int>{10000, 2000, 10000}));
        expectInOrder(outcome.output, {"\nStarting Code Download ...", "\nCode Download Firmware: 1.05\n",
                                       "Application Firmware: 2.10\nCAM Controller: Not Detected.\n",
                                       "Receiver Ready\nDevice is ready for code download.\n",
                                       ("Loading: " + path + " .").c_str(), "\nDownload complete!\n",
                                       "Starting new firmware, Please wait ", "\nReceiver Ready\n"});

        size_t blocks = (size + CODE_BLOCK_BYTES - 1) / CODE_BLOCK_BYTES;
        ASSERT_EQ(got.size(), blocks + 2);
        EXPECT_EQ(got.front(), (Bytes{0x00, 0x02, 0x00, 0x01, 0xFA, 0x81}));
        EXPECT_EQ(got.back(), (Bytes{0x00, 0x03, 0x00, 0x01, 0xCD, 0xB1}));
        // The session word comes from the first code packet, guarded against a short datagram;
        // every packet must carry the same one.
        uint16_t session = got[1].size() > 5 ? getU16be(&got[1][4]) : 0;
        for (size_t i = 0; i < blocks; ++i) {
            const Bytes& p = got[i + 1];
            SCOPED_TRACE("block " + std::to_string(i));
            // Per-packet layout: type 6, 604, session, block index, count / 2, payload from offset
            // 10, zero padding up to 1210, then CRC16 of the first 1210 bytes; e.g. a 1000-byte
            // file gives 500 at offset 8 and zeros from 1010 to 1209.
            ASSERT_EQ(p.size(), CODE_PACKET_BYTES);
            size_t offset = i * CODE_BLOCK_BYTES;
            size_t count = std::min(CODE_BLOCK_BYTES, size - offset);
            EXPECT_EQ(getU16be(&p[0]), 6);
            EXPECT_EQ(getU16be(&p[2]), 604);
            EXPECT_EQ(getU16be(&p[4]), session);
            EXPECT_EQ(getU16be(&p[6]), i);
            EXPECT_EQ(getU16be(&p[8]), count / 2);
            EXPECT_TRUE(std::equal(image.begin() + offset, image.begin() + offset + count, p.begin() + 10));
            EXPECT_TRUE(std::all_of(p.begin() + 10 + count, p.begin() + 1210, [](uint8_t b) { return b == 0; }));
            EXPECT_EQ(getU16be(&p[1210]), CRC16(p.data(), 1210));
        }
    }
}

// Each case downloads a 3000-byte image, three blocks, against one script and checks the result, a
// printed text, the final text and how many type 2, 6 and 3 datagrams arrived; the reset happens
// once in every case.
TEST(CodeDownload, EndsOnTheReceiversVerdict)
{
    struct Case {
        const char* name;
        Script script;
        int result;
        const char* text;   // printed
        const char* ending; // ends the output
        int modes, blocks, starts;
    };
    // Starts from the default Script and applies one change, so each case states only what
    // differs.
    auto script = [](auto change) {
        Script s;
        change(s);
        return s;
    };
    const char* const ready = "\nReceiver Ready\n";
    const char* const timeout = "\nT8 timeout error.\n";
    // The counts trace each ending: a checksum error on block 1 stops after two packets, a silent
    // block 1 likewise, short replies after one, and an unanswered start still returns 1 after six
    // start requests.
    const Case cases[] = {
        {"completion on the last block", Script(), 1, "\nDownload complete!\n", ready, 1, 3, 1},
        {"completion code 8022", script([](Script& s) { s.lastCode = 8022; }), 1, "\nDownload complete!\n", ready,
         1, 3, 1},
        {"checksum error on block 1", script([](Script& s) { s.codeBlock = 1; s.code = 8003; }), 0, "Loading: ",
         "\nDownload failed: Checksum Error\n", 1, 2, 0},
        {"every block accepted, never completed", script([](Script& s) { s.lastCode = 8000; }), 0, "Loading: ",
         "\nDownload failed!\n", 1, 3, 0},
        {"silent receiver", script([](Script& s) { s.modeSilent = true; }), 0, "\nStarting Code Download ...",
         timeout, 18, 0, 0},
        {"silent from block 1", script([](Script& s) { s.silentFromBlock = 1; }), 0, "Loading: ", timeout, 1, 2, 0},
        {"replies too short to hold a code", script([](Script& s) { s.shortReplies = true; }), 0, "Loading: ",
         timeout, 1, 1, 0},
        {"start request unanswered", script([](Script& s) { s.startSilent = true; }), 1, "\nDownload complete!\n",
         timeout, 1, 3, 6},
        {"stray datagrams ignored", script([](Script& s) { s.strays = true; }), 1, "\nDownload complete!\n", ready,
         1, 3, 1},
    };
    const size_t size = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("code.bin", codeImage(size));
        FakeReceiver receiver(c.script, size);
        int64_t started = monotonicMs();
        Outcome outcome = download(path, "127.0.0.2", receiver.port(), fastTiming());
        const std::vector<Bytes>& got = receiver.stop();
        // The whole case must end within 10 seconds, which holds only if the shortened reply waits
        // are used.
        EXPECT_LT(monotonicMs() - started, 10000);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.output.find(c.text), std::string::npos) << outcome.output;
        expectEnding(outcome.output, c.ending);
        EXPECT_EQ(countType(got, 2), c.modes);
        EXPECT_EQ(countType(got, 6), c.blocks);
        EXPECT_EQ(countType(got, 3), c.starts);
        EXPECT_EQ(outcome.resets, 1);
    }
}

// Each code put on block 0 of a 2400-byte image stops the download after that single packet with
// its own text; codes missing from the table, 0 included, are printed as an unknown reply with the
// number.
TEST(CodeDownload, FailureCodesStopAtTheirBlockWithTheirText)
{
    struct Case {
        uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        {8002, "\nDownload failed: Session Error\n"},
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
        {8008, "\nUnknown message reply: 8008\n"},
        {0, "\nUnknown message reply: 0\n"},
    };
    // One file serves all cases, since only the receiver's answer changes.
    TempDir dir;
    std::string path = dir.file("code.bin", codeImage(2400));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Script script;
        script.codeBlock = 0;
        script.code = c.code;
        FakeReceiver receiver(script, 2400);
        Outcome outcome = download(path, "127.0.0.2", receiver.port(), fastTiming());
        const std::vector<Bytes>& got = receiver.stop();
        EXPECT_EQ(outcome.result, 0);
        expectEnding(outcome.output, c.text);
        EXPECT_EQ(countType(got, 6), 1);
        EXPECT_EQ(countType(got, 3), 0);
    }
}

// Every case fails before resetReceiver is called: result 0, the exact output, no sleeps, and
// nothing reaches the receiver.
TEST(CodeDownload, RefusesBadInputBeforeTheResetAndSendsNothing)
{
    TempDir dir;
    const std::string valid = dir.file("valid.bin", codeImage(1200));
    const std::string missing = dir.path("missing.bin");
    const std::string empty = dir.file("empty.bin", Bytes());
    const std::string odd = dir.file("odd.bin", codeImage(99999));
    const std::string large = dir.file("large.bin", codeImage(100000));
    const std::string directory = dir.path("folder");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string fifo = dir.path("fifo");
    // Like the directory, a FIFO is not a regular file and is reported as invalid; the case ends
    // only if the downloader does not wait on it for a writer.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string invalid = "\nInvalid code file provided for firmware update.\n";

    struct Case {
        const char* name;
        std::string path;
        const char* address;
        int port; // -1: the receiver's port
        bool portInUse;
        std::string output;
    };
    const Case cases[] = {
        {"no file name", "", "127.0.0.2", -1, false, "You must provide a filename\n"},
        {"missing file", missing, "127.0.0.2", -1, false, "ERROR: Problem opening " + missing + "\n"},
        {"empty file", empty, "127.0.0.2", -1, false, invalid},
        {"odd length", odd, "127.0.0.2", -1, false, invalid},
        {"100000 bytes", large, "127.0.0.2", -1, false, "Error reading file: " + large + "\n"},
        {"directory", directory, "127.0.0.2", -1, false, invalid},
        {"fifo", fifo, "127.0.0.2", -1, false, invalid},
        {"port 0", valid, "127.0.0.2", 0, false, "\nERROR: Command Port (0) is out of range.\n"},
        {"port 65536", valid, "127.0.0.2", 65536, false, "\nERROR: Command Port (65536) is out of range.\n"},
        {"bad address", valid, "127.0.0.0x2", -1, false, "\nERROR: Receiver address (127.0.0.0x2) is invalid.\n"},
        {"port in use", valid, "127.0.0.2", -1, true, "Failed to establish socket! : 2\nCannot Create Socket = -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A receiver runs even here so that receiver.stop().empty() proves nothing was sent.
        FakeReceiver receiver(Script(), 1200);
        UdpSocket blocker;
        if (c.portInUse) {
            ASSERT_TRUE(blocker.open());
            // Taking the receiver's port number on LOCAL_ADDRESS first makes the downloader's own
            // bind fail.
            ASSERT_TRUE(blocker.bind(LOCAL_ADDRESS, receiver.port()));
        }
        // A port of -1 in the table stands for the receiver's own port.
        Outcome outcome = download(c.path, c.address, c.port < 0 ? receiver.port() : c.port, fastTiming());
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.resets, 0);
        EXPECT_TRUE(outcome.sleeps.empty());
        EXPECT_TRUE(receiver.stop().empty());
    }
}

// The buffer is always 206 zero bytes of type 2 with texts at fixed offsets and, for CAM cases, 15
// at offset 74; only the first length bytes count. E.g. length 13 keeps bytes 10 to 12 of "2.10",
// printing "2.1", and length 75 leaves the word at 74 unreceived, so no CAM controller is
// reported.
TEST(DescribeModeReply, PrintsVersionsAndCamControllerWithinTheReceivedBytes)
{
    struct Text {
        size_t offset;
        const char* text;
    };
    struct Case {
        const char* name;
        size_t length;
        bool cam;
        std::vector<Text> texts;
        std::string expected;
    };
    const Case cases[] = {
        {"CAM with every text", 206, true,
         {{4, "1.05"}, {10, "2.10"}, {76, "C7"}, {140, "PIC18"}, {172, "3"}, {188, "4"}},
         "\nCode Download Firmware: 1.05\nApplication Firmware: 2.10\nCAM Controller: Part ID PIC18\n"
         "CAM Bootloader: V3.4\nCAM Firmware: C7\n"},
        {"CAM, bootloader minor part absent", 206, true, {{4, "1.05"}, {10, "2.10"}, {172, "3"}},
         "\nCode Download Firmware: 1.05\nApplication Firmware: 2.10\nCAM Controller: Unknown Part\n"
         "CAM Bootloader: V3\nCAM Firmware: Not installed.\n"},
        {"CAM without texts", 206, true, {{4, "1.05"}},
         "\nCode Download Firmware: 1.05\nFirmware: Not installed.\nCAM Controller: Unknown Part\n"
         "CAM Bootloader: Version Unknown\nCAM Firmware: Not installed.\n"},
        {"no CAM controller", 206, false, {{4, "1.05"}, {10, "2.10"}, {76, "C7"}},
         "\nCode Download Firmware: 1.05\nApplication Firmware: 2.10\nCAM Controller: Not Detected.\n"},
        {"texts cut at the received length", 13, false, {{4, "1.05"}, {10, "2.10"}},
         "\nCode Download Firmware: 1.05\nApplication Firmware: 2.1\nCAM Controller: Not Detected.\n"},
        {"CAM word not received", 75, true, {{4, "1.05"}},
         "\nCode Download Firmware: 1.05\nFirmware: Not installed.\nCAM Controller: Not Detected.\n"},
        {"control characters replaced", 206, false, {{4, "\x1b[2J"}, {10, "a\rb"}},
         "\nCode Download Firmware: ?[2J\nApplication Firmware: a?b\nCAM Controller: Not Detected.\n"},
        {"type word only", 2, false, {},
         "\nCode Download Firmware: \nFirmware: Not installed.\nCAM Controller: Not Detected.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply(206, 0);
        putU16be(&reply[0], 2);
        if (c.cam)
            putU16be(&reply[74], 15);
        for (const Text& t : c.texts)
            std::memcpy(&reply[t.offset], t.text, std::strlen(t.text));
        EXPECT_EQ(describeModeReply(reply.data(), c.length), c.expected);
    }
}

// The simulator script of tests/sim, run as its own process.
class Simulator {
public:
    // Ends and reaps the child even when an assertion left the test early.
    ~Simulator() { stop(); }

    // Starts fwsim.py with the given options; the port it bound, or 0.
    uint16_t start(const std::string& script, const std::vector<std::string>& options)
    {
        // The child's stdout goes into this pipe; its first line, "READY" and a port, gives the
        // port it bound, since --port 0 lets it choose.
        int fds[2];
        if (pipe(fds) != 0)
            return 0;
        m_out = fds[0];
        std::vector<std::string> args = {"python3", script, "--address", "127.0.0.2", "--port", "0",
                                         "--timeout", "30"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child gets the write end as stdout and closes both original descriptors, so only
        // stdout holds the pipe open in the child.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        int rc = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's write end lets read report end of file if the child exits before
        // printing its line.
        close(fds[1]);
        if (rc != 0) {
            m_pid = -1;
            return 0;
        }
        std::string line;
        int64_t deadline = monotonicMs() + 10000;
        // Reads a byte at a time so nothing past the first line is consumed, polling in 100 ms
        // steps for up to 10 seconds.
        while (line.find('\n') == std::string::npos && monotonicMs() < deadline) {
            pollfd pfd = {m_out, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0)
                continue;
            char c;
            if (read(m_out, &c, 1) != 1)
                break;
            line.push_back(c);
        }
        unsigned port = 0;
        // A missing line, any other text or a port above 65535 gives 0, which the test treats as
        // failure.
        if (std::sscanf(line.c_str(), "READY %u", &port) != 1 || port > 65535)
            return 0;
        return static_cast<uint16_t>(port);
    }

    void stop()
    {
        if (m_pid > 0) {
            // SIGTERM, then waitpid, so no unreaped child outlives the case.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// Each line of the record holds one datagram as pairs of hex digits; a trailing odd digit is
// ignored.
std::vector<Bytes> readRecord(const std::string& path)
{
    std::vector<Bytes> datagrams;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Bytes d;
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            d.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        datagrams.push_back(d);
    }
    return datagrams;
}

TEST(FirmwareSimulator, AnswersADownloadAsConfigured)
{
    // The script sits in tests/sim beside this file's directory, found from __FILE__.
    const std::filesystem::path script =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "sim" / "fwsim.py";
    // Skips when the script or python3 is absent instead of failing.
    if (!std::filesystem::exists(script) || std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 or " << script << " not available";

    struct Case {
        const char* name;
        std::vector<std::string> options;
        int result;
        const char* text;
        int blocks;
        int starts;
    };
    const Case cases[] = {
        {"whole download", {"--image-size", "2500"}, 1, "\nReceiver Ready\n", 3, 1},
        {"checksum error on block 1", {"--image-size", "2500", "--bad-crc-block", "1"}, 0,
         "\nDownload failed: Checksum Error\n", 2, 0},
        {"silent from block 2", {"--image-size", "2500", "--silent-from-block", "2"}, 0, "\nT8 timeout error.\n", 3,
         0},
    };
    const Bytes image = codeImage(2500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("code.bin", image);
        std::string record = dir.path("record.txt");
        std::vector<std::string> options = c.options;
        options.push_back("--record");
        options.push_back(record);
        Simulator sim;
        uint16_t port = sim.start(script.string(), options);
        ASSERT_NE(port, 0);
        Outcome outcome = download(path, "127.0.0.2", port, fastTiming());
        sim.stop();
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.output.find(c.text), std::string::npos) << outcome.output;

        std::vector<Bytes> got = readRecord(record);
        EXPECT_EQ(countType(got, 6), c.blocks);
        EXPECT_EQ(countType(got, 3), c.starts);
        if (c.result == 1) {
            Bytes loaded;
            for (const Bytes& d : got)
                if (typeOf(d) == 6 && d.size() == CODE_PACKET_BYTES)
                    loaded.insert(loaded.end(), d.begin() + 10, d.begin() + 10 + 2 * getU16be(&d[8]));
            EXPECT_EQ(loaded, image);
        }
    }
}

class UpdateFirmwareCommand : public ::testing::Test {
protected:
    // Leaves no session behind for the next test.
    void TearDown() override { endSession(); }

    // A logged-in receiver that offers the download, at 127.0.0.2 with the
    // given command port.
    CommandTestReceiver& install(const std::string& port, bool offersDownload = true)
    {
        // Both words are read-only; adding NETWORK_CODE_DOWNLOAD_2 makes the model offer the
        // download.
        std::vector<TestReceiver::Word> words = {{RECEIVER_IP, CommandTestReceiver::RO},
                                                 {COMMAND_PORT, CommandTestReceiver::RO}};
        if (offersDownload)
            words.push_back({NETWORK_CODE_DOWNLOAD_2, CommandTestReceiver::RO});
        CommandTestReceiver& rx = installLoggedIn(words);
        rx.setCurrent({{RECEIVER_IP, "127.0.0.2"}, {COMMAND_PORT, port}});
        return rx;
    }

    // Sleeps go to m_sleeps and the downloader binds LOCAL_ADDRESS; capture returns the printed
    // text and stores the command's return value in result.
    int run(const std::string& path, std::string& output)
    {
        FirmwareUpdateOptions options;
        options.timing = fastTiming();
        options.sleepMs = [this](int ms) { m_sleeps.push_back(ms); };
        options.localAddress = LOCAL_ADDRESS;
        int result = 0;
        output = capture([&] { return updateFirmware(path.c_str(), options); }, result);
        return result;
    }

    std::vector<int> m_sleeps;
};

// Every case returns -1 before any datagram is sent or any pause taken, and the login state is
// left as it was.
TEST_F(UpdateFirmwareCommand, ChecksEverythingBeforeTouchingTheReceiver)
{
    TempDir dir;
    const std::string valid = dir.file("valid.bin", codeImage(1200));
    const std::string odd = dir.file("odd.bin", codeImage(1201));
    const std::string validating = "Please wait, validating Code Download Parameters ...\n";
    const std::string invalid = "\nInvalid code file provided for firmware update.\n";
    struct Case {
        const char* name;
        bool loggedIn;
        bool offersDownload;
        std::string path;
        const char* port; // null: the simulated receiver's port
        std::string output;
    };
    const Case cases[] = {
        {"not logged in", false, true, valid, nullptr,
         "\nError: Not logged in to any device.  Use LOGIN command.\n"},
        {"model without the download", true, false, valid, nullptr,
         validating + "\nCommand not available for this receiver model.\n"},
        {"missing file", true, true, dir.path("missing.bin"), nullptr, validating + invalid},
        {"odd length", true, true, odd, nullptr, validating + invalid},
        {"no command port", true, true, valid, "0", validating + "\nERROR: Command Port (0) is out of range.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiver receiver(Script(), 1200);
        // The "0" case passes a literal port so the range check fails; the others use the fake
        // receiver's real port.
        if (c.loggedIn)
            install(c.port ? c.port : std::to_string(receiver.port()), c.offersDownload);
        std::string output;
        EXPECT_EQ(run(c.path, output), -1);
        EXPECT_EQ(output, c.output);
        EXPECT_TRUE(receiver.stop().empty());
        EXPECT_TRUE(m_sleeps.empty());
        EXPECT_EQ(session().loggedIn(), c.loggedIn);
        // Ends the session so the next case starts logged out.
        endSession();
    }
}

TEST_F(UpdateFirmwareCommand, LogsInAgainWhateverTheDownloadsOutcome)
{
    struct Case {
        const char* name;
        Script script;
        const char* outcome;
        int starts;
        std::vector<int> sleeps;
    };
    Script checksumError;
    checksumError.codeBlock = 0;
    checksumError.code = 8003;
    // The complete case records four pauses where DownLoad2 alone recorded three in
    // SendsTheWholeFileInByteExactBlocks; the checksum case stops after two.
    const Case cases[] = {
        {"download complete", Script(), "\nDownload complete!\n", 1, {10000, 10000, 2000, 10000}},
        {"checksum error", checksumError, "\nDownload failed: Checksum Error\n", 0, {10000, 10000}},
    };
    TempDir dir;
    const std::string path = dir.file("code.bin", codeImage(2400));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sleeps.clear();
        FakeReceiver receiver(c.script, 2400);
        install(std::to_string(receiver.port()));
        std::string output;
        // Nothing answers the new login's query, so the command ends not
        // logged in.
        EXPECT_EQ(run(path, output), -1);
        const std::vector<Bytes>& got = receiver.stop();
        expectInOrder(output, {"Please wait, validating Code Download Parameters ...\n",
                               ("ip=127.0.0.2, cmd_port=" + std::to_string(receiver.port()) + "\n").c_str(),
                               "\nStarting Code Download ...", c.outcome,
                               "Unable to communicate with receiver at IP address 127.0.0.2"});
        expectEnding(output, "\nError: Not logged in to any device.  Use LOGIN command.\n");
        EXPECT_EQ(m_sleeps, c.sleeps);
        // One mode request in both cases; the start request is sent only after a complete
        // download.
        EXPECT_EQ(countType(got, 2), 1);
        EXPECT_EQ(countType(got, 3), c.starts);
        EXPECT_FALSE(session().loggedIn());
    }
}

} // namespace
