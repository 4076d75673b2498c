// Runs a program once and reports its wall time, its peak resident memory,
// its exit status and the CPU time it used (user and system) on standard
// output:
//
//   run_measured OUTPUT PROGRAM [ARGS...]
//   -> "<wall microseconds> <peak resident KB> <exit status> <CPU microseconds>"
//
// The program reads an empty standard input; its standard output and error
// go to the file OUTPUT ("-": discarded). This launcher is small on purpose:
// the child is forked from it, so the peak resident size the kernel reports
// for the child is the program's own and not its launcher's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: run_measured OUTPUT PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* output = std::strcmp(argv[1], "-") == 0 ? "/dev/null" : argv[1];
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(126);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 2;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long micros = (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
                          usage.ru_stime.tv_usec;
    std::printf("%lld %ld %d %lld\n", micros, usage.ru_maxrss, code, cpu);
    return 0;
}
