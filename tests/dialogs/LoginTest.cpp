// Logins in the desktop program: the password dialog asked when the server wants a login, the
// password kept for the run (in memory only), a refused one forgotten, the secret store used
// only as the user asks; and the Answer box naming the way a search counted.
#include "ProgramTest.h"

#include "kit/sys/memory/MemorySecretStore.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

constexpr const char* PASSWORD = "s3cr&t pw";
constexpr const char* LOGIN_FAILED = "login refused by the server: 481 Authentication failed";

class CLoginTest : public CProgramTest {
protected:
    CLoginTest() { MemorySecretStoreReset(); }
    ~CLoginTest() override { MemorySecretStoreReset(); }

    // The user alice, allowed to log in over plain text (the scripted server has no TLS).
    void WriteLoginProfile()
    {
        WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(m_server.Port()) +
                                          "\nTimeout=5000\nFast=1\nUser=alice\nPlainLogin=1\n");
    }

    // A connection's start and the login at connect; strPassReply answers the password.
    CFakeServer& GreetAndLogin(const std::string& strPassReply = "281 Authentication accepted\r\n")
    {
        Greet(m_server).WaitForLine("AUTHINFO USER alice").Send("381 Enter password\r\n");
        m_server.WaitForLine(std::string("AUTHINFO PASS ") + PASSWORD).Send(strPassReply);
        if (strPassReply.rfind("281", 0) == 0)
            m_server.AnswerCapabilities();
        return m_server;
    }

    // The dialog in front is the password dialog for this server and user: type and confirm.
    void GivePassword(bool bKeep = false)
    {
        ASSERT_EQ(User().ActiveDialog(), IDD_PASSWORD);
        EXPECT_EQ(User().Text(IDC_PASSWORD_SERVER), "127.0.0.1 (Port " + std::to_string(m_server.Port()) + ")");
        EXPECT_EQ(User().Text(IDC_PASSWORD_USER), "alice");
        EXPECT_EQ(User().Focus(), IDC_PASSWORD);
        ASSERT_TRUE(User().TypeKeys(PASSWORD));
        if (bKeep) {
            ASSERT_TRUE(User().Click(IDC_KEEP_PASSWORD));
        }
        ASSERT_TRUE(User().Press(EKey::Enter));
    }

    int PasswordDialogsShown()
    {
        int nShown = 0;
        for (const std::string& strEvent : User().ScreenLog())
            nShown += strEvent == "show " + std::to_string(IDD_PASSWORD);
        return nShown;
    }

    void Find(const std::string& strText)
    {
        ASSERT_TRUE(User().Clear(IDC_GROUPS));
        ASSERT_TRUE(User().Type(IDC_GROUPS, strText));
        ASSERT_TRUE(User().Click(IDC_FIND));
    }

    void ExpectPasswordNowhereButTheWire()
    {
        EXPECT_EQ(ReadWholeFile(ProfilePath()).find(PASSWORD), std::string::npos);
        for (int nID : {IDC_ANSWER, IDC_STATUS, IDC_ERROR, IDC_GROUPS})
            EXPECT_EQ(User().Text(nID, IDD_KESTRUM_DIALOG).find(PASSWORD), std::string::npos);
    }

    CFakeServer m_server;
};

// Asked once at connect; the same password serves a login the server asks for again with
// 480, and the login of the next connection, with no second dialog.
TEST_F(CLoginTest, PasswordIsAskedOnceAndKeptForTheRun)
{
    GreetAndLogin().WaitForLine("list counts *comp*").Send("480 Authentication required\r\n");
    m_server.WaitForLine("AUTHINFO USER alice").Send("381 Enter password\r\n");
    m_server.WaitForLine(std::string("AUTHINFO PASS ") + PASSWORD).Send("281 Authentication accepted\r\n");
    m_server.AnswerCapabilities().WaitForLine("list counts *comp*").Send(CountsListing("comp.a 1 1 10 y\r\n"));
    m_server.AnswerNewsgroups("*comp*").AcceptNext();
    GreetAndLogin()
        .WaitForLine("list counts *alt*")
        .Send(CountsListing("alt.b 1 1 20 y\r\n"))
        .AnswerNewsgroups("*alt*");
    m_server.Start();
    WriteLoginProfile();
    StartProgram();

    GivePassword();
    ASSERT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(User().Text(IDC_ANSWER), GREETING);
    Find("comp"); // answered 480: a login, then the search again
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "10", ""}}));
    ASSERT_TRUE(User().Click(IDC_CONNECT));
    EXPECT_EQ(User().Text(IDC_ANSWER), GREETING);
    Find("alt");
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"alt.b", "20", ""}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "1 group, fast count (LIST COUNTS)");

    EXPECT_EQ(PasswordDialogsShown(), 1);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    EXPECT_TRUE(MemorySecretStoreContents().empty()); // the box was not ticked
    ExpectPasswordNowhereButTheWire();
}

// A refused password is forgotten: the next login asks again.
TEST_F(CLoginTest, RefusedPasswordIsForgottenAndAskedAgain)
{
    GreetAndLogin("481 Authentication failed\r\n").CloseConnection().AcceptNext();
    GreetAndLogin();
    m_server.Start();
    WriteLoginProfile();
    StartProgram();

    GivePassword();
    ASSERT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(User().Text(IDC_ANSWER), LOGIN_FAILED);
    ASSERT_TRUE(User().Click(IDC_CONNECT));
    GivePassword();
    EXPECT_EQ(User().Text(IDC_ANSWER, IDD_KESTRUM_DIALOG), GREETING);
    EXPECT_EQ(PasswordDialogsShown(), 2);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    ExpectPasswordNowhereButTheWire();
}

