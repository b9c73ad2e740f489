// The program's user-level behaviours on real Win32 windows: the same scripts the memory back
// end runs (tests/behaviours), here through the platform's dialog manager and list view; and
// what only this back end shows for real: the platform's message box.
#include <chrono>
#include <thread>

#include "UserBehaviours.h"
#include "Win32ProgramTest.h"
#include "TempDir.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CUserBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CShellBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CWindowBehaviours, ::testing::Types<CWin32ProgramTest>);

namespace {

using CWindowBehaviourTest = CWin32ProgramTest;

// No help file and no manual beside the executable: the kit says so in the platform's
// message box, owned by the dialog in front, which takes no input until it is answered.
TEST_F(CWindowBehaviourTest, HelpThatCannotBeShownSaysSoInAMessageBox)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    Backend().SetHelpAvailable(false);
    StartProgram();
    ASSERT_TRUE(User().Click(IDC_SETUP));

    ASSERT_TRUE(User().Press(EKey::F1));
    ASSERT_TRUE(User().IsMessageBoxOpen());
    EXPECT_EQ(User().MessageBoxText(), "Die Hilfe konnte nicht aufgerufen werden.");
    EXPECT_FALSE(User().Press(EKey::Escape)); // the box is in the way
    EXPECT_TRUE(User().AnswerMessageBox(IDOK));
    EXPECT_FALSE(User().IsMessageBoxOpen());
    EXPECT_EQ(User().ActiveDialog(), IDD_SETUP);
    EXPECT_TRUE(User().Press(EKey::Escape));
    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
}

// What the user types goes to the server in UTF-8 whatever the code page holds: a German
// and a Cyrillic text, read from the edit box as wide text.
TEST_F(CWindowBehaviourTest, SearchTextGoesToTheServerInUtf8)
{
    CFakeServer server;
    Greet(server)
        .WaitForLine("list counts *b\xC3\xBC" "cher*")
        .Send("215 list\r\nde.rec.b\xC3\xBC" "cher 2 1 2 y\r\n.\r\n")
        .AnswerNewsgroups("*b\xC3\xBC" "cher*")
        .WaitForLine("list counts *\xD0\xBA\xD0\xBE\xD0\xBC*")
        .Send("215 list\r\n.\r\n");
    server.Start();
    WriteProfile("127.0.0.1", server.Port(), 5000, 1);
    StartProgram();
    ASSERT_TRUE(User().TypeUtf8(IDC_GROUPS, "b\xC3\xBC" "cher"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST).size(), 1u);
    ASSERT_TRUE(User().Clear(IDC_GROUPS));
    ASSERT_TRUE(User().TypeUtf8(IDC_GROUPS, "\xD0\xBA\xD0\xBE\xD0\xBC"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

// A double click on a row asks the shell to open its news: link. With no program for news:
// links the message box says so and gives the link; with one (registered for the test, its
// command writing what it gets to a file) the shell runs it with the link.
TEST_F(CWindowBehaviourTest, DoubleClickOpensTheLinkThroughTheShell)
{
    CNewsAssociation::Remove(); // none left over
    CFakeServer server;
    Greet(server).WaitForLine("list counts *comp*").Send("215 list\r\ncomp.lang.c 500 1 120 y\r\n.\r\n")
        .AnswerNewsgroups("*comp*");
    server.Start();
    WriteProfile("127.0.0.1", server.Port(), 5000, 1);
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    ASSERT_EQ(User().Rows(IDC_LIST).size(), 1u);
    const std::string strLink = "news://127.0.0.1:" + std::to_string(server.Port()) + "/comp.lang.c";

    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 0));
    ASSERT_TRUE(User().IsMessageBoxOpen());
    EXPECT_NE(User().MessageBoxText().find(strLink), std::string::npos) << User().MessageBoxText();
    ASSERT_TRUE(User().AnswerMessageBox(IDOK));

    CTempDir dir;
    const std::string strFile = dir.File("link.txt");
    const CNewsAssociation association("cmd.exe /c echo %1> \"" + strFile + "\"");
    ASSERT_TRUE(association.IsMade());
    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 0));
    EXPECT_FALSE(User().IsMessageBoxOpen()) << User().MessageBoxText();
    std::string strGot;
    for (int i = 0; i < 1000 && strGot.find('\n') == std::string::npos; ++i) { // the command runs on its own
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        strGot = ReadWholeFile(strFile);
    }
    while (!strGot.empty() && (strGot.back() == '\n' || strGot.back() == '\r' || strGot.back() == ' '))
        strGot.pop_back();
    EXPECT_EQ(strGot, strLink);
}

// Save as from the list's menu opens the platform's file dialog; the name typed there gets
// the rows as kestrum-find --format csv writes them.
TEST_F(CWindowBehaviourTest, SaveAsWritesTheRowsToTheFileChosenInTheFileDialog)
{
    CFakeServer server;
    Greet(server).WaitForLine("list counts *comp*").Send("215 list\r\ncomp.lang.c 500 1 120 y\r\ncomp.ai 9 3 7 y\r\n.\r\n")
        .AnswerNewsgroups("*comp*", "comp.ai\tArtificial, intelligent.\r\n");
    server.Start();
    WriteProfile("127.0.0.1", server.Port(), 5000, 1);
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    ASSERT_EQ(User().Rows(IDC_LIST).size(), 2u);
    CTempDir dir;
    const std::string strPath = dir.File("chosen.csv");

    ASSERT_TRUE(User().RightClick(IDC_LIST, 0));
    ASSERT_TRUE(User().ChoosePopupEntry(ID_ROWS_SAVE_AS));
    EXPECT_TRUE(User().PopupEntries().empty());
    EXPECT_EQ(User().FileDialogTitle(), "Save the groups as CSV");
    ASSERT_TRUE(User().AnswerFileDialog(strPath));
    EXPECT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(ReadWholeFile(strPath), "group,count,description\r\ncomp.lang.c,120,\r\n"
                                      "comp.ai,7,\"Artificial, intelligent.\"\r\n");
}

} // namespace
