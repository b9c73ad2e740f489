// Start-up: the connection before the window, the socket layer's failure, help on F1.
#include "ProgramTest.h"

#include "kit/sys/AsyncSocket.h"

namespace {

using CStartupTest = CProgramTest;

TEST_F(CStartupTest, ConnectsBeforeTheWindowShowsAndFillsTheBoxes)
{
    CFakeServer server;
    Greet(server);
    server.Start();
    WriteProfile("127.0.0.1", server.Port());
    const std::string strProfile = ReadWholeFile(ProfilePath());
    StartProgram();

    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    // The greeting was there, line end and all, when the window first appeared.
    EXPECT_EQ(User().TextWhenShown(IDC_ANSWER), GREETING);
    EXPECT_EQ(User().Text(IDC_ANSWER), GREETING);
    const std::string strStatus = User().TextWhenShown(IDC_STATUS);
    ASSERT_TRUE(strStatus == "0" || strStatus == "1") << strStatus;
    // The Error box is written only when the connect call succeeded at once.
    if (strStatus == "0")
        EXPECT_EQ(User().Text(IDC_ERROR), "");
    else
        EXPECT_EQ(User().Text(IDC_ERROR), "0");
    EXPECT_EQ(User().ScreenLog(),
              (std::vector<std::string>{"wait cursor", "normal cursor", "show 102"}));
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
    EXPECT_EQ(User().Focus(), IDC_GROUPS);

    EXPECT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(ReadWholeFile(ProfilePath()), strProfile); // nothing is written at exit
}

TEST_F(CStartupTest, UnreachableServerLeavesErrorAndAnswerEmpty)
{
    WriteProfile("127.0.0.1", UnusedPort(), 300);
    StartProgram();

    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(User().Text(IDC_STATUS), "0");
    EXPECT_EQ(User().Text(IDC_ERROR), "");
    EXPECT_EQ(User().Text(IDC_ANSWER), "");
    EXPECT_TRUE(User().MessageBoxes().empty()); // connection failures show only in the boxes
}

TEST_F(CStartupTest, SocketLayerFailureShowsOneMessageBoxAndNoWindow)
{
    AfxSocketInitFailForTesting(true);
    StartProgram();

    ASSERT_TRUE(User().IsMessageBoxOpen());
    const std::vector<CMemoryMessageBox> boxes = User().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_strText, "Fehler beim Initialisieren der Windows-Sockets.");
    EXPECT_EQ(boxes[0].m_strCaption, "kestrum"); // the executable's name
    EXPECT_EQ(boxes[0].m_nType, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[0].m_nOwnerTemplate, 0);

    EXPECT_TRUE(User().AnswerMessageBox(IDOK));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(User().MessageBoxes().size(), 1u);
    EXPECT_EQ(User().ScreenLog(), std::vector<std::string>{"message box"}); // no window, ever
}

// F1 asks for the help context of the dialog in front: 0x20000 + its template number.
TEST_F(CStartupTest, F1AsksForTheHelpContextOfTheDialogInFront)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    Backend().SetHelpAvailable(true);
    StartProgram();

    struct {
        int m_nButton;      // opens the dialog; 0: the main dialog itself
        unsigned m_nContext;
    } const cases[] = {{0, 0x20066}, {IDC_SETUP, 0x20081}, {IDC_ABOUT, 0x20064}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_nContext);
        if (test.m_nButton != 0) {
            ASSERT_TRUE(User().Click(test.m_nButton));
        }
        ASSERT_TRUE(User().Press(EKey::F1));
        ASSERT_FALSE(User().HelpRequests().empty());
        EXPECT_EQ(User().HelpRequests().back().m_nContext, test.m_nContext);
        EXPECT_EQ(User().HelpRequests().back().m_strHelpPath, "/opt/kestrum/kestrum.HLP");
        if (test.m_nButton != 0) {
            ASSERT_TRUE(User().Press(EKey::Escape));
        }
    }
    EXPECT_EQ(User().HelpRequests().size(), 3u);
    EXPECT_TRUE(User().MessageBoxes().empty());
    // F1 with a modifier is not help.
    ASSERT_TRUE(User().Press(EKey::F1, true));
    EXPECT_EQ(User().HelpRequests().size(), 3u);
}

TEST_F(CStartupTest, HelpThatCannotBeShownSaysSo)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    StartProgram();
    ASSERT_TRUE(User().Click(IDC_SETUP));

    ASSERT_TRUE(User().Press(EKey::F1));
    ASSERT_TRUE(User().IsMessageBoxOpen());
    const CMemoryMessageBox box = User().MessageBoxes().back();
    EXPECT_EQ(box.m_strText, "Die Hilfe konnte nicht aufgerufen werden.");
    EXPECT_EQ(box.m_strCaption, "kestrum");
    EXPECT_EQ(box.m_nOwnerTemplate, IDD_SETUP);
    EXPECT_FALSE(User().Press(EKey::Escape)); // the box is in the way
    EXPECT_TRUE(User().AnswerMessageBox(IDOK));
    EXPECT_EQ(User().ActiveDialog(), IDD_SETUP);
}

} // namespace
