// The dialog manager's keys as the program's dialogs meet them, and what typing lets in.
#include "ProgramTest.h"

namespace {

using CKeyboardTest = CProgramTest;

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

    const std::string strStatus = User().Text(IDC_STATUS);
    ASSERT_TRUE(User().Type(IDC_STATUS, "7"));
    EXPECT_FALSE(User().Paste(IDC_ANSWER, "x"));
    EXPECT_EQ(User().Text(IDC_STATUS), strStatus);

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
