// End-to-end test harness: simulated receivers (tests/sim/rxsim.py) as child
// processes on their own loopback addresses, the rxmt binary run with a time
// bound or under a pseudo-terminal, and the datagrams a simulator recorded.
// Every wait here has a bound; nothing outlives the test that made it.
#ifndef RXMT_E2E_HARNESS_H
#define RXMT_E2E_HARNESS_H

#include "SimConfig.h"
#include "Wire.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Paths fixed at build time.
std::string rxmtBinary();
std::string simScript();
std::string sourceDir();

// True when this process runs in a network namespace of its own: no
// interface but lo. Tests that broadcast check it first.
bool inPrivateNamespace();

// One datagram that a simulator received, or a status packet it sent (one
// line of its record file).
struct RecordedDatagram {
    int seq = 0;
    double time = 0;        // seconds since the simulator started
    bool sent = false;      // a status packet the simulator sent
    std::string role;       // query, broadcast, broadcast_rx, poll, command, status_broadcast,
                            // or a role of the family's own ports
    std::string local;      // address the datagram came to (sent: its source)
    int localPort = 0;
    std::string peer;       // sender (sent: the target)
    int peerPort = 0;
    std::string verdict;    // ok, bad-signature, bad-length, refused, silent, sent, ...
    Bytes bytes;
};

// One simulated receiver. start() runs
//   python3 -S rxsim.py --address A --record R --state-out S --lifetime-s L ARGS...
// and waits for its READY line; the destructor stops it. Options and the
// JSON configuration format are described in tests/sim/README.md.
class Simulator {
public:
    explicit Simulator(std::string address);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Environment of the simulator started next: "NAME=VALUE" entries added
    // or replaced, names removed (RXMT_TRANSFER_KEY, RXMT_TRANSFER_ADDEND).
    void setEnvironment(const std::vector<std::string>& env, const std::vector<std::string>& unset = {});

    bool start(const std::vector<std::string>& args = {}, int readyTimeoutMs = 30000);
    // Writes configJson to a file of the simulator's folder and starts with
    // --config FILE followed by args.
    bool startWithConfig(const std::string& configJson, const std::vector<std::string>& args = {},
                         int readyTimeoutMs = 30000);
    bool startWithConfig(const SimConfig& config, const std::vector<std::string>& args = {},
                         int readyTimeoutMs = 30000)
    {
        return startWithConfig(config.json(), args, readyTimeoutMs);
    }
    // Ends the simulator (end of input, then SIGTERM, then SIGKILL); true when
    // it ended by itself with status 0.
    bool stop(int timeoutMs = 5000);
    bool running();

    const std::string& address() const { return m_address; }
    const std::string& folder() const { return m_folder; }
    std::string recordPath() const { return m_folder + "/record.jsonl"; }
    std::string statePath() const { return m_folder + "/state.json"; }
    // What the simulator wrote to standard error (its notes and errors).
    std::string log() const;

    // Every datagram recorded so far, in order.
    std::vector<RecordedDatagram> datagrams() const;
    // Waits until at least count datagrams are recorded; false on time-out.
    bool waitForDatagrams(size_t count, int timeoutMs) const;
    // The simulator's current settings, flat ("rf.symbol_rate" -> "27500",
    // "password" -> "abc", "count.status" -> "2"); empty when unreadable.
    std::map<std::string, std::string> state() const;
    std::string stateValue(const std::string& key) const;

    // Lifetime cap handed to the simulator (seconds).
    static const int kLifetimeSeconds = 240;

private:
    bool launch(const std::vector<std::string>& args, int readyTimeoutMs);

    std::string m_address;
    std::string m_folder;
    std::vector<std::string> m_env;
    std::vector<std::string> m_unsetEnv;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_exitStatus = -1;
};

// Datagrams of a record with the given role (empty: all) and verdict (empty: all).
std::vector<RecordedDatagram> filterDatagrams(const std::vector<RecordedDatagram>& all,
                                              const std::string& role, const std::string& verdict = "");
// The bytes of the datagrams a simulator recorded with that role and verdict,
// in order.
std::vector<Bytes> recordedBytes(const Simulator& sim, const std::string& role, const std::string& verdict = "ok");

// The whole text of a file ("" when it cannot be read).
std::string fileText(const std::string& path);

// A folder of its own for the files a test writes; removed with its files.
// path() is empty when it could not be made.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;  // killed at the time bound
    int exitCode = -1;      // exit status when it exited
    int signal = 0;         // signal number when a signal ended it
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string stdinText;                // written, then standard input is closed
    int timeoutMs = 30000;
    std::vector<std::string> env;         // extra or replaced "NAME=VALUE" entries
    std::vector<std::string> unsetEnv;    // names removed from the environment
};

// Exit status, time-out and both outputs of a run, for a failure message.
std::string describe(const ProcessResult& r);

// Runs argv[0] (searched in PATH) with a time bound, capturing both outputs.
ProcessResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = RunOptions());
// The same for the built rxmt binary with the given arguments.
ProcessResult runRxmt(const std::vector<std::string>& args, const RunOptions& options = RunOptions());

// A program under a pseudo-terminal: keystrokes in, screen output out.
class PtySession {
public:
    PtySession() = default;
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               unsigned short rows = 24, unsigned short cols = 80);
    bool startRxmt(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

    // Sends bytes as typed; sendLine adds a carriage return (the Enter key).
    bool send(const std::string& keys);
    bool sendLine(const std::string& line) { return send(line + "\r"); }

    // Waits until text appears in the output after the mark; on success the
    // mark moves past it. False on time-out or when the program ended
    // without printing it.
    bool waitFor(const std::string& text, int timeoutMs);
    // Reads for quietMs of silence (at most maxMs), to let output settle.
    void settle(int quietMs, int maxMs);
    // Everything printed so far, and what came after the mark.
    const std::string& output() const { return m_output; }
    std::string sinceMark() const { return m_output.substr(m_mark); }
    void mark() { m_mark = m_output.size(); }

    // Waits for the program to end, reading its output meanwhile.
    bool waitExit(int timeoutMs);
    bool exited() const { return m_exited; }
    int exitCode() const { return m_exitCode; }
    int exitSignal() const { return m_signal; }
    // Ends the program (SIGHUP, then SIGKILL).
    void terminate();

private:
    bool readSome(int timeoutMs);
    void reap(bool block);

    pid_t m_pid = -1;
    int m_master = -1;
    std::string m_output;
    size_t m_mark = 0;
    bool m_exited = false;
    int m_exitCode = -1;
    int m_signal = 0;
};

}  // namespace e2e

#endif
