// kestrum-find as a user runs it, against the scripted server: what it prints and how it exits.
#include <gtest/gtest.h>

#include <chrono>

#include "FindProcess.h"
#include "NetrcHome.h"
#include "TempDir.h"

namespace {

// kestrum-find (FindProcess.h) with HOME at home (where its .netrc is found) and no terminal to ask a password on.
CProcessResult RunFindAtHome(const CFakeServer& server, const CNetrcHome& home, std::vector<std::string> args)
{
    CProcessOptions options;
    options.m_environment = {{"HOME", home.Path()}};
    options.m_bNoTerminal = true;
    return RunFind(server, args, options);
}

} // namespace

TEST(KestrumFind, PrintsTheRowsSortedAndExitsZero)
{
    struct {
        std::vector<std::string> args;
        const char* pszOut;
    } const cases[] = {
        {{}, "comp.lang.c\t11\ncomp.lang.c++\t7\njunk\t0\n"},
        {{"--reverse"}, "junk\t0\ncomp.lang.c++\t7\ncomp.lang.c\t11\n"},
        {{"--sort", "name"}, "comp.lang.c\t11\ncomp.lang.c++\t7\njunk\t0\n"},
        {{"--sort", "name", "--reverse"}, "junk\t0\ncomp.lang.c++\t7\ncomp.lang.c\t11\n"},
        // The bytes as written, on every platform: one CR LF per csv line, LF elsewhere.
        {{"--format", "csv"}, "group,count\r\ncomp.lang.c,11\r\ncomp.lang.c++,7\r\njunk,0\r\n"},
        {{"--format", "json"},
         "[\n  {\"group\": \"comp.lang.c\", \"count\": 11},\n  {\"group\": \"comp.lang.c++\", \"count\": 7},\n"
         "  {\"group\": \"junk\", \"count\": 0}\n]\n"},
    };
    // The server sends junk first and comp.lang.c last, so the unreversed outputs cannot simply be
    // the order of arrival. Without --sort the largest count leads: 11, 7, 0.
    for (const auto& c : cases) {
        CFakeServer server;
        // The count is the fourth field of a LIST COUNTS line: "comp.lang.c 13 1 11 y" has high
        // mark 13, low mark 1 and 11 articles. The search text "c" goes out wrapped in stars, as
        // *c*.
        server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
            .WaitForLine("list counts *c*")
            .Send("215 list\r\njunk 0 1 0 y\r\ncomp.lang.c++ 9 3 7 y\r\ncomp.lang.c 13 1 11 y\r\n.\r\n");
        // The script is complete before Start, and the port is read only afterwards, when RunFind
        // builds the command line. Keep that order in new tests.
        server.Start();
        std::vector<std::string> args = c.args;
        args.push_back("c");
        const CProcessResult result = RunFind(server, args);
        EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
        EXPECT_EQ(result.m_strOut, c.pszOut) << c.args.size();
        EXPECT_EQ(result.m_strErr, ""); // no progress when standard error is no terminal
    }
}

TEST(KestrumFind, SettingsComeFromTheProfileUnlessGiven)
{
    CFakeServer server;
    // Fast=0 in the profile must lead to "list active" instead of "list counts". The listing is
    // empty, so no group needs a count and the conversation ends there.
    server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list active *x*").Send("215 desc\r\n.\r\n");
    server.Start();
    CTempDir dir;
    WriteWholeFile(dir.File("k.INI"), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                          "\nTimeout=5000\nFast=0\n");
    // Runs the program directly, because RunFind would add its own --server, --port and --profile,
    // and the profile under test would then not be what supplies them.
    const CProcessResult result = RunProcess(KESTRUM_FIND_PATH, {"--profile", dir.File("k.INI"), "x"});
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strOut, "");
    // Empty output alone would not show which command was sent. A finished script proves that the
    // client reached this server and asked for the active list.
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

