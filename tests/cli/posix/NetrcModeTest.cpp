// A netrc that others can read is not used (POSIX file modes), and the user is told so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FakeServer.h"
#include "NetrcHome.h"
#include "Process.h"
#include "TempDir.h"
#include "cli/Netrc.h"

TEST(FindSetup, NetrcReadableByOthersIsRefused)
{
    CTempDir dir;
    WriteWholeFile(dir.File("netrc"), "machine h login u password p\n");
    chmod(dir.File("netrc").c_str(), 0640);
    const CNetrcLookup refused = LookUpNetrc(dir.File("netrc"), "h", "");
    EXPECT_FALSE(refused.m_entry);
    EXPECT_NE(refused.m_strError.find("can be read by other users"), std::string::npos);
    chmod(dir.File("netrc").c_str(), 0600);
    EXPECT_TRUE(LookUpNetrc(dir.File("netrc"), "h", "").m_entry);
}

// The refusal reaches standard error once, whether the netrc was to give the user name (then
// no login happens, and this says why) or only the password of a user named with --user.
TEST(KestrumFind, NetrcOthersCanReadIsReportedOnceWithOrWithoutUser)
{
    struct {
        const char* pszName;
        std::vector<std::string> args;
        int nExit;
    } const cases[] = {
        {"user from the netrc", {}, 0},
        {"--user", {"--user", "alice", "--plain-login"}, 4}, // no password: no terminal to ask on
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 news.example ready\r\n").AnswerCapabilities().WaitForLine("MODE READER")
            .Send("200 reader\r\n");
        if (c.nExit == 0)
            server.WaitForLine("list counts **").Send("215 list\r\n.\r\n");
        server.Start();
        const CNetrcHome home("machine 127.0.0.1 login alice password s3cret\n", true);
        std::vector<std::string> args = {"--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                                         "--profile", "/nonexistent/kestrum.INI"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CProcessOptions options;
        options.m_environment = {{"HOME", home.Path()}};
        options.m_bNoTerminal = true;
        const CProcessResult result = RunProcess(KESTRUM_FIND_PATH, args, options);
        EXPECT_EQ(result.m_nExitCode, c.nExit) << c.pszName << ": " << result.m_strErr;
        const std::string strNetrc = home.Path() + "/.netrc";
        const std::string strMessage =
            "kestrum-find: " + strNetrc + " can be read by other users: not used (chmod 600 " + strNetrc + ")\n";
        const std::size_t nAt = result.m_strErr.find(strMessage);
        EXPECT_NE(nAt, std::string::npos) << c.pszName << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strErr.find("can be read", nAt + strMessage.size()), std::string::npos)
            << c.pszName << ": " << result.m_strErr;
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(server.Received().find("AUTHINFO"), std::string::npos) << c.pszName;
    }
}
