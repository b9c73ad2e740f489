// The Setup dialog: the stored values shown, OK storing and saving all four, Cancel nothing.
#include "ProgramTest.h"

#include <filesystem>
#include <functional>

namespace {

class CSetupTest : public CProgramTest {
protected:
    // A server that greets once and is never connected to again; strKeys go between the
    // profile's Server and Port keys.
    void StartWithProfile(const std::string& strKeys, bool bGreeting = true)
    {
        Greet(m_server);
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
    EXPECT_EQ(User().Focus(), IDOK);

    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_TRUE(User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
}

// OK writes all four keys, in order, whatever changed; an empty number reads as 0 and a
// typed non-digit never gets into a number box.
TEST_F(CSetupTest, OkStoresAndSavesAllFourKeysInOrder)
{
    StartWithProfile("");
    std::filesystem::remove(ProfilePath()); // OK creates the file afresh
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "10000"); // the defaults of absent keys
    EXPECT_EQ(User().Check(IDC_FAST), 1);

    ASSERT_TRUE(User().Clear(IDC_SERVER));
    ASSERT_TRUE(User().Type(IDC_SERVER, "news.example.org"));
    ASSERT_TRUE(User().Clear(IDC_PORT));
    ASSERT_TRUE(User().Clear(IDC_TIMEOUT));
    ASSERT_TRUE(User().Type(IDC_TIMEOUT, "-1x2 3"));
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "123");
    ASSERT_TRUE(User().Click(IDC_FAST));
    ASSERT_TRUE(User().Click(IDOK));

    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(LfLineEnds(ReadWholeFile(ProfilePath())),
              "[Setup]\nServer=news.example.org\nPort=0\nTimeout=123\nFast=0\n");
    ExpectConnectionUntouched(); // Setup never reconnects

    ASSERT_TRUE(User().Click(IDC_SETUP)); // the new values, as stored
    EXPECT_EQ(User().Text(IDC_SERVER), "news.example.org");
    EXPECT_EQ(User().Text(IDC_PORT), "0");
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "123");
    EXPECT_EQ(User().Check(IDC_FAST), 0);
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

TEST_F(CSetupTest, CancelEscapeAndTheCloseBoxChangeNothing)
{
    StartWithProfile("Timeout=2500\nFast=1\n");
    const std::string strProfile = ReadWholeFile(ProfilePath());

    const std::pair<const char*, std::function<bool(CMemoryUser&)>> ways[] = {
        {"Cancel", [](CMemoryUser& user) { return user.Click(IDCANCEL); }},
        {"Escape", [](CMemoryUser& user) { return user.Press(EKey::Escape); }},
        {"close box", [](CMemoryUser& user) { return user.CloseBox(); }},
    };
    for (const auto& [pszWay, fnCancel] : ways) {
        SCOPED_TRACE(pszWay);
        ASSERT_TRUE(User().Click(IDC_SETUP));
        ASSERT_TRUE(User().Type(IDC_SERVER, ".invalid"));
        ASSERT_TRUE(User().Type(IDC_TIMEOUT, "9"));
        ASSERT_TRUE(User().Click(IDC_FAST));
        ASSERT_TRUE(fnCancel(User()));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
        EXPECT_EQ(ReadWholeFile(ProfilePath()), strProfile);
    }
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_EQ(User().Text(IDC_SERVER), "127.0.0.1");
    EXPECT_EQ(User().Text(IDC_TIMEOUT), "2500");
    EXPECT_EQ(User().Check(IDC_FAST), 1);
    ExpectConnectionUntouched();
}

} // namespace
