/*
 * Starts a child program with fork and execve and gathers what it writes through two pipes. The
 * environment and argument arrays are ready before the fork, so the child only has to wire its
 * descriptors and execute. The parent drains both pipes together until each has ended, and only
 * then reaps the child and reads its exit code.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

CProcessResult RunProcess(const std::string& strProgram, const std::vector<std::string>& args,
                          const CProcessOptions& options)
{
    CProcessResult result;
    // The child's environment is made before the fork: a child of a threaded test may only
    // call what is safe after fork.
    std::vector<std::string> environment;
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry) {
        bool bReplaced = false;
        // The '=' straight after the name makes the match exact: a change to HOME replaces
        // "HOME=/x" but leaves "HOMEPAGE=/x" alone.
        for (const auto& [strName, strValue] : options.m_environment)
            bReplaced |= std::strncmp(*ppEntry, strName.c_str(), strName.size()) == 0 &&
                         (*ppEntry)[strName.size()] == '=';
        if (!bReplaced)
            environment.push_back(*ppEntry);
    }
    for (const auto& [strName, strValue] : options.m_environment)
        if (!strValue.empty())
            environment.push_back(strName + "=" + strValue);
    // The arrays hold bare pointers into the strings, so environment must not change from here on.
    std::vector<char*> envp;
    for (std::string& strEntry : environment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(strProgram.c_str()));
    for (const std::string& strArg : args)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    argv.push_back(nullptr);
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int nNull = open("/dev/null", O_RDONLY);
        // The copies made by dup2 stay open across execve; the pipe ends themselves close there
        // because of O_CLOEXEC.
        dup2(nNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        if (options.m_bNoTerminal)
            setsid();
        execve(strProgram.c_str(), argv.data(), envp.data());
        // Reached only when execve failed, so the caller sees exit code 127. _exit skips the exit
        // handlers and stream buffers copied from the test process.
        _exit(127);
    }
    // While the parent held a write end open, read would never report the end of that pipe.
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&result.m_strOut, &result.m_strErr};
    int nOpen = 2;
    while (nOpen > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll passes over a negative descriptor, so the other pipe can go on alone.
                fds[i].fd = -1;
                --nOpen;
            } else {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (WIFEXITED(nStatus))
        result.m_nExitCode = WEXITSTATUS(nStatus);
    return result;
}
