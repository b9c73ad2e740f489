#pragma once
// The program's behaviour as a user meets it, written once and run on every back end that a
// test can drive like a user: a typed test suite whose type is a back end's program fixture
// (the memory back end's CProgramTest, the win32 back end's CWin32ProgramTest, the Qt back
// end's CQtUserProgramTest) with the same members: Greet and GREETING (CProgramFixture),
// WriteProfile, ProfilePath, StartProgram, and User() with the same actions and readings
// (CShellBehaviours also Backend().SetHelpAvailable and HelpPath).
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(Mine, CUserBehaviours, ::testing::Types<CMyProgramTest>);
//
// CShellBehaviours holds what the Windows shell does and the memory back end models, but the
// Qt back end does otherwise: F1 asks the help viewer for the help file (Qt has no viewer:
// F1 opens the manual in the browser), any window command can arrive (a Qt window gets only
// its menu's entries), and a header click leaves the focus where it was (Qt hands the
// click's focus on to the list view that holds the header). So Qt runs CUserBehaviours only.
// CWindowBehaviours holds what only real windows show (their pixels): Qt and Win32 run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeServer.h"
#include "TempDir.h"
#include "kestrum/KestrumDlg.h"
#include "kestrum/Resource.h"

using CUserRows = std::vector<std::vector<std::string>>;

template <class TFixture>
class CUserBehaviours : public TFixture {
protected:
    using TFixture::Greet;
    using TFixture::User;

    // What the Answer box shows of a server's reply: a back end whose one-line box cannot
    // hold a line end says so with AnswerShown.
    static std::string Answer(const std::string& strReply)
    {
        if constexpr (requires { TFixture::AnswerShown(strReply); })
            return TFixture::AnswerShown(strReply);
        else
            return strReply;
    }

    // The profile's text with the platform's line ends read as LF.
    std::string ProfileText()
    {
        std::string strText = ReadWholeFile(this->ProfilePath());
        std::string strPlain;
        for (char ch : strText)
            if (ch != '\r')
                strPlain += ch;
        return strPlain;
    }

    // A server that greets and answers one LIST COUNTS for "comp" and the LIST NEWSGROUPS
    // that follows it (the rows' descriptions); the program started and "comp" typed into the
    // search box.
    void StartWithCountsServer(CFakeServer& server, const std::string& strEntries,
                               const std::string& strDescriptions = {})
    {
        Greet(server)
            .WaitForLine("list counts *comp*")
            .Send("215 list follows\r\n" + strEntries + ".\r\n")
            .AnswerNewsgroups("*comp*", strDescriptions);
        server.Start();
        this->WriteProfile("127.0.0.1", server.Port());
        this->StartProgram();
        ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& row : User().Rows(IDC_LIST))
            names.push_back(row.empty() ? std::string() : row[0]);
        return names;
    }

    // The one connection of the start, nothing after it, and its greeting still shown.
    void ExpectConnectionUntouched(CFakeServer& server)
    {
        // The program never waits for MODE READER's reply, so the server may still be reading
        // the command when the last click is done.
        EXPECT_TRUE(server.WaitFinished());
        EXPECT_EQ(server.Connections(), 1);
        EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
        EXPECT_EQ(User().Text(IDC_ANSWER, IDD_KESTRUM_DIALOG), Answer(this->GREETING));
    }

    void ExpectAboutAndClose()
    {
        EXPECT_EQ(User().OpenDialogs(), (std::vector<int>{IDD_KESTRUM_DIALOG, IDD_ABOUTBOX}));
        EXPECT_FALSE(User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
        EXPECT_TRUE(User().Press(EKey::Enter));
        EXPECT_EQ(User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    }

    // A server whose listing for "comp" stops after strEntries and then waits for the program
    // to close the connection; the program started, "comp" searched, and the user watching
    // its work.
    void StartStalledSearch(CFakeServer& server, const std::string& strEntries)
    {
        this->Greet(server)
            .WaitForLine("list counts *comp*")
            .Send("215 list follows\r\n" + strEntries)
            .WaitForClientClose(10000);
        server.Start();
        this->WriteProfile("127.0.0.1", server.Port());
        this->StartProgram();
        ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
        User().WatchWork(true);
        ASSERT_TRUE(User().Click(IDC_FIND));
    }

    // True once the Answer box shows strText, looked at every 20 ms for up to 10 s (a user
    // who watches the program's work sees it change).
    bool AnswerBecomes(const std::string& strText)
    {
        for (int i = 0; i < 500; ++i) {
            if (User().Text(IDC_ANSWER) == strText)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the Answer box shows '" << User().Text(IDC_ANSWER) << "', not '" << strText << "'";
        return false;
    }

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

TYPED_TEST_SUITE_P(CUserBehaviours);

TYPED_TEST_P(CUserBehaviours, StartupShowsTheWindowThenConnects)
{
    CFakeServer server;
    this->Greet(server);
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    const std::string strProfile = this->ProfileText();
    this->StartProgram();

    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    // The window was there before the connect: nothing in its boxes yet.
    EXPECT_EQ(this->User().TextWhenShown(IDC_ANSWER), "");
    EXPECT_EQ(this->User().TextWhenShown(IDC_STATUS), "");
    // The greeting, line end and all, once the connect is done.
    EXPECT_EQ(this->User().Text(IDC_ANSWER), this->Answer(this->GREETING));
    const std::string strStatus = this->User().Text(IDC_STATUS);
    ASSERT_TRUE(strStatus == "0" || strStatus == "1") << strStatus;
    // The Error box is written only when the connect call succeeded at once.
    EXPECT_EQ(this->User().Text(IDC_ERROR), strStatus == "0" ? "" : "0");
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
    EXPECT_EQ(this->User().Focus(), IDC_GROUPS);
    EXPECT_EQ(this->User().Check(IDC_IN_DESCRIPTIONS), 0); // a profile without the key

    EXPECT_TRUE(this->User().Press(EKey::Escape));
    EXPECT_TRUE(this->User().IsFinished());
    EXPECT_EQ(this->ProfileText(), strProfile); // nothing is written at exit
}

// The rows' descriptions come from the LIST NEWSGROUPS after the search, by name: a group the
// server gives none (comp.os.linux) has an empty Description column, and a description of a
// group the search did not find shows nowhere.
TYPED_TEST_P(CUserBehaviours, FindFillsTheListSortedByCountHighestFirst)
{
    CFakeServer server;
    this->StartWithCountsServer(server,
                                "comp.lang.c 500 1 120 y\r\n"
                                "comp.os.linux 5000000000 1 4000000000 y\r\n"
                                "comp.ai 9 3 7 m\r\n",
                                "comp.ai \t Artificial intelligence.\r\n"
                                "comp.lang.c\tDiscussion about C.\r\n"
                                "comp.lang.cobol\tNot a row.\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));

    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"comp.os.linux", "4000000000", ""},
                                          {"comp.lang.c", "120", "Discussion about C."},
                                          {"comp.ai", "7", "Artificial intelligence."}}));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "3 groups, fast count (LIST COUNTS)");
    // The first row that arrived starts out selected and focused, and keeps that sorted.
    EXPECT_EQ(this->User().RowStates(IDC_LIST),
              (std::vector<unsigned>{0, LVIS_SELECTED | LVIS_FOCUSED, 0}));
    const auto columns = this->User().Columns(IDC_LIST);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].m_strHeading, "Group");
    EXPECT_EQ(columns[0].m_nFormat, LVCFMT_LEFT);
    EXPECT_EQ(columns[0].m_nWidth, 360);
    EXPECT_EQ(columns[1].m_strHeading, "Count");
    EXPECT_EQ(columns[1].m_nFormat, LVCFMT_RIGHT);
    EXPECT_GT(columns[1].m_nWidth, 60); // widened from 60 to show "4000000000" whole
    EXPECT_EQ(columns[2].m_strHeading, "Description");
    EXPECT_EQ(columns[2].m_nFormat, LVCFMT_LEFT);
    EXPECT_EQ(columns[2].m_nWidth, 300);
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 3);
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp*\r\nlist newsgroups *comp*\r\n");
}

