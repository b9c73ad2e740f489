// Ctrl+C typed at the terminal kestrum-find runs on: the program ends by SIGINT at once,
// wherever the search is, prints no rows, and leaves the terminal at the start of an empty
// line, its progress line erased. Rows already written to a pipe stay; none follow.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <functional>

#include "FakeServer.h"
#include "TerminalChild.h"

namespace {

constexpr char ERASE_LINE[] = "\r\033[K";

// Types the terminal's interrupt key, as Ctrl+C does.
void TypeInterrupt(int nMaster)
{
    termios settings{};
    ASSERT_EQ(tcgetattr(nMaster, &settings), 0);
    ASSERT_NE(settings.c_lflag & ISIG, 0u);
    ASSERT_EQ(write(nMaster, &settings.c_cc[VINTR], 1), 1);
}

bool EndedByInterrupt(int nStatus)
{
    return WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGINT;
}

struct CInterruptCase {
    const char* m_pszStage;
    std::function<void(CFakeServer&)> m_script;
    std::vector<std::string> m_options;
    std::string m_strProgress; // what the terminal shows before Ctrl+C; empty: wait for the connection
};

} // namespace

TEST(KestrumFindInterrupt, CtrlCEndsTheSearchAndLeavesTheTerminalClean)
{
    const std::vector<CInterruptCase> cases = {
        {"connecting, before the greeting", [](CFakeServer&) {}, {}, ""},
        {"a listing that comes slowly",
         [](CFakeServer& server) {
             server.Send("200 ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
                 .WaitForLine("list counts *comp*").Send("215 list\r\n").Repeat("comp.slow 7 1 7 y\r\n", 20);
         },
         {"--counts"},
         " groups received..."},
        {"the estimated way, one GROUP a round trip",
         [](CFakeServer& server) {
             server.Send("200 ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
                 .WaitForLine("list active *comp*")
                 .Send("215 list\r\ncomp.a 3 1 y\r\ncomp.b 3 1 y\r\ncomp.c 3 1 y\r\n.\r\n")
                 .WaitForLine("group comp.a").Pause(150).Send("211 3 1 3 comp.a\r\n")
                 .WaitForLine("group comp.b").Pause(150).Send("211 3 1 3 comp.b\r\n")
                 .WaitForLine("group comp.c"); // never answered
         },
         {"--estimated"},
         "\r2 groups received..."},
    };
    for (const CInterruptCase& c : cases) {
        SCOPED_TRACE(c.m_pszStage);
        CFakeServer server;
        c.m_script(server);
        server.Start();
        // A long greeting time-out: only Ctrl+C ends the program within the test's time.
        std::vector<std::string> args = {KESTRUM_FIND_PATH, "--server",  "127.0.0.1", "--port",
                                         std::to_string(server.Port()), "--profile", "/nonexistent/k.INI",
                                         "--timeout", "60000"};
        args.insert(args.end(), c.m_options.begin(), c.m_options.end());
        args.push_back("comp");
        const CTerminalChild child = StartOnTerminal(args, {});
        ASSERT_GE(child.m_pid, 0);
        std::string strShown;
        if (c.m_strProgress.empty()) {
            for (int i = 0; i < 1000 && server.Connections() == 0; ++i)
                usleep(10000);
            ASSERT_EQ(server.Connections(), 1);
        } else {
            EXPECT_TRUE(WaitForOutput(child.m_nMaster, c.m_strProgress, strShown)) << strShown;
        }
        TypeInterrupt(child.m_nMaster);

        int nStatus = 0;
        ASSERT_TRUE(WaitForChild(child.m_pid, nStatus)) << "still running after Ctrl+C";
        EXPECT_TRUE(EndedByInterrupt(nStatus)) << "status " << nStatus;
        WaitForOutput(child.m_nMaster, "", strShown);
        close(child.m_nMaster);
        // The line erased last: whatever it showed (the progress, the echoed ^C) is gone and
        // the cursor stands at its start.
        const std::size_t nErase = sizeof ERASE_LINE - 1;
        EXPECT_EQ(strShown.substr(strShown.size() - std::min(strShown.size(), nErase)), ERASE_LINE) << strShown;
        EXPECT_EQ(strShown.find("comp."), std::string::npos) << "rows printed: " << strShown;
    }
}

TEST(KestrumFindInterrupt, RowsAlreadyInThePipeStayAndNoneFollow)
{
    // Far more rows than a pipe holds: the program is still writing them when Ctrl+C comes,
    // since nobody reads the pipe until then. The counts all differ, so the order is known.
    const int nGroups = 40000;
    std::string strListing = "215 list\r\n";
    std::string strAllRows;
    for (int i = 0; i < nGroups; ++i)
        strListing += "alt.big.g" + std::to_string(i) + " " + std::to_string(i) + " 1 " + std::to_string(i) + " y\r\n";
    for (int i = nGroups - 1; i >= 0; --i)
        strAllRows += "alt.big.g" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
    strListing += ".\r\n";
    CFakeServer server;
    server.Send("200 ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list counts *big*").Send(strListing);
    server.Start();

    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const CTerminalChild child = StartOnTerminal({KESTRUM_FIND_PATH, "--server", "127.0.0.1", "--port",
                                                  std::to_string(server.Port()), "--profile", "/nonexistent/k.INI",
                                                  "--counts", "--format", "tsv", "big"},
                                                 {}, pipeEnds[1]);
    close(pipeEnds[1]);
    ASSERT_GE(child.m_pid, 0);
    // Until the writing has filled a good part of the pipe.
    int nInPipe = 0;
    for (int i = 0; i < 1000 && nInPipe < 32768; ++i) {
        usleep(10000);
        ASSERT_EQ(ioctl(pipeEnds[0], FIONREAD, &nInPipe), 0);
    }
    ASSERT_GE(nInPipe, 32768);
    TypeInterrupt(child.m_nMaster);

    int nStatus = 0;
    ASSERT_TRUE(WaitForChild(child.m_pid, nStatus)) << "still running after Ctrl+C";
    EXPECT_TRUE(EndedByInterrupt(nStatus)) << "status " << nStatus;
    std::string strRows;
    EXPECT_TRUE(WaitForOutput(pipeEnds[0], "", strRows));
    close(pipeEnds[0]);
    std::string strShown;
    WaitForOutput(child.m_nMaster, "", strShown);
    close(child.m_nMaster);
    EXPECT_GE(strRows.size(), static_cast<std::size_t>(nInPipe)) << "rows written before Ctrl+C were lost";
    EXPECT_LT(strRows.size(), strAllRows.size()) << "the rows went on after Ctrl+C";
    EXPECT_EQ(strAllRows.compare(0, strRows.size(), strRows), 0) << "the rows written are not the listing's first";
    EXPECT_EQ(strShown.find("alt.big"), std::string::npos) << strShown;
}
