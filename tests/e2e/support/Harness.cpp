/*
 * Runs child processes for the end-to-end tests under bounded time: the simulator script, kept
 * running with a record and a state file in a temporary folder of its own; any program, with piped
 * standard streams collected until it ends or a deadline passes; and a program on a
 * pseudo-terminal (PtySession). The simulator's record is read back as JSON lines into
 * RecordedDatagram values, and its state file into a map. Every child runs in a process group of
 * its own, so a time-out can kill whatever it started. All waits work against nowMs deadlines.
 */
#include "Harness.h"

#include "Clock.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

// The process's environment, copied by childEnvironment into each child's environment.
extern char** environ;

namespace e2e {

namespace {

// Caps of 64 MiB on a file read and on each captured output stream.
const size_t kMaxFileBytes = 64u * 1024u * 1024u;
const size_t kMaxOutputBytes = 64u * 1024u * 1024u;

// SIGPIPE is ignored, once per process, so writing to a pipe or terminal whose child has ended
// fails with EPIPE instead of killing the test process.
void ignoreSigpipe()
{
    static bool done = false;
    if (!done) {
        signal(SIGPIPE, SIG_IGN);
        done = true;
    }
}

// Only regular files are read; reading stops once kMaxFileBytes is reached (it may go past by up
// to one 64 KiB chunk), and a cut text still returns true.
bool readFile(const std::string& path, std::string& text)
{
    text.clear();
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char buf[65536];
    while (in && text.size() < kMaxFileBytes) {
        in.read(buf, sizeof buf);
        // At end of file read() fails but gcount still holds the last partial chunk, so it is
        // appended before the loop ends.
        text.append(buf, static_cast<size_t>(in.gcount()));
    }
    return true;
}

// Environment of a child: ours, without the names in unset and with the
// "NAME=VALUE" entries of extra replacing or adding.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra,
                                          const std::vector<std::string>& unset)
{
    std::set<std::string> drop(unset.begin(), unset.end());
    // Names given in extra are dropped too, so each extra entry replaces the inherited one instead
    // of appearing twice; an entry without '=' is taken as a name whole.
    for (const std::string& e : extra) drop.insert(e.substr(0, e.find('=')));
    std::vector<std::string> env;
    for (char** p = environ; p && *p; ++p) {
        std::string entry(*p);
        if (drop.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> cStrings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    // The pointers point into the strings, which must stay alive and unchanged until exec; the
    // trailing null is the end marker exec needs.
    for (std::string& s : strings) out.push_back(&s[0]);
    out.push_back(nullptr);
    return out;
}

// Waits for pid up to timeoutMs; true when it was reaped (status filled).
bool waitChild(pid_t pid, int timeoutMs, int& status)
{
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        // An error other than EINTR (such as ECHILD) also returns true, though status was then not
        // filled.
        if (r < 0 && errno != EINTR) return true;  // not our child any more
        if (nowMs() >= deadline) return false;
        usleep(5000);
    }
}

// Kills pid's process group and pid itself, then reaps it.
void killAndReap(pid_t pid, int& status)
{
    // The negative pid reaches the whole group made by setpgid in spawn; the plain pid still
    // reaches the child if that group was never made.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

struct Pipe {
    int fd[2] = {-1, -1};
    // Close-on-exec keeps pipe ends out of other children; the copies dup2 makes on 0, 1 and 2 in
    // the child do not carry the flag, so those survive exec.
    bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
    void closeAll()
    {
        for (int& f : fd)
            if (f >= 0) {
                close(f);
                f = -1;
            }
    }
};

// Starts argv with its standard input from inPipe (or /dev/null), output to
// outPipe and errors to errPipe or errFile. The child gets a process group of
// its own so that a time-out kills everything it started.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int inFd, int outFd, int errFd)
{
    ignoreSigpipe();
    std::vector<char*> cargv = cStrings(argv);
    std::vector<char*> cenv = cStrings(env);
    pid_t pid = fork();
    // The parent gets the child's pid, or -1 when fork failed.
    if (pid != 0) return pid;
    setpgid(0, 0);
    // Any descriptor passed as -1 is replaced by /dev/null.
    int devnull = ::open("/dev/null", O_RDWR);
    dup2(inFd >= 0 ? inFd : devnull, 0);
    dup2(outFd >= 0 ? outFd : devnull, 1);
    dup2(errFd >= 0 ? errFd : devnull, 2);
    execvpe(cargv[0], cargv.data(), cenv.data());
    // Reached only when exec failed: 127, the usual status for a command not found.
    _exit(127);
}

// A normal exit fills exitCode, death by a signal fills signal; any other field keeps its default.
void fillStatus(int status, ProcessResult& r)
{
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

// A JSON object whose values are strings, numbers, true, false or null, as
// the simulator writes them; keys and values land in out as text.
bool parseFlatJson(const std::string& text, std::map<std::string, std::string>& out)
{
    // Handles no nesting or arrays: unquoted values (numbers, true, false, null) are read as raw
    // text up to a comma, brace, space or newline, so {"seq": 3, "dir": "out"} gives seq "3" and
    // dir "out".
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpace = [&]() {
        while (i < n && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
    };
    auto parseString = [&](std::string& s) -> bool {
        if (i >= n || text[i] != '"') return false;
        ++i;
        s.clear();
        while (i < n && text[i] != '"') {
            char c = text[i++];
            if (c != '\\') {
                s.push_back(c);
                continue;
            }
            if (i >= n) return false;
            char e = text[i++];
            switch (e) {
            case 'n': s.push_back('\n'); break;
            case 't': s.push_back('\t'); break;
            case 'r': s.push_back('\r'); break;
            case 'b': s.push_back('\b'); break;
            case 'f': s.push_back('\f'); break;
            case 'u': {
                if (i + 4 > n) return false;
                unsigned long code = std::strtoul(text.substr(i, 4).c_str(), nullptr, 16);
                i += 4;
                s.push_back(code < 0x80 ? static_cast<char>(code) : '?');
                break;
            }
            default: s.push_back(e); break;
            }
        }
        // A string with no closing quote fails the parse, which is how a half-written record line
        // is rejected.
        if (i >= n) return false;
        ++i;
        return true;
    };
    skipSpace();
    if (i >= n || text[i] != '{') return false;
    ++i;
    for (;;) {
        skipSpace();
        // Reached at the start and after each comma, so an empty object and a trailing comma are
        // both accepted.
        if (i < n && text[i] == '}') return true;
        std::string key, value;
        if (!parseString(key)) return false;
        skipSpace();
        if (i >= n || text[i] != ':') return false;
        ++i;
        skipSpace();
        if (i < n && text[i] == '"') {
            if (!parseString(value)) return false;
        } else {
            size_t start = i;
            while (i < n && text[i] != ',' && text[i] != '}' && text[i] != ' ' && text[i] != '\n') ++i;
            value = text.substr(start, i - start);
        }
        // A repeated key keeps its last value.
        out[key] = value;
        skipSpace();
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < n && text[i] == '}') return true;
        return false;
    }
}

int toInt(const std::map<std::string, std::string>& m, const char* key)
{
    auto it = m.find(key);
    // A missing key and non-numeric text both give 0.
    return it == m.end() ? 0 : std::atoi(it->second.c_str());
}

std::string toText(const std::map<std::string, std::string>& m, const char* key)
{
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// Unlinks the entries directly inside the folder, at most 10000 of them, then removes the folder
// itself.
void removeFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir) {
        for (int i = 0; i < 10000; ++i) {
            dirent* e = readdir(dir);
            if (!e) break;
            std::string name = e->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

}  // namespace

// The three paths come from definitions fixed when this file is compiled.
std::string rxmtBinary() { return RXMT_BINARY; }
std::string simScript() { return RXMT_SIM; }
std::string sourceDir() { return RXMT_SOURCE_DIR; }

// /proc/self/net/dev lists the interfaces of this process's network namespace after two header
// lines; true only when loopback is the sole one, so a host with eth0 and lo gives false.
bool inPrivateNamespace()
{
    std::ifstream in("/proc/self/net/dev");
    if (!in) return false;
    std::string line;
    std::vector<std::string> names;
    for (int i = 0; i < 1000 && std::getline(in, line); ++i) {
        size_t colon = line.find(':');
        if (i < 2 || colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        names.push_back(name);
    }
    return names.size() == 1 && names[0] == "lo";
}

// ---------------------------------------------------------------------------
// Simulator

Simulator::Simulator(std::string address) : m_address(std::move(address))
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used unless unset or empty; mkdtemp replaces the XXXXXX, and a failure leaves
    // m_folder empty, which makes launch refuse.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rxmt-sim-" + m_address + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) m_folder = buf.data();
}

Simulator::~Simulator()
{
    // Stopped first, so the record and log are complete before they are printed or removed.
    stop();
    if (m_folder.empty()) return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info && ::testing::Test::HasFailure()) {
        std::string record;
        readFile(recordPath(), record);
        // On a failed test only the last 8000 bytes of the record are printed.
        if (record.size() > 8000) record = "..." + record.substr(record.size() - 8000);
        std::fprintf(stderr, "--- simulator %s log:\n%s--- record:\n%s---\n", m_address.c_str(),
                     log().c_str(), record.c_str());
    }
    if (std::getenv("RXMT_E2E_KEEP"))
        std::fprintf(stderr, "simulator %s files kept in %s\n", m_address.c_str(), m_folder.c_str());
    else
        removeFolder(m_folder);
}

void Simulator::setEnvironment(const std::vector<std::string>& env, const std::vector<std::string>& unset)
{
    // Stored only; used by the next launch.
    m_env = env;
    m_unsetEnv = unset;
}

bool Simulator::start(const std::vector<std::string>& args, int readyTimeoutMs)
{
    return launch(args, readyTimeoutMs);
}

bool Simulator::startWithConfig(const std::string& configJson, const std::vector<std::string>& args,
                                int readyTimeoutMs)
{
    std::string path = m_folder + "/config.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << configJson;
        // Checked after the write so a failed write stops the start; the block closes the file
        // before the simulator reads it.
        if (!out) return false;
    }
    std::vector<std::string> all = {"--config", path};
    all.insert(all.end(), args.begin(), args.end());
    return launch(all, readyTimeoutMs);
}

bool Simulator::launch(const std::vector<std::string>& args, int readyTimeoutMs)
{
    // Refuses while a simulator runs from this object: stop must come first.
    if (m_folder.empty() || m_pid > 0) return false;
    std::vector<std::string> argv = {"python3", "-S", simScript(), "--address", m_address, "--record", recordPath(),
                                     "--state-out", statePath(), "--lifetime-s",
                                     std::to_string(kLifetimeSeconds)};
    argv.insert(argv.end(), args.begin(), args.end());

    Pipe in, out;
    if (!in.open() || !out.open()) {
        in.closeAll();
        out.closeAll();
        return false;
    }
    // The simulator's standard error goes to stderr.log, which log() reads; opened to append, so a
    // restart keeps earlier text.
    int errFd = ::open((m_folder + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_pid = spawn(argv, childEnvironment(m_env, m_unsetEnv), in.fd[0], out.fd[1], errFd);
    if (errFd >= 0) close(errFd);
    // The parent closes the child's ends, keeping only the write end of the child's input and the
    // read end of its output; stop closes that input first when ending it.
    close(in.fd[0]);
    close(out.fd[1]);
    if (m_pid < 0) {
        close(in.fd[1]);
        close(out.fd[0]);
        m_pid = -1;
        return false;
    }
    m_stdin = in.fd[1];
    m_stdout = out.fd[0];

    std::string seen;
    long long deadline = nowMs() + readyTimeoutMs;
    // Waits for a line "READY", giving up after 4096 bytes, at end of output or at the deadline;
    // any of these stops the child with stop(1000) and fails the start.
    while (seen.find("READY\n") == std::string::npos && seen.size() < 4096) {
        pollfd p{m_stdout, POLLIN, 0};
        int r = poll(&p, 1, msLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[256];
        ssize_t n = read(m_stdout, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
    }
    if (seen.find("READY\n") != std::string::npos) return true;
    stop(1000);
    return false;
}

bool Simulator::running()
{
    if (m_pid <= 0) return false;
    int status = 0;
    // A child found ended is reaped here, its status kept for stop().
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exitStatus = status;
        m_pid = -1;
        return false;
    }
    return true;
}

bool Simulator::stop(int timeoutMs)
{
    if (m_pid > 0) {
        int status = 0;
        if (m_stdin >= 0) {
            close(m_stdin);
            m_stdin = -1;
        }
        // Escalates in three steps: input closed and half the time waited, SIGTERM and the other
        // half, then SIGKILL to the group; with 1000 ms that is 500 ms and 500 ms.
        bool reaped = waitChild(m_pid, timeoutMs / 2, status);
        if (!reaped) {
            kill(m_pid, SIGTERM);
            reaped = waitChild(m_pid, timeoutMs / 2, status);
        }
        if (!reaped) killAndReap(m_pid, status);
        m_exitStatus = status;
        m_pid = -1;
    }
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
    // True only for a clean exit with status 0; an end by signal is false.
    return m_exitStatus >= 0 && WIFEXITED(m_exitStatus) && WEXITSTATUS(m_exitStatus) == 0;
}

std::string Simulator::log() const
{
    std::string text;
    readFile(m_folder + "/stderr.log", text);
    return text;
}

std::vector<RecordedDatagram> Simulator::datagrams() const
{
    std::vector<RecordedDatagram> all;
    std::string text;
    if (!readFile(recordPath(), text)) return all;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> f;
        // Each call rereads the whole record; lines that do not parse are skipped.
        if (!parseFlatJson(line, f)) continue;  // a line still being written
        RecordedDatagram d;
        d.seq = toInt(f, "seq");
        d.time = std::atof(toText(f, "time").c_str());
        d.sent = toText(f, "dir") == "out";
        d.role = toText(f, "role");
        d.local = toText(f, "local");
        d.localPort = toInt(f, "lport");
        d.peer = toText(f, "peer");
        d.peerPort = toInt(f, "pport");
        d.verdict = toText(f, "verdict");
        d.bytes = fromHex(toText(f, "hex"));
        all.push_back(d);
    }
    return all;
}

// Polls every 10 ms, each poll rereading and parsing the whole record.
bool Simulator::waitForDatagrams(size_t count, int timeoutMs) const
{
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (datagrams().size() >= count) return true;
        if (nowMs() >= deadline) return false;
        usleep(10000);
    }
}

std::map<std::string, std::string> Simulator::state() const
{
    std::map<std::string, std::string> values;
    std::string text;
    // A missing or malformed state file gives an empty map, with no partial values kept.
    if (!readFile(statePath(), text) || !parseFlatJson(text, values)) values.clear();
    return values;
}

std::string Simulator::stateValue(const std::string& key) const
{
    std::map<std::string, std::string> values = state();
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

std::vector<RecordedDatagram> filterDatagrams(const std::vector<RecordedDatagram>& all, const std::string& role,
                                              const std::string& verdict)
{
    std::vector<RecordedDatagram> out;
    for (const RecordedDatagram& d : all)
        if ((role.empty() || d.role == role) && (verdict.empty() || d.verdict == verdict)) out.push_back(d);
    return out;
}

std::vector<Bytes> recordedBytes(const Simulator& sim, const std::string& role, const std::string& verdict)
{
    std::vector<Bytes> out;
    for (const RecordedDatagram& d : filterDatagrams(sim.datagrams(), role, verdict))
        out.push_back(d.bytes);
    return out;
}

std::string fileText(const std::string& path)
{
    std::string text;
    return readFile(path, text) ? text : std::string();
}

TempDir::TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rxmt-e2e-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr)
        m_path = buffer.data();
}

TempDir::~TempDir()
{
    // The path is quoted for the shell and removed with everything below it.
    if (!m_path.empty())
        (void)std::system(("rm -rf '" + m_path + "'").c_str());
}

// ---------------------------------------------------------------------------
// Running a program

std::string describe(const ProcessResult& r)
{
    std::ostringstream s;
    s << "exit " << r.exitCode << (r.timedOut ? " (timed out)" : "") << "\nstdout:\n" << r.out << "\nstderr:\n" << r.err;
    return s.str();
}

ProcessResult runProgram(const std::vector<std::string>& argv, const RunOptions& options)
{
    ProcessResult result;
    // With no program or no pipes the result stays at its defaults, started false.
    if (argv.empty()) return result;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        in.closeAll();
        out.closeAll();
        err.closeAll();
        return result;
    }
    pid_t pid = spawn(argv, childEnvironment(options.env, options.unsetEnv), in.fd[0], out.fd[1], err.fd[1]);
    close(in.fd[0]);
    close(out.fd[1]);
    close(err.fd[1]);
    int inFd = in.fd[1], outFd = out.fd[0], errFd = err.fd[0];
    if (pid < 0) {
        close(inFd);
        close(outFd);
        close(errFd);
        return result;
    }
    result.started = true;
    fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
    size_t written = 0;
    // Empty input closes the child's standard input at once, so a read there sees end of file.
    if (options.stdinText.empty()) {
        close(inFd);
        inFd = -1;
    }

    long long deadline = nowMs() + options.timeoutMs;
    // One deadline bounds both the exchange and the wait below; the loop ends when both output
    // pipes reach end of file, which needs every process holding them to close them.
    while ((outFd >= 0 || errFd >= 0) && nowMs() < deadline) {
        pollfd p[3];
        int count = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outFd >= 0) { p[count] = {outFd, POLLIN, 0}; outIdx = count++; }
        if (errFd >= 0) { p[count] = {errFd, POLLIN, 0}; errIdx = count++; }
        if (inFd >= 0) { p[count] = {inFd, POLLOUT, 0}; inIdx = count++; }
        int r = poll(p, static_cast<nfds_t>(count), msLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (inIdx >= 0 && p[inIdx].revents) {
            // Input goes in as fast as the non-blocking pipe takes it, keeping the loop from
            // blocking on a child that does not read.
            ssize_t n = write(inFd, options.stdinText.data() + written, options.stdinText.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            // A hard error such as EPIPE (the child no longer reads) counts the input as all
            // written, so the pipe gets closed.
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = options.stdinText.size();
            if (written >= options.stdinText.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        int* fds[2] = {&outFd, &errFd};
        int idx[2] = {outIdx, errIdx};
        std::string* dest[2] = {&result.out, &result.err};
        for (int k = 0; k < 2; ++k) {
            if (idx[k] < 0 || !p[idx[k]].revents) continue;
            char buf[65536];
            ssize_t n = read(*fds[k], buf, sizeof buf);
            if (n > 0) {
                // Past kMaxOutputBytes the bytes are read and dropped, so the child never blocks
                // on a full pipe.
                if (dest[k]->size() < kMaxOutputBytes) dest[k]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(*fds[k]);
                *fds[k] = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0) close(fd);

    int status = 0;
    // A child not ended by the deadline is killed with its group and marked timedOut.
    if (!waitChild(pid, msLeft(deadline), status)) {
        result.timedOut = true;
        killAndReap(pid, status);
    } else {
        // The group is killed even after a normal end, clearing processes the program started and
        // left behind.
        kill(-pid, SIGKILL);  // anything the program left behind in its group
    }
    fillStatus(status, result);
    return result;
}

ProcessResult runRxmt(const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> argv = {rxmtBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, options);
}

// ---------------------------------------------------------------------------
// Pseudo-terminal sessions

PtySession::~PtySession()
{
    // The child is ended before the master is closed.
    terminate();
    if (m_master >= 0) close(m_master);
}

bool PtySession::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       unsigned short rows, unsigned short cols)
{
    // Refuses while a session is already running.
    if (argv.empty() || m_pid > 0) return false;
    ignoreSigpipe();
    std::vector<std::string> args(argv);
    std::vector<std::string> environment = childEnvironment(env, {});
    std::vector<char*> cargv = cStrings(args);
    std::vector<char*> cenv = cStrings(environment);
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    int master = -1;
    // forkpty makes the child a session leader whose standard streams and controlling terminal are
    // the new terminal, sized rows by cols.
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
        execvpe(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    // Same flags as ChildOnTerminal: close-on-exec, and non-blocking so the drain loop ends at
    // EAGAIN.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_master = master;
    // Output, mark and exit state start fresh for each program.
    m_output.clear();
    m_mark = 0;
    m_exited = false;
    return true;
}

bool PtySession::startRxmt(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> argv = {rxmtBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return start(argv, env);
}

bool PtySession::send(const std::string& keys)
{
    if (m_master < 0) return false;
    size_t done = 0;
    long long deadline = nowMs() + 5000;
    while (done < keys.size()) {
        ssize_t n = write(m_master, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (nowMs() >= deadline) return false;
        // When the terminal's input is full, the program's output is read so a program blocked on
        // writing can go on and take more keys; the whole send is bounded by 5 s.
        readSome(10);  // let the program take what it was sent
    }
    return true;
}

// Reads what is there, waiting up to timeoutMs for the first bytes; false
// once the terminal is closed (the program ended).
bool PtySession::readSome(int timeoutMs)
{
    if (m_master < 0) return false;
    pollfd p{m_master, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    // An interrupted poll counts as still open.
    if (r < 0) return errno == EINTR;
    if (r == 0) return true;
    // At most 1024 reads of 4096 bytes, 4 MiB, per call.
    for (int i = 0; i < 1024; ++i) {
        char buf[4096];
        ssize_t n = read(m_master, buf, sizeof buf);
        if (n > 0) {
            if (m_output.size() < kMaxOutputBytes) m_output.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;  // EIO: the other side is closed
    }
    return true;
}

bool PtySession::waitFor(const std::string& text, int timeoutMs)
{
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        size_t pos = m_output.find(text, m_mark);
        if (pos != std::string::npos) {
            m_mark = pos + text.size();
            return true;
        }
        if (nowMs() >= deadline) return false;
        if (!readSome(std::min(msLeft(deadline), 50))) {
            // The last read may have brought the text just before the close, so after a
            // non-blocking reap the output is searched once more.
            reap(false);
            pos = m_output.find(text, m_mark);
            if (pos != std::string::npos) {
                m_mark = pos + text.size();
                return true;
            }
            return false;
        }
    }
}

// Returns once a full quietMs passes with no new output, the terminal closes, or maxMs is spent;
// with 200 and 2000 it reads until 200 ms of silence, for at most 2 s.
void PtySession::settle(int quietMs, int maxMs)
{
    long long deadline = nowMs() + maxMs;
    while (nowMs() < deadline) {
        size_t before = m_output.size();
        if (!readSome(std::min(quietMs, msLeft(deadline)))) return;
        if (m_output.size() == before) return;
    }
}

void PtySession::reap(bool block)
{
    if (m_pid <= 0 || m_exited) return;
    int status = 0;
    // With block true this waits without limit.
    pid_t r = block ? waitpid(m_pid, &status, 0) : waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_exited = true;
        if (WIFEXITED(status)) m_exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) m_signal = WTERMSIG(status);
    }
}

bool PtySession::waitExit(int timeoutMs)
{
    long long deadline = nowMs() + timeoutMs;
    while (!m_exited) {
        bool open = readSome(std::min(msLeft(deadline), 20));
        reap(false);
        if (m_exited || nowMs() >= deadline) break;
        if (!open) usleep(5000);
    }
    if (m_exited) {
        // After the exit, up to 100 reads collect output still buffered, stopping once a read adds
        // nothing.
        for (int i = 0; i < 100; ++i) {
            size_t before = m_output.size();
            if (!readSome(0) || m_output.size() == before) break;
        }
    }
    return m_exited;
}

void PtySession::terminate()
{
    if (m_pid <= 0 || m_exited) return;
    // A hangup first, as a closing terminal would send; only a program still running after 1 s
    // gets SIGKILL on its group (its pid, as session leader) and on itself, then a blocking reap.
    kill(m_pid, SIGHUP);
    if (!waitExit(1000)) {
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
        reap(true);
    }
}

}  // namespace e2e
