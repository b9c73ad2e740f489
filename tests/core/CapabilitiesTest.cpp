/*
 * Checks what a session learns from a server's answer to CAPABILITIES and that the replies after
 * it stay in step. The tests queue a script of replies in a CFakeServer, start it, and let
 * CSession::Connect go through greeting, CAPABILITIES and MODE READER against it. They then look
 * at GetCapabilities and, where it matters, at the number of replies the connection is still owed.
 * One test goes on to a group search over the same connection, since a reply miscounted while
 * connecting would only show there.
 */
#include <gtest/gtest.h>

#include "FakeServer.h"
#include "nntp/Capabilities.h"
#include "nntp/Connection.h"
#include "nntp/GroupSearch.h"
#include "nntp/Session.h"

namespace {

// INN 2.7's answer on a reader port, as it sends it.
const char INN_CAPABILITIES[] =
    "101 Capability list:\r\n"
    "VERSION 2\r\n"
    "IMPLEMENTATION INN 2.7.1\r\n"
    "AUTHINFO USER SASL\r\n"
    "HDR\r\n"
    "LIST ACTIVE ACTIVE.TIMES COUNTS DISTRIB.PATS DISTRIBUTIONS HEADERS MODERATORS MOTD NEWSGROUPS "
    "OVERVIEW.FMT SUBSCRIPTIONS\r\n"
    "NEWNEWS\r\n"
    "OVER\r\n"
    "POST\r\n"
    "READER\r\n"
    "SASL PLAIN\r\n"
    "STARTTLS\r\n"
    ".\r\n";

// Keeps the names in the order they arrive and ignores the number. Each view is copied into a
// string, so the names can still be compared after the search has returned.
class CRowSink : public CResultSink {
public:
    void AddResult(std::string_view name, std::int64_t) override { m_names.emplace_back(name); }
    std::vector<std::string> m_names;
};

// What the connect sequence makes of a server's 101 listing of these lines.
CCapabilities CapabilitiesFromListing(const std::vector<std::string>& lines)
{
    // The lines go in without dot-stuffing, so a line that is a lone period would end the listing
    // early. No lines at all gives a listing that is empty but complete.
    std::string strReply = "101 Capability list:\r\n";
    for (const std::string& strLine : lines)
        strReply += strLine + "\r\n";
    strReply += ".\r\n";
    CFakeServer server;
    // MODE READER is awaited but not answered, nor is a second CAPABILITIES. A listing that names
    // MODE-READER therefore does not suit this helper, since Connect then needs both replies.
    server.Send("200 hi\r\n").AnswerCapabilities(strReply).WaitForLine("MODE READER");
    server.Start();
    CSession session;
    session.Connection().SetReadTimeout(3000);
    session.Connect("127.0.0.1", server.Port(), 3000);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    // Returned by value, because the session it comes from ends with this function.
    return session.GetCapabilities();
}

} // namespace

TEST(Capabilities, ListingLinesSetWhatTheServerOffers)
{
    // Mixed case is deliberate: the keywords come out in capitals and HasList takes either case.
    // X-FOO has LIST as its second word, which must not make it a LIST line.
    const CCapabilities inn = CapabilitiesFromListing({"VERSION 2", "AUTHINFO USER SASL", "list active Counts newsgroups",
                                                       "READER", "STARTTLS", "X-FOO LIST BAR"});
    EXPECT_TRUE(inn.m_bKnown);
    EXPECT_EQ(inn.m_nVersion, 2);
    EXPECT_TRUE(inn.CanPipeline());
    EXPECT_TRUE(inn.m_bReader && inn.m_bStartTls && inn.m_bAuthInfoUser);
    EXPECT_FALSE(inn.m_bModeReader);
    EXPECT_EQ(inn.m_listKeywords, (std::vector<std::string>{"ACTIVE", "COUNTS", "NEWSGROUPS"}));
    EXPECT_TRUE(inn.HasList("counts"));
    EXPECT_FALSE(inn.HasList("BAR")); // only the LIST line names LIST keywords
    // A keyword has to match as a whole; the beginning of COUNTS is not enough.
    EXPECT_FALSE(inn.HasList("COUNT"));

    // With several versions the highest counts, so "VERSION 2 3" gives 3, and one that is not a
    // number gives 0. Pipelining starts at version 2. The last case has blanks around the line and
    // a tab between its words, which must not matter.
    struct {
        std::vector<std::string> lines;
        int nVersion;
        bool bPipeline;
        bool bAuthInfoUser;
    } const cases[] = {
        {{}, 0, false, false},                          // no VERSION line: no RFC 3977 server
        {{"VERSION 1"}, 1, false, false},
        {{"VERSION 2 3", "AUTHINFO SASL"}, 3, true, false}, // AUTHINFO without USER (not before TLS)
        {{"VERSION two", "AUTHINFO"}, 0, false, false},
        {{"  version\t2  ", "authinfo user"}, 2, true, true},
    };
    for (const auto& c : cases) {
        const CCapabilities capabilities = CapabilitiesFromListing(c.lines);
        EXPECT_EQ(capabilities.m_nVersion, c.nVersion) << ::testing::PrintToString(c.lines);
        EXPECT_EQ(capabilities.CanPipeline(), c.bPipeline) << ::testing::PrintToString(c.lines);
        EXPECT_EQ(capabilities.m_bAuthInfoUser, c.bAuthInfoUser) << ::testing::PrintToString(c.lines);
    }
    // The version alone does not allow pipelining: m_bKnown is left as constructed here.
    CCapabilities unknown;
    unknown.m_nVersion = 2;
    EXPECT_FALSE(unknown.CanPipeline()); // never from a server that did not answer 101
}

