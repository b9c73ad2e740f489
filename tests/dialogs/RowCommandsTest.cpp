// The result list's commands as a user meets them: a double click or "Open in newsreader"
// opens the row's news: link, the context menu's entries and when they can be chosen, copying
// the selected rows and their links, selecting all, and saving the rows as kestrum-find's CSV.
#include "ProgramTest.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "Process.h"
#include "kestrum/RowCommands.h"

namespace {

using CRows = std::vector<std::vector<std::string>>;

// Four rows, highest count first: a Latin-1 name and a UTF-8 one among them; the descriptions
// (when the server gives them) hold a comma and quotes, Latin-1 bytes, and none for one row.
const std::string LISTING = CountsListing("comp.lang.c++ 9 3 7 y\r\ncomp.m\xFCsik 5 1 5 y\r\n"
                                          "comp.\xC3\xA9t\xC3\xA9 3 1 3 y\r\ncomp.lang.c 13 1 11 y\r\n");
const std::string DESCRIPTIONS = "comp.lang.c\tThe C language.\r\ncomp.lang.c++\tC++, \"plus\" plus.\r\n"
                                 "comp.m\xFCsik\tMusik f\xFCr alle\r\n";
const std::vector<std::string> NAMES = {"comp.lang.c", "comp.lang.c++", "comp.m\xFCsik", "comp.\xC3\xA9t\xC3\xA9"};

class CRowCommandsTest : public CProgramTest {
protected:
    // The program after a search for "comp" that found the four rows, with the descriptions
    // strDescriptions; the first row selected, as a search leaves it. fnThen adds to the
    // server's script what it does after the search.
    void Search(const std::string& strDescriptions, const std::function<void(CFakeServer&)>& fnThen = {})
    {
        Greet(m_server).WaitForLine("list counts *comp*").Send(LISTING).AnswerNewsgroups("*comp*", strDescriptions);
        if (fnThen)
            fnThen(m_server);
        m_server.Start();
        WriteProfile("127.0.0.1", m_server.Port());
        StartProgram();
        ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
        ASSERT_TRUE(User().Click(IDC_FIND));
        ASSERT_EQ(Names(), NAMES);
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& row : User().Rows(IDC_LIST))
            names.push_back(row[0]);
        return names;
    }

    std::vector<bool> Selected()
    {
        std::vector<bool> selected;
        for (const unsigned nState : User().RowStates(IDC_LIST))
            selected.push_back((nState & LVIS_SELECTED) != 0);
        return selected;
    }

    // The menu's entries as (text, enabled), opened by a right click on row nRow, and closed.
    std::vector<std::pair<std::string, bool>> MenuAt(int nRow)
    {
        std::vector<std::pair<std::string, bool>> entries;
        EXPECT_TRUE(User().RightClick(IDC_LIST, nRow));
        const std::optional<CMemoryPopupMenu> menu = User().PopupMenu();
        EXPECT_TRUE(menu.has_value());
        if (!menu)
            return entries;
        for (const CPopupMenuEntry& entry : menu->m_entries)
            entries.emplace_back(entry.m_strText, entry.m_bEnabled);
        EXPECT_TRUE(User().DismissPopup());
        return entries;
    }

    // Chooses nCommand from the menu of a right click on row nRow.
    void Choose(int nRow, unsigned nCommand)
    {
        ASSERT_TRUE(User().RightClick(IDC_LIST, nRow));
        ASSERT_TRUE(User().ChoosePopupEntry(nCommand));
        EXPECT_FALSE(User().PopupMenu().has_value());
    }

    std::string Link(const std::string& strGroup) const
    {
        return "news://127.0.0.1:" + std::to_string(m_server.Port()) + "/" + strGroup;
    }

    // What kestrum-find --format csv writes for the rows of the same server script, with
    // --descriptions when bDescribed.
    static std::string FindCsv(bool bDescribed)
    {
        CFakeServer find;
        Greet(find).WaitForLine("list counts *comp*").Send(LISTING);
        if (bDescribed)
            find.AnswerNewsgroups("*comp*", DESCRIPTIONS);
        find.Start();
        std::vector<std::string> args = {"--server", "127.0.0.1", "--port", std::to_string(find.Port()),
                                         "--profile", "/nonexistent/kestrum.INI", "--format", "csv"};
        if (bDescribed)
            args.push_back("--descriptions");
        args.push_back("comp");
        const CProcessResult found = RunProcess(KESTRUM_FIND_PATH, args);
        EXPECT_EQ(found.m_nExitCode, 0) << found.m_strErr;
        EXPECT_TRUE(find.WaitFinished()) << find.Failure();
        return found.m_strOut;
    }

