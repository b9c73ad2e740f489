// The program's user-level behaviours on real Win32 windows: the same scripts the memory back
// end runs (tests/behaviours), here through the platform's dialog manager and list view; and
// what only this back end shows for real: the platform's message box.
#include "ListBehaviours.h"
#include "UserBehaviours.h"
#include "Win32ProgramTest.h"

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

} // namespace
