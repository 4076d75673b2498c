// Shell end-to-end tests: what a terminal shows of the bytes the shell wrote.
#ifndef RXMT_E2E_SHELLSCREEN_H
#define RXMT_E2E_SHELLSCREEN_H

#include <string>

namespace e2e {

// The terminal's output translation turns every line feed into carriage
// return and line feed, so the shell engine's own "\r\n" arrives as
// "\r\r\n" and a command's "\n" as "\r\n".
inline std::string tty(const std::string& written)
{
    std::string shown;
    for (char c : written) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}

}  // namespace e2e

#endif
