// The Setup dialog: the stored values shown, hand-edited values kept, the connection's keys
// (OK storing all four keys and Cancel nothing are user behaviours every back end shares, in
// tests/behaviours).
#include "ProgramTest.h"

#include <functional>

namespace {

class CSetupTest : public CProgramTest {
protected:
    // A server that greets once and is never connected to again, unless fnLater adds to its
    // script; strKeys go between the profile's Server and Port keys.
    void StartWithProfile(const std::string& strKeys, bool bGreeting = true,
                          const std::function<void(CFakeServer&)>& fnLater = {})
    {
        Greet(m_server);
        if (fnLater)
            fnLater(m_server);
        m_server.Start();
        WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\n" + strKeys +
                                          "Port=" + std::to_string(m_server.Port()) + "\n");
        StartProgram();
        if (bGreeting) {
            ASSERT_EQ(User().Text(IDC_ANSWER), GREETING);
        }
    }

    void ExpectConnectionUntouched()
    {
        // The program never waits for MODE READER's reply, so the server may still be reading
        // the command when the last click is done.
        EXPECT_TRUE(m_server.WaitFinished());
        EXPECT_EQ(m_server.Connections(), 1);
        EXPECT_EQ(m_server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
        EXPECT_EQ(User().Text(IDC_ANSWER, IDD_KESTRUM_DIALOG), GREETING);
    }

    CFakeServer m_server;
};

TEST_F(CSetupTest, ShowsTheStoredValuesOverADisabledMainDialog)
{
    StartWithProfile("Timeout=2500\nFast=2\n");
    ASSERT_TRUE(User().Click(IDC_SETUP));

    EXPECT_EQ(User().OpenDialogs(), (std::vector<int>{IDD_KESTRUM_DIALOG, IDD_SETUP}));
    EXPECT_EQ(User().ActiveDialog(), IDD_SETUP);
    EXPECT_FALSE(User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
    EXPECT_EQ(User().Text(IDC_SERVER), "127.0.0.1");
    EXPECT_EQ(User().Text(IDC_PORT), std::to_string(m_server.Port()));
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "2500");
    EXPECT_EQ(User().Check(IDC_FAST), 1); // any nonzero flag shows checked
    EXPECT_EQ(User().Focus(), IDC_SERVER);

    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_TRUE(User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
}

TEST_F(CSetupTest, HandEditedValuesSurviveOkAsStored)
{
    StartWithProfile("Timeout=-5\nFast=7\n", false); // no time to wait for a greeting
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "-5");
    ASSERT_TRUE(User().Click(IDC_SERVER));
    ASSERT_TRUE(User().Press(EKey::Enter)); // the default button: OK

    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())),
              "[Setup]\nServer=127.0.0.1\nTimeout=-5\nFast=1\nPort=" + std::to_string(m_server.Port()) +
                  "\n");
}

// The main dialog's "Search in &descriptions too" is saved as it is clicked, and Setup's OK,
// which writes every key, keeps it; neither touches the connection.
TEST_F(CSetupTest, OkKeepsTheSearchDescriptionsKey)
{
    StartWithProfile("");
    EXPECT_EQ(User().Check(IDC_IN_DESCRIPTIONS), 0);
    ASSERT_TRUE(User().Click(IDC_IN_DESCRIPTIONS));
    const std::string strSaved = "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(m_server.Port()) +
                                 "\nTimeout=10000\nFast=1\nSearchDescriptions=1\n";
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())), strSaved);

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Click(IDOK));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())), strSaved);
    EXPECT_EQ(User().Check(IDC_IN_DESCRIPTIONS), 1);
    ExpectConnectionUntouched();
}

// The connection's keys: an older profile without them shows no TLS and no user; each value
// is shown as stored (an unknown security as TLS, never less than asked for).
struct CKeysCase {
    const char* m_pszKeys;
    int m_nButton;
    const char* m_pszUser;
    int m_nPlain;
};

class CSetupKeysTest : public CSetupTest, public ::testing::WithParamInterface<CKeysCase> {};

