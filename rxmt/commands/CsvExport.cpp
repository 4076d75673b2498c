#include "commands/CsvExport.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/CommandText.h"
#include "commands/CommonSteps.h"
#include "commands/SatelliteView.h"
#include "core/Receiver.h"

namespace {

const ReceiverParameter kBasicFields[] = {
    DEVICE_TYPE,  RECEIVER_MAC, RECEIVER_IP,       DATA_SYNC_LOSS, SIGNAL_STRENGTH_AS_PERCENTAGE,
    SIGNAL_LOCK,  DATA_LOCK,    LNB_FAULT,         VBER,           UNCORRECTABLES,
    CARRIER_TO_NOISE, SIGNAL_STRENGTH_AS_DBM, DVB_ACCEPTED, TOTAL_DVB_PACKETS_ACCEPTED,
    TOTAL_UNCORRECTABLE_TS_PACKETS,
};

const ReceiverParameter kExtendedFields[] = {
    ETHERNET_TRANSMIT, ETHERNET_RECEIVE, ETHERNET_PACKET_DROPPED, ETHERNET_RECEIVE_ERROR, TOTAL_ETHERNET_PACKETS_OUT,
};

void reportFileError(const char* path, int error)
{
    std::printf("ERROR: Could not write to file \"%s\" due to error: [%d] %s\n", path, error, std::strerror(error));
}

// A CSV file opened for appending (created when missing): a regular file, or
// a FIFO with a reader or a character device (such as /dev/stdout), which are
// written without blocking. Every refusal is reported with the error of the
// call that failed.
class CsvFile {
public:
    ~CsvFile()
    {
        if (m_fd >= 0)
            (void)::close(m_fd);
    }

    // False, with the could-not-write message printed, when the file cannot
    // be opened (a FIFO without a reader, a directory, ...) or is of another
    // kind (a block device).
    bool open(const char* path)
    {
        m_path = path != nullptr ? path : "";
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            reportFileError(m_path.c_str(), errno);
            return false;
        }
        struct stat st;
        if (fstat(m_fd, &st) != 0) {
            reportFileError(m_path.c_str(), errno);
            return false;
        }
        m_regular = S_ISREG(st.st_mode);
        if (!m_regular && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
            reportFileError(m_path.c_str(), ENOTSUP);
            return false;
        }
        return true;
    }

