// The desktop program against the test INN's readers with TLS and a login (scripts/inn-server.sh
// start_tls_readers): the password asked in the password dialog, a wrong one refused and asked
// again, the certificate checked against the test CA (given to the platform's trust store as
// SSL_CERT_FILE, since the program itself trusts only the system's), and the search giving
// the same rows as on the plain port.
#include "ProgramTest.h"

#include "ScopedEnv.h"
#include "kit/sys/memory/MemorySecretStore.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

const std::string kInnDir = KESTRUM_INN_DIR;

std::string AlicePassword()
{
    std::string strPassword = ReadWholeFile(kInnDir + "/tls/alice.password");
    while (!strPassword.empty() && (strPassword.back() == '\n' || strPassword.back() == '\r'))
        strPassword.pop_back();
    return strPassword;
}

struct CSecurityCase {
    const char* m_pszName;
    int m_nSecurity;
    int m_nPort;
};

class CInnLoginTest : public CProgramTest, public ::testing::WithParamInterface<CSecurityCase> {
protected:
    CInnLoginTest() { MemorySecretStoreReset(); }

    void GivePassword(const std::string& strPassword)
    {
        ASSERT_EQ(User().ActiveDialog(), IDD_PASSWORD);
        EXPECT_EQ(User().Text(IDC_PASSWORD_USER), "alice");
        ASSERT_TRUE(User().TypeKeys(strPassword));
        ASSERT_TRUE(User().Press(EKey::Enter));
        ASSERT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    }

    CScopedEnv m_trust{"SSL_CERT_FILE", kInnDir + "/tls/ca.pem"};
};

TEST_P(CInnLoginTest, PasswordDialogLogsInAndTheSearchGivesTheServersRows)
{
    const std::string strPassword = AlicePassword();
    ASSERT_FALSE(strPassword.empty());
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=localhost\nPort=" + std::to_string(GetParam().m_nPort) +
                                      "\nTimeout=10000\nFast=1\nSecurity=" +
                                      std::to_string(GetParam().m_nSecurity) + "\nUser=alice\n");
    StartProgram();

    GivePassword("not-" + strPassword);
    EXPECT_EQ(User().Text(IDC_ANSWER).rfind("login refused by the server: 481", 0), 0u) << User().Text(IDC_ANSWER);
    ASSERT_TRUE(User().Click(IDC_CONNECT)); // the refused one was forgotten: asked again
    GivePassword(strPassword);
    ASSERT_EQ(User().Text(IDC_ANSWER).rfind("200 ", 0), 0u) << User().Text(IDC_ANSWER);

    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp.lang.c"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0)); // names, A to Z
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.lang.c", "11", "Discussion about C."},
                                          {"comp.lang.c++", "7", "The object-oriented C++ language."},
                                          {"comp.lang.c.learn", "3", "Beginners: arrays vs. pointers, e.g. char* and int[]."},
                                          {"de.comp.lang.c", "3", "Die Sprache C. Fragen & Antworten für Anfänger."},
                                          {"fr.comp.lang.c", "0", "Langage C : questions fréquentes, débutants."}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "5 groups, fast count (LIST COUNTS)"); // INN lists COUNTS
    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Click(IDOK)); // the settings saved again: the password stays out
    EXPECT_EQ(ReadWholeFile(ProfilePath()).find(strPassword), std::string::npos);
    EXPECT_TRUE(MemorySecretStoreContents().empty());
}

INSTANTIATE_TEST_SUITE_P(Readers, CInnLoginTest,
                         ::testing::Values(CSecurityCase{"Tls", 1, KESTRUM_INN_TLS_PORT},
                                           CSecurityCase{"StartTls", 2, KESTRUM_INN_STARTTLS_PORT}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

} // namespace

namespace {

// A certificate from a CA this machine does not trust: the Answer box says so and what to do
// (name the CA's file in Setup); once Setup names it, OK reconnects and the server greets.
class CInnCaFileTest : public CProgramTest {
protected:
    CInnCaFileTest() { WriteWholeFile(m_noTrust.File("none.pem"), ""); }

    // No trust at all but what the program is told: an empty store and an empty folder.
    CTempDir m_noTrust;
    CScopedEnv m_trustFile{"SSL_CERT_FILE", m_noTrust.File("none.pem")};
    CScopedEnv m_trustDir{"SSL_CERT_DIR", m_noTrust.Path()};
};

TEST_F(CInnCaFileTest, AnUntrustedCertificateSaysSoAndSetupsCaFileTrustsIt)
{
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=localhost\nPort=" + std::to_string(KESTRUM_INN_TLS_PORT) +
                                      "\nTimeout=10000\nFast=1\nSecurity=1\n");
    StartProgram();
    const std::string strAnswer = User().Text(IDC_ANSWER);
    EXPECT_NE(strAnswer.find("name the CA's file in Setup (CA file)"), std::string::npos) << strAnswer;
    EXPECT_EQ(User().Text(IDC_STATUS), "0");

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Type(IDC_CAFILE, kInnDir + "/tls/ca.pem"));
    ASSERT_TRUE(User().Click(IDOK)); // a new CA file: connected again at once
    EXPECT_EQ(User().Text(IDC_ANSWER).rfind("200 ", 0), 0u) << User().Text(IDC_ANSWER);
    EXPECT_EQ(User().Text(IDC_ERROR), "");
    EXPECT_NE(ReadWholeFile(ProfilePath()).find("CAFile=" + kInnDir + "/tls/ca.pem"), std::string::npos);
}

} // namespace
