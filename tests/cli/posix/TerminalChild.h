#pragma once
// kestrum-find run on a pseudo-terminal of its own, as a user at a terminal runs it: the
// terminal is its controlling one and its process group the terminal's foreground, so the
// interrupt key typed on the master reaches it as Ctrl+C does.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

struct CTerminalChild {
    pid_t m_pid = -1;
    int m_nMaster = -1; // what the program writes to its terminal is read here
};

// Starts args[0] with args on a new pseudo-terminal, with extra entries in its environment
// (replacing those of the same name), and standard output on nStdout when it is not -1.
inline CTerminalChild StartOnTerminal(std::vector<std::string> args, const std::vector<std::string>& extra,
                                      int nStdout = -1)
{
    // Everything the child needs is made before the fork: the test process has threads.
    std::vector<std::string> environment = extra;
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry) {
        const char* pszEqual = std::strchr(*ppEntry, '=');
        const std::size_t nName = pszEqual == nullptr ? std::strlen(*ppEntry) : pszEqual - *ppEntry + 1;
        bool bReplaced = false;
        for (const std::string& strEntry : extra)
            bReplaced = bReplaced || strEntry.compare(0, nName, *ppEntry, nName) == 0;
        if (!bReplaced)
            environment.push_back(*ppEntry);
    }
    std::vector<char*> argv, envp;
    for (std::string& strArg : args)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    for (std::string& strEntry : environment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);

    CTerminalChild child;
    child.m_pid = forkpty(&child.m_nMaster, nullptr, nullptr, nullptr); // a new session, the terminal its own
    if (child.m_pid == 0) {
        if (nStdout != -1)
            dup2(nStdout, STDOUT_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Reads from nFd until strWanted has appeared in strShown, the other end closes, or ten
// seconds pass. An empty strWanted reads to the end.
inline bool WaitForOutput(int nFd, const std::string& strWanted, std::string& strShown)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (strWanted.empty() || strShown.find(strWanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{nFd, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(nFd, buffer, sizeof buffer);
        if (n <= 0)
            return strWanted.empty(); // a terminal whose program has gone reads as an error
        strShown.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Waits up to ten seconds for the child; ends it (and fails) when it does not go.
inline bool WaitForChild(pid_t pid, int& nStatus)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (waitpid(pid, &nStatus, WNOHANG) == pid)
            return true;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &nStatus, 0);
    return false;
}
