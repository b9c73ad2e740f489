#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "FakeServer.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupSearch.h"

namespace {

class CRowSink : public CResultSink {
public:
    void AddResult(const std::string& strName, std::int64_t nCount) override { m_rows.push_back({strName, nCount}); }
    std::vector<std::pair<std::string, std::int64_t>> m_rows;
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

const char GREETING[] = "200 news.example ready (posting ok)\r\n";

// A fake server that greets, takes MODE READER and answers it; the test adds the rest.
void Greet(CFakeServer& server)
{
    server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader mode\r\n");
}

struct CSearchRun {
    CSearchOutcome m_outcome;
    CRowSink m_sink;
    int m_nReconnects = 0;
};

CSearchRun Search(CFakeServer& server, const std::string& strText, bool bFast, int nReadTimeout = 3000)
{
    CSearchRun run;
    server.Start();
    CConnection connection;
    connection.SetReadTimeout(nReadTimeout);
    const auto connect = [&] {
        ++run.m_nReconnects;
        connection.Connect("127.0.0.1", server.Port(), 3000);
    };
    connection.Connect("127.0.0.1", server.Port(), 3000);
    CGroupSearch search(connection, connect);
    run.m_outcome = search.Run(strText, bFast, run.m_sink);
    return run;
}

} // namespace

TEST(GroupSearch, FastWayReadsEachListingLineByItsFields)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list counts *comp.lang*")
        // A status line ending in a quoted period, split oddly across packets.
        .Send("215 Newsgroups in form \"group high low count status\".\r\ncomp.lang.c 13 1")
        .Pause(30)
        .Send(" 11 y\r\njunk 5 1 5 n\r\ncontrol 0 1 0 n\r\n")
        .Send("big.binaries 9000000000 1 3000000000 y\r\n")
        .Send("..dotted.group 3 1 2 y\r\n")     // dot-stuffed: the name starts with a period
        .Send("short.line 4\r\n")              // fewer fields: no count
        .Send("\r\n")                          // an empty line is no entry
        .Send(".\r\n");
    const CSearchRun run = Search(server, "comp.lang", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.lang.c", 11},
                                       {"junk", 5},
                                       {"control", 0},
                                       {"big.binaries", 3000000000LL},
                                       {".dotted.group", 2},
                                       {"short.line", 0}}));
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp.lang*\r\n");
}

TEST(GroupSearch, EstimatedWayAsksEachGroupInTurn)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list newsgroups **")
        .Send("215 Descriptions in form \"group description\".\r\n")
        .Send("comp.lang.c\tDiscussion about C.\r\n")
        .Send("junk\tJunk for e.g. tests.\r\n")
        .Send("gone.group\r\n")
        .Send(".\r\n")
        .WaitForLine("group comp.lang.c ")
        .Send("211 11 1 13 comp.lang.c\r\n")
        .WaitForLine("group junk ")
        .Send("211 1 1 1 junk group selected (pseudo article)\r\n") // more than five words
        .WaitForLine("group gone.group ")
        .Send("411 No such group gone.group\r\n");
    const CSearchRun run = Search(server, "", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.lang.c", 11}, {"junk", 1}, {"gone.group", 0}}));
}

TEST(GroupSearch, RefusedSearchGivesNoRows)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list counts *x*").Send("503 Syntax error\r\n") // falls back to the estimated way
        .WaitForLine("list newsgroups *x*").Send("502 Permission denied\r\n");
    const CSearchRun run = Search(server, "x", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Refused);
    EXPECT_EQ(run.m_outcome.m_strStatus, "502 Permission denied");
    EXPECT_TRUE(run.m_sink.m_rows.empty());
}

TEST(GroupSearch, TextWithLineBreaksOrZeroBytesIsNeverSent)
{
    for (const std::string& strText : {std::string("a\r\nQUIT"), std::string("a\n"), std::string("a\0b", 3)}) {
        CFakeServer server;
        Greet(server);
        const CSearchRun run = Search(server, strText, true);
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::BadText);
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // anything sent has arrived
        EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
    }
}