    // Appends `line` whole. When it cannot be written whole, the could-not-
    // write message carries the error of the failing write, and a regular
    // file is cut back to its former length.
    bool append(const std::string& line)
    {
        struct stat st;
        const bool haveSize = m_regular && fstat(m_fd, &st) == 0;
        size_t done = 0;
        int error = EIO;
        for (int tries = 0; done < line.size() && tries < 16; ++tries) {
            const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
            if (n < 0) {
                error = errno;
                if (error == EINTR || error == EAGAIN)
                    continue;
            }
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        if (done == line.size())
            return true;
        if (haveSize)
            (void)::ftruncate(m_fd, st.st_size);
        reportFileError(m_path.c_str(), error);
        return false;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_regular = false;
};

// Field 1: the local date and time and its comma.
std::string timeField()
{
    const time_t now = time(nullptr);
    struct tm local;
    char buffer[64] = "";
    if (localtime_r(&now, &local) != nullptr)
        (void)strftime(buffer, sizeof buffer, "%m/%d/%Y %R,", &local);
    return buffer;
}

// Appends a printf-formatted group of fields to `line`.
void add(std::string& line, const char* format, ...) __attribute__((format(printf, 2, 3)));

void add(std::string& line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    if (n > 0) {
        std::string piece(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&piece[0], piece.size(), format, again);
        line.append(piece, 0, static_cast<size_t>(n));
    }
    va_end(again);
    va_end(args);
}

void addParameterFields(std::string& line, Receiver& rx, const ReceiverParameter* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        line += printable(rx.getParameter(fields[i], CURRENT_PARAMETERS)->asString());
        line += ',';
    }
}

std::string satelliteFields(const SatelliteView& v)
{
    std::string line;
    const auto onOff = [](bool on) { return on ? "On" : "Off"; };
    add(line, "Receiver MAC Address:,%s,", v.mac.c_str());
    add(line, v.modeAuto ? "Receiver Mode:,%s (Auto)," : "Receiver Mode:,%s,", v.mode.c_str());
    add(line, "Frequency:,%.1f MHz,", v.frequencyMHz);
    switch (v.symbolRateForm) {
    case SatelliteView::SYMBOL_RATE_LOCKED_AUTO:
        add(line, "Symbol Rate:,%.3f Msps (Auto),", v.symbolRateMsps);
        break;
    case SatelliteView::SYMBOL_RATE_AUTO:
        line += "Symbol Rate:,AUTO,";
        break;
    case SatelliteView::SYMBOL_RATE_FIXED:
        add(line, "Symbol Rate:,%.3f Msps,", v.symbolRateMsps);
        break;
    }
    if (v.s2) {
        add(line, v.modcodAny ? "ModCod:,%s (ANY)," : "ModCod:,%s,", v.modcod.c_str());
        add(line, "Gold code:,%s,", v.goldCode.c_str());
        if (v.hasInputStream) {
            add(line, "Input Stream Filter:,%s,", onOff(v.inputStreamFilter));
            add(line, "Input Stream ID:,%d,", v.inputStreamId);
        }
    } else {
        add(line, "Viterbi Rate:,%s,", v.viterbiRate.c_str());
    }
    add(line, "Signal Lock:,%s,Data Lock:,%s,", onOff(v.signalLock), onOff(v.dataLock));
    if (v.uncorrectableAboveLimit)
        line += "Uncorrectable Rate:,>255/Second,";
    else
        add(line, "Uncorrectable Rate:,%d/Second,", static_cast<int>(v.uncorrectableRate));
    add(line, v.s2 ? "Packet Error Rate:,%-#4.4e," : "Viterbi Bit Error Rate:,%-#4.4e,", v.errorRate);
    switch (v.carrierToNoiseForm) {
    case SatelliteView::CN_NONE:
        break;
    case SatelliteView::CN_ABOVE_LIMIT:
        line += "Carrier to Noise C/N:,> 20dB,";
        break;
    case SatelliteView::CN_VALUE:
        add(line, "Carrier to Noise C/N:,%.1fdB,", v.carrierToNoise);
        break;
    case SatelliteView::CN_NOT_AVAILABLE:
        line += "Carrier to Noise C/N:,N/A,";
        break;
    }
    add(line, v.strengthInDbm ? "Signal Strength:,%lld dBm," : "Signal Strength:,%lld percent,", v.signalStrength);
    return line;
}

// Opens the file, runs the checks and the status refresh (with the settings
// the line holds), then appends the time field, the fields `build` makes and
// the line end in one write.
template <typename Build>
int appendStatusLine(const char* path, ParameterList settings, Build build)
{
    CsvFile file;
    if (!file.open(path))
        return -1;
    Receiver* rx = statusChecks(StatusRead::STATUS, settings);
    if (rx == nullptr)
        return -1;
    std::string line = timeField();
    line += build(*rx);
    line += '\n';
    return file.append(line) ? 0 : -1;
}

}  // namespace

int csvExport_command(bool extended, const char* path)
{
    // Of the fields, only the receiver's address is a setting.
    return appendStatusLine(path, kBasicFields, [extended](Receiver& rx) {
        std::string fields;
        addParameterFields(fields, rx, kBasicFields, sizeof kBasicFields / sizeof kBasicFields[0]);
        if (extended)
            addParameterFields(fields, rx, kExtendedFields, sizeof kExtendedFields / sizeof kExtendedFields[0]);
        return fields;
    });
}

int showsatelliteinterface_command(const char* path)
{
    return appendStatusLine(path, satelliteViewSettings(),
                            [](Receiver& rx) { return satelliteFields(readSatelliteView(rx)); });
}