TEST_P(CSetupKeysTest, ShowsTheConnectionKeys)
{
    const CKeysCase& test = GetParam();
    StartWithProfile(test.m_pszKeys, false); // TLS fails at once against the plain server
    ASSERT_TRUE(User().Click(IDC_SETUP));
    for (int nButton : {IDC_SECURITY_NONE, IDC_SECURITY_TLS, IDC_SECURITY_STARTTLS})
        EXPECT_EQ(User().Check(nButton), nButton == test.m_nButton ? 1 : 0) << nButton;
    EXPECT_EQ(User().Text(IDC_USER), test.m_pszUser);
    EXPECT_EQ(User().Check(IDC_PLAIN_LOGIN), test.m_nPlain);
}

const CKeysCase s_keysCases[] = {
    {"", IDC_SECURITY_NONE, "", 0},
    {"Security=0\nPlainLogin=1\n", IDC_SECURITY_NONE, "", 1},
    {"Security=1\nUser=b&b\nPlainLogin=1\n", IDC_SECURITY_TLS, "b&b", 1},
    {"Security=9\nPlainLogin=0\n", IDC_SECURITY_TLS, "", 0},
};
INSTANTIATE_TEST_SUITE_P(Profiles, CSetupKeysTest, ::testing::ValuesIn(s_keysCases));

// The keys go to the profile and come back; the keyboard reaches the radio group as one
// tab stop at its checked button, and the arrow keys choose within it. Each change of the
// security reconnects at once, with the security chosen.
TEST_F(CSetupTest, ConnectionKeysRoundTrip)
{
    StartWithProfile("", true, [](CFakeServer& server) {
        server.AcceptNext()
            .Send(GREETING)
            .AnswerCapabilities()
            .WaitForLine("STARTTLS")
            .Send("502 no TLS here\r\n")
            .AcceptNext()
            .Send("400 not now\r\n"); // no login follows, though a user is set by then
    });
    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Click(IDC_SECURITY_TLS));
    ASSERT_TRUE(User().Click(IDC_FAST)); // focus just before the group
    ASSERT_TRUE(User().Press(EKey::Tab));
    EXPECT_EQ(User().Focus(), IDC_SECURITY_TLS);
    ASSERT_TRUE(User().Press(EKey::Down));
    EXPECT_EQ(User().Focus(), IDC_SECURITY_STARTTLS);
    EXPECT_EQ(User().Check(IDC_SECURITY_STARTTLS), 1);
    EXPECT_EQ(User().Check(IDC_SECURITY_TLS), 0);
    ASSERT_TRUE(User().Type(IDC_USER, "bob"));
    ASSERT_TRUE(User().Click(IDC_PLAIN_LOGIN));
    ASSERT_TRUE(User().Click(IDOK));

    const std::string strPort = std::to_string(m_server.Port());
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())),
              "[Setup]\nServer=127.0.0.1\nPort=" + strPort +
                  "\nTimeout=10000\nFast=0\nSecurity=2\nUser=bob\nPlainLogin=1\n");
    EXPECT_EQ(KestrumApp().m_nSecurity, 2);
    EXPECT_EQ(User().Text(IDC_ANSWER), "the server refused STARTTLS: 502 no TLS here");

    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Check(IDC_SECURITY_STARTTLS), 1);
    EXPECT_EQ(User().Text(IDC_USER), "bob");
    EXPECT_EQ(User().Check(IDC_PLAIN_LOGIN), 1);
    ASSERT_TRUE(User().PressAlt('N')); // "&None"
    ASSERT_TRUE(User().Click(IDOK));
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())),
              "[Setup]\nServer=127.0.0.1\nPort=" + strPort +
                  "\nTimeout=10000\nFast=0\nSecurity=0\nUser=bob\nPlainLogin=1\n");
    EXPECT_EQ(User().Text(IDC_ANSWER), "400 not now\r\n");
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    EXPECT_EQ(m_server.Connections(), 3);
}