// The CA file of Setup is trusted unless --cafile names another: each unreadable file is
// the reason the TLS connection fails, by its own name.
TEST(KestrumFind, TheProfilesCaFileUnlessCafileIsGiven)
{
    CTempDir dir;
    // Neither .pem file is ever written, so both runs must fail on reading one. In the second run
    // the profile still names profile-ca.pem, so seeing option-ca.pem in the message shows that
    // the option won.
    for (const bool bOption : {false, true}) {
        SCOPED_TRACE(bOption ? "--cafile" : "profile");
        CFakeServer server;
        server.Start();
        // Each pass has a fresh server with its own port, so the profile is written anew.
        // Security=1 asks for TLS from the first byte.
        WriteWholeFile(dir.File("k.INI"), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                              "\nSecurity=1\nCAFile=" + dir.File("profile-ca.pem") + "\n");
        std::vector<std::string> args = {"--profile", dir.File("k.INI")};
        if (bOption)
            args.insert(args.end(), {"--cafile", dir.File("option-ca.pem")});
        args.push_back("x");
        const CProcessResult result = RunProcess(KESTRUM_FIND_PATH, args);
        EXPECT_NE(result.m_nExitCode, 0);
        EXPECT_NE(result.m_strErr.find("the CA file could not be read"), std::string::npos) << result.m_strErr;
        EXPECT_NE(result.m_strErr.find(bOption ? "option-ca.pem" : "profile-ca.pem"), std::string::npos)
            << result.m_strErr;
    }
}

