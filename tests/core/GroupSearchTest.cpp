#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "FakeServer.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"
#include "nntp/Session.h"
#include "nntp/Wildmat.h"

namespace {

// Keeps what a search delivers, in the order it arrives. A group without a count lands in both
// lists, in m_rows with 0, so m_rows alone shows the complete order, and m_uncounted tells a real
// 0 from a missing count.
class CRowSink : public CResultSink {
public:
    void AddResult(std::string_view name, std::int64_t nCount) override { m_rows.push_back({std::string(name), nCount}); }
    void AddUncounted(std::string_view name) override
    {
        m_uncounted.emplace_back(name);
        AddResult(name, 0);
    }
    std::vector<std::pair<std::string, std::int64_t>> m_rows;
    std::vector<std::string> m_uncounted;
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

const char GREETING[] = "200 news.example ready (posting ok)\r\n";

// A fake server that greets, takes MODE READER and answers it; the test adds the rest.
void Greet(CFakeServer& server)
{
    // These steps must come first in the script, because connecting sends CAPABILITIES and then
    // MODE READER before any search command. AnswerCapabilities without an argument refuses with a
    // 500, so a server greeted this way gets neither pipelined GROUP commands nor comma lists.
    server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader mode\r\n");
}

struct CSearchRun {
    CSearchOutcome m_outcome;
    CRowSink m_sink;
    int m_nReconnects = 0;
};

// Starts the server, so its script must be queued before this call. The read time-out bounds how
// long the search waits in silence, while the 3000 given to Connect bounds the wait for the
// greeting. Tests that need a pause between connecting and searching, or other limits, set up
// their session themselves.
CSearchRun Search(CFakeServer& server, const std::string& strText, bool bFast, int nReadTimeout = 3000,
                  const std::function<void(CSession&)>& fnPrepare = {})
{
    CSearchRun run;
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(nReadTimeout);
    const auto connect = [&] {
        // Counts only connections the search asks for; the first one below is made directly and
        // leaves this at 0.
        ++run.m_nReconnects;
        session.Connect("127.0.0.1", server.Port(), 3000);
    };
    session.Connect("127.0.0.1", server.Port(), 3000);
    if (fnPrepare)
        fnPrepare(session); // after the connect: a login is then only had when asked for
    CGroupSearch search(session, connect);
    run.m_outcome = search.Run(strText, bFast, run.m_sink);
    return run;
}

} // namespace

TEST(GroupSearch, FastWayReadsEachListingLineByItsFields)
{
    CFakeServer server;
    Greet(server);
    // Some literals below are written in two pieces, such as "\x01" "control". Joined, the hex
    // escape would take the c that follows as one more digit.
    server.WaitForLine("list counts *comp.lang*")
        // A status line ending in a quoted period, split oddly across packets.
        .Send("215 Newsgroups in form \"group high low count status\".\r\ncomp.lang.c 13 1")
        .Pause(30)
        .Send(" 11 y\r\njunk 5 1 5 n\r\ncontrol 0 1 0 n\r\n")
        .Send("big.binaries 9000000000 1 3000000000 y\r\n")
        .Send("..dotted.group 3 1 2 y\r\n")     // dot-stuffed: the name starts with a period
        .Send("short.line 4\r\n")              // fewer fields: no count
        .Send("\r\n")                          // an empty line is no entry
        // Long names with bytes below and above ASCII's letters, other whitespace between
        // the fields, a lone LF ending a line.
        .Send(std::string("alt.\x01" "control.in.a.long.name 9 1 7 y\r\n"))
        .Send("de.\xe4rger.ganz.lang\t20\t1\t17\ty\r\n")
        .Send("multi.space.group.name   8  1   6 y\n")
        .Send("vertical\x0btab.splits.the.name 1 2 3 y\r\n")
        // Counts around the digits read without overflow checks, and counts that are no
        // plain run of digits.
        .Send("eighteen.digits 1 1 999999999999999999 y\r\n")
        .Send("nineteen.digits 1 1 9999999999999999999 y\r\n")
        .Send("signed.count 1 1 -4 y\r\n")
        .Send("trailing.junk 1 1 12x y\r\n")
        .Send("count.at.line.end 1 1 42\r\n")
        .Send(".\r\n");
    const CSearchRun run = Search(server, "comp.lang", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.lang.c", 11},
                                       {"junk", 5},
                                       {"control", 0},
                                       {"big.binaries", 3000000000LL},
                                       {".dotted.group", 2},
                                       {"short.line", 0},
                                       {"alt.\x01" "control.in.a.long.name", 7},
                                       {"de.\xe4rger.ganz.lang", 17},
                                       {"multi.space.group.name", 6},
                                       {"vertical", 2},
                                       {"eighteen.digits", 999999999999999999LL},
                                       {"nineteen.digits", std::numeric_limits<std::int64_t>::max()},
                                       {"signed.count", -4},
                                       {"trailing.junk", 12},
                                       {"count.at.line.end", 42}}));
    // The listing alone supplies the counts: the server sees one search command and no GROUP.
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist counts *comp.lang*\r\n");
}

