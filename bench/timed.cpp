// Runs a command with its output thrown away and prints "WALL CPU PEAK": wall seconds from
// the fork to the end of the wait, user plus system seconds, and peak resident KiB, as
// time(1) would but to the microsecond (time(1) prints hundredths, too coarse for a run of a
// few tens of milliseconds).
//
// Usage: timed COMMAND [ARGUMENT...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: timed COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int nNull = open("/dev/null", O_WRONLY);
        dup2(nNull, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int nStatus = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &nStatus, 0, &usage) != child) {
        std::perror("timed");
        return 2;
    }
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf("%.6f %.6f %ld\n", dWall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? 0 : 1;
}
