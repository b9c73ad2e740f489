// The program's user-level behaviours on real Win32 windows: the same scripts the memory back
// end runs (tests/behaviours), here through the platform's dialog manager and list view; and
// what only this back end shows for real: the platform's message box.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "ListBehaviours.h"
#include "ShellHandler.h"
#include "UserBehaviours.h"
#include "Win32ProgramTest.h"
#include "TempDir.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CUserBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CShellBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CWindowBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CListBehaviours, ::testing::Types<CWin32ProgramTest>);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, CListWindowBehaviours, ::testing::Types<CWin32ProgramTest>);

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

// With the manual beside the program, F1 hands the shell a page in the user's temporary
// folder that leads on to the dialog's section (the shell would drop a #section of its own):
// the browser gets that page; with no browser for it, the box names the manual instead.
TEST_F(CWindowBehaviourTest, F1OpensTheManualThroughAPageThatLeadsToTheSection)
{
    const std::string strManual = "C:\\kestrum\\" + ExeName() + ".html";
    std::filesystem::create_directories("C:\\kestrum");
    WriteWholeFile(strManual, "<!DOCTYPE html><title>manual</title>\n");
    // The platform's temporary folder, as GetTempPath names it.
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string strPage = (temp / (ExeName() + "-help.html")).string();
    const std::string strOpened = (temp / (ExeName() + "-opened.txt")).string();
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    Backend().SetHelpAvailable(false);
    StartProgram();
    ASSERT_TRUE(User().Click(IDC_SETUP));

    // No program for .html files in the test's Wine prefix: no browser.
    ASSERT_TRUE(User().Press(EKey::F1));
    ASSERT_TRUE(User().IsMessageBoxOpen());
    EXPECT_EQ(User().MessageBoxText(), "Die Hilfe konnte nicht aufgerufen werden.\n\n"
                                       "No web browser could be started. The manual is this file:\n" + strManual);
    EXPECT_TRUE(User().AnswerMessageBox(IDOK));

    {
        const CScopedShellHandler browser(".html", strOpened);
        ASSERT_TRUE(browser.IsRegistered());
        ASSERT_TRUE(User().Press(EKey::F1));
        EXPECT_FALSE(User().IsMessageBoxOpen()) << User().MessageBoxText();
        // The handler runs on its own: wait for what it was given.
        std::string strGiven;
        for (int i = 0; i < 100 && strGiven.empty(); ++i) {
            strGiven = ReadWholeFile(strOpened);
            if (strGiven.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(strGiven.substr(0, strGiven.find_last_not_of("\r\n ") + 1), strPage);
    }
    const std::string strText = ReadWholeFile(strPage);
    EXPECT_NE(strText.find("content=\"0; url=file:///C:/kestrum/" + ExeName() + ".html#context-20081\""),
              std::string::npos)
        << strText;
    EXPECT_TRUE(User().Press(EKey::Escape));
    for (const std::string& strFile : {strPage, strOpened, strManual})
        std::remove(strFile.c_str());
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