namespace {

const char CAPABILITIES_V2[] = "101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS\r\n.\r\n";

// A server that follows RFC 3977: it says VERSION 2 and so takes pipelined commands.
void GreetAsRfc3977(CFakeServer& server)
{
    server.Send(GREETING).AnswerCapabilities(CAPABILITIES_V2).WaitForLine("MODE READER").Send("200 reader mode\r\n");
}

// The LIST ACTIVE reply for these names.
std::string ActiveListing(const std::vector<std::string>& names)
{
    // The numbers are the same for all names, high 9 and low 1. The tests give other counts in
    // their GROUP replies, so a count wrongly taken from this listing would show up as 9.
    std::string strListing = "215 Newsgroups in form \"group high low flags\".\r\n";
    for (const std::string& strName : names)
        strListing += strName + " 0000000009 0000000001 y\r\n";
    return strListing + ".\r\n";
}

} // namespace

TEST(GroupSearch, EstimatedWayPipelinesGroupOnAnRfc3977Server)
{
    // The zero-byte name needs its length of 7 spelled out, or the string would end at "comp.". It
    // sits between names that are sent, which shows that leaving a command out does not shift the
    // replies: the first one, 5, goes to comp.a, the 411 to comp.c and the 7 to comp.d.
    CFakeServer server;
    GreetAsRfc3977(server);
    // All three commands arrive before any reply is sent: one at a time would stall here.
    server.WaitForLine("list active *comp*")
        .Send(ActiveListing({"comp.a", std::string("comp.\0b", 7), "comp.c", "comp.d"}))
        .WaitForLine("group comp.a")
        .WaitForLine("group comp.c")
        .WaitForLine("group comp.d")
        .Send("211 5 1 5 comp.a\r\n411 No such group comp.c\r\n")
        .Pause(50)
        .Send("211 7 3 9 comp.d\r\n");
    const CSearchRun run = Search(server, "comp", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    // Rows in the names' order, each reply with its command; the name with a zero byte is
    // never sent and counts 0.
    EXPECT_EQ(run.m_sink.m_rows,
              (Rows{{"comp.a", 5}, {std::string("comp.\0b", 7), 0}, {"comp.c", 0}, {"comp.d", 7}}));
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nlist active *comp*\r\n"
                                 "group comp.a\r\ngroup comp.c\r\ngroup comp.d\r\n");
    // The two are the name that was not asked and comp.c with its 411. The text quotes only the
    // first reason, here the one for the zero-byte name.
    EXPECT_EQ(run.m_outcome.m_nNotCounted, 2u);
    EXPECT_EQ(DescribeNotCounted(run.m_outcome), "2 groups not counted: not asked: the name holds a line break or a zero byte");
}

TEST(GroupSearch, PipelinedGroupCommandsWaitWhenTheWindowIsFull)
{
    // Taken from the class, so the test follows the window if its size changes. The ten names
    // beyond it are the ones that must be held back.
    const std::size_t nWindow = CGroupSearch::PIPELINE_COMMANDS_PLAIN; // no TLS here
    std::vector<std::string> names;
    Rows expected;
    for (std::size_t i = 0; i < nWindow + 10; ++i) {
        names.push_back("g." + std::to_string(i));
        // Each group's count is its own index, so a reply credited to the wrong name changes a
        // row: if g.3 got the reply of g.4, it would show 4 instead of 3.
        expected.emplace_back(names.back(), static_cast<std::int64_t>(i));
    }
    const auto reply = [&](std::size_t i) { return "211 " + std::to_string(i) + " 1 1 " + names[i] + "\r\n"; };
    CFakeServer server;
    GreetAsRfc3977(server);
    server.WaitForLine("list active *g.*").Send(ActiveListing(names));
    for (std::size_t i = 0; i < nWindow; ++i)
        server.WaitForLine("group " + names[i]);
    server.ExpectSilence(300); // a full window: nothing more until replies come
    // The replies to the full window go out before the script waits for the remaining ten
    // commands. The client must therefore read replies to make room, and the script would stall if
    // it stopped sending once the window had been full.
    for (std::size_t i = 0; i < nWindow; ++i)
        server.Send(reply(i));
    for (std::size_t i = nWindow; i < names.size(); ++i)
        server.WaitForLine("group " + names[i]);
    for (std::size_t i = nWindow; i < names.size(); ++i)
        server.Send(reply(i));
    const CSearchRun run = Search(server, "g.", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, expected);
}

