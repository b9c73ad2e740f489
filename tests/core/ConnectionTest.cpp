#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeServer.h"
#include "nntp/Connection.h"
#include "nntp/Session.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Connects to a fake server whose script starts with a greeting and the MODE READER exchange.
void ConnectTo(CSession& session, CFakeServer& server)
{
    server.Start();
    const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 5000);
    ASSERT_TRUE(result.m_bGreeting);
}

// The lines that come until the server falls silent or closes the connection.
std::vector<std::string> ReadLines(CConnection& connection)
{
    std::vector<std::string> lines;
    std::string strLine;
    while (connection.ReadLine(strLine))
        lines.push_back(strLine);
    return lines;
}

} // namespace

TEST(Connection, ConnectShowsTheGreetingAndSwitchesToReaderMode)
{
    CFakeServer server;
    server.Send("200 news.example ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n");
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    const CConnectResult result = session.Connect("localhost", server.Port() + 0x10000, 5000);
    EXPECT_EQ(result.m_bConnected, FALSE); // non-blocking: still connecting
    EXPECT_TRUE(result.m_bGreeting);
    EXPECT_EQ(result.m_strGreeting, "200 news.example ready\r\n");
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\n");
    EXPECT_EQ(connection.OwedReplies(), 1); // the MODE READER reply
}

// An IPv6 address is reached as an IPv4 one is.
TEST(Connection, ReachesAServerOverIpv6)
{
    CFakeServer server(true);
    server.Send("200 six ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n");
    server.Start();
    CSession session;
    const CConnectResult result = session.Connect("::1", server.Port(), 5000);
    EXPECT_EQ(result.m_strGreeting, "200 six ready\r\n");
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

TEST(Connection, UnreachableServerFailsAtOnceWithItsError)
{
    struct {
        std::string strHost;
        int nPort;
        int nError;
    } const cases[] = {
        {"127.0.0.1", UnusedPort(), WSAECONNREFUSED},
        {"", 119, WSAHOST_NOT_FOUND},           // no name at all
        {"300.1.1.1.", 119, WSAHOST_NOT_FOUND}, // not an address, not a name
        {"no-such-host.invalid", 119, WSAHOST_NOT_FOUND},
    };
    for (const auto& c : cases) {
        CSession session;
        CConnection& connection = session.Connection();
        const auto start = Clock::now();
        const CConnectResult result = session.Connect(c.strHost, c.nPort, 60000);
        EXPECT_FALSE(result.m_bGreeting) << c.strHost;
        EXPECT_EQ(result.m_nGreetingError, c.nError) << c.strHost;
        EXPECT_TRUE(connection.IsClosed()) << c.strHost;
        EXPECT_LT(MillisecondsSince(start), 30000) << "waited out the time-out for " << c.strHost;
    }
}

TEST(Connection, LinesAsTheServerSplitsThem)
{
    struct {
        const char* pszName;
        std::vector<std::string> chunks; // each sent on its own, 50 ms apart, read as it comes
        std::vector<std::string> lines;
    } const cases[] = {
        {"line", {"211 42 1 42 a.b\r\n"}, {"211 42 1 42 a.b"}},
        {"split line", {"comp.la", "ng.c x\r\n"}, {"comp.lang.c x"}},
        {"split between CR and LF", {"a b\r", "\nc\r\n"}, {"a b", "c"}},
        {"tab, empty line, lone LF", {"a\tb\r\n\r\nc\n"}, {"a\tb", "", "c"}},
        {"high bytes", {"gr\xfc\xdf\xa0x y\r\n"}, {"gr\xfc\xdf\xa0x y"}},
        {"zero bytes are kept", {std::string("ab\0cd ef\n", 9), "gh\r\n"}, {std::string("ab\0cd ef", 8), "gh"}},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER");
        for (const std::string& strChunk : c.chunks)
            server.Pause(50).Send(strChunk);
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(400);
        ConnectTo(session, server);
        EXPECT_EQ(ReadLines(connection), c.lines) << c.pszName;
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    }
}

TEST(Connection, FillTakesWaitingDataEvenWithoutTimeOutAndWaitsOnlyInSilence)
{
    CFakeServer server;
    server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Pause(100).Send("waiting\r\n");
    CSession session;
    CConnection& connection = session.Connection();
    ConnectTo(session, server);
    ASSERT_TRUE(server.WaitFinished()) << server.Failure();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    EXPECT_TRUE(connection.FillBuffer(-20)); // negative counts as 0; the data is there
    auto start = Clock::now();
    EXPECT_FALSE(connection.FillBuffer(-20)); // nothing more: no waiting for weeks
    EXPECT_LT(MillisecondsSince(start), 5000);

    start = Clock::now();
    EXPECT_FALSE(connection.FillBuffer(300));
    const long long nWaited = MillisecondsSince(start);
    EXPECT_GE(nWaited, 300);
    EXPECT_LT(nWaited, 5000);
    EXPECT_FALSE(connection.IsClosed()); // silence is no close
}

TEST(Connection, FillEndsAsSoonAsDataArrives)
{
    CFakeServer server;
    server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Pause(150).Send("late\r\n");
    CSession session;
    CConnection& connection = session.Connection();
    ConnectTo(session, server);
    const auto start = Clock::now();
    ASSERT_TRUE(connection.FillBuffer(60000));
    EXPECT_LT(MillisecondsSince(start), 30000);
}

TEST(Connection, GreetingSlowerThanTheTimeOutIsNotShown)
{
    CFakeServer server;
    server.Pause(300).Send("200 hi\r\n");
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 50);
    EXPECT_FALSE(result.m_bGreeting);
    EXPECT_EQ(result.m_nGreetingError, WSAEWOULDBLOCK);
    EXPECT_FALSE(connection.IsClosed());
}