// Choosing TLS moves a port still at 119 to 563 and back; a port of the user's own stays.
TEST_F(CSetupTest, PortFollowsTlsOnlyFromTheOtherDefault)
{
    struct {
        const char* m_pszPort;
        int m_nButton;
        const char* m_pszAfter;
    } const cases[] = {
        {"119", IDC_SECURITY_TLS, "563"},
        {"563", IDC_SECURITY_NONE, "119"},
        {"563", IDC_SECURITY_STARTTLS, "119"},
        {"119", IDC_SECURITY_STARTTLS, "119"},
        {"2119", IDC_SECURITY_TLS, "2119"},
        {"563", IDC_SECURITY_TLS, "563"},
        {"", IDC_SECURITY_TLS, ""},
    };
    StartWithProfile("");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.m_pszPort) + " " + std::to_string(test.m_nButton));
        ASSERT_TRUE(User().Click(test.m_nButton == IDC_SECURITY_TLS ? IDC_SECURITY_NONE : IDC_SECURITY_TLS));
        ASSERT_TRUE(User().Clear(IDC_PORT));
        ASSERT_TRUE(User().Type(IDC_PORT, test.m_pszPort));
        ASSERT_TRUE(User().Click(test.m_nButton));
        EXPECT_EQ(User().Text(IDC_PORT), test.m_pszAfter);
    }
}

} // namespace

namespace {

// Setup opens in the server box with its text selected: a name typed at once replaces it,
// and no mnemonic is typed instead (Alt-less letters never choose STARTTLS or plain logins).
TEST_F(CSetupTest, TypingAtOnceGoesIntoTheServerBox)
{
    StartWithProfile("");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_EQ(User().Focus(), IDC_SERVER);
    ASSERT_TRUE(User().TypeKeys("news.example.org"));
    EXPECT_EQ(User().Text(IDC_SERVER), "news.example.org");
    EXPECT_EQ(User().Check(IDC_SECURITY_NONE), 1);
    EXPECT_EQ(User().Check(IDC_PLAIN_LOGIN), 0);
    ASSERT_TRUE(User().Press(EKey::Escape));
    ExpectConnectionUntouched();
}

// OK refuses a port no connection can use, naming the box, and stays open with the focus
// there; nothing is stored. The highest port is taken.
TEST_F(CSetupTest, OkRefusesAPortOutsideOneTo65535)
{
    StartWithProfile("");
    const std::string strProfile = ReadWholeFile(ProfilePath());
    ASSERT_TRUE(User().Click(IDC_SETUP));
    for (const char* pszPort : {"0", "65536", "99999", "", "4294967297"}) {
        SCOPED_TRACE(pszPort);
        ASSERT_TRUE(User().Clear(IDC_PORT));
        ASSERT_TRUE(User().Type(IDC_PORT, pszPort));
        ASSERT_TRUE(User().Click(IDC_SERVER));
        ASSERT_TRUE(User().Press(EKey::Enter)); // OK, the default button
        ASSERT_TRUE(User().IsMessageBoxOpen());
        const CMemoryMessageBox box = User().MessageBoxes().back();
        EXPECT_EQ(box.m_strText, "Port: enter a number from 1 to 65535.");
        EXPECT_EQ(box.m_nOwnerTemplate, IDD_SETUP);
        EXPECT_EQ(box.m_nType, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
        ASSERT_TRUE(User().AnswerMessageBox(IDOK));
        EXPECT_EQ(User().OpenDialogs(), (std::vector<int>{IDD_KESTRUM_DIALOG, IDD_SETUP}));
        EXPECT_EQ(User().Focus(), IDC_PORT);
        EXPECT_EQ(ReadWholeFile(ProfilePath()), strProfile);
        EXPECT_EQ(KestrumApp().m_nPort, m_server.Port());
    }
    ASSERT_TRUE(User().Clear(IDC_PORT));
    ASSERT_TRUE(User().Type(IDC_PORT, "65535"));
    ASSERT_TRUE(User().Click(IDC_SECURITY_TLS)); // stays: not the other way's default
    ASSERT_TRUE(User().Click(IDOK));
    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(KestrumApp().m_nPort, 65535);
    EXPECT_NE(LfLineEnds(ReadWholeFile(ProfilePath())).find("\nPort=65535\n"), std::string::npos);
}

// A profile's port is read as it stands, out of range or not: only what is typed is checked.
TEST_F(CSetupTest, AStoredPortOutOfRangeIsShownAsStored)
{
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=70000\nTimeout=300\n");
    StartProgram();
    EXPECT_EQ(KestrumApp().m_nPort, 70000);
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_PORT), "70000");
}