TEST(GroupSearch, ServersThatDoNotAnswerCapabilitiesAreAskedOneGroupAtATime)
{
    CFakeServer server;
    Greet(server); // CAPABILITIES: "500 What?"
    // A client that pipelined here would send the command for comp.b right after the one for
    // comp.a and break the 300 ms of silence. It may go out only when the reply for comp.a has
    // come.
    server.WaitForLine("list active *comp*")
        .Send(ActiveListing({"comp.a", "comp.b"}))
        .WaitForLine("group comp.a")
        .ExpectSilence(300)
        .Send("211 5 1 5 comp.a\r\n")
        .WaitForLine("group comp.b")
        .Send("211 6 1 6 comp.b\r\n");
    const CSearchRun run = Search(server, "comp", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.a", 5}, {"comp.b", 6}}));
}

// A group whose reply is lost with the connection gets no row at all, unlike a late or refused
// one, which shows 0. Of three commands sent, only comp.a was answered, so there is one row, and
// the outcome is Closed although the complete list of names was read.
TEST(GroupSearch, PipelinedSearchThatLosesItsRepliesIsCut)
{
    CFakeServer server;
    GreetAsRfc3977(server);
    server.WaitForLine("list active *comp*")
        .Send(ActiveListing({"comp.a", "comp.b", "comp.c"}))
        .WaitForLine("group comp.a")
        .WaitForLine("group comp.b")
        .WaitForLine("group comp.c")
        .Send("211 5 1 5 comp.a\r\n")
        .CloseConnection();
    const CSearchRun run = Search(server, "comp", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Closed);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.a", 5}}));
}

TEST(GroupSearch, PipelinedLateReplyCountsZeroAndShiftsNothing)
{
    // The 450 ms pause lies between one and two read time-outs of 300 ms. After the first, comp.a
    // gets its 0; the reply then arrives before the second runs out and is dropped. If it were
    // credited to the next group, comp.b would show 5 instead of 6.
    CFakeServer server;
    GreetAsRfc3977(server);
    server.WaitForLine("list active *comp*")
        .Send(ActiveListing({"comp.a", "comp.b"}))
        .WaitForLine("group comp.a")
        .WaitForLine("group comp.b")
        .Pause(450) // longer than one read time-out: comp.a's reply is late
        .Send("211 5 1 5 comp.a\r\n211 6 1 6 comp.b\r\n");
    const CSearchRun run = Search(server, "comp", false, 300);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.a", 0}, {"comp.b", 6}}));
}

TEST(GroupSearch, EstimatedWayAsksEachGroupInTurn)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list active **")
        .Send("215 Newsgroups in form \"group high low flags\".\r\n")
        .Send("comp.lang.c 0000000013 0000000001 y\r\n")
        .Send("junk 0000000001 0000000001 n\r\n")
        .Send("gone.group 0000000000 0000000001 x\r\n")
        .Send(".\r\n")
        .WaitForLine("group comp.lang.c")
        .Send("211 11 1 13 comp.lang.c\r\n")
        .WaitForLine("group junk")
        .Send("211 1 1 1 junk group selected (pseudo article)\r\n") // more than five words
        .WaitForLine("group gone.group")
        .Send("411 No such group gone.group\r\n");
    const CSearchRun run = Search(server, "", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.lang.c", 11}, {"junk", 1}, {"gone.group", 0}}));
}

// A refusal is final only after three commands: the counts listing, the active listing and the
// newsgroups listing. The status reported is from the later refusals, not the 503 that only led to
// the estimated way.
TEST(GroupSearch, RefusedSearchGivesNoRows)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list counts *x*").Send("503 Syntax error\r\n") // falls back to the estimated way
        .WaitForLine("list active *x*").Send("502 Permission denied\r\n")
        .WaitForLine("list newsgroups *x*").Send("502 Permission denied\r\n");
    const CSearchRun run = Search(server, "x", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Refused);
    EXPECT_EQ(run.m_outcome.m_strStatus, "502 Permission denied");
    EXPECT_TRUE(run.m_sink.m_rows.empty());
}

TEST(GroupSearch, TextWithLineBreaksOrZeroBytesIsNeverSent)
{
    // The last text needs its length of 3, or it would end at the zero byte and be a plain "a". A
    // line break is refused because it would end the command early and let the rest, such as QUIT,
    // reach the server as a command of its own.
    for (const std::string& strText : {std::string("a\r\nQUIT"), std::string("a\n"), std::string("a\0b", 3)}) {
        CFakeServer server;
        Greet(server);
        const CSearchRun run = Search(server, strText, true);
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::BadText);
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
        // The script is finished once the MODE READER reply is out, which says nothing about later
        // bytes from the client. Without this wait a command still on its way would be missed, and
        // the comparison below would pass.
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
        // Written out instead of calling Search, because the close must have reached the client
        // before the search begins. The search then finds the connection gone and uses its
        // callback: one reconnect, two connections seen by the server, and the command sent only
        // on the second.
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        session.Connect("127.0.0.1", server.Port(), 3000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the close arrives
        CGroupSearch search(session, [&] {
            ++run.m_nReconnects;
            session.Connect("127.0.0.1", server.Port(), 3000);
        });
        run.m_outcome = search.Run("a", true, run.m_sink);
    }
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_nReconnects, 1);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"alt.a", 1}}));
}

