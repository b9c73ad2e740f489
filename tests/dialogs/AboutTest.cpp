// The About box's icon, window commands that are not About, and the minimised icon (the
// user behaviours every back end shares are in tests/behaviours).
#include "ProgramTest.h"

namespace {

class CAboutTest : public CProgramTest {
protected:
    void SetUp() override
    {
        WriteProfile("127.0.0.1", UnusedPort(), 0); // no server needed
        StartProgram();
    }
};

TEST_F(CAboutTest, ShowsTheProgramsIcon)
{
    ASSERT_TRUE(User().Click(IDC_ABOUT));
    ASSERT_NE(User().StaticIcon(0), nullptr);
    EXPECT_EQ(User().StaticIcon(0)->m_nID, IDR_MAINFRAME);
}

// Window commands that are not About go on to the platform's default handling.
TEST_F(CAboutTest, OtherWindowCommandsGoToThePlatform)
{
    for (unsigned nCommand : {0x0000u, 0x000Fu, 0x0020u, 0x0110u, unsigned(SC_MOVE), unsigned(SC_MINIMIZE),
                              unsigned(SC_RESTORE)}) {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(User().SendSysCommand(nCommand));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
        ASSERT_FALSE(User().DefaultSysCommands().empty());
        EXPECT_EQ(User().DefaultSysCommands().back().first, nCommand);
    }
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