    CFakeServer m_server;
};

} // namespace

TEST(NewsUrl, SchemeServerAndPortAsTheConnectionHasThem)
{
    const struct {
        CNewsServer m_server;
        std::string m_strGroup;
        std::string m_strUrl;
    } cases[] = {
        {{"news.example", 119, ESecurity::None}, "comp.lang.c", "news://news.example/comp.lang.c"},
        {{"news.example", 1119, ESecurity::None}, "comp.lang.c", "news://news.example:1119/comp.lang.c"},
        {{"news.example", 563, ESecurity::Tls}, "comp.lang.c", "snews://news.example/comp.lang.c"},
        {{"news.example", 119, ESecurity::Tls}, "comp.lang.c", "snews://news.example:119/comp.lang.c"},
        {{"news.example", 563, ESecurity::StartTls}, "a.b", "snews://news.example/a.b"},
        {{"news.example", 563, ESecurity::None}, "a.b", "news://news.example:563/a.b"},
        {{"::1", 119, ESecurity::None}, "a.b", "news://[::1]/a.b"},
        {{"2001:db8::5", 8119, ESecurity::Tls}, "a.b", "snews://[2001:db8::5]:8119/a.b"},
        {{"[::1]", 119, ESecurity::None}, "a.b", "news://[::1]/a.b"},
        {{"fe80::1%eth0", 119, ESecurity::None}, "a.b", "news://[fe80::1%25eth0]/a.b"},
        {{"127.0.0.1", 119, ESecurity::None}, "alt.c++_x-y", "news://127.0.0.1/alt.c++_x-y"},
        // The server's bytes: UTF-8 and Latin-1 alike, and what a URL cannot hold as it is.
        {{"h", 119, ESecurity::None}, "de.rec.m\xC3\xBCsik", "news://h/de.rec.m%C3%BCsik"},
        {{"h", 119, ESecurity::None}, "de.rec.m\xFCsik", "news://h/de.rec.m%FCsik"},
        {{"h", 119, ESecurity::None}, "a/b?c#d%e f*g", "news://h/a%2Fb%3Fc%23d%25e%20f%2Ag"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewsUrl(c.m_server, c.m_strGroup), c.m_strUrl) << c.m_server.m_strServer << " " << c.m_strGroup;
}

TEST_F(CRowCommandsTest, DoubleClickOpensTheRowsLinkAndTheMenuEntryTheSelectedOne)
{
    Search("");
    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 2));
    EXPECT_EQ(User().OpenedUrls(), std::vector<std::string>{Link("comp.m%FCsik")});
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(User().MessageBoxes().empty());

    ASSERT_TRUE(User().ClickRow(IDC_LIST, 3));
    Choose(3, ID_ROWS_OPEN);
    EXPECT_EQ(User().OpenedUrls(), (std::vector<std::string>{Link("comp.m%FCsik"), Link("comp.%C3%A9t%C3%A9")}));
}

TEST_F(CRowCommandsTest, WithoutANewsreaderAMessageBoxGivesTheLink)
{
    Backend().SetOpenUrlResult(EOpenUrlResult::NoHandler);
    Search("");
    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 1));
    ASSERT_TRUE(User().IsMessageBoxOpen());
    const std::string strText = User().MessageBoxes().back().m_strText;
    EXPECT_NE(strText.find("news:"), std::string::npos) << strText;
    EXPECT_NE(strText.find(Link("comp.lang.c++")), std::string::npos) << strText;
    EXPECT_TRUE(User().AnswerMessageBox(IDOK));
    EXPECT_EQ(User().ActiveDialog(), IDD_KESTRUM_DIALOG);
}

TEST_F(CRowCommandsTest, MenuEntriesNeedingARowAreDisabledWithoutASelection)
{
    Search("");
    const std::vector<std::pair<std::string, bool>> all = {
        {"&Open in newsreader", true}, {"&Copy", true}, {"Copy &link", true}, {"Select &all", true},
        {"&Save as\x85", true}};
    // A right click on a row selects it, as on any list.
    EXPECT_EQ(MenuAt(1), all);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false}));
    // Ctrl+click takes the one selected row out of the selection.
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 1, false, true));
    EXPECT_EQ(Selected(), (std::vector<bool>(4, false)));
    const std::vector<std::pair<std::string, bool>> none = {
        {"&Open in newsreader", false}, {"&Copy", false}, {"Copy &link", false}, {"Select &all", true},
        {"&Save as\x85", true}};
    EXPECT_EQ(MenuAt(-1), none);
    // A disabled entry takes no click.
    ASSERT_TRUE(User().RightClick(IDC_LIST, -1));
    EXPECT_FALSE(User().ChoosePopupEntry(ID_ROWS_OPEN));
    EXPECT_TRUE(User().DismissPopup());
    EXPECT_TRUE(User().OpenedUrls().empty());

    // The keyboard's ways to the menu, at the list's focused row.
    for (const auto& [eKey, bShift] : {std::pair{EKey::F10, true}, std::pair{EKey::Apps, false}}) {
        ASSERT_TRUE(User().Press(eKey, bShift));
        const std::optional<CMemoryPopupMenu> menu = User().PopupMenu();
        ASSERT_TRUE(menu.has_value());
        EXPECT_TRUE(menu->m_bAtControl);
        EXPECT_EQ(menu->m_entries.size(), 5u);
        EXPECT_TRUE(User().DismissPopup());
    }
}

