// The password prompt on a real terminal (a pseudo-terminal kestrum-find has as its
// controlling terminal): echo is off while it asks, and Ctrl+C there ends the program as
// Ctrl+C does, with the terminal's echo back on.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reads what the terminal shows until strWanted has appeared, the program closes it, or
// ten seconds pass.
bool WaitForOutput(int nMaster, const std::string& strWanted, std::string& strShown)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (strShown.find(strWanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{nMaster, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
            return false;
        char buffer[1024];
        const ssize_t n = read(nMaster, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        strShown.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Waits up to ten seconds for the child; ends it (and fails) when it does not go.
bool WaitForChild(pid_t pid, int& nStatus)
{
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

} // namespace

TEST(PasswordPrompt, CtrlCEndsTheProgramAndGivesTheTerminalItsEchoBack)
{
    CFakeServer server;
    server.Send("200 news.example ready\r\n").AnswerCapabilities().WaitForLine("MODE READER")
        .Send("200 reader\r\n");
    server.Start();
    CTempDir home; // no netrc: the password is asked on the terminal

    // Everything the child needs is made before the fork: the test process has threads.
    const std::string strPort = std::to_string(server.Port());
    std::vector<std::string> args = {KESTRUM_FIND_PATH, "--server", "127.0.0.1", "--port", strPort,
                                     "--profile", "/nonexistent/kestrum.INI", "--user", "alice",
                                     "--plain-login", "comp"};
    std::vector<std::string> environment = {"HOME=" + home.Path()};
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry)
        if (std::strncmp(*ppEntry, "HOME=", 5) != 0)
            environment.push_back(*ppEntry);
    std::vector<char*> argv, envp;
    for (std::string& strArg : args)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    for (std::string& strEntry : environment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);

    int nMaster = -1;
    const pid_t pid = forkpty(&nMaster, nullptr, nullptr, nullptr); // a new session, the terminal its own
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    std::string strShown;
    const bool bAsked = WaitForOutput(nMaster, "Password for alice at 127.0.0.1: ", strShown);
    EXPECT_TRUE(bAsked) << strShown;
    termios asking{};
    ASSERT_EQ(tcgetattr(nMaster, &asking), 0);
    EXPECT_EQ(asking.c_lflag & ECHO, 0u) << "echo stays on while the password is typed";
    ASSERT_NE(asking.c_lflag & ISIG, 0u); // ^C is the terminal's interrupt key
    ASSERT_EQ(write(nMaster, &asking.c_cc[VINTR], 1), 1);

    int nStatus = 0;
    ASSERT_TRUE(WaitForChild(pid, nStatus)) << "still running after Ctrl+C";
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGINT) << "status " << nStatus;
    termios after{};
    ASSERT_EQ(tcgetattr(nMaster, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "the terminal was left without echo";
    close(nMaster);
    EXPECT_EQ(server.Received().find("AUTHINFO PASS"), std::string::npos);
}
