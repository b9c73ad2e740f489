// kestrum-find's connection conventions: where the server and the login come from, and the
// command line's new options.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "cli/FindOptions.h"
#include "cli/FindSetup.h"
#include "cli/Netrc.h"

TEST(FindSetup, ServerFromOptionThenEnvironmentThenProfileThenSystemFile)
{
    CTempDir dir;
    WriteWholeFile(dir.File("nntpserver"), "# the site's server\n\n  news.site.example  \n");
    const std::string strFile = dir.File("nntpserver");
    EXPECT_EQ(ChooseServer(std::string("opt.example"), "env.example", "profile.example", strFile), "opt.example");
    EXPECT_EQ(ChooseServer(std::nullopt, "env.example", "profile.example", strFile), "env.example");
    EXPECT_EQ(ChooseServer(std::nullopt, "", "profile.example", strFile), "profile.example");
    EXPECT_EQ(ChooseServer(std::nullopt, nullptr, "", strFile), "news.site.example");
    EXPECT_EQ(ChooseServer(std::nullopt, nullptr, "", dir.File("missing")), "");
}

TEST(FindSetup, NetrcEntriesForHostAndUser)
{
    const std::string strText = "# comment line\n"
                                "machine other.example login bob password b0b\n"
                                "machine news.example\n  login alice\n  password \"with space\"\n"
                                "machine news.example login carol password c4r0l\n"
                                "default login anon password guest\n";
    struct {
        const char* pszHost;
        const char* pszUser;
        const char* pszLogin;    // nullptr: no entry
        const char* pszPassword;
    } const cases[] = {
        {"news.example", "", "alice", "with space"},
        {"news.example", "carol", "carol", "c4r0l"},
        {"news.example", "dave", nullptr, nullptr}, // default names another user
        {"elsewhere.example", "", "anon", "guest"},
        {"other.example", "", "bob", "b0b"},
    };
    for (const auto& c : cases) {
        const std::optional<CNetrcEntry> entry = FindNetrcEntry(strText, c.pszHost, c.pszUser);
        ASSERT_EQ(entry.has_value(), c.pszLogin != nullptr) << c.pszHost << " " << c.pszUser;
        if (entry) {
            EXPECT_EQ(entry->m_strLogin, c.pszLogin);
            ASSERT_TRUE(entry->m_password) << c.pszHost << " " << c.pszUser;
            EXPECT_EQ(entry->m_password->View(), c.pszPassword);
        }
    }

    CTempDir dir;
    WriteWholeFile(dir.File("netrc"), "machine h login u password p\n");
    chmod(dir.File("netrc").c_str(), 0600);
    const CNetrcLookup found = LookUpNetrc(dir.File("netrc"), "h", "");
    ASSERT_TRUE(found.m_entry && found.m_entry->m_password);
    EXPECT_EQ(found.m_entry->m_password->View(), "p");
    EXPECT_FALSE(LookUpNetrc(dir.File("none"), "h", "").m_entry);
}

TEST(FindSetup, OptionsForTlsLoginAndPatterns)
{
    const CParseResult tls = ParseFindOptions({"--tls", "--user", "alice", "--cafile", "ca.pem", "-v", "comp"});
    ASSERT_EQ(tls.m_strError, "");
    EXPECT_EQ(tls.m_options.m_eSecurity, ESecurity::Tls);
    EXPECT_EQ(tls.m_options.m_strUser, std::optional<std::string>("alice"));
    EXPECT_EQ(tls.m_options.m_strCaFile, "ca.pem");
    EXPECT_TRUE(tls.m_options.m_bVerbose);

    struct {
        std::vector<std::string> args;
        const char* pszError;
    } const refused[] = {
        {{"comp lang"}, "wildmat arguments cannot hold one"},
        {{"--password", "x"}, "never taken from the command line"},
        {{"--password=x"}, "never taken from the command line"},
        {{"--user", "al ice"}, "one word"},
    };
    for (const auto& c : refused) {
        const CParseResult result = ParseFindOptions(c.args);
        EXPECT_NE(result.m_strError.find(c.pszError), std::string::npos) << result.m_strError;
    }

    // --tls without a port goes to 563; a TLS profile keeps its port; --starttls leaves TLS's.
    CSettings plain;
    ApplyConnectionOptions(tls.m_options, plain);
    EXPECT_EQ(plain.m_nPort, 563);
    EXPECT_EQ(plain.m_nSecurity, 1);
    CSettings tlsProfile;
    tlsProfile.m_nSecurity = 1;
    tlsProfile.m_nPort = 10563;
    ApplyConnectionOptions(tls.m_options, tlsProfile);
    EXPECT_EQ(tlsProfile.m_nPort, 10563);
    ApplyConnectionOptions(ParseFindOptions({"--starttls"}).m_options, tlsProfile);
    EXPECT_EQ(tlsProfile.m_nPort, 119);
    EXPECT_EQ(tlsProfile.m_nSecurity, 2);
}