// A server that refuses LIST NEWSGROUPS: the rows show all the same, without descriptions,
// the Answer box says what it says without them, and the connection goes on serving searches.
TYPED_TEST_P(CUserBehaviours, RefusedDescriptionsLeaveTheRowsAndTheAnswer)
{
    CFakeServer server;
    this->Greet(server)
        .WaitForLine("list counts *comp*")
        .Send("215 list follows\r\ncomp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\n.\r\n")
        .WaitForLine("list newsgroups *comp*")
        .Send("503 program fault - command not performed\r\n")
        .WaitForLine("list counts *comp.b*")
        .Send("215 list follows\r\ncomp.b 1 1 20 y\r\n.\r\n")
        .WaitForLine("list newsgroups *comp.b*")
        .Send("503 program fault - command not performed\r\n");
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"comp.b", "20", ""}, {"comp.a", "10", ""}}));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "2 groups, fast count (LIST COUNTS)");

    ASSERT_TRUE(this->User().Type(IDC_GROUPS, ".b"));
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"comp.b", "20", ""}}));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "1 group, fast count (LIST COUNTS)");
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(server.Connections(), 1);
}

// "Search in &descriptions too", checked in the profile: Find matches the text anywhere in a
// group's name or description, ignoring case, from the whole LIST NEWSGROUPS and the counts
// of every group. The box's state goes to the profile as it changes, Alt+D included.
TYPED_TEST_P(CUserBehaviours, SearchInDescriptionsFindsAGroupByItsDescription)
{
    CFakeServer server;
    this->Greet(server)
        .WaitForLine("list newsgroups")
        .Send("215 descriptions follow\r\n"
              "alt.stories\tTales of COMPUTING past.\r\n"
              "comp.lang.c\tThe C language.\r\n"
              ".\r\n")
        .WaitForLine("list counts")
        .Send("215 list follows\r\n"
              "alt.stories 1 1 4 y\r\n"
              "comp.lang.c 1 1 30 y\r\n"
              "rec.Computing.misc 1 1 2 y\r\n"
              "rec.arts 1 1 9 y\r\n"
              ".\r\n");
    server.Start();
    const std::string strProfile = "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                   "\nTimeout=5000\nFast=1\n";
    WriteWholeFile(this->ProfilePath(), strProfile + "SearchDescriptions=1\n");
    this->StartProgram();
    EXPECT_EQ(this->User().Check(IDC_IN_DESCRIPTIONS), 1);
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "computing"));
    ASSERT_TRUE(this->User().Click(IDC_FIND));

    // alt.stories by its description alone; rec.Computing.misc, which has none, by its name.
    EXPECT_EQ(this->User().Rows(IDC_LIST),
              (CUserRows{{"alt.stories", "4", "Tales of COMPUTING past."}, {"rec.Computing.misc", "2", ""}}));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "2 groups, fast count (LIST COUNTS)");
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist newsgroups\r\nlist counts\r\n");

    ASSERT_TRUE(this->User().Click(IDC_IN_DESCRIPTIONS));
    EXPECT_EQ(this->User().Check(IDC_IN_DESCRIPTIONS), 0);
    EXPECT_EQ(this->ProfileText(), strProfile + "SearchDescriptions=0\n");
    ASSERT_TRUE(this->User().PressAlt('D'));
    EXPECT_EQ(this->User().Check(IDC_IN_DESCRIPTIONS), 1);
    EXPECT_EQ(this->User().Focus(), IDC_IN_DESCRIPTIONS);
    EXPECT_EQ(this->ProfileText(), strProfile + "SearchDescriptions=1\n");
}

