// What the platform's accessibility and focus cues make of the program's real windows. The
// platform names an edit box after the static text found before it in z-order (the search
// stopping at a control with WS_GROUP | WS_TABSTOP). Wine's oleacc reads a box's own text
// instead, so the walk is made here (CWin32User::LabelName) over the windows the back end
// created, as the platform makes it.
#include "Win32ProgramTest.h"

#include <string>
#include <utility>
#include <vector>

#include "FakeServer.h"

namespace {

using CAccessibilityTest = CWin32ProgramTest;
using CNames = std::vector<std::pair<int, std::string>>;

CNames NamesOf(CWin32User& user, const CNames& boxes)
{
    CNames names;
    for (const auto& box : boxes)
        names.emplace_back(box.first, user.LabelName(box.first));
    return names;
}

TEST_F(CAccessibilityTest, EveryEditBoxIsNamedByTheStaticBeforeIt)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    StartProgram();
    const CNames main = {{IDC_ERROR, "Error:"}, {IDC_STATUS, "Status:"}, {IDC_ANSWER, "Answer:"},
                         {IDC_GROUPS, "Enter Group(s):"}, {IDC_LIST, "Groups found:"}};
    EXPECT_EQ(NamesOf(User(), main), main);

    ASSERT_TRUE(User().Click(IDC_SETUP));
    const CNames setup = {{IDC_SERVER, "Newsserver:"}, {IDC_TIMEOUT, "Timeout in Milliseconds:"},
                          {IDC_PORT, "Port:"}, {IDC_USER, "User:"}};
    EXPECT_EQ(NamesOf(User(), setup), setup);
    ASSERT_TRUE(User().Press(EKey::Escape));
    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
}

// A Tab shows the focus rectangle (the dialog no longer hides it), on the list, which Tab
// reaches from the search box.
TEST_F(CAccessibilityTest, FocusRectangleShowsOnceTheKeyboardIsUsed)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    StartProgram();
    ASSERT_EQ(User().Focus(), IDC_GROUPS);
    const bool bHiddenAtStart = User().HidesFocusRectangle();
    ASSERT_TRUE(User().Press(EKey::Tab));
    EXPECT_EQ(User().Focus(), IDC_LIST);
    EXPECT_FALSE(User().HidesFocusRectangle()) << "hidden at the start: " << bHiddenAtStart;
    ASSERT_TRUE(User().Press(EKey::Escape));
    EXPECT_TRUE(User().IsFinished());
}

} // namespace