// Cancel gives no password: nothing more is sent, and the Answer box says so.
TEST_F(CLoginTest, CancelEndsTheLoginWithTheMessage)
{
    Greet(m_server).ExpectSilence(300);
    m_server.Start();
    WriteLoginProfile();
    StartProgram();

    ASSERT_EQ(User().ActiveDialog(), IDD_PASSWORD);
    ASSERT_TRUE(User().TypeKeys("half"));
    ASSERT_TRUE(User().Click(IDCANCEL));
    EXPECT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(User().Text(IDC_ANSWER), "login cancelled: no password given");
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    EXPECT_EQ(m_server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
}

// The secret store: saved only when the box is ticked, looked up before asking, erased when
// the server refuses what it held; a store that cannot be reached still lets the run go on.
TEST_F(CLoginTest, SecretStoreKeepsThePasswordOnlyWhenAsked)
{
    const CMemorySecrets::key_type key{"127.0.0.1", m_server.Port(), "alice"};
    GreetAndLogin().CloseConnection().AcceptNext();                      // typed and kept
    GreetAndLogin("481 Authentication failed\r\n").CloseConnection().AcceptNext(); // stored, refused
    GreetAndLogin();                                                     // asked again
    m_server.Start();
    WriteLoginProfile();
    StartProgram();

    GivePassword(true);
    ASSERT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(MemorySecretStoreContents(), (CMemorySecrets{{key, PASSWORD}}));

    // A new run of the program would find it there: the same comes from the store unasked.
    // Within this run the remembered one serves, and is refused.
    ASSERT_TRUE(User().Click(IDC_CONNECT));
    EXPECT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(User().Text(IDC_ANSWER), LOGIN_FAILED);
    EXPECT_TRUE(MemorySecretStoreContents().empty());

    MemorySecretStoreSetAvailable(false);
    ASSERT_TRUE(User().Click(IDC_CONNECT));
    GivePassword(true);
    EXPECT_EQ(User().Text(IDC_ANSWER, IDD_KESTRUM_DIALOG), GREETING);
    EXPECT_EQ(PasswordDialogsShown(), 2);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    ExpectPasswordNowhereButTheWire();
}

TEST_F(CLoginTest, StoredPasswordIsUsedWithoutAsking)
{
    GreetAndLogin();
    m_server.Start();
    WriteLoginProfile();
    ASSERT_EQ(SecretStoreSave({"127.0.0.1", m_server.Port(), "alice"}, PASSWORD), ESecretStatus::Ok);
    StartProgram();

    EXPECT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(User().Text(IDC_ANSWER), GREETING);
    EXPECT_EQ(PasswordDialogsShown(), 0);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
}

// After a search that ran to its end the Answer box names how the groups were counted.
struct CWayCase {
    const char* m_pszCase;
    const char* m_pszCapabilities;
    int m_nFast;
    const char* m_pszCountsReply; // null: LIST COUNTS must not be sent
    const char* m_pszAnswer;
};

const char INN_CAPABILITIES[] = "101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS COUNTS\r\n.\r\n";
const char OLD_CAPABILITIES[] = "101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS\r\n.\r\n";
const char TWO_COUNTS[] = "215 list follows\r\ncomp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\n.\r\n";

const CWayCase s_wayCases[] = {
    {"fast", INN_CAPABILITIES, 0, TWO_COUNTS, "2 groups, fast count (LIST COUNTS)"},
    {"estimated", OLD_CAPABILITIES, 1, nullptr, "2 groups, estimated (LIST ACTIVE, GROUP)"},
    {"fallback", "500 What?\r\n", 1, "503 Not supported\r\n", "2 groups, estimated: LIST COUNTS refused"},
};

class CAnswerWayTest : public CProgramTest, public ::testing::WithParamInterface<CWayCase> {
protected:
    CFakeServer m_server;
};

TEST_P(CAnswerWayTest, AnswerNamesTheWayOfTheSearch)
{
    const CWayCase& test = GetParam();
    m_server.Send(GREETING).AnswerCapabilities(test.m_pszCapabilities).WaitForLine("MODE READER").Send("200 ok\r\n");
    if (test.m_pszCountsReply != nullptr)
        m_server.WaitForLine("list counts *comp*").Send(test.m_pszCountsReply);
    if (test.m_pszCountsReply == nullptr || test.m_pszCountsReply[0] != '2') {
        m_server.WaitForLine("list active *comp*")
            .Send("215 list follows\r\ncomp.a A.\r\ncomp.b B.\r\n.\r\n")
            .WaitForLine("group comp.a").Send("211 10 1 10 comp.a\r\n")
            .WaitForLine("group comp.b").Send("211 20 1 20 comp.b\r\n");
    }
    m_server.AnswerNewsgroups("*comp*"); // the rows' descriptions, whichever way they came
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port(), 5000, test.m_nFast);
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST).size(), 2u);
    EXPECT_EQ(User().Text(IDC_ANSWER), test.m_pszAnswer);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, CAnswerWayTest, ::testing::ValuesIn(s_wayCases),
                         [](const auto& info) { return std::string(info.param.m_pszCase); });

} // namespace