TEST(Connection, ClosedConnectionEndsReadsAtOnce)
{
    CFakeServer server;
    server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\nlast").CloseConnection();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(60000);
    ConnectTo(session, server);
    const auto start = Clock::now();
    EXPECT_EQ(ReadLines(connection), (std::vector<std::string>{"200 reader"}));
    EXPECT_TRUE(connection.IsClosed());
    EXPECT_LT(MillisecondsSince(start), 30000);
}

TEST(Connection, DrainDiscardsWhatIsOwedWithoutWaitingForSilence)
{
    CFakeServer server;
    server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Pause(100).Send("200 reader\r\n");
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(20000);
    ConnectTo(session, server);
    const auto start = Clock::now();
    connection.Drain(); // must wait for the MODE READER reply, then stop
    EXPECT_LT(MillisecondsSince(start), 10000);
    EXPECT_EQ(connection.OwedReplies(), 0);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

TEST(Connection, CommandsCannotCarryLineBreaksOrZeroBytes)
{
    CFakeServer server;
    server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").WaitForLine("group a.b ");
    CSession session;
    CConnection& connection = session.Connection();
    ConnectTo(session, server);
    EXPECT_FALSE(connection.SendCommand("group x\r\nQUIT"));
    EXPECT_FALSE(connection.SendCommand("group x\nQUIT"));
    EXPECT_FALSE(connection.SendCommand(std::string("group x\0QUIT", 12)));
    EXPECT_TRUE(connection.SendCommand("group a.b "));
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\ngroup a.b \r\n");
}

TEST(Connection, LinesCrossTheEdgesOfLargeReads)
{
    // Far more than one receive holds, sent at once, so lines straddle reads: CR LF lines,
    // then lines a lone LF ends.
    std::string strLines, strLfLines;
    std::vector<std::string> lines, lfLines;
    for (int i = 0; strLines.size() < 300000; ++i) {
        lines.push_back("group." + std::to_string(i) + " " + std::to_string(i * 7) + " 1 y");
        strLines += lines.back() + "\r\n";
    }
    for (int i = 0; strLfLines.size() < 300000; ++i) {
        lfLines.push_back("w" + std::to_string(i * 13));
        strLfLines += lfLines.back() + "\n";
    }
    CFakeServer server;
    server.Send(std::string(2000, 'g') + "\r\n").WaitForLine("MODE READER").Send(strLines).Send(strLfLines);
    server.Start();
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(2000);
    const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 5000);
    ASSERT_TRUE(result.m_bGreeting);
    EXPECT_EQ(result.m_strGreeting, std::string(1023, 'g')); // as much as it has always shown
    std::string strLine;
    ASSERT_TRUE(connection.ReadLine(strLine));
    EXPECT_EQ(strLine, std::string(2000, 'g'));
    std::vector<std::string> read;
    while (read.size() < lines.size() && connection.ReadLine(strLine))
        read.push_back(strLine);
    EXPECT_EQ(read, lines);
    read.clear();
    while (read.size() < lfLines.size() && connection.ReadLine(strLine))
        read.push_back(strLine);
    EXPECT_EQ(read, lfLines);
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
}

