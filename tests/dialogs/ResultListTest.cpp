// The result list as the server's bytes: group names go back to the server exactly as they
// came, whatever their encoding, and sort byte by byte; a click on a header sorts as a search
// does; the Count column widens to its widest count.
#include "ProgramTest.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

const std::string UTF8_NAME = "de.rec.m\xC3\xBCsik";      // "de.rec.müsik" in UTF-8
const std::string LATIN1_NAME = "de.rec.m\xFCsik";        // the same in Latin-1
const std::string JAPANESE_NAME = "alt.\xE6\x97\xA5\xE6\x9C\xAC"; // "alt.日本"

class CResultListTest : public CProgramTest {
protected:
    CFakeServer m_server;
};

TEST_F(CResultListTest, EstimatedWaySendsEachNameBackAsItsOwnBytes)
{
    Greet(m_server)
        .WaitForLine("list active *.*")
        .Send("215 descriptions follow\r\n" + UTF8_NAME + "\tMusik\r\n" + LATIN1_NAME +
              "\tMusik, alt\r\n" + JAPANESE_NAME + "\tJapan\r\n.\r\n")
        .WaitForLine("group " + UTF8_NAME)
        .Send("211 30 1 30 " + UTF8_NAME + "\r\n")
        .WaitForLine("group " + LATIN1_NAME)
        .Send("211 20 1 20 " + LATIN1_NAME + "\r\n")
        .WaitForLine("group " + JAPANESE_NAME)
        .Send("211 10 1 10 " + JAPANESE_NAME + "\r\n")
        // The descriptions are found by the names' bytes and shown as the server's bytes too.
        .AnswerNewsgroups("*.*", LATIN1_NAME + "\tMusik f\xFCr alle\r\n" + UTF8_NAME + "\tMusik f\xC3\xBCr alle\r\n");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port(), 5000, 0);
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "."));
    ASSERT_TRUE(User().Click(IDC_FIND));

    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    const CRows rows{{UTF8_NAME, "30", "Musik f\xC3\xBCr alle"},
                     {LATIN1_NAME, "20", "Musik f\xFCr alle"},
                     {JAPANESE_NAME, "10", ""}};
    EXPECT_EQ(User().Rows(IDC_LIST), rows);
    // Names A to Z compare bytes: 'a' < 0xC3 (UTF-8's lead byte) < 0xFC (Latin-1's u-umlaut).
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{rows[2], rows[0], rows[1]}));
    // Descriptions too: none first, then "...f\xC3" before "...f\xFC".
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 2));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{rows[2], rows[0], rows[1]}));
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 2));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{rows[1], rows[0], rows[2]}));
}

// A click on a header and the insert of a search are one sort: rows of equal counts come in
// the order they arrived, whichever column was sorted before.
TEST_F(CResultListTest, HeaderClickSortsAsTheNextSearchDoes)
{
    const std::string strListing = CountsListing("comp.b 1 1 5 y\r\ncomp.a 1 1 5 y\r\ncomp.c 1 1 9 y\r\n");
    Greet(m_server)
        .WaitForLine("list counts *comp*")
        .Send(strListing)
        .AnswerNewsgroups("*comp*")
        .WaitForLine("list counts *comp*")
        .Send(strListing)
        .AnswerNewsgroups("*comp*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    const CRows byCount{{"comp.c", "9", ""}, {"comp.b", "5", ""}, {"comp.a", "5", ""}};
    EXPECT_EQ(User().Rows(IDC_LIST), byCount);

    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "5", ""}, {"comp.b", "5", ""}, {"comp.c", "9", ""}}));
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 1)); // the flag stays: highest first
    EXPECT_EQ(User().Rows(IDC_LIST), byCount);
    // The row that arrived first kept its selection and focus through both sorts.
    EXPECT_EQ(User().RowStates(IDC_LIST), (std::vector<unsigned>{0, LVIS_SELECTED | LVIS_FOCUSED, 0}));

    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST), byCount);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
}

TEST_F(CResultListTest, CountColumnWidensToItsWidestCountAndNeverNarrows)
{
    Greet(m_server)
        .WaitForLine("list counts *a*")
        .Send(CountsListing("a.small 1 1 7 y\r\n"))
        .AnswerNewsgroups("*a*")
        .WaitForLine("list counts *ab*") // typing goes on at the end of the text
        .Send(CountsListing("b.big 1 1 5000000000 y\r\nb.small 1 1 12 y\r\n"))
        .AnswerNewsgroups("*ab*")
        .WaitForLine("list counts *abc*")
        .Send(CountsListing("c.small 1 1 3 y\r\n"))
        .AnswerNewsgroups("*abc*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();

    const int nFitsBig = 10 * MEMORY_CHAR_WIDTH + MEMORY_COLUMN_MARGIN; // "5000000000"
    struct {
        const char* m_pszText;
        int m_nCountWidth;
    } const searches[] = {{"a", 60}, {"b", nFitsBig}, {"c", nFitsBig}};
    for (const auto& search : searches) {
        SCOPED_TRACE(search.m_pszText);
        ASSERT_TRUE(User().Type(IDC_GROUPS, search.m_pszText));
        ASSERT_TRUE(User().Click(IDC_FIND));
        const std::vector<CMemoryColumn> columns = User().Columns(IDC_LIST);
        ASSERT_EQ(columns.size(), 3u);
        EXPECT_EQ(columns[0].m_nWidth, 360); // the group column keeps its width
        EXPECT_EQ(columns[2].m_nWidth, 300); // and so does the description column
        EXPECT_EQ(columns[1].m_nWidth, search.m_nCountWidth);
    }
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"c.small", "3", ""}}));
    EXPECT_EQ(m_server.Failure(), "");
}

} // namespace
