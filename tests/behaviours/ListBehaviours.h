#pragma once
// The main window's list as a user works it, on every back end a test drives like a user
// (see UserBehaviours.h): the filter under it, a window that grows, the sort arrow, where a
// new search starts, the columns' widths. CListWindowBehaviours holds what only real list
// views show: the tip of a name cut short (Qt, Win32).
//
// The users here also have Resize, ResizeColumn, ScrollList, ClientSize, ControlRect and
// ListView (a CUserListView or the memory back end's like of it); real windows' users ListTip.
#include "UserBehaviours.h"

template <class TFixture>
class CListBehaviours : public CUserBehaviours<TFixture> {
protected:
    // Four groups whose names and descriptions hold "linux" in different cases.
    void StartWithLinuxRows(CFakeServer& server, int nSearches = 1)
    {
        this->Greet(server);
        for (int i = 0; i < nSearches; ++i)
            server.WaitForLine("list counts *comp*")
                .Send("215 list follows\r\ncomp.os.Linux 1 1 40 y\r\ncomp.lang.c 1 1 30 y\r\n"
                      "comp.sys.sun 1 1 20 y\r\ncomp.unix.misc 1 1 10 y\r\n.\r\n")
                .AnswerNewsgroups("*comp*", "comp.lang.c\tThe C language\r\ncomp.sys.sun\tSun boxes, some run LINUX\r\n"
                                            "comp.unix.misc\tUnix and linux alike\r\n");
        server.Start();
        this->WriteProfile("127.0.0.1", server.Port());
        this->StartProgram();
        ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));
        ASSERT_TRUE(this->User().Click(IDC_FIND));
    }

    static std::vector<std::string> Of(std::initializer_list<const char*> names)
    {
        return std::vector<std::string>(names.begin(), names.end());
    }
};

TYPED_TEST_SUITE_P(CListBehaviours);

// Each key typed into the filter box narrows the rows found to those whose name or description
// holds the text, letters of either case alike, in the list's order; the count beside it says
// how many show. Emptying the box shows all again, without a word to the server.
TYPED_TEST_P(CListBehaviours, FilterNarrowsTheRowsAsTheUserTypes)
{
    CFakeServer server;
    this->StartWithLinuxRows(server);
    EXPECT_EQ(this->User().Text(IDC_FILTER_COUNT), "4 of 4");
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure();
    const std::string strReceived = server.Received();

    const struct {
        const char* m_pszTyped; // typed on at the end of the box
        std::vector<std::string> m_names;
        const char* m_pszCount;
    } steps[] = {
        {"L", this->Of({"comp.os.Linux", "comp.lang.c", "comp.sys.sun", "comp.unix.misc"}), "4 of 4"},
        {"In", this->Of({"comp.os.Linux", "comp.sys.sun", "comp.unix.misc"}), "3 of 4"},
        {"U", this->Of({"comp.os.Linux", "comp.sys.sun", "comp.unix.misc"}), "3 of 4"},
        {"x ", this->Of({"comp.unix.misc"}), "1 of 4"}, // "linux " only in "linux alike"
        {"q", this->Of({}), "0 of 4"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.m_pszTyped);
        ASSERT_TRUE(this->User().Type(IDC_FILTER, step.m_pszTyped));
        EXPECT_EQ(this->Names(), step.m_names);
        EXPECT_EQ(this->User().Text(IDC_FILTER_COUNT), step.m_pszCount);
    }

    ASSERT_TRUE(this->User().Clear(IDC_FILTER));
    EXPECT_EQ(this->Names(), this->Of({"comp.os.Linux", "comp.lang.c", "comp.sys.sun", "comp.unix.misc"}));
    EXPECT_EQ(this->User().Text(IDC_FILTER_COUNT), "4 of 4");
    EXPECT_EQ(server.Received(), strReceived); // nothing asked of the server
    EXPECT_EQ(server.Failure(), "");
}

