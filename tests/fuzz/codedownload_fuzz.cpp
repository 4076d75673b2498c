// The firmware download's answer to the download mode request: the lines
// printed for the receiver's firmware versions and CAM controller.
//
// Checks: no read past the received length (texts stop there); the lines
// carry no control character but their line ends, so nothing from the
// network reaches the terminal as an escape sequence; they are no longer than
// the reply's texts and the fixed wording together.
#include <cstdint>
#include <string>

#include "CodeDownload.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes reply(data, size);
    const std::string lines = describeModeReply(reply.data(), reply.size());
    for (char c : lines) {
        const unsigned char u = static_cast<unsigned char>(c);
        FUZZ_CHECK(c == '\n' || (u >= 0x20 && u != 0x7F));
    }
    // Six texts, each at most the reply long, and under 200 characters of
    // wording.
    FUZZ_CHECK(lines.size() <= 6 * size + 200);
    FUZZ_CHECK(lines.compare(0, 25, "\nCode Download Firmware: ") == 0);
    FUZZ_CHECK(!lines.empty() && lines.back() == '\n');
    return 0;
}
