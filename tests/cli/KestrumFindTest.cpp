// kestrum-find as a user runs it, against the scripted server: what it prints and how it exits.
#include <gtest/gtest.h>

#include "FakeServer.h"
#include "Process.h"
#include "TempDir.h"

namespace {

const char GREETING[] = "200 news.example ready\r\n";

CProcessResult RunFind(const CFakeServer& server, std::vector<std::string> args)
{
    std::vector<std::string> full = {"--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                                     "--profile", "/nonexistent/kestrum.INI"};
    full.insert(full.end(), args.begin(), args.end());
    return RunProcess(KESTRUM_FIND_PATH, full);
}

} // namespace

TEST(KestrumFind, PrintsTheRowsSortedAndExitsZero)
{
    struct {
        std::vector<std::string> args;
        const char* pszOut;
    } const cases[] = {
        {{}, "comp.lang.c\t11\ncomp.lang.c++\t7\njunk\t0\n"},
        {{"--reverse"}, "junk\t0\ncomp.lang.c++\t7\ncomp.lang.c\t11\n"},
        {{"--sort", "name"}, "comp.lang.c\t11\ncomp.lang.c++\t7\njunk\t0\n"},
        {{"--sort", "name", "--reverse"}, "junk\t0\ncomp.lang.c++\t7\ncomp.lang.c\t11\n"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
            .WaitForLine("list counts *c*")
            .Send("215 list\r\njunk 0 1 0 y\r\ncomp.lang.c++ 9 3 7 y\r\ncomp.lang.c 13 1 11 y\r\n.\r\n");
        server.Start();
        std::vector<std::string> args = c.args;
        args.push_back("c");
        const CProcessResult result = RunFind(server, args);
        EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
        EXPECT_EQ(result.m_strOut, c.pszOut) << c.args.size();
        EXPECT_EQ(result.m_strErr, ""); // no progress when standard error is no terminal
    }
}

TEST(KestrumFind, SettingsComeFromTheProfileUnlessGiven)
{
    CFakeServer server;
    server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list newsgroups *x*").Send("215 desc\r\n.\r\n");
    server.Start();
    CTempDir dir;
    WriteWholeFile(dir.File("k.INI"), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                          "\nTimeout=5000\nFast=0\n");
    const CProcessResult result = RunProcess(KESTRUM_FIND_PATH, {"--profile", dir.File("k.INI"), "x"});
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strOut, "");
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

TEST(KestrumFind, FailuresGiveTheirExitStatusAndAClearMessage)
{
    struct {
        const char* pszName;
        std::vector<std::string> script; // sent in turn after MODE READER; "<close>" closes
        int nExit;
        const char* pszMessage;
    } const cases[] = {
        {"no LIST at all", {"200 reader\r\n", "503 Syntax error\r\n", "<newsgroups>", "503 Syntax error\r\n"},
         3, "refused the search: 503 Syntax error"},
        {"garbage reply", {"200 reader\r\n", "\x01\x02 what?\r\n"}, 3, "refused the search"},
        {"closes mid-listing", {"200 reader\r\n", "215 list\r\nalt.a 1 1 1 y\r\n", "<close>"}, 1, "broke off the listing after 1 groups"},
        {"closes before the reply", {"<close>"}, 1, "lost the connection"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER");
        for (const std::string& strStep : c.script) {
            if (strStep == "<close>")
                server.StopListening().CloseConnection(); // a reconnect finds nobody
            else if (strStep == "<newsgroups>")
                server.WaitForLine("list newsgroups **");
            else
                server.Send(strStep);
            if (strStep == "200 reader\r\n")
                server.WaitForLine("list counts **");
        }
        server.Start();
        const CProcessResult result = RunFind(server, {"--format", "tsv"});
        EXPECT_EQ(result.m_nExitCode, c.nExit) << c.pszName;
        EXPECT_NE(result.m_strErr.find(c.pszMessage), std::string::npos) << c.pszName << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strOut, "") << c.pszName;
    }
}

TEST(KestrumFind, UnreachableServerAndUsageErrors)
{
    const CProcessResult refused = RunProcess(KESTRUM_FIND_PATH, {"--server", "127.0.0.1", "--port",
                                                                  std::to_string(UnusedPort()), "--profile", "/nonexistent"});
    EXPECT_EQ(refused.m_nExitCode, 1);
    EXPECT_NE(refused.m_strErr.find("connection refused, error 10061"), std::string::npos) << refused.m_strErr;

    CFakeServer silent; // accepts, never greets
    silent.Pause(600);
    silent.Start();
    const CProcessResult mute = RunFind(silent, {"--timeout", "200"});
    EXPECT_EQ(mute.m_nExitCode, 1);
    EXPECT_NE(mute.m_strErr.find("no greeting"), std::string::npos) << mute.m_strErr;

    const CProcessResult noServer = RunProcess(KESTRUM_FIND_PATH, {"--profile", "/nonexistent"});
    EXPECT_EQ(noServer.m_nExitCode, 2);
    EXPECT_NE(noServer.m_strErr.find("no news server given"), std::string::npos);

    const CProcessResult bad = RunProcess(KESTRUM_FIND_PATH, {"--port", "x"});
    EXPECT_EQ(bad.m_nExitCode, 2);
    EXPECT_EQ(LfLineEnds(bad.m_strErr), "kestrum-find: bad number for --port: 'x' (1 to 65535)\nTry 'kestrum-find --help'.\n");

    EXPECT_EQ(RunProcess(KESTRUM_FIND_PATH, {"--help"}).m_nExitCode, 0);
    EXPECT_EQ(RunProcess(KESTRUM_FIND_PATH, {"--version"}).m_strOut, "kestrum-find 1.0\n");
}