TEST(KestrumFind, FailuresGiveTheirExitStatusAndAClearMessage)
{
    struct {
        const char* pszName;
        std::vector<std::string> script; // sent in turn after MODE READER; "<close>" closes
        int nExit;
        const char* pszMessage;
    } const cases[] = {
        {"no LIST at all",
         {"200 reader\r\n", "503 Syntax error\r\n", "<active>", "503 Syntax error\r\n", "<newsgroups>",
          "503 Syntax error\r\n"},
         3, "refused the search: 503 Syntax error"},
        {"garbage reply", {"200 reader\r\n", "\x01\x02 what?\r\n"}, 3, "refused the search"},
        {"closes mid-listing", {"200 reader\r\n", "215 list\r\nalt.a 1 1 1 y\r\n", "<close>"}, 1,
         "closed the connection during the listing, after 1 group"},
        {"closes before answering the search", {"200 reader\r\n", "<close>"}, 1,
         "closed the connection during the search, before answering it"},
        {"closes before the search", {"<close>"}, 1, "lost the connection"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER");
        // Turns the steps into a server script. For "no LIST at all" the client is refused on list
        // counts, then list active, then list newsgroups, each with a 503, and only after the
        // third does the search count as refused.
        for (const std::string& strStep : c.script) {
            if (strStep == "<close>")
                server.StopListening().CloseConnection(); // a reconnect finds nobody
            else if (strStep == "<active>")
                server.WaitForLine("list active **");
            else if (strStep == "<newsgroups>")
                server.WaitForLine("list newsgroups **");
            else
                server.Send(strStep);
            // The search command comes right after the reader greeting, so the next step of the
            // script is the answer to it. The case that starts with "<close>" never gets here and
            // loses the connection at MODE READER. An empty search text gives the pattern "**".
            if (strStep == "200 reader\r\n")
                server.WaitForLine("list counts **");
        }
        server.Start();
        const CProcessResult result = RunFind(server, {"--format", "tsv"});
        // Exit status 3 means that the server answered but refused the search; 1 means that the
        // connection was lost.
        EXPECT_EQ(result.m_nExitCode, c.nExit) << c.pszName;
        EXPECT_NE(result.m_strErr.find(c.pszMessage), std::string::npos) << c.pszName << ": " << result.m_strErr;
        // The case that closes mid-listing had already received alt.a, yet a partial result must
        // not be printed as if it were whole.
        EXPECT_EQ(result.m_strOut, "") << c.pszName;
    }
}

// A forged reply in the plain-text write that carries the 382: no rows, exit 1, and why.
TEST(KestrumFind, ForgedBytesAfterStartTlsEndTheSearch)
{
    CFakeServer server;
    // The 382 and a complete capability list go out in a single Send. A client that kept those
    // extra bytes would later take them for the answer to its first command under TLS.
    server.Send(FIND_GREETING)
        .AnswerCapabilities("101 caps\r\nVERSION 2\r\nREADER\r\nSTARTTLS\r\n.\r\n")
        .WaitForLine("STARTTLS")
        .Send("382 go ahead\r\n101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS\r\n.\r\n");
    server.Start();
    const CProcessResult result = RunFind(server, {"--starttls", "--verbose", "comp"});
    EXPECT_EQ(result.m_nExitCode, 1) << result.m_strErr;
    EXPECT_EQ(result.m_strOut, "");
    EXPECT_NE(result.m_strErr.find("data before the TLS handshake"), std::string::npos) << result.m_strErr;
    // With --verbose on, a completed handshake would be expected to report its certificate check;
    // its absence shows that the client stopped before that point.
    EXPECT_EQ(result.m_strErr.find("certificate checked"), std::string::npos) << result.m_strErr;
}

// Groups the server would not count keep their 0; standard error says how many and why,
// and json marks them. The search still ran: exit 0.
TEST(KestrumFind, GroupsNotCountedAreSaidAndMarked)
{
    CFakeServer server;
    // With --estimated the client lists the active groups and then sends GROUP for each one. In
    // "211 3 1 3 linux.misc" the first number, 3, is the count. The refused linux.kernel must not
    // fall back to its high mark of 12, and its 0 sorts it last although it arrived first.
    server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list active *linux*")
        .Send("215 active\r\nlinux.kernel 12 1 y\r\nlinux.misc 3 1 y\r\n.\r\n")
        .WaitForLine("group linux.kernel").Send("501 Unexpected extra argument\r\n")
        .WaitForLine("group linux.misc").Send("211 3 1 3 linux.misc\r\n");
    server.Start();
    const CProcessResult result = RunFind(server, {"--estimated", "--format", "json", "linux"});
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    EXPECT_EQ(result.m_strOut, "[\n  {\"group\": \"linux.misc\", \"count\": 3},\n"
                               "  {\"group\": \"linux.kernel\", \"count\": 0, \"counted\": false}\n]\n");
    EXPECT_EQ(LfLineEnds(result.m_strErr), "kestrum-find: 1 group not counted: 501 Unexpected extra argument\n");
}

TEST(KestrumFind, UnreachableServerAndUsageErrors)
{
    // 10061 is the Winsock number for a refused connection. The test has no platform branch, so
    // the message must carry that number wherever it runs.
    const CProcessResult refused = RunProcess(KESTRUM_FIND_PATH, {"--server", "127.0.0.1", "--port",
                                                                  std::to_string(UnusedPort()), "--profile", "/nonexistent"});
    EXPECT_EQ(refused.m_nExitCode, 1);
    EXPECT_NE(refused.m_strErr.find("connection refused, error 10061"), std::string::npos) << refused.m_strErr;

    CFakeServer silent; // accepts, never greets
    // The pause of 600 outlasts the --timeout of 200, so it is the client that gives up and not
    // the server that closes.
    silent.Pause(600);
    silent.Start();
    const CProcessResult mute = RunFind(silent, {"--timeout", "200"});
    EXPECT_EQ(mute.m_nExitCode, 1);
    EXPECT_NE(mute.m_strErr.find("no greeting"), std::string::npos) << mute.m_strErr;

    // Status 2 marks a mistake in how the program was called, apart from the 1 of a failed
    // connection.
    const CProcessResult noServer = RunProcess(KESTRUM_FIND_PATH, {"--profile", "/nonexistent"});
    EXPECT_EQ(noServer.m_nExitCode, 2);
    EXPECT_NE(noServer.m_strErr.find("no news server given"), std::string::npos);

    // No server is named here either, but the bad port is reported: the command line is checked
    // before a server is looked for.
    const CProcessResult bad = RunProcess(KESTRUM_FIND_PATH, {"--port", "x"});
    EXPECT_EQ(bad.m_nExitCode, 2);
    EXPECT_EQ(LfLineEnds(bad.m_strErr), "kestrum-find: bad number for --port: 'x' (1 to 65535)\nTry 'kestrum-find --help'.\n");

    EXPECT_EQ(RunProcess(KESTRUM_FIND_PATH, {"--help"}).m_nExitCode, 0);
    EXPECT_EQ(RunProcess(KESTRUM_FIND_PATH, {"--version"}).m_strOut, "kestrum-find 1.0\n");
}

// Names, refusals and greetings with escape sequences: the table and the messages show them
// escaped; tsv carries the bytes as sent.
TEST(KestrumFind, ServerBytesReachTheTerminalOnlyEscaped)
{
    // The names carry an ESC sequence ended by BEL, a clear-screen sequence, and the control
    // character 0x9b both as UTF-8 (c2 9b) and as a bare byte. The last name has a valid UTF-8
    // letter, which must survive. The literals are split after \x9b because a hex escape takes
    // every hex digit that follows, and "31" or "2" would be swallowed.
    const std::string strListing = "215 list\r\n"
                                   "evil.\x1b]0;owned\x07 1 1 9 y\r\n"
                                   "clear.\x1b[2J\x1b[H 1 1 8 y\r\n"
                                   "c1.\xc2\x9b" "31m\x9b" "2J 1 1 7 y\r\n"
                                   "de.\xc3\xa4rger 1 1 6 y\r\n"
                                   ".\r\n";
    // A server plays its script for one connection, so each format gets a server of its own.
    const auto run = [&](const std::string& strFormat) {
        CFakeServer server;
        server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
            .WaitForLine("list counts **").Send(strListing);
        server.Start();
        return RunFind(server, {"--format", strFormat});
    };
    const CProcessResult table = run("table");
    EXPECT_EQ(table.m_nExitCode, 0) << table.m_strErr;
    // Column widths are measured on the escaped text. The longest name is 21 characters once ESC
    // and BEL take four each; two spaces and a five-wide count bring every row to 28 columns. The
    // two bytes \xc3\xa4 show as one letter, so that name takes 8 columns and not 9.
    EXPECT_EQ(table.m_strOut,
              "Group                  Count\n"
              "evil.\\x1b]0;owned\\x07      9\n"
              "clear.\\x1b[2J\\x1b[H        8\n"
              "c1.\\xc2\\x9b31m\\x9b2J       7\n"
              "de.\xc3\xa4rger                   6\n"
              "4 groups\n");
    const CProcessResult tsv = run("tsv");
    EXPECT_EQ(tsv.m_strOut, "evil.\x1b]0;owned\x07\t9\nclear.\x1b[2J\x1b[H\t8\nc1.\xc2\x9b" "31m\x9b" "2J\t7\n"
                            "de.\xc3\xa4rger\t6\n");

    struct {
        std::string strGreeting;
        std::string strRefusal;
        const char* pszShown;
    } const messages[] = {
        {"400 \x1b]0;pwned\x07" "bye\r\n", "", "turned the connection away: 400 \\x1b]0;pwned\\x07bye"},
        {FIND_GREETING, "502 \x1b[2Jno\\way\r\n", "refused the search: 502 \\x1b[2Jno\\\\way"},
    };
    // A backslash from the server is doubled, "no\way" to "no\\way", so a reader can tell a real
    // backslash from the start of an escape.
    for (const auto& m : messages) {
        CFakeServer server;
        server.Send(m.strGreeting);
        // A greeting of 400 ends the session before the client asks for capabilities, so they are
        // scripted only after a greeting that starts with 2. The steps queued below are then never
        // reached.
        if (m.strGreeting[0] == '2')
            server.AnswerCapabilities();
        server.WaitForLine("MODE READER").Send("200 reader\r\n").WaitForLine("list counts **").Send(m.strRefusal);
        server.Start();
        const CProcessResult result = RunFind(server, {});
        EXPECT_NE(result.m_strErr.find(m.pszShown), std::string::npos) << result.m_strErr;
        // No raw ESC may reach standard error by any path, not just in the part matched above.
        EXPECT_EQ(result.m_strErr.find('\x1b'), std::string::npos);
    }
}

TEST(KestrumFind, OneLongNameDoesNotWidenTheWholeTable)
{
    CFakeServer server;
    server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
        .WaitForLine("list counts **")
        .Send("215 list\r\nlong." + std::string(60000, 'n') + " 1 1 9 y\r\na.b 1 1 5 y\r\n.\r\n");
    server.Start();
    const CProcessResult result = RunFind(server, {"--format", "table"});
    EXPECT_EQ(result.m_nExitCode, 0) << result.m_strErr;
    // The long name has 60005 bytes. Padding the header and the short row to that width would give
    // about three times as much, so a limit just above one name's length catches it.
    EXPECT_LT(result.m_strOut.size(), 60200u);
    // The short row is 3 + 67 + 1 = 71 columns: a name column held at 64, two spaces and a
    // five-wide count.
    EXPECT_NE(result.m_strOut.find("\na.b" + std::string(67, ' ') + "5\n"), std::string::npos);
}

// Servers that never stop: each search ends with a clear message, exit 1 and no rows, at
// kestrum-find's real limits.
TEST(KestrumFind, EndlessServersEndWithAClearErrorAndNoRows)
{
    struct {
        const char* pszName;
        std::string strRepeat;
        const char* pszMessage;
    } const cases[] = {
        {"endless line", std::string(4096, 'x'), "sent a line longer than 64 KiB"},
        {"endless listing", "alt.endless 1 1 1 y " + std::string(4000, 'j') + "\r\n", "listing grew past 256 MiB"},
        {"endless groups", "alt.endless.group 1 1 1 y\r\n", "more groups than can be held, after "},
    };
    // Each row must hit its own limit before the others. The x's hold no line end and pass 64 KiB
    // within 17 repeats. The long listing lines are 4022 bytes, so 256 MiB is reached after some
    // 66,700 groups. The short lines are 27 bytes, so the cap on groups has to act before about
    // 9.9 million of them. That line repeats one name, which shows that duplicates count too.
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
            .WaitForLine("list counts **").Send("215 list\r\n").Repeat(c.strRepeat);
        server.Start();
        const CProcessResult result = RunFind(server, {});
        EXPECT_EQ(result.m_nExitCode, 1) << c.pszName;
        EXPECT_NE(result.m_strErr.find(c.pszMessage), std::string::npos) << c.pszName << ": " << result.m_strErr;
        // Groups had already been read when the limit struck, and still none may be printed.
        EXPECT_EQ(result.m_strOut, "") << c.pszName;
    }
}

