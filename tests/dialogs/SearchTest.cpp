// "&Find": the wait cursor, the records, reconnecting, failed searches (the user behaviours
// every back end shares are in tests/behaviours).
#include "ProgramTest.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

class CSearchTest : public CProgramTest {
protected:
    // A server that greets and answers one LIST COUNTS for "comp", and the rows' LIST
    // NEWSGROUPS after it.
    void StartWithCountsServer(const std::string& strEntries)
    {
        Greet(m_server).WaitForLine("list counts *comp*").Send(CountsListing(strEntries)).AnswerNewsgroups("*comp*");
        m_server.Start();
        WriteProfile("127.0.0.1", m_server.Port());
        StartProgram();
        ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    }

    CFakeServer m_server;
};

// The search shows the wait cursor while it runs (the start's connection first), and the
// Count column is widened to just fit its widest text.
TEST_F(CSearchTest, FindWaitsUnderTheWaitCursorAndFitsTheCountColumn)
{
    StartWithCountsServer("comp.lang.c 500 1 120 y\r\ncomp.os.linux 5000000000 1 4000000000 y\r\n");
    ASSERT_TRUE(User().Click(IDC_FIND));

    const std::vector<CMemoryColumn> columns = User().Columns(IDC_LIST);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1].m_nWidth, 10 * MEMORY_CHAR_WIDTH + MEMORY_COLUMN_MARGIN); // "4000000000" fits
    EXPECT_EQ(columns[2].m_nWidth, 300); // descriptions scroll sideways: never fitted
    // The descriptions were read under the search's one wait cursor.
    EXPECT_FALSE(User().IsWaitCursor());
    EXPECT_EQ(User().CursorChanges(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(CSearchTest, RecordsAreReleasedByTheNextSearchAndAtTheEnd)
{
    Greet(m_server)
        .WaitForLine("list counts *comp*")
        .Send(CountsListing("comp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\ncomp.c 1 1 30 y\r\n"))
        .AnswerNewsgroups("*comp*", "comp.a\tA.\r\ncomp.d\tD.\r\n")
        .WaitForLine("list counts *comp*")
        .Send(CountsListing("comp.d 1 1 40 y\r\n"))
        .AnswerNewsgroups("*comp*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));

    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 3);
    // The sort the user chose survives the next search.
    ASSERT_TRUE(User().ClickColumn(IDC_LIST, 0));
    ASSERT_TRUE(User().Click(IDC_FIND));
    // The last search's descriptions, none here: comp.d's of the search before is gone.
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.d", "40", ""}}));
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 1);
    // Each search handed its rows to the list in one batch.
    EXPECT_EQ(User().RowInserts(IDC_LIST), 2);

    ASSERT_TRUE(User().Click(IDCANCEL));
    EXPECT_TRUE(User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0); // never below: nothing released twice
}

TEST_F(CSearchTest, EstimatedSearchAsksEachGroupAndKeepsCountingRows)
{
    Greet(m_server)
        .WaitForLine("list active *comp*")
        .Send("215 descriptions follow\r\ncomp.lang.c Discussion about C.\r\ncomp.ai AI.\r\n.\r\n")
        .WaitForLine("group comp.lang.c")
        .Send("211 42 1 42 comp.lang.c\r\n")
        .WaitForLine("group comp.ai")
        .Send("211 7 3 9 comp.ai\r\n")
        .AnswerNewsgroups("*comp*", "comp.ai\tAI.\r\n")
        .WaitForLine("list active *comp.ai*")
        .Send("215 descriptions follow\r\ncomp.ai AI.\r\n.\r\n")
        .WaitForLine("group comp.ai")
        .Send("211 7 3 9 comp.ai\r\n")
        .AnswerNewsgroups("*comp.ai*", "comp.ai\tAI.\r\n");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port(), 5000, 0);
    StartProgram();

    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.lang.c", "42", ""}, {"comp.ai", "7", "AI."}}));
    EXPECT_EQ(User().RowStates(IDC_LIST), (std::vector<unsigned>{LVIS_SELECTED | LVIS_FOCUSED, 0}));

    // The estimated way does not reset the row counter: no row starts out selected now.
    ASSERT_TRUE(User().Type(IDC_GROUPS, ".ai"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.ai", "7", "AI."}}));
    EXPECT_EQ(User().RowStates(IDC_LIST), std::vector<unsigned>{0});
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 1);
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
}

// A server that closed the idle connection: the search connects again first, as "&Connect"
// does, and the boxes show the new connection.
TEST_F(CSearchTest, SearchOnAClosedConnectionReconnectsFirst)
{
    Greet(m_server).CloseConnection().AcceptNext();
    Greet(m_server, "201 fake.example again, no posting\r\n")
        .WaitForLine("list counts *comp*")
        .Send(CountsListing("comp.a 1 1 10 y\r\n"))
        .AnswerNewsgroups("*comp*");
    m_server.Start();
    WriteProfile("127.0.0.1", m_server.Port());
    StartProgram();
    ASSERT_EQ(User().Text(IDC_ANSWER), GREETING);
    ASSERT_TRUE(m_server.WaitClosed(1)); // the close is there before the search starts

    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "10", ""}}));
    // The search ran to its end on the new connection: the Answer box names its way.
    EXPECT_EQ(User().Text(IDC_ANSWER), "1 group, fast count (LIST COUNTS)");
    EXPECT_EQ(m_server.Connections(), 2);
}