// The greeting wait of 200 ms on the reconnect must bound the search here, not the read time-out
// of 20 s: waiting that long would break the 10 s check. The server's pause of 1500 ms keeps the
// connection open, so the client meets silence and not a close.
TEST(GroupSearch, ReconnectWithoutGreetingGivesUpAtOnce)
{
    CFakeServer server;
    Greet(server);
    server.CloseConnection().AcceptNext().Pause(1500); // takes the connection, says nothing
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(20000);
    session.Connect("127.0.0.1", server.Port(), 3000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the close arrives
    CGroupSearch search(session, [&] { session.Connect("127.0.0.1", server.Port(), 200); });
    CRowSink sink;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(search.Run("a", true, sink).m_eOutcome, ESearchOutcome::NoConnection);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // anything sent has arrived
    // The second connection shows MODE READER without CAPABILITIES before it, as connecting skips
    // that question when no greeting has come.
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nMODE READER\r\n"); // no search command
}

// A listing is complete only with its line holding a single period. Both cases stop in the middle
// of "alt.b 2", and this piece of a line gives no row, so the rows and the "after 1 group" in the
// text count only alt.a. The two differ in how the end is noticed: by the close, or by the 300 ms
// read time-out on a connection left open.
TEST(GroupSearch, ListingCutShortIsReportedNotTakenForTheWholeAnswer)
{
    struct {
        const char* pszName;
        bool bClose;
        ESearchOutcome eOutcome;
        const char* pszText;
    } const cases[] = {
        {"closed", true, ESearchOutcome::Closed, "the server closed the connection during the listing, after 1 group"},
        {"silent", false, ESearchOutcome::Silent, "the server stopped sending the listing for 10 s, after 1 group"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list counts **").Send("215 list\r\nalt.a 1 1 1 y\r\nalt.b 2");
        if (c.bClose)
            server.CloseConnection();
        const CSearchRun run = Search(server, "", true, 300);
        EXPECT_EQ(run.m_outcome.m_eOutcome, c.eOutcome) << c.pszName;
        EXPECT_EQ(run.m_outcome.m_eStage, ESearchStage::Listing) << c.pszName;
        EXPECT_EQ(DescribeOutcome(run.m_outcome), c.pszText);
        EXPECT_EQ(run.m_sink.m_rows, (Rows{{"alt.a", 1}})) << c.pszName;
    }
}

// Connecting waits only 20 ms for the greeting, then sends MODE READER without CAPABILITIES, so
// this script has no step for it. When the search starts, the greeting and the MODE READER reply
// are both still to come. They must be read and dropped first, or one of the 200 lines would be
// taken for the answer to the listing command.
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
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(3000);
    EXPECT_FALSE(session.Connect("127.0.0.1", server.Port(), 20).m_bGreeting);
    CGroupSearch search(session, nullptr);
    CRowSink sink;
    EXPECT_EQ(search.Run("x", true, sink).m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(sink.m_rows, (Rows{{"x.y", 1}}));
}

// A search must stop reading at the final period of its own reply. With a read time-out of 20 s,
// one that instead waited for silence would exceed the 10 s checked below, and one that left lines
// behind would hand them to the next search.
TEST(GroupSearch, SecondSearchOnTheSameConnectionReadsOnlyItsOwnReply)
{
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list counts *a*")
        .Send("215 list\r\nalt.a 1 1 1 y\r\n.\r\n")
        .WaitForLine("list counts *b*")
        .Send("215 list\r\nalt.b 2 1 2 y\r\n.\r\n");
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(20000);
    session.Connect("127.0.0.1", server.Port(), 3000);
    CGroupSearch search(session, nullptr);
    CRowSink first, second;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(search.Run("a", true, first).m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(search.Run("b", true, second).m_eOutcome, ESearchOutcome::Done);
    // Neither search waited for a read time-out of silence.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(first.m_rows, (Rows{{"alt.a", 1}}));
    EXPECT_EQ(second.m_rows, (Rows{{"alt.b", 2}}));
}

// A GROUP reply later than the read time-out: that group shows 0, the search goes on, and the
// late reply is read and thrown away before the next, so no later count shifts.
TEST(GroupSearch, LateGroupReplyGivesZeroAndShiftsNothing)
{
    // The listing lines hold a name alone, which is enough here because the counts come from
    // GROUP. With a read time-out of 1000 ms, a.b gets its 0 at about 1 s, and its reply comes at
    // 1.5 s, before a second time-out is over. Had it been credited to c.d, that row would show 42
    // instead of 7.
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list active **")
        .Send("215 descriptions\r\na.b\r\nc.d\r\ne.f\r\n.\r\n")
        .WaitForLine("group a.b")
        .Pause(1500) // the client gives up on this reply at 1 s, asks for c.d, waits on
        .Send("211 42 1 42 a.b\r\n")
        .WaitForLine("group c.d")
        .Send("211 7 3 9 c.d\r\n")
        .WaitForLine("group e.f")
        .Send("211 3 1 3 e.f\r\n");
    const CSearchRun run = Search(server, "", false, 1000);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"a.b", 0}, {"c.d", 7}, {"e.f", 3}}));
}