// The CA file goes to the profile's CAFile key and comes back; a new one reconnects at once
// (here into a TLS failure that names it), an unchanged OK and Cancel do not.
TEST_F(CSetupTest, CaFileIsStoredReadAndReconnects)
{
    StartWithProfile("");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_CAFILE), "");
    ASSERT_TRUE(User().Type(IDC_CAFILE, "/etc/kestrum/private-ca.pem"));
    ASSERT_TRUE(User().Click(IDCANCEL));
    ExpectConnectionUntouched();
    EXPECT_EQ(KestrumApp().m_strCaFile, "");

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Click(IDOK)); // nothing changed: no reconnect
    ExpectConnectionUntouched();

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Type(IDC_CAFILE, "/nonexistent/private-ca.pem"));
    ASSERT_TRUE(User().Click(IDC_SECURITY_TLS));
    ASSERT_TRUE(User().Click(IDOK));
    const std::string strPort = std::to_string(m_server.Port());
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())),
              "[Setup]\nServer=127.0.0.1\nPort=" + strPort +
                  "\nTimeout=10000\nFast=1\nSecurity=1\nCAFile=/nonexistent/private-ca.pem\n");
    // The reconnect tried TLS with that file.
    EXPECT_EQ(User().Text(IDC_ANSWER).rfind("TLS: the CA file could not be read", 0), 0u) << User().Text(IDC_ANSWER);

    KestrumApp().m_strCaFile.clear();
    KestrumApp().LoadSettings();
    EXPECT_EQ(KestrumApp().m_strCaFile, "/nonexistent/private-ca.pem");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_CAFILE), "/nonexistent/private-ca.pem");
}

// "B&rowse..." picks the CA file in the platform's file dialog, starting at the file named;
// a cancel leaves the box as it was.
TEST_F(CSetupTest, BrowseChoosesTheCaFile)
{
    StartWithProfile("");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Type(IDC_CAFILE, "/etc/ssl/old-ca.pem"));
    Backend().AnswerFileDialog("/home/user/news-ca.pem");
    Backend().AnswerFileDialog(std::nullopt);
    ASSERT_TRUE(User().Click(IDC_CAFILE_BROWSE));
    ASSERT_EQ(User().FileRequests().size(), 1u);
    EXPECT_FALSE(User().FileRequests()[0].m_bSave); // a file to read, which must exist
    EXPECT_EQ(User().FileRequests()[0].m_strSuggested, "/etc/ssl/old-ca.pem");
    EXPECT_EQ(User().Text(IDC_CAFILE), "/home/user/news-ca.pem");
    EXPECT_EQ(User().Focus(), IDC_CAFILE);

    ASSERT_TRUE(User().Click(IDC_CAFILE_BROWSE)); // cancelled
    EXPECT_EQ(User().Text(IDC_CAFILE), "/home/user/news-ca.pem");
    ASSERT_TRUE(User().Click(IDOK));
    EXPECT_EQ(KestrumApp().m_strCaFile, "/home/user/news-ca.pem");
}

// A changed server reconnects at once, to the new one.
TEST_F(CSetupTest, AChangedServerReconnectsAtOnce)
{
    StartWithProfile("");
    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Type(IDC_SERVER, ".invalid"));
    ASSERT_TRUE(User().Click(IDOK));
    EXPECT_EQ(User().Text(IDC_ANSWER), "host not found: 127.0.0.1.invalid");
    EXPECT_EQ(m_server.Connections(), 1);
}

} // namespace
