// The program's user-level behaviours on real Win32 windows: the same scripts the memory back
// end runs (tests/behaviours), here through the platform's dialog manager and list view; and
// what only this back end shows for real: the platform's message box.
#include "UserBehaviours.h"
#include "Win32ProgramTest.h"

namespace {

using CWindowBehaviourTest = CUserBehaviours<CWin32ProgramTest>;
KESTRUM_USER_BEHAVIOUR_TESTS(CWindowBehaviourTest)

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

} // namespace