TEST(GroupSearch, ReconnectsWhenTheServerHasClosedTheConnection)
{
    CFakeServer server;
    Greet(server);
    server.CloseConnection() // as a server does with an idle reader
        .AcceptNext()
        .Send(GREETING)
        .AnswerCapabilities()
        .WaitForLine("MODE READER")
        .Send("200 reader mode\r\n")
        .WaitForLine("list counts *a*")
        .Send("215 list\r\nalt.a 1 1 1 y\r\n.\r\n");
    CSearchRun run;
    {
        server.Start();
        CConnection connection;
        connection.SetReadTimeout(3000);
        connection.Connect("127.0.0.1", server.Port(), 3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the close arrives
        CGroupSearch search(connection, [&] {
            ++run.m_nReconnects;
            connection.Connect("127.0.0.1", server.Port(), 3000);
        });
        run.m_outcome = search.Run("a", true, run.m_sink);
    }
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_nReconnects, 1);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"alt.a", 1}}));
}

TEST(GroupSearch, ReconnectWithoutGreetingGivesUpAtOnce)
{
    CFakeServer server;
    Greet(server);
    server.CloseConnection().AcceptNext().Pause(1500); // takes the connection, says nothing
    server.Start();
    CConnection connection;
    connection.SetReadTimeout(20000);
    connection.Connect("127.0.0.1", server.Port(), 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the close arrives
    CGroupSearch search(connection, [&] { connection.Connect("127.0.0.1", server.Port(), 200); });
    CRowSink sink;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(search.Run("a", true, sink).m_eOutcome, ESearchOutcome::NoConnection);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // anything sent has arrived
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nMODE READER\r\n"); // no search command
}

TEST(GroupSearch, ListingCutShortIsReportedNotTakenForTheWholeAnswer)
{
    struct {
        const char* pszName;
        bool bClose;
    } const cases[] = {{"closed", true}, {"silent", false}};
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list counts **").Send("215 list\r\nalt.a 1 1 1 y\r\nalt.b 2");
        if (c.bClose)
            server.CloseConnection();
        const CSearchRun run = Search(server, "", true, 300);
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Cut) << c.pszName;
        EXPECT_EQ(run.m_sink.m_rows, (Rows{{"alt.a", 1}})) << c.pszName;
    }
}

TEST(GroupSearch, LateGreetingIsDiscardedBeforeTheSearchCommand)
{
    CFakeServer server;
    // The greeting comes after the client gave up waiting and already sent MODE READER.
    server.WaitForLine("MODE READER")
        .Pause(200)
        .Send(GREETING)
        .Send("200 reader mode\r\n")
        .WaitForLine("list counts *x*")
        .Send("215 list\r\nx.y 1 1 1 y\r\n.\r\n");
    server.Start();
    CConnection connection;
    connection.SetReadTimeout(3000);
    EXPECT_FALSE(connection.Connect("127.0.0.1", server.Port(), 20).m_bGreeting);
    CGroupSearch search(connection, nullptr);
    CRowSink sink;
    EXPECT_EQ(search.Run("x", true, sink).m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(sink.m_rows, (Rows{{"x.y", 1}}));
}

TEST(GroupSearch, SecondSearchOnTheSameConnectionReadsOnlyItsOwnReply)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list counts *a*")
        .Send("215 list\r\nalt.a 1 1 1 y\r\n.\r\n")
        .WaitForLine("list counts *b*")
        .Send("215 list\r\nalt.b 2 1 2 y\r\n.\r\n");
    server.Start();
    CConnection connection;
    connection.SetReadTimeout(20000);
    connection.Connect("127.0.0.1", server.Port(), 3000);
    CGroupSearch search(connection, nullptr);
    CRowSink first, second;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(search.Run("a", true, first).m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(search.Run("b", true, second).m_eOutcome, ESearchOutcome::Done);
    // Neither search waited for a read time-out of silence.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(first.m_rows, (Rows{{"alt.a", 1}}));
    EXPECT_EQ(second.m_rows, (Rows{{"alt.b", 2}}));
}
