// Firmware download end to end: the built rxmt run with -updatefirmware
// against a simulated T8S2 receiver that takes the download after its reset
// (rxsim.py --firmware-download). The program's download socket is bound to
// the command port on every local address, beside the simulator's socket on
// its own address and the same port. The protocol keeps its real pauses
// (about half a minute per download), so there are only two cases.
#include "Harness.h"
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const char kAddress[] = "127.0.0.6";
const char kPassword[] = "fwpass01";

const SimConfig kReceiver = t8Receiver("T8VS2", "02-48-17-c0-00-06", kPassword).merge(firmwareVersions());

const char kDeviceScreen[] =
    "\n\tDevice Type:\tT8VS2\n\tMAC Address:\t02-48-17-c0-00-06\n\tDSP Firmware:\tVer. 3, Rev. 1 Minor Rev. 7"
    "\n\tFPGA Firmware:\tVer. 4, Rev. 5\n";

// Two full blocks and a half one.
const size_t kCodeBytes = 3000;
const size_t kBlockBytes = 1200;
const size_t kPacketBytes = 1212;
const int kRunTimeoutMs = 120000;

Bytes codeImage()
{
    Bytes code(kCodeBytes);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<uint8_t>((i * 7 + i / 256 + 3) & 0xFF);
    return code;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

uint16_t wordAt(const Bytes& b, size_t offset)
{
    return static_cast<uint16_t>((b[offset] << 8) | b[offset + 1]);
}

// The download datagrams the simulator took, by type word.
std::vector<Bytes> downloadDatagrams(const Simulator& sim, uint16_t type)
{
    std::vector<Bytes> out;
    for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), "command", "firmware"))
        if (d.bytes.size() >= 2 && wordAt(d.bytes, 0) == type)
            out.push_back(d.bytes);
    return out;
}

class FirmwareE2E : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inPrivateNamespace()) << "run through tests/e2e/netns"; }

    // Starts the receiver with the given extra options, writes the code file
    // and runs the download through the binary.
    ProcessResult download(const std::vector<std::string>& simArgs)
    {
        std::vector<std::string> args = {"--firmware-download"};
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        EXPECT_TRUE(m_sim.startWithConfig(kReceiver, args)) << m_sim.log();
        const std::string path = m_sim.folder() + "/code.bin";
        EXPECT_TRUE(writeFile(path, m_code));
        RunOptions options;
        options.timeoutMs = kRunTimeoutMs;
        return runRxmt({"-ip", kAddress, "-pw", kPassword, "-updatefirmware", path}, options);
    }

    Simulator m_sim{kAddress};
    Bytes m_code = codeImage();
};

TEST_F(FirmwareE2E, DownloadsEveryBlockThenLogsInAgainAndShowsTheDevice)
{
    const ProcessResult r = download({});
    ASSERT_FALSE(r.timedOut) << r.out;
    EXPECT_EQ(0, r.exitCode) << r.out << r.err;

    // The messages of the download, in order, then the device screen of the
    // new login.
    const std::vector<std::string> steps = {
        "Please wait, validating Code Download Parameters ...\n",
        "ip=127.0.0.6, cmd_port=9100\n",
        "\nStarting Code Download ...",
        "\nCode Download Firmware: 1.05\nApplication Firmware: 2.10\nCAM Controller: Not Detected.\n"
        "Receiver Ready\nDevice is ready for code download.\n",
        "Loading: ",
        "\nDownload complete!\n",
        "Starting new firmware, Please wait ",
        "\nReceiver Ready\n",
        kDeviceScreen,
    };
    size_t at = 0;
    for (const std::string& step : steps) {
        const size_t found = r.out.find(step, at);
        ASSERT_NE(std::string::npos, found) << "missing after offset " << at << ": " << step << "\n" << r.out;
        at = found + step.size();
    }
    EXPECT_EQ(std::string::npos, r.out.find("failed")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("timeout")) << r.out;

    // Every block arrived once, in order, in one session, with the file's bytes.
    const std::vector<Bytes> blocks = downloadDatagrams(m_sim, 6);
    ASSERT_EQ((kCodeBytes + kBlockBytes - 1) / kBlockBytes, blocks.size());
    Bytes received;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Bytes& b = blocks[i];
        ASSERT_EQ(kPacketBytes, b.size());
        EXPECT_EQ(604, wordAt(b, 2));
        EXPECT_EQ(wordAt(blocks[0], 4), wordAt(b, 4)) << "session of block " << i;
        EXPECT_EQ(i, wordAt(b, 6));
        const size_t bytes = 2u * wordAt(b, 8);
        EXPECT_EQ(std::min(kBlockBytes, kCodeBytes - i * kBlockBytes), bytes);
        received.insert(received.end(), b.begin() + 10, b.begin() + 10 + static_cast<std::ptrdiff_t>(bytes));
    }
    EXPECT_EQ(m_code, received);
    EXPECT_EQ(1u, downloadDatagrams(m_sim, 3).size());
    EXPECT_FALSE(downloadDatagrams(m_sim, 2).empty());
    // The new login reached the receiver after the download.
    EXPECT_FALSE(filterDatagrams(m_sim.datagrams(), "command", "ok").empty());
}

TEST_F(FirmwareE2E, ChecksumErrorOnABlockEndsTheDownloadWithoutStartingTheFirmware)
{
    const ProcessResult r = download({"--firmware-bad-crc-block", "1"});
    ASSERT_FALSE(r.timedOut) << r.out;

    const size_t failed = r.out.find("\nDownload failed: Checksum Error\n");
    ASSERT_NE(std::string::npos, failed) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Download complete!")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Starting new firmware")) << r.out;
    // Blocks 0 and 1 went out, nothing after the refused one, no start request.
    EXPECT_EQ(2u, downloadDatagrams(m_sim, 6).size());
    EXPECT_TRUE(downloadDatagrams(m_sim, 3).empty());
    // The receiver is logged into again and shown.
    EXPECT_NE(std::string::npos, r.out.find(kDeviceScreen, failed)) << r.out;
    // A refused download is a failed action although the receiver answers
    // again, so the run ends with status 1.
    EXPECT_EQ(1, r.exitCode) << r.out << r.err;
}

}  // namespace