// One missing reply is forgiven, a second silence is not. In the silent case c.d gets 0 after one
// time-out; the wait for its late reply then also runs out, and the search ends with two rows and
// none for e.f. In the closed case c.d gets no row, so only a.b is there. The stage is Groups in
// both, which is why the texts differ from those for a listing cut short.
TEST(GroupSearch, EstimatedWayStopsWhenGroupRepliesStopOrTheConnectionCloses)
{
    struct {
        const char* pszName;
        bool bClose;
        ESearchOutcome eOutcome;
        Rows rows;
        const char* pszText;
    } const cases[] = {
        // c.d is never answered: it shows 0; e.f's turn waits for c.d's reply, which never
        // comes, so the server has stopped answering.
        {"silent", false, ESearchOutcome::Silent, {{"a.b", 42}, {"c.d", 0}},
         "the server stopped answering GROUP, after 2 groups"},
        {"closed", true, ESearchOutcome::Closed, {{"a.b", 42}},
         "the server closed the connection during the search, after 1 group"},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list active **")
            .Send("215 descriptions\r\na.b\r\nc.d\r\ne.f\r\n.\r\n")
            .WaitForLine("group a.b")
            .Send("211 42 1 42 a.b\r\n")
            .WaitForLine("group c.d");
        // Listening stops before the connection closes, so an attempt to connect again would find
        // nobody to answer it.
        if (c.bClose)
            server.StopListening().CloseConnection();
        const CSearchRun run = Search(server, "", false, 300);
        EXPECT_EQ(run.m_outcome.m_eOutcome, c.eOutcome) << c.pszName;
        EXPECT_EQ(run.m_outcome.m_eStage, ESearchStage::Groups) << c.pszName;
        EXPECT_EQ(run.m_sink.m_rows, c.rows) << c.pszName;
        EXPECT_EQ(DescribeOutcome(run.m_outcome), c.pszText);
    }
}

// A server's extra line after the greeting (here a second banner line) is owed to nobody: the
// reply to MODE READER that comes after it is not taken for the search's answer.
TEST(GroupSearch, UnaskedLineIsNotTakenForTheAnswer)
{
    // The client has read one line more than it was owed, the second banner. If it only counted
    // lines, it would think itself up to date while the MODE READER reply is still 300 ms away,
    // and would then take "200 reader mode" as the answer to the listing. The status is printed on
    // failure because it can show which line was taken.
    CFakeServer server;
    server.Send(std::string(GREETING) + "200 and welcome again\r\n")
        .AnswerCapabilities()
        .WaitForLine("MODE READER")
        .Pause(300) // comes after the search's drain
        .Send("200 reader mode\r\n")
        .WaitForLine("list counts *x*")
        .Send("215 list\r\nx.y 5 1 5 y\r\n.\r\n");
    const CSearchRun run = Search(server, "x", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done) << run.m_outcome.m_strStatus;
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"x.y", 5}}));
}

// A line or a listing past its limit ends the search and gives the connection up; a server
// that drips bytes is stopped by the deadline. Limits are small here; the real ones are
// broken by kestrum-find's tests.
TEST(GroupSearch, LimitsAndTheDeadlineEndTheSearch)
{
    // Each case can reach only its own limit. The first sends no line end, so the fifth block of
    // 1000 bytes passes the line limit of 4096. The second has short lines of 21 bytes, which pass
    // the listing limit of 65536 after some 3100 of them. The third adds one byte every 20 ms,
    // about 40 bytes in 800 ms: too few for either limit and too steady for a read time-out, so
    // only the deadline ends it.
    struct {
        const char* pszName;
        std::string strRepeat;
        int nPause;
        ESearchOutcome eOutcome;
    } const cases[] = {
        {"endless line", std::string(1000, 'x'), 0, ESearchOutcome::LineTooLong},
        {"endless listing", "alt.endless 1 1 1 y\r\n", 0, ESearchOutcome::ListingTooLarge},
        {"drip", "x", 20, ESearchOutcome::TimeUp},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list counts **").Send("215 list\r\n").Repeat(c.strRepeat, c.nPause);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetLimits(4096, 64 * 1024);
        session.Connect("127.0.0.1", server.Port(), 3000);
        // The deadline is a point in time, not a length of silence, so arriving bytes do not push
        // it back. It is set after connecting, so the 800 ms are left for the search alone.
        connection.SetDeadline(CConnection::Clock::now() + std::chrono::milliseconds(800));
        CGroupSearch search(session, nullptr);
        CRowSink sink;
        const auto start = std::chrono::steady_clock::now();
        const CSearchOutcome outcome = search.Run("", true, sink);
        EXPECT_EQ(outcome.m_eOutcome, c.eOutcome) << c.pszName;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.pszName;
        EXPECT_TRUE(connection.IsClosed()) << c.pszName; // given up: the rest means nothing
    }
}