// Each header click: the same column turns the direction over, the other keeps it. The
// Description column sorts by description, rows of equal ones (none) by name.
TYPED_TEST_P(CUserBehaviours, ColumnClicksFlipAndSwitchTheSort)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.b 1 1 20 y\r\ncomp.D 1 1 5 y\r\ncomp.a 1 1 10 y\r\ncomp.C 1 1 30 y\r\n",
                                "comp.b\tAnts\r\ncomp.a\tZebras\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));

    const std::pair<int, std::vector<std::string>> clicks[] = {
        {0, {"comp.C", "comp.D", "comp.a", "comp.b"}}, // names A to Z, by character code
        {0, {"comp.b", "comp.a", "comp.D", "comp.C"}}, // again: Z to A
        {1, {"comp.D", "comp.a", "comp.b", "comp.C"}}, // counts, the direction kept: lowest first
        {1, {"comp.C", "comp.b", "comp.a", "comp.D"}}, // again: highest first
        {2, {"comp.C", "comp.D", "comp.b", "comp.a"}}, // descriptions A to Z, none first
        {2, {"comp.a", "comp.b", "comp.D", "comp.C"}}, // again: Z to A
    };
    for (const auto& [nColumn, names] : clicks) {
        ASSERT_TRUE(this->User().ClickColumn(IDC_LIST, nColumn));
        EXPECT_EQ(this->Names(), names) << "after a click on column " << nColumn;
    }
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 4);
}

// Enter in the search box runs Find; the program stays.
TYPED_TEST_P(CUserBehaviours, EnterInTheSearchBoxRunsFind)
{
    CFakeServer server;
    this->Greet(server)
        .WaitForLine("list counts *comp*").Send("215 list follows\r\ncomp.a 1 1 10 y\r\ncomp.b 1 1 20 y\r\n.\r\n")
        .AnswerNewsgroups("*comp*")
        .WaitForLine("list counts *comp.lang*").Send("215 list follows\r\ncomp.lang.c 1 1 30 y\r\n.\r\n")
        .AnswerNewsgroups("*comp.lang*", "comp.lang.c\tThe C language.\r\n");
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(this->User().Press(EKey::Enter));
    EXPECT_EQ(this->Names(), (std::vector<std::string>{"comp.b", "comp.a"}));

    ASSERT_TRUE(this->User().Type(IDC_GROUPS, ".lang"));
    ASSERT_TRUE(this->User().Press(EKey::Enter));
    EXPECT_FALSE(this->User().IsFinished());
    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"comp.lang.c", "30", "The C language."}}));
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 1);
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp*\r\nlist newsgroups *comp*\r\n"
                                 "list counts *comp.lang*\r\nlist newsgroups *comp.lang*\r\n");

    ASSERT_TRUE(this->User().Press(EKey::Escape));
    EXPECT_TRUE(this->User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

TYPED_TEST_P(CUserBehaviours, TabMovesAmongTheTabStopsInTemplateOrder)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    // The results come straight after the search box; the filter box under them comes last.
    EXPECT_EQ(this->TabWalk(7), (std::vector<int>{IDC_GROUPS, IDC_LIST, IDC_IN_DESCRIPTIONS, IDC_ABOUT,
                                                   IDC_SETUP, IDC_CONNECT, IDC_FILTER, IDC_GROUPS}));
    EXPECT_EQ(this->TabWalk(2, true), (std::vector<int>{IDC_GROUPS, IDC_FILTER, IDC_CONNECT}));

    ASSERT_TRUE(this->User().Click(IDC_SETUP));
    // Setup opens in the server box. The time-out box comes before the port box although it
    // sits below it; the security buttons are one tab stop, entered at the checked one; OK
    // and Cancel, at the bottom, stay first in the tab order.
    EXPECT_EQ(this->TabWalk(11), (std::vector<int>{IDC_SERVER, IDC_TIMEOUT, IDC_PORT, IDC_FAST, IDC_SECURITY_NONE,
                                                    IDC_USER, IDC_PLAIN_LOGIN, IDC_CAFILE, IDC_CAFILE_BROWSE, IDOK,
                                                    IDCANCEL, IDC_SERVER}));
}

