// The filter under the list and the window that grows, where only the memory back end can
// look: counts in the thousands, names of other scripts, a window dragged smaller than it
// can go or minimised (the behaviours every back end shares are in tests/behaviours).
#include "ProgramTest.h"

#include "kestrum/AnswerText.h"

namespace {

class CFilterTest : public CProgramTest {
protected:
    CFakeServer m_server;
};

// Groups g.0 to g.1233: "g.1" lets 1 + 10 + 100 + 234 of them through.
TEST_F(CFilterTest, CountSeparatesThousandsAsTheOtherCountsDo)
{
    std::string strEntries;
    for (int i = 0; i < 1234; ++i)
        strEntries += "g." + std::to_string(i) + " 1 1 " + std::to_string(i) + " y\r\n";
    Greet(m_server).WaitForLine("list counts *g*").Send(CountsListing(strEntries)).AnswerNewsgroups("*g*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "g"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Text(IDC_FILTER_COUNT), "1,234 of 1,234");
    ASSERT_TRUE(User().Type(IDC_FILTER, "G.1"));
    EXPECT_EQ(User().Rows(IDC_LIST).size(), 345u);
    EXPECT_EQ(User().Text(IDC_FILTER_COUNT), "345 of 1,234");
}

TEST(FilterCountText, ThousandsOnBothSides)
{
    EXPECT_EQ(FilterCountText(0, 0), "0 of 0");
    EXPECT_EQ(FilterCountText(123, 5015), "123 of 5,015");
    EXPECT_EQ(FilterCountText(1000000, 1000000), "1,000,000 of 1,000,000");
}

// Only ASCII letters fold: a UTF-8 name is found by its own bytes, "Ü" does not find "ü".
TEST_F(CFilterTest, OnlyAsciiLettersOfEitherCaseAreAlike)
{
    const std::string strUtf8 = "de.rec.m\xC3\xBCsik";
    Greet(m_server)
        .WaitForLine("list counts *de*")
        .Send(CountsListing(strUtf8 + " 1 1 5 y\r\nde.comp.misc 1 1 3 y\r\n"))
        .AnswerNewsgroups("*de*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "de"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    const struct {
        const char* m_pszFilter; // in the code page, as typed
        std::size_t m_nRows;
    } cases[] = {{"M\xFC", 1}, {"\xDC", 0}, {"DE.COMP", 1}, {"de.", 2}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszFilter);
        ASSERT_TRUE(User().Clear(IDC_FILTER));
        ASSERT_TRUE(User().Paste(IDC_FILTER, test.m_pszFilter));
        EXPECT_EQ(User().Rows(IDC_LIST).size(), test.m_nRows);
    }
}

// The window never gets smaller than its template, and neither do the places of its
// controls; a minimised window's size leaves them where they were.
TEST_F(CFilterTest, WindowKeepsItsSmallestSize)
{
    WriteProfile("127.0.0.1", UnusedPort(), 0);
    StartProgram();
    const CSize smallest = User().ClientSize();
    const CRect list = User().ControlRect(IDC_LIST);
    const CRect about = User().ControlRect(IDC_ABOUT);

    ASSERT_TRUE(User().Resize(CSize{smallest.cx - 100, smallest.cy - 50}));
    EXPECT_EQ(User().ClientSize(), smallest);
    EXPECT_EQ(User().ControlRect(IDC_LIST), list);
    ASSERT_TRUE(User().Resize(CSize{smallest.cx + 50, smallest.cy - 50})); // wider only
    EXPECT_EQ(User().ClientSize(), (CSize{smallest.cx + 50, smallest.cy}));
    EXPECT_EQ(User().ControlRect(IDC_LIST), (CRect{list.left, list.top, list.right + 50, list.bottom}));
    EXPECT_EQ(User().ControlRect(IDC_ABOUT), (CRect{about.left + 50, about.top, about.right + 50, about.bottom}));
    ASSERT_TRUE(User().Resize(smallest)); // and back
    EXPECT_EQ(User().ControlRect(IDC_LIST), list);

    // Setup's window has a fixed frame.
    ASSERT_TRUE(User().Click(IDC_SETUP));
    EXPECT_FALSE(User().Resize(CSize{smallest.cx + 50, smallest.cy + 50}));
}

} // namespace