TEST_F(CRowCommandsTest, CopyPutsTheSelectedRowsWithTheirDescriptions)
{
    Search(DESCRIPTIONS);
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 0));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 2, false, true));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 3, false, true));
    ASSERT_TRUE(User().Press(EKey('C'), false, true));
    // Names as the list shows them, in UTF-8; a row without a description ends in its tab.
    EXPECT_EQ(User().Clipboard(), "comp.lang.c\t11\tThe C language.\n"
                                  "comp.m\xC3\xBCsik\t5\tMusik f\xC3\xBCr alle\n"
                                  "comp.\xC3\xA9t\xC3\xA9\t3\t\n");
    // Shift+click: from the focused row to the clicked one; the menu's Copy as Ctrl+C.
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 1, true, false));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, true, true}));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 1));
    Choose(1, ID_ROWS_COPY);
    EXPECT_EQ(User().Clipboard(), "comp.lang.c++\t7\tC++, \"plus\" plus.\n");
}

TEST_F(CRowCommandsTest, CopyWithoutDescriptionsGivesNameAndCount)
{
    Search("");
    // The search box has the focus: Ctrl+A is its own, the list's selection stays (the row
    // that arrived first).
    ASSERT_TRUE(User().Press(EKey('A'), false, true));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, false}));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 1));
    ASSERT_TRUE(User().Press(EKey('A'), false, true));
    EXPECT_EQ(Selected(), (std::vector<bool>(4, true)));
    ASSERT_TRUE(User().Press(EKey('C'), false, true));
    EXPECT_EQ(User().Clipboard(), "comp.lang.c\t11\ncomp.lang.c++\t7\ncomp.m\xC3\xBCsik\t5\n"
                                  "comp.\xC3\xA9t\xC3\xA9\t3\n");
}

TEST_F(CRowCommandsTest, SelectAllAndCopyLinkFromTheMenu)
{
    Search("");
    Choose(2, ID_ROWS_SELECT_ALL);
    EXPECT_EQ(Selected(), (std::vector<bool>(4, true)));
    Choose(2, ID_ROWS_COPY_LINK);
    EXPECT_EQ(User().Clipboard(), Link("comp.lang.c") + "\n" + Link("comp.lang.c++") + "\n" + Link("comp.m%FCsik") +
                                      "\n" + Link("comp.%C3%A9t%C3%A9") + "\n");
}

// Save as writes what kestrum-find --format csv writes for the same rows from the same
// server, byte for byte: with --descriptions when the list shows descriptions.
TEST_F(CRowCommandsTest, SaveAsWritesKestrumFindsCsvWithDescriptions)
{
    const std::string strExpected = FindCsv(true);
    ASSERT_NE(strExpected.find("comp.lang.c++,7,\"C++, \"\"plus\"\" plus.\""), std::string::npos) << strExpected;
    CTempDir dir;
    const std::string strPath = dir.File("groups.csv");
    Backend().AnswerFileDialog(std::nullopt); // the first time the user cancels
    Backend().AnswerFileDialog(strPath);
    Search(DESCRIPTIONS);
    Choose(0, ID_ROWS_SAVE_AS);
    EXPECT_FALSE(std::filesystem::exists(strPath));
    Choose(0, ID_ROWS_SAVE_AS);
    const std::vector<CMemoryFileRequest> requests = User().FileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].m_bSave);
    EXPECT_EQ(requests[1].m_strFilter, SAVE_FILTER);
    EXPECT_EQ(ReadWholeFile(strPath), strExpected);
}

TEST_F(CRowCommandsTest, SaveAsWritesKestrumFindsCsvWithoutDescriptions)
{
    const std::string strExpected = FindCsv(false);
    ASSERT_EQ(strExpected.substr(0, 13), "group,count\r\n");
    CTempDir dir;
    const std::string strPath = dir.File("groups.csv");
    Backend().AnswerFileDialog(strPath);
    Search("");
    // Every shown row, whichever are selected.
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 3));
    Choose(3, ID_ROWS_SAVE_AS);
    EXPECT_EQ(ReadWholeFile(strPath), strExpected);
}