// Alt+letter clicks the button whose text marks the letter, tab stop or not.
TYPED_TEST_P(CUserBehaviours, AltMnemonicsClickTheirButtons)
{
    CFakeServer server;
    this->Greet(server)
        .WaitForLine("list counts **")
        .Send("215 list\r\nalt.test 5 1 5 y\r\n.\r\n")
        .AnswerNewsgroups("**")
        .AcceptNext();
    this->Greet(server, "200 second\r\n");
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();

    ASSERT_TRUE(this->User().PressAlt('A'));
    EXPECT_EQ(this->User().ActiveDialog(), IDD_ABOUTBOX);
    ASSERT_TRUE(this->User().Press(EKey::Escape));
    ASSERT_TRUE(this->User().PressAlt('S'));
    EXPECT_EQ(this->User().ActiveDialog(), IDD_SETUP);
    ASSERT_TRUE(this->User().Press(EKey::Escape));

    ASSERT_TRUE(this->User().PressAlt('F'));
    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"alt.test", "5", ""}}));
    EXPECT_EQ(this->User().Focus(), IDC_FIND) << "a mnemonic clicks its button as the mouse does";
    ASSERT_TRUE(this->User().PressAlt('C'));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), this->Answer("200 second\r\n"));
    EXPECT_EQ(server.Connections(), 2);

    ASSERT_TRUE(this->User().PressAlt('X')); // no such mnemonic: nothing happens
    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    ASSERT_TRUE(this->User().PressAlt('O'));
    EXPECT_TRUE(this->User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

// The security buttons: one checked at a time by mouse, arrow keys and mnemonics; a port
// still at the other way's default follows TLS; the keys reach the profile on OK.
TYPED_TEST_P(CUserBehaviours, SetupSecurityButtonsAndTheirKeys)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    ASSERT_TRUE(this->User().Click(IDC_SETUP));
    const auto checks = [this] {
        return std::vector<int>{this->User().Check(IDC_SECURITY_NONE), this->User().Check(IDC_SECURITY_TLS),
                                this->User().Check(IDC_SECURITY_STARTTLS)};
    };
    EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0})); // an older profile: no TLS
    ASSERT_TRUE(this->User().Clear(IDC_PORT));
    ASSERT_TRUE(this->User().Type(IDC_PORT, "119"));
    ASSERT_TRUE(this->User().Click(IDC_SECURITY_TLS));
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(this->User().Text(IDC_PORT), "563");
    ASSERT_TRUE(this->User().Press(EKey::Down)); // the next button, checked
    EXPECT_EQ(this->User().Focus(), IDC_SECURITY_STARTTLS);
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(this->User().Text(IDC_PORT), "119");
    ASSERT_TRUE(this->User().PressAlt('T'));
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0}));
    ASSERT_TRUE(this->User().Type(IDC_USER, "alice"));
    ASSERT_TRUE(this->User().Click(IDC_PLAIN_LOGIN));
    ASSERT_TRUE(this->User().Click(IDOK));
    EXPECT_EQ(this->ProfileText(), "[Setup]\nServer=127.0.0.1\nPort=563\nTimeout=0\nFast=1\n"
                             "Security=1\nUser=alice\nPlainLogin=1\n");
}

// A server that wants a login: the password dialog comes before the main window, names
// the server and the user, takes the password in its dotted box; the search then runs on
// the logged-in connection and the Answer box names its way. The password goes nowhere
// but to the server.
TYPED_TEST_P(CUserBehaviours, PasswordDialogLogsIn)
{
    CFakeServer server;
    this->Greet(server).WaitForLine("AUTHINFO USER alice").Send("381 Enter password\r\n")
        .WaitForLine("AUTHINFO PASS s3cret!").Send("281 Authentication accepted\r\n")
        .AnswerCapabilities()
        .WaitForLine("list counts *comp*").Send("215 list follows\r\ncomp.a 1 1 10 y\r\n.\r\n")
        .AnswerNewsgroups("*comp*");
    server.Start();
    WriteWholeFile(this->ProfilePath(), "[Setup]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(server.Port()) +
                                            "\r\nTimeout=5000\r\nUser=alice\r\nPlainLogin=1\r\n");
    this->StartProgram();
    ASSERT_EQ(this->User().ActiveDialog(), IDD_PASSWORD);
    EXPECT_EQ(this->User().Text(IDC_PASSWORD_SERVER), "127.0.0.1 (Port " + std::to_string(server.Port()) + ")");
    EXPECT_EQ(this->User().Text(IDC_PASSWORD_USER), "alice");
    EXPECT_EQ(this->User().Focus(), IDC_PASSWORD);
    ASSERT_TRUE(this->User().Type(IDC_PASSWORD, "s3cret!"));
    ASSERT_TRUE(this->User().Press(EKey::Enter));
    ASSERT_EQ(this->User().ActiveDialog(), IDD_KESTRUM_DIALOG);
    EXPECT_EQ(this->User().Text(IDC_ANSWER), this->Answer(this->GREETING));
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    EXPECT_EQ(this->User().Rows(IDC_LIST), (CUserRows{{"comp.a", "10", ""}}));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "1 group, fast count (LIST COUNTS)");
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(this->ProfileText().find("s3cret"), std::string::npos);
}

// A refused connect says so in the Answer box, with the platform's number in the Error box,
// in place of the greeting before it; the box's tooltip holds the whole text, longer than
// the box shows.
TYPED_TEST_P(CUserBehaviours, AFailedConnectSaysWhyInPlaceOfTheGreeting)
{
    CFakeServer server;
    this->Greet(server).StopListening();
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();
    ASSERT_EQ(this->User().Text(IDC_ANSWER), this->Answer(this->GREETING));
    EXPECT_EQ(this->User().Tooltip(IDC_ANSWER), "200 fake.example NNTP ready");
    EXPECT_TRUE(server.WaitFinished());

    ASSERT_TRUE(this->User().Click(IDC_CONNECT));
    const std::string strWhy = "connection refused by 127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(this->User().Text(IDC_ANSWER), strWhy);
    EXPECT_EQ(this->User().Tooltip(IDC_ANSWER), strWhy);
    EXPECT_EQ(this->User().Text(IDC_STATUS), "0");
    EXPECT_EQ(this->User().Text(IDC_ERROR), "10061");
}