// A header click sorts the rows the filter shows; emptying the filter then shows all of them
// in that order. A new search empties the filter and shows every row it found.
TYPED_TEST_P(CListBehaviours, SortKeepsTheFilterAndANewSearchClearsIt)
{
    CFakeServer server;
    this->StartWithLinuxRows(server, 2);
    ASSERT_TRUE(this->User().Type(IDC_FILTER, "linux"));
    ASSERT_TRUE(this->User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(this->Names(), this->Of({"comp.os.Linux", "comp.sys.sun", "comp.unix.misc"}));
    ASSERT_TRUE(this->User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(this->Names(), this->Of({"comp.unix.misc", "comp.sys.sun", "comp.os.Linux"}));
    EXPECT_EQ(this->User().Text(IDC_FILTER_COUNT), "3 of 4");
    ASSERT_TRUE(this->User().Clear(IDC_FILTER));
    EXPECT_EQ(this->Names(), this->Of({"comp.unix.misc", "comp.sys.sun", "comp.os.Linux", "comp.lang.c"}));

    ASSERT_TRUE(this->User().Type(IDC_FILTER, "sun"));
    EXPECT_EQ(this->Names(), this->Of({"comp.sys.sun"}));
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    EXPECT_EQ(this->User().Text(IDC_FILTER), "");
    EXPECT_EQ(this->Names(), this->Of({"comp.unix.misc", "comp.sys.sun", "comp.os.Linux", "comp.lang.c"}));
    EXPECT_EQ(this->User().Text(IDC_FILTER_COUNT), "4 of 4");
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure();
    EXPECT_EQ(server.Failure(), "");
}

// The window grows: the list and the filter box take the room, the buttons keep to the right
// edge, the filter's row stays under the list, the rest stays where it was.
TYPED_TEST_P(CListBehaviours, ListAndFilterGrowWithTheWindow)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    const CSize before = this->User().ClientSize();
    std::vector<std::pair<int, CRect>> places;
    const int ids[] = {IDCANCEL, IDC_ABOUT, IDC_CONNECT, IDC_LIST, IDC_FILTER, IDC_FILTER_COUNT, IDC_FILTER_LABEL,
                       IDC_GROUPS, IDC_FIND, IDC_ANSWER, IDC_IN_DESCRIPTIONS};
    for (const int nID : ids)
        places.emplace_back(nID, this->User().ControlRect(nID));

    const int dx = 240;
    const int dy = 160;
    ASSERT_TRUE(this->User().Resize(CSize{before.cx + dx, before.cy + dy}));
    ASSERT_EQ(this->User().ClientSize(), (CSize{before.cx + dx, before.cy + dy}));
    for (const auto& [nID, rect] : places) {
        SCOPED_TRACE(nID);
        const CRect now = this->User().ControlRect(nID);
        CRect expected = rect;
        switch (nID) {
        case IDCANCEL:
        case IDC_ABOUT:
        case IDC_CONNECT:
            expected = {rect.left + dx, rect.top, rect.right + dx, rect.bottom};
            break;
        case IDC_LIST:
            expected = {rect.left, rect.top, rect.right + dx, rect.bottom + dy};
            break;
        case IDC_FILTER:
            expected = {rect.left, rect.top + dy, rect.right + dx, rect.bottom + dy};
            break;
        case IDC_FILTER_COUNT:
            expected = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
            break;
        case IDC_FILTER_LABEL:
            expected = {rect.left, rect.top + dy, rect.right, rect.bottom + dy};
            break;
        default:
            break;
        }
        EXPECT_EQ(now, expected) << now.left << "," << now.top << "," << now.right << "," << now.bottom;
    }
    // The buttons still work where they went.
    ASSERT_TRUE(this->User().Click(IDC_ABOUT));
    this->ExpectAboutAndClose();
}

// The sorted column shows the platform's arrow: counts highest first at the start (down),
// names A to Z (up), then Z to A.
TYPED_TEST_P(CListBehaviours, SortedColumnShowsItsArrow)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.b 1 1 20 y\r\ncomp.a 1 1 10 y\r\n");
    const auto view = this->User().ListView(IDC_LIST);
    EXPECT_EQ(view.m_nSortColumn, 1);
    EXPECT_FALSE(view.m_bSortAscending);
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    const struct {
        int m_nClicked;
        int m_nColumn;
        bool m_bAscending;
    } clicks[] = {{0, 0, true}, {0, 0, false}, {2, 2, false}, {2, 2, true}, {1, 1, false}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.m_nClicked);
        ASSERT_TRUE(this->User().ClickColumn(IDC_LIST, click.m_nClicked));
        EXPECT_EQ(this->User().ListView(IDC_LIST).m_nSortColumn, click.m_nColumn);
        EXPECT_EQ(this->User().ListView(IDC_LIST).m_bSortAscending, click.m_bAscending);
    }
}