// Names come from LIST ACTIVE, which names every group; LIST NEWSGROUPS, which a server may
// keep to the described ones, only where LIST ACTIVE with a pattern is refused.
TEST(GroupSearch, EstimatedNamesFromListActiveElseListNewsgroups)
{
    struct {
        const char* pszName;
        bool bActiveRefused;
    } const cases[] = {{"LIST ACTIVE", false}, {"refused: LIST NEWSGROUPS", true}};
    // The group linux.undescribed is in the active listing only, so it tells the two sources
    // apart: two rows when LIST ACTIVE works, one when the search has to fall back. In the
    // fallback the name ends at the tab, and the description after it is ignored.
    for (const auto& c : cases) {
        CFakeServer server;
        Greet(server);
        server.WaitForLine("list active *linux*");
        if (c.bActiveRefused)
            server.Send("501 Syntax error\r\n")
                .WaitForLine("list newsgroups *linux*")
                .Send("215 descriptions\r\nlinux.kernel\tThe kernel.\r\n.\r\n");
        else
            server.Send("215 active\r\nlinux.kernel 12 1 y\r\nlinux.undescribed 3 1 y\r\n.\r\n")
                .WaitForLine("group linux.kernel")
                .Send("211 12 1 12 linux.kernel\r\n")
                .WaitForLine("group linux.undescribed")
                .Send("211 3 1 3 linux.undescribed\r\n");
        if (c.bActiveRefused)
            server.WaitForLine("group linux.kernel").Send("211 12 1 12 linux.kernel\r\n");
        const CSearchRun run = Search(server, "linux", false);
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done) << c.pszName;
        // The outcome records the fallback, since names from LIST NEWSGROUPS may leave out groups
        // and the rows alone do not show it.
        EXPECT_EQ(run.m_outcome.m_bNamesFromNewsgroups, c.bActiveRefused) << c.pszName;
        const Rows expected = c.bActiveRefused ? Rows{{"linux.kernel", 12}}
                                               : Rows{{"linux.kernel", 12}, {"linux.undescribed", 3}};
        EXPECT_EQ(run.m_sink.m_rows, expected) << c.pszName;
    }
}

// A GROUP answered with anything but 211 keeps its 0, and the outcome says how many and why.
TEST(GroupSearch, GroupsTheServerWouldNotCountAreReported)
{
    // Both ways of asking must give the same result. One script serves both: WaitForLine is also
    // met by a command that arrived earlier, so it does not matter whether the commands for comp.b
    // and comp.c came with the first or after its reply.
    for (const bool bPipelined : {false, true}) {
        CFakeServer server;
        if (bPipelined)
            GreetAsRfc3977(server);
        else
            Greet(server);
        server.WaitForLine("list active *comp*").Send(ActiveListing({"comp.a", "comp.b", "comp.c"}));
        server.WaitForLine("group comp.a").Send("501 Unexpected extra argument\r\n");
        server.WaitForLine("group comp.b").Send("211 4 1 5 comp.b\r\n");
        server.WaitForLine("group comp.c").Send("502 Permission denied\r\n");
        const CSearchRun run = Search(server, "comp", false);
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
        EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.a", 0}, {"comp.b", 4}, {"comp.c", 0}}));
        // The refused groups reach the sink through AddUncounted, which is how a caller can tell
        // their 0 from a group that is really empty. The text below gives the number of both but
        // quotes only the first refusal, the 501, not the 502.
        EXPECT_EQ(run.m_sink.m_uncounted, (std::vector<std::string>{"comp.a", "comp.c"}));
        EXPECT_EQ(DescribeNotCounted(run.m_outcome), "2 groups not counted: 501 Unexpected extra argument");
    }
}