// OK writes all four keys, in order, into a file made afresh; a typed non-digit never gets
// into a number box. Setup opens in the server box. A new port is used at once: the program
// reconnects; before that the Answer box said why the old one failed.
TYPED_TEST_P(CUserBehaviours, SetupOkStoresAndSavesAllFourKeys)
{
    CFakeServer server;
    this->Greet(server);
    server.Start();
    const int nUnused = UnusedPort();
    WriteWholeFile(this->ProfilePath(), "[Setup]\r\nServer=127.0.0.1\r\nPort=" + std::to_string(nUnused) + "\r\n");
    this->StartProgram();
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "connection refused by 127.0.0.1:" + std::to_string(nUnused));
    std::filesystem::remove(this->ProfilePath());
    ASSERT_TRUE(this->User().Click(IDC_SETUP));
    EXPECT_EQ(this->User().OpenDialogs(), (std::vector<int>{IDD_KESTRUM_DIALOG, IDD_SETUP}));
    EXPECT_FALSE(this->User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
    EXPECT_EQ(this->User().Focus(), IDC_SERVER);
    EXPECT_EQ(this->User().Text(IDC_PORT), std::to_string(nUnused));
    EXPECT_EQ(this->User().Text(IDC_TIMEOUT), "10000"); // the defaults of absent keys
    EXPECT_EQ(this->User().Check(IDC_FAST), 1);

    ASSERT_TRUE(this->User().Clear(IDC_SERVER));
    ASSERT_TRUE(this->User().Type(IDC_SERVER, "127.0.0.1"));
    ASSERT_TRUE(this->User().Clear(IDC_PORT));
    ASSERT_TRUE(this->User().Type(IDC_PORT, std::to_string(server.Port())));
    ASSERT_TRUE(this->User().Clear(IDC_TIMEOUT));
    ASSERT_TRUE(this->User().Type(IDC_TIMEOUT, "-5x0 00"));
    EXPECT_EQ(this->User().Text(IDC_TIMEOUT), "5000");
    ASSERT_TRUE(this->User().Click(IDC_FAST));
    ASSERT_TRUE(this->User().Click(IDOK));

    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_TRUE(this->User().IsDialogEnabled(IDD_KESTRUM_DIALOG));
    EXPECT_EQ(this->ProfileText(),
              "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) + "\nTimeout=5000\nFast=0\n");
    this->ExpectConnectionUntouched(server); // the one connection: Setup's reconnect
    EXPECT_EQ(this->User().Text(IDC_ERROR), this->User().Text(IDC_STATUS) == "0" ? "" : "0"); // 10061 is gone

    ASSERT_TRUE(this->User().Click(IDC_SETUP)); // the new values, as stored
    EXPECT_EQ(this->User().Text(IDC_SERVER), "127.0.0.1");
    EXPECT_EQ(this->User().Text(IDC_PORT), std::to_string(server.Port()));
    EXPECT_EQ(this->User().Text(IDC_TIMEOUT), "5000");
    EXPECT_EQ(this->User().Check(IDC_FAST), 0);
}

TYPED_TEST_P(CUserBehaviours, SetupCancelEscapeAndTheCloseBoxChangeNothing)
{
    CFakeServer server;
    this->Greet(server);
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port(), 2500);
    const std::string strProfile = this->ProfileText();
    this->StartProgram();

    using CUser = std::remove_reference_t<decltype(this->User())>;
    const std::pair<const char*, std::function<bool(CUser&)>> ways[] = {
        {"Cancel", [](CUser& user) { return user.Click(IDCANCEL); }},
        {"Escape", [](CUser& user) { return user.Press(EKey::Escape); }},
        {"close box", [](CUser& user) { return user.CloseBox(); }},
    };
    for (const auto& [pszWay, fnCancel] : ways) {
        SCOPED_TRACE(pszWay);
        ASSERT_TRUE(this->User().Click(IDC_SETUP));
        ASSERT_TRUE(this->User().Type(IDC_SERVER, ".invalid"));
        ASSERT_TRUE(this->User().Type(IDC_TIMEOUT, "9"));
        ASSERT_TRUE(this->User().Click(IDC_FAST));
        ASSERT_TRUE(fnCancel(this->User()));
        EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
        EXPECT_EQ(this->ProfileText(), strProfile);
    }
    ASSERT_TRUE(this->User().Click(IDC_SETUP));
    EXPECT_EQ(this->User().Text(IDC_SERVER), "127.0.0.1");
    EXPECT_EQ(this->User().Text(IDC_TIMEOUT), "2500");
    EXPECT_EQ(this->User().Check(IDC_FAST), 1);
    this->ExpectConnectionUntouched(server);
}

// The About box from its button and from the window menu's entry; it closes with Enter. The
// window menu's close command is the cancel command: the program ends.
TYPED_TEST_P(CUserBehaviours, AboutOpensFromItsButtonAndTheWindowMenu)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    const auto menu = this->User().SystemMenu();
    ASSERT_GE(menu.size(), 2u);
    EXPECT_TRUE(menu[menu.size() - 2].m_bSeparator);
    EXPECT_EQ(menu.back().m_nCommand, static_cast<unsigned>(IDM_ABOUTBOX));
    EXPECT_EQ(menu.back().m_strText, "Inf&o \xFC" "ber Kestrum...");

    ASSERT_TRUE(this->User().Click(IDC_ABOUT));
    EXPECT_EQ(this->User().Text(IDOK), "OK");
    EXPECT_EQ(this->User().Focus(), IDOK);
    this->ExpectAboutAndClose();
    ASSERT_TRUE(this->User().ChooseMenuEntry(IDM_ABOUTBOX));
    this->ExpectAboutAndClose();
    ASSERT_TRUE(this->User().SendSysCommand(SC_CLOSE));
    EXPECT_TRUE(this->User().IsFinished());
}