// Connects, then searches the fast way: what CAPABILITIES made of the server, and that the
// search after it still gets every row. MODE READER comes in the same write as CAPABILITIES:
// the server answers neither before it has both, which a client waiting in between would not
// survive.
TEST(Capabilities, AskedAfterTheGreetingWithEveryLaterReplyIntact)
{
    // Known and COUNTS are separate answers: a listing without a LIST line is known but offers no
    // COUNTS. The 500 and 480 replies are single lines, so a client reading on for a closing
    // period would swallow the reply to MODE READER.
    struct {
        const char* pszName;
        std::string strReply; // to CAPABILITIES, split where the test wants
        bool bKnown;
        bool bCounts;
    } const cases[] = {
        {"INN", INN_CAPABILITIES, true, true},
        {"older server", "500 What?\r\n", false, false},
        {"leafnode", "500 Unknown command\r\n", false, false},
        {"refused", "480 Authentication required\r\n", false, false},
        {"no LIST line", "101 caps\r\nVERSION 2\r\nREADER\r\n.\r\n", true, false},
        {"dot-stuffed, split", "101 caps\r\nVERSION 2\r\n..X\r\nLIST COU", true, true},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 news.example ready\r\n").WaitForLine("CAPABILITIES").WaitForLine("MODE READER").Send(c.strReply);
        // The pause splits the word COUNTS as COU and NTS, so the client has to join what separate
        // reads bring before it takes a line apart.
        if (std::string(c.pszName) == "dot-stuffed, split")
            server.Pause(50).Send("NTS\r\n.\r\n");
        server.Send("200 reader\r\n")
            .WaitForLine("list counts *a*")
            .Send("215 list\r\nalt.a 1 1 1 y\r\nalt.b 2 1 2 y\r\n.\r\n");
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 3000);
        EXPECT_EQ(result.m_strGreeting, "200 news.example ready\r\n") << c.pszName;
        const CCapabilities& capabilities = session.GetCapabilities();
        EXPECT_EQ(capabilities.m_bKnown, c.bKnown) << c.pszName;
        EXPECT_EQ(capabilities.HasList("COUNTS"), c.bCounts) << c.pszName;
        // Connect returns with this reply unread. The search must take it off first, or it would
        // mistake "200 reader" for the answer to its own command.
        EXPECT_EQ(connection.OwedReplies(), 1) << c.pszName; // only MODE READER's reply

        CRowSink sink;
        CGroupSearch search(session, nullptr);
        // Four of the six cases do not announce COUNTS, yet the script answers nothing but "list
        // counts", so the choice cannot be left to the search.
        search.ForceWay(); // the way chosen by the capabilities is another test's subject
        EXPECT_EQ(search.Run("a", true, sink).m_eOutcome, ESearchOutcome::Done) << c.pszName;
        EXPECT_EQ(sink.m_names, (std::vector<std::string>{"alt.a", "alt.b"})) << c.pszName;
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
    }
}

TEST(Capabilities, ModeSwitchingServerIsAskedAgainAfterMODE_READER)
{
    CFakeServer server;
    // The first listing has MODE-READER but neither READER nor LIST, so the checks below can only
    // pass on what the second listing says.
    server.Send("200 transit ready\r\n")
        .AnswerCapabilities("101 caps\r\nVERSION 2\r\nIHAVE\r\nMODE-READER\r\n.\r\n")
        .WaitForLine("MODE READER")
        .Send("200 reader now\r\n")
        .AnswerCapabilities(INN_CAPABILITIES);
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(3000);
    session.Connect("127.0.0.1", server.Port(), 3000);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_TRUE(session.GetCapabilities().m_bReader);
    EXPECT_TRUE(session.GetCapabilities().HasList("COUNTS"));
    // Nothing is owed here, unlike in the test above: the second listing comes after the reply to
    // MODE READER, so Connect had to read both.
    EXPECT_EQ(connection.OwedReplies(), 0);
}

TEST(Capabilities, NotAskedOfAServerThatTurnsUsAwayOrCutsItsListing)
{
    {
        CFakeServer server;
        // Even after a 502 greeting the script waits for MODE READER, so Connect still sends it,
        // while the capabilities stay unknown.
        server.Send("502 no permission\r\n").WaitForLine("MODE READER");
        server.Start();
        CSession session;
        session.Connect("127.0.0.1", server.Port(), 3000);
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
        EXPECT_FALSE(session.GetCapabilities().m_bKnown);
    }
    {
        CFakeServer server;
        // The connection closes before the period that ends a listing. The LIST COUNTS line did
        // arrive whole, but must not be used.
        server.Send("200 hi\r\n").AnswerCapabilities("101 caps\r\nVERSION 2\r\nLIST COUNTS\r\n").CloseConnection();
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        session.Connect("127.0.0.1", server.Port(), 3000);
        EXPECT_FALSE(session.GetCapabilities().m_bKnown); // half a listing proves nothing
        EXPECT_TRUE(connection.IsClosed());
    }
}