TEST(Connection, ListingLinesReadInPlaceAsTheCopyingReadReadsThem)
{
    // A listing far larger than one receive, with dot-stuffed lines, lone LFs and zero
    // bytes, then a status line: each line is read once in place and once copied, from the
    // same bytes, and both end the listing at the same point.
    std::string strListing;
    std::vector<std::string> lines;
    for (int i = 0; strListing.size() < 300000; ++i) {
        std::string strLine = "group." + std::to_string(i) + " " + std::to_string(i * 7) + " 1 y";
        if (i % 97 == 0)
            strLine = "." + strLine; // a line starting with a dot goes dot-stuffed
        if (i % 89 == 0)
            strLine += std::string("\0z", 2);
        lines.push_back(strLine);
        strListing += (strLine[0] == '.' ? "." + strLine : strLine) + (i % 5 == 0 ? "\n" : "\r\n");
    }
    strListing += ".\r\n205 after the listing\r\n";
    for (const bool bInPlace : {true, false}) {
        CFakeServer server;
        server.Send("200 ready\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n").Send(strListing);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(2000);
        ASSERT_TRUE(session.Connect("127.0.0.1", server.Port(), 5000).m_bGreeting);
        std::string strLine, strScratch;
        ASSERT_TRUE(connection.ReadStatusLine(strLine));
        connection.StartListing();
        std::vector<std::string> read;
        bool bEnd = false;
        for (;;) {
            std::string_view line;
            const bool bRead = bInPlace ? connection.ReadListLine(line, strScratch, bEnd)
                                        : connection.ReadListLine(strLine, bEnd);
            if (!bRead || bEnd)
                break;
            read.emplace_back(bInPlace ? line : std::string_view(strLine));
        }
        EXPECT_TRUE(bEnd) << "in place: " << bInPlace;
        EXPECT_EQ(read, lines) << "in place: " << bInPlace;
        ASSERT_TRUE(connection.ReadStatusLine(strLine));
        EXPECT_EQ(strLine, "205 after the listing");
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    }
}

// QUIT goes after the replies still owed (MODE READER's here), once however often it is
// asked for; SendQuit leaves its reply owed, Quit takes it.
TEST(Connection, QuitFollowsTheOwedRepliesAndGoesOnce)
{
    CFakeServer server;
    server.Send("200 hi\r\n")
        .AnswerCapabilities()
        .WaitForLine("MODE READER")
        .Pause(100) // MODE READER's reply comes after the connect: SendQuit must read it first
        .Send("200 reader\r\n")
        .WaitForLine("QUIT")
        .Send("205 bye\r\n")
        .ExpectSilence(300);
    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(3000);
    ConnectTo(session, server);
    EXPECT_EQ(connection.OwedReplies(), 1);
    session.SendQuit();
    EXPECT_EQ(connection.OwedReplies(), 1); // QUIT's own
    session.SendQuit();
    session.Quit(3000);
    EXPECT_EQ(connection.OwedReplies(), 0);
    session.Quit();
    EXPECT_TRUE(server.WaitFinished()) << server.Failure();
    EXPECT_EQ(server.Received(), "CAPABILITIES\r\nMODE READER\r\nQUIT\r\n");
}