// A new search shows its rows from the first one and the first column, wherever the user had
// scrolled the last search's rows; a column the user widened keeps its width.
TYPED_TEST_P(CListBehaviours, NewSearchStartsAtTheTopAndKeepsTheColumnsWidths)
{
    std::string strEntries;
    for (int i = 0; i < 300; ++i)
        strEntries += "comp.group" + std::to_string(1000 + i) + " 1 1 " + std::to_string(5000 - i) + " y\r\n";
    CFakeServer server;
    this->Greet(server);
    for (int i = 0; i < 2; ++i)
        server.WaitForLine("list counts *comp*").Send("215 list follows\r\n" + strEntries + ".\r\n").AnswerNewsgroups("*comp*");
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    ASSERT_TRUE(this->User().ResizeColumn(IDC_LIST, 0, 500));
    ASSERT_TRUE(this->User().ScrollList(IDC_LIST, 200, 30));
    ASSERT_EQ(this->User().ListView(IDC_LIST).m_nTopRow, 200);
    ASSERT_EQ(this->User().ListView(IDC_LIST).m_nScrollX, 30);

    ASSERT_TRUE(this->User().Click(IDC_FIND));
    ASSERT_EQ(this->User().Rows(IDC_LIST).size(), 300u);
    EXPECT_EQ(this->User().ListView(IDC_LIST).m_nTopRow, 0);
    EXPECT_EQ(this->User().ListView(IDC_LIST).m_nScrollX, 0);
    EXPECT_EQ(this->User().Columns(IDC_LIST)[0].m_nWidth, 500);
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure();
    EXPECT_EQ(server.Failure(), "");
}

REGISTER_TYPED_TEST_SUITE_P(CListBehaviours, FilterNarrowsTheRowsAsTheUserTypes, SortKeepsTheFilterAndANewSearchClearsIt,
                            ListAndFilterGrowWithTheWindow, SortedColumnShowsItsArrow,
                            NewSearchStartsAtTheTopAndKeepsTheColumnsWidths);

template <class TFixture>
class CListWindowBehaviours : public CUserBehaviours<TFixture> {};

TYPED_TEST_SUITE_P(CListWindowBehaviours);

// A name longer than its column ends in an ellipsis, and the mouse over it shows it whole; a
// name that shows whole gets no tip.
TYPED_TEST_P(CListWindowBehaviours, LongNameShowsWholeInATip)
{
    const std::string strLong = "comp." + std::string(150, 'x') + ".end";
    CFakeServer server;
    this->StartWithCountsServer(server, strLong + " 1 1 20 y\r\ncomp.short 1 1 10 y\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    ASSERT_EQ(this->Names(), (std::vector<std::string>{strLong, "comp.short"}));
    EXPECT_EQ(this->User().ListTip(IDC_LIST, 0, 0), strLong);
    EXPECT_EQ(this->User().ListTip(IDC_LIST, 1, 0), "");
}

REGISTER_TYPED_TEST_SUITE_P(CListWindowBehaviours, LongNameShowsWholeInATip);