// A server that drips one byte at a time never falls silent; --max-time ends the search.
TEST(KestrumFind, MaxTimeStopsAServerThatDrips)
{
    struct {
        const char* pszName;
        bool bInGreeting;
    } const cases[] = {{"greeting", true}, {"listing", false}};
    for (const auto& c : cases) {
        CFakeServer server;
        // The repeated "2" looks like the start of a good greeting but never ends its line, so the
        // client keeps waiting for the rest. The other case drips inside the listing, to show that
        // the limit covers the whole run and not just the connecting.
        if (c.bInGreeting)
            server.Repeat("2", 50);
        else
            server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
                .WaitForLine("list counts **").Send("215 list\r\n").Repeat("x", 50);
        server.Start();
        const auto start = std::chrono::steady_clock::now();
        // The timeout of 60000 is far too long to be what ends the run, and each byte that arrives
        // would hold it off anyway. A fraction such as 1.5 is accepted and appears unchanged in
        // the message.
        const CProcessResult result = RunFind(server, {"--max-time", "1.5", "--timeout", "60000"});
        // Ten seconds leaves ample room for a slow start of the process while still proving that
        // --max-time did the work.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.pszName;
        EXPECT_EQ(result.m_nExitCode, 1) << c.pszName;
        EXPECT_NE(result.m_strErr.find("after 1.5 s (--max-time)"), std::string::npos) << c.pszName << ": " << result.m_strErr;
        EXPECT_EQ(result.m_strOut, "") << c.pszName;
    }
}

