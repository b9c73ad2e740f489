// kestrum-find against the test INN's readers with TLS and logins (scripts/inn-server.sh
// start_tls_readers): implicit TLS and STARTTLS, the certificate checked against the test CA
// and the host name, the password from ~/.netrc. The reference is the same search on the
// instance's plain port without a login, whose rows the other end-to-end tests compare with
// the server's own LIST COUNTS and LIST NEWSGROUPS/GROUP listings. The Windows build runs the
// same cases through Schannel under Wine, whose Schannel is GnuTLS and whose chain checks are
// its own crypt32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetrcHome.h"
#include "Process.h"
#include "TempDir.h"

namespace {

const std::string kInnDir = KESTRUM_INN_DIR;
const std::string kCaFile = kInnDir + "/tls/ca.pem";

std::string AlicePassword()
{
    std::string strPassword = ReadWholeFile(kInnDir + "/tls/alice.password");
    while (!strPassword.empty() && (strPassword.back() == '\n' || strPassword.back() == '\r'))
        strPassword.pop_back();
    return strPassword;
}

// Runs kestrum-find with HOME there and no terminal to ask a password on.
CProcessResult RunFind(const CNetrcHome& home, const std::vector<std::string>& args)
{
    std::vector<std::string> full = {"--profile", "/nonexistent/kestrum-tls.ini", "--timeout", "10000",
                                     "--format", "tsv"};
    full.insert(full.end(), args.begin(), args.end());
    CProcessOptions options;
    options.m_environment = {{"HOME", home.Path()}, {"NNTPSERVER", ""}};
    options.m_bNoTerminal = true;
    return RunProcess(KESTRUM_FIND_PATH, full, options);
}

} // namespace

TEST(InnTls, BothWaysOverTlsAndStartTlsWithALoginGiveTheServersRows)
{
    const std::string strPassword = AlicePassword();
    const CNetrcHome home("machine localhost login alice password " + strPassword + "\n");
    for (const char* pszWay : {"--counts", "--estimated"}) {
        // comp.* is only for alice: without the login these groups are not listed at all.
        const CProcessResult reference = RunFind(home, {"--server", "127.0.0.1", "--port",
                                                        std::to_string(KESTRUM_INN_PORT), pszWay, "comp"});
        ASSERT_EQ(reference.m_nExitCode, 0) << reference.m_strErr;
        ASSERT_NE(reference.m_strOut.find("comp.lang.c\t11\n"), std::string::npos) << reference.m_strOut;
        struct {
            const char* pszSecurity;
            int nPort;
        } const cases[] = {{"--tls", KESTRUM_INN_TLS_PORT}, {"--starttls", KESTRUM_INN_STARTTLS_PORT}};
        for (const auto& c : cases) {
            const CProcessResult run = RunFind(home, {"--server", "localhost", "--port", std::to_string(c.nPort),
                                                      c.pszSecurity, "--cafile", kCaFile, "--user", "alice",
                                                      "--verbose", pszWay, "comp"});
            EXPECT_EQ(run.m_nExitCode, 0) << c.pszSecurity << pszWay << ": " << run.m_strErr;
            EXPECT_EQ(run.m_strOut, reference.m_strOut) << c.pszSecurity << pszWay;
            EXPECT_NE(run.m_strErr.find("with TLS, certificate checked, user alice"), std::string::npos)
                << run.m_strErr;
            EXPECT_EQ((run.m_strOut + run.m_strErr).find(strPassword), std::string::npos);
        }
    }
}

TEST(InnTls, CapabilitiesChooseTheFastWayOnInn)
{
    const CNetrcHome home("machine localhost login alice password " + AlicePassword() + "\n");
    const CProcessResult run = RunFind(home, {"--server", "localhost", "--port", std::to_string(KESTRUM_INN_TLS_PORT),
                                              "--tls", "--cafile", kCaFile, "--verbose", "alt.test"});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("Searched the fast way (LIST COUNTS): the server lists COUNTS"), std::string::npos)
        << run.m_strErr;
    EXPECT_NE(run.m_strOut.find("alt.test\t5\n"), std::string::npos) << run.m_strOut; // no login needed for alt.*
}