// A listing that stops in the middle: the Answer box counts what came, the other buttons
// start nothing, and Escape stops the search with its rows; a second Escape ends the program.
TYPED_TEST_P(CUserBehaviours, EscapeStopsARunningSearchAndKeepsItsRows)
{
    CFakeServer server;
    this->StartStalledSearch(server, "comp.a 1 1 10 y\r\ncomp.b 1 1 30 y\r\ncomp.c 1 1 20 y\r\n");
    EXPECT_TRUE(this->AnswerBecomes("3 groups so far"));
    // Find, Connect and Setup do nothing while the search runs, and nothing is kept for later.
    EXPECT_TRUE(this->User().Click(IDC_FIND));
    EXPECT_TRUE(this->User().Click(IDC_CONNECT));
    EXPECT_TRUE(this->User().Click(IDC_SETUP));
    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});

    ASSERT_TRUE(this->User().Press(EKey::Escape));
    this->User().WatchWork(false);
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure(); // the connection closed
    EXPECT_EQ(server.Failure(), "");
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "stopped: 3 groups so far");
    EXPECT_EQ(this->Names(), (std::vector<std::string>{"comp.b", "comp.c", "comp.a"}));
    EXPECT_FALSE(this->User().IsFinished());
    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp*\r\n");
    EXPECT_EQ(server.Connections(), 1);

    ASSERT_TRUE(this->User().Press(EKey::Escape));
    EXPECT_TRUE(this->User().IsFinished());
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

// The close box during a search stops it and ends the program.
TYPED_TEST_P(CUserBehaviours, CloseBoxDuringASearchStopsItAndEnds)
{
    CFakeServer server;
    this->StartStalledSearch(server, "comp.a 1 1 10 y\r\n");
    EXPECT_TRUE(this->AnswerBecomes("1 group so far"));
    this->User().CloseBox();
    this->User().WatchWork(false);
    EXPECT_TRUE(this->User().IsFinished());
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure();
    EXPECT_EQ(CKestrumDlg::GetLiveRecordCount(), 0);
}

// A server that takes the connection and never greets: the window is there, saying where it
// connects; Escape stops the connect and the program stays; Connect tries again.
TYPED_TEST_P(CUserBehaviours, EscapeStopsAConnectThatGetsNoGreeting)
{
    CFakeServer server;
    server.WaitForClientClose(10000).AcceptNext();
    this->Greet(server);
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->User().WatchWork(true);
    this->StartProgram();
    const std::string strConnecting = "connecting to 127.0.0.1:" + std::to_string(server.Port()) + "\x85";
    EXPECT_TRUE(this->AnswerBecomes(strConnecting));
    EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});

    ASSERT_TRUE(this->User().Press(EKey::Escape));
    this->User().WatchWork(false);
    EXPECT_EQ(this->User().Text(IDC_ANSWER), "stopped: not connected");
    EXPECT_EQ(this->User().Text(IDC_STATUS), "0");
    EXPECT_FALSE(this->User().IsFinished());

    ASSERT_TRUE(this->User().Click(IDC_CONNECT));
    EXPECT_EQ(this->User().Text(IDC_ANSWER), this->Answer(this->GREETING));
    EXPECT_TRUE(server.WaitFinished(10000)) << server.Failure();
    EXPECT_EQ(server.Connections(), 2);
}

// The list's rows on the clipboard: a click on a row, Ctrl+A selects every row, Ctrl+C puts
// them on the clipboard as NAME TAB COUNT TAB DESCRIPTION lines, the names in UTF-8 as the
// list shows them; Ctrl+click takes a row out and the copy follows the selection.
TYPED_TEST_P(CUserBehaviours, CtrlAAndCtrlCPutTheRowsOnTheClipboard)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.lang.c 500 1 120 y\r\ncomp.m\xFCsik 9 3 7 y\r\ncomp.ai 9 3 8 y\r\n",
                                "comp.lang.c\tDiscussion about C.\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    ASSERT_EQ(this->User().Rows(IDC_LIST).size(), 3u);
    ASSERT_TRUE(this->User().ClickRow(IDC_LIST, 1));
    ASSERT_TRUE(this->User().Press(EKey('A'), false, true));
    EXPECT_EQ(this->User().RowStates(IDC_LIST),
              (std::vector<unsigned>{LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED}));
    ASSERT_TRUE(this->User().Press(EKey('C'), false, true));
    EXPECT_EQ(this->User().ClipboardText(),
              "comp.lang.c\t120\tDiscussion about C.\ncomp.ai\t8\t\ncomp.m\xC3\xBCsik\t7\t\n");
    ASSERT_TRUE(this->User().ClickRow(IDC_LIST, 0, false, true));
    ASSERT_TRUE(this->User().Press(EKey('C'), false, true));
    EXPECT_EQ(this->User().ClipboardText(), "comp.ai\t8\t\ncomp.m\xC3\xBCsik\t7\t\n");
}

// A right click on a row opens the list's context menu with the rows' commands, the row
// selected; a right click below the rows, with none selected, has those needing a row
// disabled. The menu goes as it came, choosing nothing.
TYPED_TEST_P(CUserBehaviours, RightClickOpensTheListsContextMenu)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.lang.c 500 1 120 y\r\ncomp.ai 9 3 7 y\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    ASSERT_EQ(this->User().Rows(IDC_LIST).size(), 2u);
    const auto entries = [](bool bSelected) {
        return std::vector<std::pair<std::string, bool>>{{"&Open in newsreader", bSelected},
                                                         {"&Copy", bSelected},
                                                         {"Copy &link", bSelected},
                                                         {"Select &all", true},
                                                         {"&Save as\x85", true}};
    };
    const auto shown = [this] {
        std::vector<std::pair<std::string, bool>> shownEntries;
        for (const CPopupMenuEntry& entry : this->User().PopupEntries())
            shownEntries.emplace_back(entry.m_strText, entry.m_bEnabled);
        return shownEntries;
    };
    ASSERT_TRUE(this->User().RightClick(IDC_LIST, 1));
    EXPECT_EQ(shown(), entries(true));
    ASSERT_TRUE(this->User().DismissPopup());
    EXPECT_TRUE(this->User().PopupEntries().empty());
    EXPECT_EQ(this->User().RowStates(IDC_LIST), (std::vector<unsigned>{0, LVIS_SELECTED | LVIS_FOCUSED}));

    ASSERT_TRUE(this->User().ClickRow(IDC_LIST, 1, false, true)); // out of the selection
    ASSERT_TRUE(this->User().RightClick(IDC_LIST, -1));
    EXPECT_EQ(shown(), entries(false));
    ASSERT_TRUE(this->User().DismissPopup());
    EXPECT_EQ(this->User().ActiveDialog(), IDD_KESTRUM_DIALOG);
}