// A 480 to GROUP logs in, as at connect, and asks that group again; on a pipelining server
// the replies to the commands already sent are dropped and those groups asked again too.
TEST(GroupSearch, GroupAnswered480LogsInAndAsksAgain)
{
    for (const bool bPipelined : {false, true}) {
        CFakeServer server;
        if (bPipelined)
            GreetAsRfc3977(server);
        else
            Greet(server);
        server.WaitForLine("list active *comp*").Send(ActiveListing({"comp.a", "comp.b"}));
        server.WaitForLine("group comp.a");
        // A pipelining client has two commands out when the first 480 comes, so the server owes
        // two replies. Both must be read before the login starts, or the second 480 would be taken
        // for the answer to AUTHINFO USER.
        if (bPipelined)
            server.WaitForLine("group comp.b")
                .Send("480 Authentication required\r\n480 Authentication required\r\n");
        else
            server.Send("480 Authentication required\r\n");
        // CAPABILITIES is asked again after the login, and the new answer decides how the search
        // goes on. The pipelined case must therefore say VERSION 2 once more for both GROUP
        // commands to arrive before a reply.
        server.WaitForLine("AUTHINFO USER alice").Send("381 more\r\n")
            .WaitForLine("AUTHINFO PASS secret").Send("281 ok\r\n")
            .AnswerCapabilities(bPipelined ? CAPABILITIES_V2 : "500 What?\r\n")
            .WaitForLine("group comp.a");
        if (bPipelined)
            server.WaitForLine("group comp.b").Send("211 7 1 7 comp.a\r\n211 8 1 8 comp.b\r\n");
        else
            server.Send("211 7 1 7 comp.a\r\n").WaitForLine("group comp.b").Send("211 8 1 8 comp.b\r\n");
        const CSearchRun run = Search(server, "comp", false, 3000, [](CSession& session) {
            // Set through fnPrepare, after connecting, so no login takes place until a GROUP is
            // answered with 480. Given earlier, it could be used while connecting and the script
            // would not match.
            session.SetLogin(
                "alice", [](const std::string&) { return std::optional<CSecret>(std::in_place, "secret"); }, true);
        });
        EXPECT_TRUE(server.WaitFinished()) << bPipelined << ": " << server.Failure();
        EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done) << bPipelined;
        EXPECT_EQ(run.m_outcome.m_eLogin, ELoginResult::Done) << bPipelined;
        EXPECT_EQ(run.m_sink.m_rows, (Rows{{"comp.a", 7}, {"comp.b", 8}})) << bPipelined;
        // The 480 replies leave no trace once the groups have been asked again: neither counts as
        // a group without a count.
        EXPECT_EQ(run.m_outcome.m_nNotCounted, 0u) << bPipelined;
    }
}

// A server that says why before it closes is quoted, not a bare "closed".
TEST(GroupSearch, ServersLastLineBeforeClosingIsTheReason)
{
    // The 400 arrives as the reply to comp.b, so that group counts as dealt with and the text says
    // 2 groups; comp.c is never answered. The outcome is still Closed, and the server's line only
    // replaces the general wording as the reason.
    CFakeServer server;
    Greet(server);
    server.WaitForLine("list active *comp*").Send(ActiveListing({"comp.a", "comp.b", "comp.c"}))
        .WaitForLine("group comp.a").Send("211 1 1 1 comp.a\r\n")
        .WaitForLine("group comp.b").Send("400 Fatal error: statuscache\r\n")
        .StopListening().CloseConnection();
    const CSearchRun run = Search(server, "comp", false);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Closed);
    EXPECT_EQ(DescribeOutcome(run.m_outcome),
              "400 Fatal error: statuscache (the server closed the connection, after 2 groups)");
}

