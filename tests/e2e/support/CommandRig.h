// Helpers of the command end-to-end tests: the command functions run in this
// process against simulated receivers, their output captured; T8 requests
// picked from a simulator's record; and a function run in a child process
// whose controlling terminal is a pseudo-terminal, for the password prompts.
#ifndef RXMT_E2E_COMMANDRIG_H
#define RXMT_E2E_COMMANDRIG_H

#include "Harness.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Runs `command` and answers what it printed on standard output; its result
// goes to `result`.
std::string runCommand(const std::function<int()>& command, int& result);

// The T8 requests (role "command", group 0x80) with command number `number`
// that the simulator recorded with the given verdict ("": any), in order.
std::vector<Bytes> t8Requests(const Simulator& sim, uint8_t number, const std::string& verdict = "ok");
// The command numbers of every T8 request recorded, in order.
std::vector<int> t8RequestNumbers(const Simulator& sim);

// A function run in a forked child whose standard input, output and error
// and controlling terminal are a new pseudo-terminal. The child's exit status
// is the function's result (0 to 255). The test types on the other side.
class ChildOnTerminal {
public:
    ChildOnTerminal() = default;
    ~ChildOnTerminal();
    ChildOnTerminal(const ChildOnTerminal&) = delete;
    ChildOnTerminal& operator=(const ChildOnTerminal&) = delete;

    bool start(const std::function<int()>& body);
    // Waits until `text` appears after what earlier waits consumed; on
    // success everything up to its end is consumed.
    bool waitFor(const std::string& text, int timeoutMs);
    bool type(const std::string& keys);
    // Waits for the child to end; its exit status, or -1 (time-out, signal).
    int waitExit(int timeoutMs);
    // Everything the terminal showed, and what came after the last wait.
    const std::string& output() const { return m_output; }
    std::string unconsumed() const { return m_output.substr(m_consumed); }

private:
    bool readSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_master = -1;
    std::string m_output;
    size_t m_consumed = 0;
    int m_status = -1;
};

}  // namespace e2e

#endif