REGISTER_TYPED_TEST_SUITE_P(CUserBehaviours,
                            StartupShowsTheWindowThenConnects,
                            EscapeStopsARunningSearchAndKeepsItsRows,
                            CloseBoxDuringASearchStopsItAndEnds,
                            EscapeStopsAConnectThatGetsNoGreeting,
                            FindFillsTheListSortedByCountHighestFirst,
                            RefusedDescriptionsLeaveTheRowsAndTheAnswer,
                            SearchInDescriptionsFindsAGroupByItsDescription,
                            ColumnClicksFlipAndSwitchTheSort,
                            EnterInTheSearchBoxRunsFind,
                            TabMovesAmongTheTabStopsInTemplateOrder,
                            AltMnemonicsClickTheirButtons,
                            SetupSecurityButtonsAndTheirKeys,
                            PasswordDialogLogsIn,
                            AFailedConnectSaysWhyInPlaceOfTheGreeting,
                            SetupOkStoresAndSavesAllFourKeys,
                            SetupCancelEscapeAndTheCloseBoxChangeNothing,
                            AboutOpensFromItsButtonAndTheWindowMenu,
                            CtrlAAndCtrlCPutTheRowsOnTheClipboard,
                            RightClickOpensTheListsContextMenu);

template <class TFixture>
class CShellBehaviours : public CUserBehaviours<TFixture> {};

TYPED_TEST_SUITE_P(CShellBehaviours);

// A click on a column header sorts and leaves the focus where it was.
TYPED_TEST_P(CShellBehaviours, ColumnClickLeavesTheFocus)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.b 1 1 20 y\r\ncomp.a 1 1 10 y\r\n");
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    const int nFocus = this->User().Focus();
    ASSERT_TRUE(this->User().ClickColumn(IDC_LIST, 0));
    EXPECT_EQ(this->Names(), (std::vector<std::string>{"comp.a", "comp.b"}));
    EXPECT_EQ(this->User().Focus(), nFocus);
}

// The low four bits of a window command belong to the platform: 0x0010 to 0x001F all mean
// About, and nothing else does.
TYPED_TEST_P(CShellBehaviours, EveryWindowCommandOfTheAboutEntryOpensIt)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    for (unsigned nCommand = 0x0010; nCommand <= 0x001F; ++nCommand) {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(this->User().SendSysCommand(nCommand));
        this->ExpectAboutAndClose();
    }
    for (unsigned nCommand : {0x0000u, 0x000Fu, 0x0020u, 0x0110u}) {
        SCOPED_TRACE(nCommand);
        ASSERT_TRUE(this->User().SendSysCommand(nCommand));
        EXPECT_EQ(this->User().OpenDialogs(), std::vector<int>{IDD_KESTRUM_DIALOG});
    }
}

// F1 asks for the help context of the dialog in front: 0x20000 + its template number.
TYPED_TEST_P(CShellBehaviours, F1AsksForTheHelpContextOfTheDialogInFront)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->Backend().SetHelpAvailable(true);
    this->StartProgram();
    const std::pair<int, unsigned> cases[] = {{0, 0x20066}, {IDC_SETUP, 0x20081}, {IDC_ABOUT, 0x20064}};
    for (const auto& [nButton, nContext] : cases) {
        SCOPED_TRACE(nContext);
        if (nButton != 0) {
            ASSERT_TRUE(this->User().Click(nButton));
        }
        ASSERT_TRUE(this->User().Press(EKey::F1));
        ASSERT_FALSE(this->User().HelpRequests().empty());
        EXPECT_EQ(this->User().HelpRequests().back().m_nContext, nContext);
        EXPECT_EQ(this->User().HelpRequests().back().m_strHelpPath, this->HelpPath());
        if (nButton != 0) {
            ASSERT_TRUE(this->User().Press(EKey::Escape));
        }
    }
    EXPECT_EQ(this->User().HelpRequests().size(), 3u);
    EXPECT_FALSE(this->User().IsMessageBoxOpen());
    ASSERT_TRUE(this->User().Press(EKey::F1, true)); // Shift+F1 is not help
    EXPECT_EQ(this->User().HelpRequests().size(), 3u);
}

REGISTER_TYPED_TEST_SUITE_P(CShellBehaviours, ColumnClickLeavesTheFocus, EveryWindowCommandOfTheAboutEntryOpensIt,
                            F1AsksForTheHelpContextOfTheDialogInFront);

// What real windows show: the program's own painting, read from what the window system holds.
// Run on the back ends with real windows (Qt, Win32); their users read WindowPixels.
template <class TFixture>
class CWindowBehaviours : public CUserBehaviours<TFixture> {};

TYPED_TEST_SUITE_P(CWindowBehaviours);