// Text without a comma gets a star on both ends even where it has one, so "*comp" becomes
// "**comp*". In a comma list a star is added only where it is missing, after the "!" of a
// negation, and empty parts are dropped: "linux,,comp," gives "*linux*,*comp*". A "]" right after
// "[" is a member of the set, so "[]]x" is closed while "a,[]b" is not. A list of negations alone
// includes nothing and is an error, and with any error the wildmat stays empty.
TEST(GroupSearch, CommaListsAreWrappedPatternByPattern)
{
    struct {
        const char* pszText;
        const char* pszWildmat;
        EPatternError eError;
    } const cases[] = {
        {"comp", "*comp*", EPatternError::None},
        {"", "**", EPatternError::None},
        {"*comp", "**comp*", EPatternError::None}, // without a comma, exactly as always
        {"linux,comp", "*linux*,*comp*", EPatternError::None},
        {"comp,!*binaries*", "*comp*,!*binaries*", EPatternError::None},
        {"comp,!bin", "*comp*,!*bin*", EPatternError::None},
        {"*.lang,de.*", "*.lang*,*de.*", EPatternError::None},
        {"linux,,comp,", "*linux*,*comp*", EPatternError::None},
        {"a[,]b,c", "*a[,]b*,*c*", EPatternError::None},   // a comma in a set is a member
        {"a\\,b,c", "*a\\,b*,*c*", EPatternError::None}, // so is an escaped one
        {"comp[", "", EPatternError::UnclosedBracket},
        {"a,[]b", "", EPatternError::UnclosedBracket},
        {"[]]x", "*[]]x*", EPatternError::None},
        {"!comp,!sci", "", EPatternError::OnlyNegations},
    };
    for (const auto& c : cases) {
        const CSearchPattern pattern = MakeSearchPattern(c.pszText);
        EXPECT_EQ(pattern.m_strWildmat, c.pszWildmat) << c.pszText;
        EXPECT_EQ(pattern.m_eError, c.eError) << c.pszText;
    }

    // On the wire, and a refused text sends nothing.
    CFakeServer server;
    // This server answers CAPABILITIES, so the whole comma list goes out in one command. Servers
    // that refuse CAPABILITIES are asked pattern by pattern instead, as the last test shows.
    server.Send(GREETING)
        .AnswerCapabilities("101 caps\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS\r\n.\r\n")
        .WaitForLine("MODE READER")
        .Send("200 reader mode\r\n");
    server.WaitForLine("list counts *linux*,*comp*").Send("215 counts\r\nlinux.a 1 1 1 y\r\n.\r\n");
    CSearchRun run = Search(server, "linux,comp", true);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"linux.a", 1}}));
    // A second server, because the text has to be refused before anything is sent: after the
    // greeting exchange its script expects nothing but silence.
    CFakeServer silent;
    Greet(silent);
    silent.ExpectSilence(300);
    run = Search(silent, "comp[", true);
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::BadPattern);
    EXPECT_NE(DescribeOutcome(run.m_outcome).find("'['"), std::string::npos);
    EXPECT_TRUE(silent.WaitFinished()) << silent.Failure();
}

// The last pattern in a list that matches decides, so "*comp*,!*lang*,*lang.c*" accepts
// comp.lang.c: the second pattern rejects it, the third takes it back. A name that only a negation
// matches is not accepted. The long row of a's can be shared out among the stars in very many
// ways, and none of them ends in b, so a matcher that tried them all would be slow here.
TEST(GroupSearch, WildmatsMatchAsServersMatchThem)
{
    struct {
        const char* pszWildmat;
        const char* pszName;
        bool bMatches;
    } const cases[] = {
        {"*comp*", "comp.lang.c", true},
        {"*comp*", "alt.test", false},
        {"*linux*,*comp*", "de.comp.os", true},
        {"*comp*,!*lang*", "comp.lang.c", false},
        {"*comp*,!*lang*,*lang.c*", "comp.lang.c", true}, // the rightmost match decides
        {"!*lang*", "comp.lang.c", false},
        {"a?c", "abc", true},
        {"de.rec.b?cher", "de.rec.b\xC3\xBC" "cher", true}, // '?' is one character, not one byte
        {"*[0-9]", "alt.test.12", true},
        {"*[!0-9]", "alt.test.12", false},
        {"*.[]x]", "a.]", true},
        {"a\\*b", "a*b", true},
        {"a\\*b", "axb", false},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaac", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildmatMatches(c.pszWildmat, c.pszName), c.bMatches) << c.pszWildmat << " on " << c.pszName;
}

// A server without CAPABILITIES may not take a comma list: each including pattern is asked
// on its own, and the list as a whole decides which rows stay, each name once.
TEST(GroupSearch, CommaListsGoPatternByPatternToServersWithoutCapabilities)
{
    // The first listing gives linux.kernel, comp.os.linux and linux.bin, the second comp.os.linux
    // again and comp.lang.c. The negation is not sent as a command; it is applied to the names on
    // the client's side, where it removes linux.bin although "*linux*" matches it. The repeated
    // name is kept once, at its first place. Both listings are read before the first GROUP, and
    // only the three names left are asked.
    CFakeServer server;
    Greet(server); // CAPABILITIES: 500 What?
    server.WaitForLine("list active *linux*")
        .Send("215 active\r\nlinux.kernel 12 1 y\r\ncomp.os.linux 3 1 y\r\nlinux.bin 1 1 y\r\n.\r\n")
        .WaitForLine("list active *comp*")
        .Send("215 active\r\ncomp.os.linux 3 1 y\r\ncomp.lang.c 5 1 y\r\n.\r\n")
        .WaitForLine("group linux.kernel").Send("211 12 1 12 linux.kernel\r\n")
        .WaitForLine("group comp.os.linux").Send("211 3 1 3 comp.os.linux\r\n")
        .WaitForLine("group comp.lang.c").Send("211 5 1 5 comp.lang.c\r\n");
    const CSearchRun run = Search(server, "linux,comp,!*bin*", false);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(run.m_outcome.m_eOutcome, ESearchOutcome::Done);
    EXPECT_EQ(run.m_sink.m_rows, (Rows{{"linux.kernel", 12}, {"comp.os.linux", 3}, {"comp.lang.c", 5}}));
}