// A search that fails: the list keeps what arrived, the Answer box says what happened, and no
// message box comes up. Silence is shortened to one second here.
class CFailedSearchTest : public CSearchTest {
protected:
    CFailedSearchTest() { CConnection::SetDefaultReadTimeout(1000); }
    ~CFailedSearchTest() override { CConnection::SetDefaultReadTimeout(CConnection::READ_TIMEOUT); }

    void Find(bool bFast)
    {
        m_server.Start();
        WriteProfile("127.0.0.1", m_server.Port(), 5000, bFast ? 1 : 0);
        StartProgram();
        ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
        ASSERT_TRUE(User().Click(IDC_FIND));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
        EXPECT_FALSE(User().IsWaitCursor());
    }

    // Names comp.a, comp.b and comp.c for the estimated way; comp.a answers 42.
    CFakeServer& EstimatedListing()
    {
        return Greet(m_server)
            .WaitForLine("list active *comp*")
            .Send("215 descriptions\r\ncomp.a A.\r\ncomp.b B.\r\ncomp.c C.\r\n.\r\n")
            .WaitForLine("group comp.a");
    }
};

TEST_F(CFailedSearchTest, RefusedSearchShowsTheServersReply)
{
    // 502: not for this user (a 501 or 503 would send the search the estimated way instead).
    Greet(m_server).WaitForLine("list counts *comp*").Send("502 Permission denied\r\n");
    Find(true);
    EXPECT_EQ(User().Rows(IDC_LIST), CRows{});
    EXPECT_EQ(User().Text(IDC_ANSWER), "502 Permission denied");
}

TEST_F(CFailedSearchTest, ListingCutShortKeepsItsRowsAndSaysSo)
{
    Greet(m_server)
        .WaitForLine("list counts *comp*")
        .Send("215 list\r\ncomp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\n")
        .StopListening()
        .CloseConnection();
    Find(true);
    // No descriptions are asked after a search that broke off.
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.b", "20", ""}, {"comp.a", "10", ""}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "the server closed the connection during the listing, after 2 groups");
    EXPECT_EQ(m_server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp*\r\n");
}

// Descriptions that break off are none: the rows stay, the Answer box says what it says of the
// search, and the next search connects again.
TEST_F(CFailedSearchTest, DescriptionsCutShortShowNoneAndLeaveTheAnswer)
{
    Greet(m_server)
        .WaitForLine("list counts *comp*")
        .Send(CountsListing("comp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\n"))
        .WaitForLine("list newsgroups *comp*")
        .Send("215 descriptions follow\r\ncomp.a\tA.\r\n")
        .CloseConnection()
        .AcceptNext();
    Greet(m_server)
        .WaitForLine("list counts *comp*")
        .Send(CountsListing("comp.a 1 1 10 y\r\n"))
        .AnswerNewsgroups("*comp*", "comp.a\tA.\r\n");
    Find(true);
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.b", "20", ""}, {"comp.a", "10", ""}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "2 groups, fast count (LIST COUNTS)");

    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "10", "A."}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "1 group, fast count (LIST COUNTS)");
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
    EXPECT_EQ(m_server.Connections(), 2);
}

TEST_F(CFailedSearchTest, EndlessLineStopsTheSearch)
{
    Greet(m_server).WaitForLine("list counts *comp*").Send("215 list\r\ncomp.a 1 1 10 y\r\n").Repeat("x");
    Find(true);
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "10", ""}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "the server sent a line longer than 64 KiB; the search was stopped");
}

TEST_F(CFailedSearchTest, ServerThatStopsAnsweringGroupEndsTheEstimatedSearch)
{
    EstimatedListing().Send("211 42 1 42 comp.a\r\n").WaitForLine("group comp.b");
    Find(false);
    // comp.b's reply is late, so comp.b shows 0; comp.c's turn waits for it in vain.
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.a", "42", ""}, {"comp.b", "0", ""}}));
    EXPECT_EQ(User().Text(IDC_ANSWER), "the server stopped answering GROUP, after 2 groups");
}

TEST_F(CFailedSearchTest, LateGroupReplyGivesZeroAndTheSearchGoesOn)
{
    EstimatedListing()
        .Pause(1500) // later than the read time-out, sooner than the next one ends
        .Send("211 42 1 42 comp.a\r\n")
        .WaitForLine("group comp.b")
        .Send("211 7 1 7 comp.b\r\n")
        .WaitForLine("group comp.c")
        .Send("211 3 1 3 comp.c\r\n")
        .AnswerNewsgroups("*comp*");
    Find(false);
    EXPECT_EQ(User().Rows(IDC_LIST), (CRows{{"comp.b", "7", ""}, {"comp.c", "3", ""}, {"comp.a", "0", ""}}));
    // Ran to its end; the late one is said.
    EXPECT_EQ(User().Text(IDC_ANSWER), "3 groups, estimated (LIST ACTIVE, GROUP); 1 group not counted: no reply in time");
    EXPECT_TRUE(m_server.WaitFinished());
    EXPECT_EQ(m_server.Failure(), "");
}

} // namespace