// A user only ~/.netrc names logs in when the server asks for it (480), never just because
// the entry is there; a user named on the command line logs in at connect.
TEST(KestrumFind, NetrcUserLogsInOnlyWhenTheServerAsks)
{
    const char* const LISTING = "215 list\r\ncomp.lang.c 13 1 11 y\r\n.\r\n";
    struct {
        const char* pszName;
        std::vector<std::string> args;
        bool bAsks;          // the search is answered 480 first
        bool bLoginExpected; // AUTHINFO goes out (at connect with --user, else after the 480)
        int nExit;
        const char* pszErr;  // in standard error; "" for none at all
    } const cases[] = {
        {"never asks", {"--verbose"}, false, false, 0, "without TLS, user alice (from .netrc) when the server asks"},
        {"asks, plain-text login allowed", {"--plain-login"}, true, true, 0, ""},
        {"asks, over plain text", {}, true, false, 4, "the password would go over plain text"},
        {"--user logs in at connect", {"--user", "alice", "--plain-login"}, false, true, 0, ""},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(FIND_GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n");
        // True only for the --user case: a login is expected although the search is never answered
        // with 480.
        const bool bAtConnect = c.bLoginExpected && !c.bAsks;
        // After the 281 the script answers capabilities once more, because the client asks again
        // after logging in; without that answer it would wait in vain.
        const auto login = [&] {
            server.WaitForLine("AUTHINFO USER alice").Send("381 Enter password\r\n")
                .WaitForLine("AUTHINFO PASS s3cret").Send("281 Authentication accepted\r\n").AnswerCapabilities();
        };
        if (bAtConnect)
            login();
        server.WaitForLine("list counts *c*");
        // The first search gets the 480. When a login is allowed the same search must come a
        // second time; otherwise the script ends here and the client must give up with status 4
        // and send no password.
        if (c.bAsks) {
            server.Send("480 Authentication required\r\n");
            if (c.bLoginExpected) {
                login();
                server.WaitForLine("list counts *c*");
            }
        }
        // The case that fails has no listing in its script, so the client cannot get rows by going
        // on regardless.
        if (c.nExit == 0)
            server.Send(LISTING);
        server.Start();
        // Lives until the end of this pass, so the .netrc is still there while the child process
        // runs.
        const CNetrcHome home("machine 127.0.0.1 login alice password s3cret\n");
        std::vector<std::string> args = c.args;
        args.push_back("c");
        const CProcessResult result = RunFindAtHome(server, home, args);
        EXPECT_EQ(result.m_nExitCode, c.nExit) << c.pszName << ": " << result.m_strErr;
        // An empty text is found in every string, so the search in the other branch would pass on
        // any output; silence needs a comparison of its own.
        if (c.pszErr[0] == '\0') {
            EXPECT_EQ(result.m_strErr, "") << c.pszName;
        } else {
            EXPECT_NE(result.m_strErr.find(c.pszErr), std::string::npos) << c.pszName << ": " << result.m_strErr;
        }
        EXPECT_EQ(result.m_strOut, c.nExit == 0 ? "comp.lang.c\t11\n" : "") << c.pszName;
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        // Checks both directions: AUTHINFO must appear when a login is expected and be absent
        // otherwise, even though the .netrc entry is there in each case.
        EXPECT_EQ(server.Received().find("AUTHINFO") != std::string::npos, c.bLoginExpected) << c.pszName;
        // The password may not show up in messages, and that includes the --verbose case and the
        // refusal to send it.
        EXPECT_EQ(result.m_strErr.find("s3cret"), std::string::npos) << c.pszName;
    }
}

