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
    // The file holds a comment, a blank line and a name with spaces around it; only the bare name
    // may come out.
    CTempDir dir;
    WriteWholeFile(dir.File("nntpserver"), "# the site's server\n\n  news.site.example  \n");
    const std::string strFile = dir.File("nntpserver");
    // Each call takes away the strongest source that is left, so the next one must win. An
    // environment value counts as absent both when empty and when nullptr, and an empty profile
    // entry is skipped likewise. With the file missing too, the host is empty and no error is
    // raised.
    EXPECT_EQ(ChooseServer(std::string("opt.example"), "env.example", "profile.example", strFile).m_strHost, "opt.example");
    EXPECT_EQ(ChooseServer(std::nullopt, "env.example", "profile.example", strFile).m_strHost, "env.example");
    EXPECT_EQ(ChooseServer(std::nullopt, "", "profile.example", strFile).m_strHost, "profile.example");
    EXPECT_EQ(ChooseServer(std::nullopt, nullptr, "", strFile).m_strHost, "news.site.example");
    EXPECT_EQ(ChooseServer(std::nullopt, nullptr, "", dir.File("missing")).m_strHost, "");

    // NNTPSERVER as tin and slrn users write it.
    struct {
        const char* pszEnvironment;
        const char* pszHost;
        std::optional<int> nPort;
    } const environments[] = {
        {"news.example:8119", "news.example", 8119},
        {"[::1]:11119", "::1", 11119},
        {"[::1]", "::1", std::nullopt},
        {"::1", "::1", std::nullopt},            // a bare IPv6 address
        {"news.example:", "news.example", std::nullopt},
        {"news.example:http", "news.example:http", std::nullopt}, // no port: left whole
        {"news.example:70000", "news.example:70000", std::nullopt},
    };
    // A port is split off only when the rest is a valid one: "news.example:8119" gives 8119, while
    // 70000 is above 65535 and leaves the text whole. Brackets come off an IPv6 address, and an
    // empty port after the colon drops just the colon.
    for (const auto& c : environments) {
        const CServerChoice choice = ChooseServer(std::nullopt, c.pszEnvironment, "profile.example", strFile);
        EXPECT_EQ(choice.m_strHost, c.pszHost) << c.pszEnvironment;
        EXPECT_EQ(choice.m_nPort, c.nPort) << c.pszEnvironment;
    }
    // A --server is taken whole, as the user wrote it.
    EXPECT_EQ(ChooseServer(std::string("::1"), "env.example:1", "", strFile).m_nPort, std::nullopt);
}

TEST(FindSetup, NetrcEntriesForHostAndUser)
{
    // The first news.example entry runs over several lines and has a quoted password with a space,
    // so line ends must count as plain separators. Two entries share that host: with no user asked
    // for the first, alice, is taken, while carol is found by passing over it.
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
        // The assertion above also passes when both sides say there is no entry, as for dave, so
        // the entry may be read only inside this check.
        if (entry) {
            EXPECT_EQ(entry->m_strLogin, c.pszLogin);
            ASSERT_TRUE(entry->m_password) << c.pszHost << " " << c.pszUser;
            EXPECT_EQ(entry->m_password->View(), c.pszPassword);
        }
    }

    CTempDir dir;
    WriteWholeFile(dir.File("netrc"), "machine h login u password p\n");
    // The file holds a password, so it gets owner-only read and write before the lookup, the usual
    // mode for a .netrc.
    chmod(dir.File("netrc").c_str(), 0600);
    const CNetrcLookup found = LookUpNetrc(dir.File("netrc"), "h", "");
    ASSERT_TRUE(found.m_entry && found.m_entry->m_password);
    EXPECT_EQ(found.m_entry->m_password->View(), "p");
    // A missing file is an ordinary case that gives no entry.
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
    // The space in "comp lang" would split the pattern into two arguments of the NNTP command. A
    // password is refused in both spellings, so neither form can slip past the check.
    for (const auto& c : refused) {
        const CParseResult result = ParseFindOptions(c.args);
        EXPECT_NE(result.m_strError.find(c.pszError), std::string::npos) << result.m_strError;
    }

    // As Setup does: only a port still at the other way's default follows the security.
    struct {
        int nProfileSecurity;
        int nProfilePort;
        const char* pszOption;
        int nPort;
    } const ports[] = {
        {0, 119, "--tls", 563},
        {0, 11563, "--tls", 11563}, // a port the user chose stays
        {1, 10563, "--tls", 10563},
        {1, 563, "--starttls", 119},
        {1, 10563, "--starttls", 10563},
        {2, 119, "--starttls", 119},
    };
    // Ports 119 and 563 are the defaults for plain text or STARTTLS and for TLS. Moving from 1 to
    // --starttls turns 563 into 119, yet 10563 is nobody's default and stays. In the last row 119
    // already fits STARTTLS, so nothing changes.
    for (const auto& c : ports) {
        CSettings settings;
        settings.m_nSecurity = c.nProfileSecurity;
        settings.m_nPort = c.nProfilePort;
        ApplyConnectionOptions(ParseFindOptions({c.pszOption}).m_options, settings);
        EXPECT_EQ(settings.m_nPort, c.nPort) << c.pszOption << " on port " << c.nProfilePort;
        // In the settings 1 stands for TLS from the first byte and 2 for STARTTLS; the option must
        // replace whatever the profile held.
        EXPECT_EQ(settings.m_nSecurity, std::string(c.pszOption) == "--tls" ? 1 : 2);
    }
}
