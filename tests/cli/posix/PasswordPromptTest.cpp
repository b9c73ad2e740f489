// The password prompt on a real terminal (a pseudo-terminal kestrum-find has as its
// controlling terminal): echo is off while it asks, and Ctrl+C there ends the program as
// Ctrl+C does, with the terminal's echo back on and the prompt's line erased.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <algorithm>

#include "FakeServer.h"
#include "TempDir.h"
#include "TerminalChild.h"

TEST(PasswordPrompt, CtrlCEndsTheProgramAndGivesTheTerminalItsEchoBack)
{
    CFakeServer server;
    server.Send("200 news.example ready\r\n").AnswerCapabilities().WaitForLine("MODE READER")
        .Send("200 reader\r\n");
    server.Start();
    CTempDir home; // no netrc: the password is asked on the terminal

    const CTerminalChild child = StartOnTerminal(
        {KESTRUM_FIND_PATH, "--server", "127.0.0.1", "--port", std::to_string(server.Port()), "--profile",
         "/nonexistent/kestrum.INI", "--user", "alice", "--plain-login", "comp"},
        {"HOME=" + home.Path()});
    ASSERT_GE(child.m_pid, 0);
    const pid_t pid = child.m_pid;
    const int nMaster = child.m_nMaster;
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
    WaitForOutput(nMaster, "", strShown);
    close(nMaster);
    const std::string strErase = "\r\033[K"; // the prompt's line, with the echoed ^C, erased last
    EXPECT_EQ(strShown.substr(strShown.size() - std::min(strShown.size(), strErase.size())), strErase) << strShown;
    EXPECT_EQ(server.Received().find("AUTHINFO PASS"), std::string::npos);
}
