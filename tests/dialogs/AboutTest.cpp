// The About box, its window-menu entry, other window commands, and the minimised icon.
#include "ProgramTest.h"

namespace {

class CAboutTest : public CProgramTest {
protected:
    void SetUp() override
    {
        WriteProfile("127.0.0.1", UnusedPort(), 0); // no server needed
        StartProgram();
    }

    // The About box is in front over the disabled main dialog; OK closes it.
    void ExpectAboutAndClose()
    {
        EXPECT_EQ(User().OpenDialogs(), (std::vector<int>{IDD_KESTRUM_DIALOG, IDD_ABOUTBOX}));
        EXPECT_FALSE(User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
        EXPECT_TRUE(User().Press(EKey::Enter));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    }
};

TEST_F(CAboutTest, TheWindowMenuHoldsTheAboutEntryAfterASeparator)
{
    const std::vector<CMemoryMenuEntry> menu = User().SystemMenu();
    ASSERT_GE(menu.size(), 2u);
    EXPECT_TRUE(menu[menu.size() - 2].m_bSeparator);
    EXPECT_EQ(menu.back().m_nCommand, static_cast<unsigned>(IDM_ABOUTBOX));
    EXPECT_EQ(menu.back().m_strText, "Inf&o \xFC" "ber Kestrum...");
}

TEST_F(CAboutTest, OpensFromItsButtonAndItsMenuEntry)
{
    ASSERT_TRUE(User().Click(IDC_ABOUT));
    EXPECT_EQ(User().Text(IDOK), "OK");
    EXPECT_EQ(User().Focus(), IDOK);
    ASSERT_NE(User().StaticIcon(0), nullptr);
    EXPECT_EQ(User().StaticIcon(0)->m_nID, IDR_MAINFRAME);
    ExpectAboutAndClose();

    ASSERT_TRUE(User().ChooseMenuEntry(IDM_ABOUTBOX));
    ExpectAboutAndClose();
}

// The low four bits of a window command belong to the platform: 0x0010 to 0x001F all mean
// About, and nothing else does.
TEST_F(CAboutTest, EveryCommandFrom0x10To0x1FOpensItAndNoOther)
{
    for (unsigned nCommand = 0x0010; nCommand <= 0x001F; ++nCommand) {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(User().SendSysCommand(nCommand));
        ExpectAboutAndClose();
    }
    const unsigned others[] = {0x0000, 0x000F, 0x0020, 0x0110, SC_MOVE, SC_MINIMIZE, SC_RESTORE};
    for (unsigned nCommand : others) {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(User().SendSysCommand(nCommand));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
        ASSERT_FALSE(User().DefaultSysCommands().empty()); // handed on to the platform
        EXPECT_EQ(User().DefaultSysCommands().back().first, nCommand);
    }
    // The close command is the cancel command: the program ends.
    ASSERT_TRUE(User().SendSysCommand(SC_CLOSE));
    EXPECT_TRUE(User().IsFinished());
}

// Minimised, the dialog draws its icon centred; the halving truncates toward zero.
TEST_F(CAboutTest, MinimisedTheIconIsDrawnCentred)
{
    struct {
        CSize m_client;
        int m_x, m_y;
    } const cases[] = {
        {{32, 32}, 0, 0},
        {{28, 27}, -1, -2},  // 4 narrower: (28 - 32 + 1) / 2 = -1, not -2
        {{101, 50}, 35, 9},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_client.cx);
        ASSERT_TRUE(User().PaintMinimised(test.m_client));
        const CMemoryPaint paint = User().LastPaint();
        EXPECT_TRUE(paint.m_bProgramPainted);
        EXPECT_EQ(paint.m_nIconErases, 1);
        ASSERT_EQ(paint.m_draws.size(), 1u);
        EXPECT_EQ(paint.m_draws[0].m_x, test.m_x);
        EXPECT_EQ(paint.m_draws[0].m_y, test.m_y);
        EXPECT_EQ(paint.m_draws[0].m_pIcon->m_nID, IDR_MAINFRAME);
    }
    ASSERT_NE(User().QueryDragIcon(), nullptr);
    EXPECT_EQ(User().QueryDragIcon()->m_nID, IDR_MAINFRAME);
    EXPECT_EQ(User().Icon(true), User().Icon(false));
    EXPECT_EQ(User().Icon(true)->m_nID, IDR_MAINFRAME);
}

} // namespace