// The login's exact lines, the password's built apart from every other command: at connect
// when the user was named for it, else only when asked for (as a 480 asks).
TEST(Connection, LoginSendsUserThenPassAtConnectOrWhenAsked)
{
    for (const ELoginTime eTime : {ELoginTime::AtConnect, ELoginTime::WhenAsked}) {
        const bool bAtConnect = eTime == ELoginTime::AtConnect;
        CFakeServer server;
        server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n")
            .WaitForLine("AUTHINFO USER u").Send("381 Enter password\r\n")
            .WaitForLine("AUTHINFO PASS p").Send("281 Authentication accepted\r\n")
            .AnswerCapabilities();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        int nAsked = 0;
        session.SetLogin("u", [&](const std::string&) {
            ++nAsked;
            return std::optional<CSecret>(std::in_place, "p");
        }, true, eTime);
        ConnectTo(session, server);
        EXPECT_EQ(nAsked, bAtConnect ? 1 : 0) << bAtConnect;
        if (!bAtConnect) {
            connection.Drain(); // MODE READER's reply, as a search reads it before its 480
            EXPECT_EQ(session.Login(), ELoginResult::Done);
        }
        EXPECT_TRUE(server.WaitFinished()) << bAtConnect << ": " << server.Failure();
        EXPECT_EQ(server.Received(),
                  "CAPABILITIES\r\nMODE READER\r\nAUTHINFO USER u\r\nAUTHINFO PASS p\r\nCAPABILITIES\r\n");
        EXPECT_EQ(nAsked, 1);
    }
}

// What comes in plain text after the 382 must never be read as a reply of the protected
// session: a forged capabilities list in the same write as the 382, or right after it.
TEST(Connection, BytesAfterTheStartTlsReplyEndTheConnection)
{
    const std::string strForged = "101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS\r\n.\r\n";
    struct {
        const char* pszName;
        bool bSameWrite;
    } const cases[] = {{"same write as the 382", true}, {"a write of its own", false}};
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 hi\r\n")
            .AnswerCapabilities("101 caps\r\nVERSION 2\r\nREADER\r\nSTARTTLS\r\n.\r\n")
            .WaitForLine("STARTTLS");
        if (c.bSameWrite)
            server.Send("382 go ahead\r\n" + strForged);
        else
            server.Send("382 go ahead\r\n").Pause(50).Send(strForged);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        session.SetSecurity(ESecurity::StartTls);
        const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 5000);
        EXPECT_EQ(result.m_eFailure, EConnectFailure::Tls) << c.pszName;
        EXPECT_TRUE(connection.IsClosed()) << c.pszName;
        EXPECT_FALSE(connection.IsTls()) << c.pszName;
        EXPECT_FALSE(session.GetCapabilities().m_bKnown) << c.pszName;
        if (c.bSameWrite) {
            // Not even a handshake was started on such a stream.
            EXPECT_NE(result.m_strFailure.find("before the TLS handshake"), std::string::npos) << result.m_strFailure;
            EXPECT_TRUE(server.WaitFinished()) << server.Failure();
            EXPECT_EQ(server.Received(), "CAPABILITIES\r\nSTARTTLS\r\n");
        }
    }
}

// A server (or anyone on the path before TLS) whose capabilities break a limit ends a
// STARTTLS connect: the connection is given up, nothing more is sent, and the connect says
// so instead of failing on the socket given up.
TEST(Connection, CapabilitiesPastALimitEndTheStartTlsConnect)
{
    std::string strManyLines;
    for (int i = 0; i < 20; ++i)
        strManyLines += "LIST ACTIVE NEWSGROUPS\r\n";
    struct {
        const char* pszName;
        std::string strListing;
    } const cases[] = {
        {"line", std::string(200, 'x') + "\r\n"},
        {"listing", strManyLines},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 hi\r\n").AnswerCapabilities("101 list\r\nVERSION 2\r\n" + c.strListing + ".\r\n").ExpectSilence(300);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetLimits(100, 300);
        session.SetSecurity(ESecurity::StartTls);
        const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 5000);
        EXPECT_EQ(result.m_eFailure, EConnectFailure::NoStartTls) << c.pszName;
        EXPECT_TRUE(connection.IsClosed()) << c.pszName;
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(server.Received(), "CAPABILITIES\r\n") << c.pszName;
    }
}
