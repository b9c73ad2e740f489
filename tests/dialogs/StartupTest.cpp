// Start-up: the window before the connection, the socket layer's failure, help on F1.
#include "ProgramTest.h"

#include "kit/sys/AsyncSocket.h"

namespace {

using CStartupTest = CProgramTest;

// The window comes before the connection: it shows once, then the wait cursor of the connect.
TEST_F(CStartupTest, TheWindowShowsBeforeTheConnect)
{
    CFakeServer server;
    Greet(server);
    server.Start();
    WriteProfile("127.0.0.1", server.Port());
    StartProgram();
    EXPECT_EQ(User().ScreenLog(),
              (std::vector<std::string>{"show 102", "wait cursor", "normal cursor"}));
    EXPECT_TRUE(server.WaitFinished());
}

// A refused connect says so in the boxes (ConnectTest has every failure): the window stays.
TEST_F(CStartupTest, UnreachableServerSaysSoInTheBoxes)
{
    const int nPort = UnusedPort();
    WriteProfile("127.0.0.1", nPort, 300);
    StartProgram();

    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(User().Text(IDC_STATUS), "0");
    EXPECT_EQ(User().Text(IDC_ERROR), "10061");
    EXPECT_EQ(User().Text(IDC_ANSWER), "connection refused by 127.0.0.1:" + std::to_string(nPort));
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