// The window paints while a listing comes: what the screen holds of it changes as the Answer
// box counts the rows, and Escape stops the search with the program open.
TYPED_TEST_P(CWindowBehaviours, WindowRepaintsDuringTheListing)
{
    CFakeServer server;
    this->Greet(server)
        .WaitForLine("list counts *comp*")
        .Send("215 list follows\r\n")
        .Repeat("comp.slow 1 1 1 y\r\n", 100); // a row every 100 ms until the client goes
    server.Start();
    this->WriteProfile("127.0.0.1", server.Port());
    this->StartProgram();
    ASSERT_TRUE(this->User().Type(IDC_GROUPS, "comp"));

    this->User().WatchWork(true);
    ASSERT_TRUE(this->User().Click(IDC_FIND));
    const std::string strFirst = this->User().WindowPixels();
    ASSERT_FALSE(strFirst.empty());
    bool bChanged = false;
    for (int i = 0; i < 250 && !bChanged; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bChanged = this->User().WindowPixels() != strFirst;
    }
    EXPECT_TRUE(bChanged) << "the window was not painted during the listing";
    EXPECT_NE(this->User().Text(IDC_ANSWER).find("so far"), std::string::npos) << this->User().Text(IDC_ANSWER);

    ASSERT_TRUE(this->User().Press(EKey::Escape));
    this->User().WatchWork(false);
    EXPECT_TRUE(server.WaitFinished(10000)); // the Repeat ends when the client has gone
    EXPECT_EQ(this->User().Text(IDC_ANSWER).rfind("stopped: ", 0), 0u) << this->User().Text(IDC_ANSWER);
    EXPECT_FALSE(this->User().IsFinished());
    ASSERT_TRUE(this->User().Press(EKey::Escape));
    EXPECT_TRUE(this->User().IsFinished());
}

// Tab from the search box reaches the results, where Down and Up move the current row (the
// list view's own keys: the dialog manager leaves arrows to a list).
TYPED_TEST_P(CWindowBehaviours, TabReachesTheResultsWhereArrowsMoveTheRow)
{
    CFakeServer server;
    this->StartWithCountsServer(server, "comp.c 1 1 30 y\r\ncomp.b 1 1 20 y\r\ncomp.a 1 1 10 y\r\n");
    ASSERT_TRUE(this->User().Press(EKey::Enter)); // Find, the focus staying in the search box
    ASSERT_EQ(this->Names(), (std::vector<std::string>{"comp.c", "comp.b", "comp.a"}));
    ASSERT_EQ(this->User().Focus(), IDC_GROUPS);
    ASSERT_TRUE(this->User().Press(EKey::Tab));
    ASSERT_EQ(this->User().Focus(), IDC_LIST);
    constexpr unsigned CURRENT = LVIS_SELECTED | LVIS_FOCUSED;
    EXPECT_EQ(this->User().RowStates(IDC_LIST), (std::vector<unsigned>{CURRENT, 0, 0}));
    ASSERT_TRUE(this->User().Press(EKey::Down));
    EXPECT_EQ(this->User().RowStates(IDC_LIST), (std::vector<unsigned>{0, CURRENT, 0}));
    ASSERT_TRUE(this->User().Press(EKey::Down));
    ASSERT_TRUE(this->User().Press(EKey::Down)); // the last row stays current
    EXPECT_EQ(this->User().RowStates(IDC_LIST), (std::vector<unsigned>{0, 0, CURRENT}));
    ASSERT_TRUE(this->User().Press(EKey::Up));
    EXPECT_EQ(this->User().RowStates(IDC_LIST), (std::vector<unsigned>{0, CURRENT, 0}));
    EXPECT_EQ(this->User().Focus(), IDC_LIST);
}

// Setup as dialogs are laid out: OK and Cancel side by side below every other control (the
// Connection frame included), at the right, inside the window; the focus in the server box.
TYPED_TEST_P(CWindowBehaviours, SetupEndsWithOkAndCancelAtTheBottomRight)
{
    this->WriteProfile("127.0.0.1", UnusedPort(), 0);
    this->StartProgram();
    ASSERT_TRUE(this->User().Click(IDC_SETUP));
    ASSERT_EQ(this->User().ActiveDialog(), IDD_SETUP);
    EXPECT_EQ(this->User().Focus(), IDC_SERVER);
    const auto places = this->User().ControlPlaces();
    ASSERT_GE(places.size(), 20u);
    const auto find = [&](int nID) {
        return *std::find_if(places.begin(), places.end(), [&](const auto& place) { return place.m_nID == nID; });
    };
    const auto ok = find(IDOK);
    const auto cancel = find(IDCANCEL);
    EXPECT_EQ(ok.m_nTop, cancel.m_nTop);
    EXPECT_LT(ok.m_nRight, cancel.m_nLeft);
    int nRightmost = 0;
    for (const auto& place : places) {
        if (place.m_nID == IDOK || place.m_nID == IDCANCEL)
            continue;
        SCOPED_TRACE(std::to_string(place.m_nID) + " at " + std::to_string(place.m_nLeft) + "," +
                     std::to_string(place.m_nTop));
        EXPECT_LE(place.m_nBottom, ok.m_nTop);
        nRightmost = std::max(nRightmost, place.m_nRight);
    }
    EXPECT_GE(cancel.m_nRight, nRightmost);
    const auto client = this->User().ClientSize();
    EXPECT_LE(cancel.m_nRight, client.cx);
    EXPECT_LE(cancel.m_nBottom, client.cy);
}

REGISTER_TYPED_TEST_SUITE_P(CWindowBehaviours, WindowRepaintsDuringTheListing,
                            TabReachesTheResultsWhereArrowsMoveTheRow, SetupEndsWithOkAndCancelAtTheBottomRight);
