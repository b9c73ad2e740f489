// The dialog manager's keys as the program's dialogs meet them, and what typing lets in.
#include "ProgramTest.h"

namespace {

class CKeyboardTest : public CProgramTest {
protected:
    // Where the focus goes, Tab after Tab (or Shift+Tab), from where it is.
    std::vector<int> TabWalk(int nSteps, bool bBackward = false)
    {
        std::vector<int> walk{User().Focus()};
        for (int i = 0; i < nSteps; ++i) {
            EXPECT_TRUE(User().Press(EKey::Tab, bBackward));
            walk.push_back(User().Focus());
        }
        return walk;
    }
};

TEST_F(CKeyboardTest, TabMovesAmongTheTabStopsInTemplateOrder)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    StartProgram();

    EXPECT_EQ(TabWalk(4), (std::vector<int>{IDC_GROUPS, IDC_ABOUT, IDC_SETUP, IDC_CONNECT, IDC_GROUPS}));
    EXPECT_EQ(TabWalk(2, true), (std::vector<int>{IDC_GROUPS, IDC_CONNECT, IDC_SETUP}));

    ASSERT_TRUE(User().Click(IDC_SETUP));
    // The time-out box comes before the port box although it sits below it; the security
    // buttons are one tab stop, entered at the checked one.
    EXPECT_EQ(TabWalk(9), (std::vector<int>{IDOK, IDCANCEL, IDC_SERVER, IDC_TIMEOUT, IDC_PORT, IDC_FAST,
                                            IDC_SECURITY_NONE, IDC_USER, IDC_PLAIN_LOGIN, IDOK}));
}

// Alt+letter clicks the button whose text marks the letter, tab stop or not.
TEST_F(CKeyboardTest, AltMnemonicsClickTheirButtons)
{
    CFakeServer server;
    Greet(server).WaitForLine("list counts **").Send(CountsListing("alt.test 5 1 5 y\r\n")).AcceptNext();
    Greet(server, "200 second\r\n");
    server.Start();
    WriteProfile("127.0.0.1", server.Port());
    StartProgram();

    ASSERT_TRUE(User().PressAlt('A'));
    EXPECT_EQ(User().ActiveDialog(), IDD_ABOUTBOX);
    ASSERT_TRUE(User().Press(EKey::Escape));
    ASSERT_TRUE(User().PressAlt('S'));
    EXPECT_EQ(User().ActiveDialog(), IDD_SETUP);
    ASSERT_TRUE(User().Press(EKey::Escape));

    ASSERT_TRUE(User().PressAlt('F'));
    EXPECT_EQ(User().Rows(IDC_LIST), (std::vector<std::vector<std::string>>{{"alt.test", "5"}}));
    ASSERT_TRUE(User().PressAlt('C'));
    EXPECT_EQ(User().Text(IDC_ANSWER), "200 second\r\n");
    EXPECT_EQ(server.Connections(), 2);

    ASSERT_TRUE(User().PressAlt('X')); // no such mnemonic: nothing happens
    EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    ASSERT_TRUE(User().PressAlt('O'));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

// The search box holds one line: a pasted line end or zero byte never reaches a command.
// The number boxes take digits only; the connection boxes take nothing.
TEST_F(CKeyboardTest, TypingLetsOnlyWhatABoxMayHold)
{
    CFakeServer server;
    Greet(server).WaitForLine("list counts *comp.lang*").Send(CountsListing(""));
    server.Start();
    WriteProfile("127.0.0.1", server.Port());
    StartProgram();

    ASSERT_TRUE(User().Paste(IDC_GROUPS, std::string("comp.lang\r\nQUIT\0x", 17)));
    EXPECT_EQ(User().Text(IDC_GROUPS), "comp.lang");
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp.lang*\r\n");

    ASSERT_TRUE(User().Type(IDC_STATUS, "7"));
    EXPECT_FALSE(User().Paste(IDC_ANSWER, "x"));
    EXPECT_EQ(User().Text(IDC_STATUS), User().TextWhenShown(IDC_STATUS));

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Clear(IDC_PORT));
    ASSERT_TRUE(User().Type(IDC_PORT, "1a1-9 "));
    ASSERT_TRUE(User().Paste(IDC_PORT, "x2"));
    EXPECT_EQ(User().Text(IDC_PORT), "1192");
    // Tab into a box selects its text, so typing replaces it.
    ASSERT_TRUE(User().Press(EKey::Tab, true));
    ASSERT_TRUE(User().Press(EKey::Tab));
    EXPECT_EQ(User().Focus(), IDC_PORT);
    ASSERT_TRUE(User().TypeKeys("8"));
    EXPECT_EQ(User().Text(IDC_PORT), "8");
}

} // namespace