TEST(InnTls, WrongCertificateIsRefusedBeforeAnythingIsSaid)
{
    const CNetrcHome home("machine localhost login alice password " + AlicePassword() + "\n");
    struct {
        const char* pszName;
        std::vector<std::string> args;
        const char* pszReason;
    } const cases[] = {
        {"other host name", {"--server", "127.0.0.1", "--cafile", kCaFile}, "wrong host"},
        {"unknown CA", {"--server", "localhost"}, "unknown issuer"},
        {"only another CA trusted", {"--server", "localhost", "--cafile", kInnDir + "/tls/other-ca.pem"},
         "unknown issuer"},
    };
    for (const auto& c : cases) {
        for (const auto& [pszSecurity, nPort] : {std::pair{"--tls", KESTRUM_INN_TLS_PORT},
                                                 std::pair{"--starttls", KESTRUM_INN_STARTTLS_PORT}}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--port", std::to_string(nPort), pszSecurity, "--user", "alice", "comp"});
            const CProcessResult run = RunFind(home, args);
            EXPECT_EQ(run.m_nExitCode, 1) << c.pszName << pszSecurity << ": " << run.m_strErr;
            EXPECT_NE(run.m_strErr.find(c.pszReason), std::string::npos) << c.pszName << pszSecurity << ": " << run.m_strErr;
            EXPECT_EQ(run.m_strOut, "") << c.pszName;
        }
    }
}

TEST(InnTls, PlainTextServerAskedForTlsIsRefused)
{
    // The plain port greets in text: that is no TLS, and it is said so rather than waited on
    // until the time-out.
    const CNetrcHome home("machine localhost login alice password " + AlicePassword() + "\n");
    const CProcessResult run = RunFind(home, {"--server", "localhost", "--port", std::to_string(KESTRUM_INN_PORT),
                                              "--tls", "--cafile", kCaFile, "--user", "alice", "comp"});
    EXPECT_EQ(run.m_nExitCode, 1) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("the TLS handshake failed"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "");
}

TEST(InnTls, WrongOrMissingPasswordIsRefusedClearlyAndNothingIsWritten)
{
    const std::string strWrong = "not-" + AlicePassword();
    struct {
        const char* pszName;
        std::string strNetrc;
        bool bOthersRead;
        std::vector<const char*> messages;
    } const cases[] = {
        {"wrong password", "machine localhost login alice password " + strWrong + "\n", false,
         {"login refused by the server: 481"}},
        // Windows keeps read rights in ACLs, not in a mode: nothing to refuse there.
        {"netrc others can read", "machine localhost login alice password " + AlicePassword() + "\n", true,
         {"can be read by other users", "no password given"}},
    };
    for (const auto& c : cases) {
        if (c.bOthersRead && !KESTRUM_FILE_MODES)
            continue;
        const CNetrcHome home(c.strNetrc, c.bOthersRead);
        const CProcessResult run = RunFind(home, {"--server", "localhost", "--port", std::to_string(KESTRUM_INN_TLS_PORT),
                                                  "--tls", "--cafile", kCaFile, "--user", "alice", "comp"});
        EXPECT_EQ(run.m_nExitCode, 4) << c.pszName << ": " << run.m_strErr;
        for (const char* pszMessage : c.messages)
            EXPECT_NE(run.m_strErr.find(pszMessage), std::string::npos) << c.pszName << ": " << run.m_strErr;
        EXPECT_EQ(run.m_strOut, "") << c.pszName;
        EXPECT_EQ(run.m_strErr.find(strWrong), std::string::npos);
        EXPECT_EQ(run.m_strErr.find(AlicePassword()), std::string::npos);
    }
}