// While a connect waits for its greeting, the rows of the last search stay, but a double
// click and the context menu do nothing; once it is stopped they work again.
TEST_F(CRowCommandsTest, DuringAConnectTheMenuAndDoubleClickDoNothing)
{
    ASSERT_NO_FATAL_FAILURE(Search("", [](CFakeServer& server) { server.AcceptNext().WaitForClientClose(10000); }));

    User().WatchWork(true);
    ASSERT_TRUE(User().Click(IDC_CONNECT)); // returns while the connect waits
    EXPECT_FALSE(User().IsFinished());
    EXPECT_TRUE(User().DoubleClickRow(IDC_LIST, 0));
    EXPECT_TRUE(User().RightClick(IDC_LIST, 0));
    EXPECT_FALSE(User().PopupMenu().has_value());
    EXPECT_TRUE(User().OpenedUrls().empty());
    ASSERT_TRUE(User().Press(EKey::Escape));
    User().WatchWork(false);
    EXPECT_EQ(User().Text(IDC_ANSWER), "stopped: not connected");

    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 0));
    EXPECT_EQ(User().OpenedUrls(), std::vector<std::string>{Link("comp.lang.c")});
}

// The filter puts the rows it passes back into the list: every command works on the rows that
// show, never on those filtered out. Save as writes the shown rows, as kestrum-find's CSV of
// the same rows.
TEST_F(CRowCommandsTest, CommandsActOnTheRowsTheFilterShows)
{
    // kestrum-find's CSV narrowed to the two comp.lang rows: its heading and their lines.
    const std::string strFound = FindCsv(true);
    std::string strExpected;
    for (std::size_t nStart = 0; nStart < strFound.size();) {
        const std::size_t nEnd = strFound.find("\r\n", nStart);
        ASSERT_NE(nEnd, std::string::npos) << strFound;
        const std::string strLine = strFound.substr(nStart, nEnd + 2 - nStart);
        if (nStart == 0 || strLine.starts_with("comp.lang.c,") || strLine.starts_with("comp.lang.c++,"))
            strExpected += strLine;
        nStart = nEnd + 2;
    }
    ASSERT_EQ(std::count(strExpected.begin(), strExpected.end(), '\n'), 3) << strFound;
    CTempDir dir;
    const std::string strPath = dir.File("groups.csv");
    Backend().AnswerFileDialog(strPath);
    Search(DESCRIPTIONS);

    ASSERT_TRUE(User().Type(IDC_FILTER, "LANG"));
    ASSERT_EQ(Names(), (std::vector<std::string>{"comp.lang.c", "comp.lang.c++"}));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 1));
    ASSERT_TRUE(User().Press(EKey('A'), false, true));
    EXPECT_EQ(Selected(), (std::vector<bool>(2, true)));
    ASSERT_TRUE(User().Press(EKey('C'), false, true));
    EXPECT_EQ(User().Clipboard(), "comp.lang.c\t11\tThe C language.\ncomp.lang.c++\t7\tC++, \"plus\" plus.\n");
    Choose(0, ID_ROWS_SELECT_ALL);
    Choose(0, ID_ROWS_COPY_LINK);
    EXPECT_EQ(User().Clipboard(), Link("comp.lang.c") + "\n" + Link("comp.lang.c++") + "\n");
    Choose(0, ID_ROWS_SAVE_AS);
    EXPECT_EQ(ReadWholeFile(strPath), strExpected);

    // Narrowed to rows without a description, a copy has no Description column.
    ASSERT_TRUE(User().Clear(IDC_FILTER));
    ASSERT_TRUE(User().Type(IDC_FILTER, "\xE9t")); // typed in the code page
    ASSERT_EQ(Names(), std::vector<std::string>{"comp.\xC3\xA9t\xC3\xA9"});
    ASSERT_TRUE(User().DoubleClickRow(IDC_LIST, 0));
    ASSERT_TRUE(User().ClickRow(IDC_LIST, 0));
    Choose(0, ID_ROWS_OPEN);
    EXPECT_EQ(User().OpenedUrls(), (std::vector<std::string>(2, Link("comp.%C3%A9t%C3%A9"))));
    ASSERT_TRUE(User().Press(EKey('C'), false, true));
    EXPECT_EQ(User().Clipboard(), "comp.\xC3\xA9t\xC3\xA9\t3\n");
}
