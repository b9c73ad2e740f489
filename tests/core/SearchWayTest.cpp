// Which way a search goes (CAPABILITIES, the Fast setting, the fallback) and the login a
// server asks for with 480, against the scripted server.
#include <gtest/gtest.h>

#include "FakeServer.h"
#include "nntp/GroupSearch.h"
#include "nntp/Session.h"

namespace {

// Keeps rows in the order they arrive, so comparing m_rows checks order too. The name is copied
// into a string because a view does not own its text.
class CRowSink : public CResultSink {
public:
    void AddResult(std::string_view name, std::int64_t nCount) override { m_rows.push_back({std::string(name), nCount}); }
    std::vector<std::pair<std::string, std::int64_t>> m_rows;
};
using Rows = std::vector<std::pair<std::string, std::int64_t>>;

// This reply and the next differ only in the word COUNTS on the LIST line, which is what the
// choice of way hangs on.
const char WITH_COUNTS[] = "101 caps\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS NEWSGROUPS\r\n.\r\n";
const char WITHOUT_COUNTS[] = "101 caps\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS\r\n.\r\n";
// A server that doesn't know CAPABILITIES; it says nothing about COUNTS either way, so the setting
// has to decide.
const char UNKNOWN[] = "500 What?\r\n";

// One command brings the counts along: in "alt.a 9 1 7 y" the high mark is 9, the low mark 1 and
// the count 7. The search text a is sent as the pattern *a*.
void ExpectFastListing(CFakeServer& server)
{
    server.WaitForLine("list counts *a*").Send("215 list\r\nalt.a 9 1 7 y\r\n.\r\n");
}

// LIST ACTIVE gives only the marks 9 and 1, so a GROUP command follows, and its 211 reply carries
// the count 6. That differs from the fast listing's 7, so the count in a row tells which way ran.
void ExpectEstimatedListing(CFakeServer& server)
{
    server.WaitForLine("list active *a*").Send("215 active\r\nalt.a 9 1 y\r\n.\r\n")
        .WaitForLine("group alt.a").Send("211 6 1 9 alt.a\r\n");
}

} // namespace

TEST(SearchWay, CapabilitiesChooseTheWayAndTheSettingOnlyForServersWithout)
{
    // In the first two rows the setting contradicts what the server lists and must lose. In the
    // last two the server gives no list, and the setting wins both times.
    struct {
        const char* pszName;
        const char* pszCapabilities;
        bool bSetting;
        bool bFast;
        ESearchWayReason eWhy;
    } const cases[] = {
        {"COUNTS listed, setting estimated", WITH_COUNTS, false, true, ESearchWayReason::Capabilities},
        {"no COUNTS, setting fast", WITHOUT_COUNTS, true, false, ESearchWayReason::Capabilities},
        {"no CAPABILITIES, setting fast", UNKNOWN, true, true, ESearchWayReason::Setting},
        {"no CAPABILITIES, setting estimated", UNKNOWN, false, false, ESearchWayReason::Setting},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send("200 hi\r\n").AnswerCapabilities(c.pszCapabilities).WaitForLine("MODE READER").Send("200 ok\r\n");
        // Only the expected way is scripted, so a search that takes the other one sends a line the
        // script is not waiting for.
        c.bFast ? ExpectFastListing(server) : ExpectEstimatedListing(server);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        // Bounds the wait for a reply, so a client and script that disagree end in a failed test
        // rather than a hang.
        connection.SetReadTimeout(3000);
        session.Connect("127.0.0.1", server.Port(), 3000);
        CGroupSearch search(session, nullptr);
        CRowSink sink;
        const CSearchOutcome outcome = search.Run("a", c.bSetting, sink);
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(outcome.m_eOutcome, ESearchOutcome::Done) << c.pszName;
        EXPECT_EQ(outcome.m_bFast, c.bFast) << c.pszName;
        EXPECT_EQ(outcome.m_eWhy, c.eWhy) << c.pszName;
        EXPECT_EQ(sink.m_rows, (Rows{{"alt.a", c.bFast ? 7 : 6}})) << c.pszName;
    }
}

TEST(SearchWay, RefusedListCountsFallsBackToTheEstimatedWay)
{
    // Both codes must lead to the fallback: 501 is a syntax error, 503 a feature not supported.
    for (const char* pszRefusal : {"501 Syntax is: LIST [ACTIVE [wildmat]|...]\r\n", "503 Syntax error\r\n"}) {
        CFakeServer server;
        server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 ok\r\n")
            .WaitForLine("list counts *a*").Send(pszRefusal);
        // The estimated listing follows in the same script, so the fallback has to go on over the
        // same connection.
        ExpectEstimatedListing(server);
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        session.Connect("127.0.0.1", server.Port(), 3000);
        CGroupSearch search(session, nullptr);
        CRowSink sink;
        const CSearchOutcome outcome = search.Run("a", true, sink);
        EXPECT_TRUE(server.WaitFinished()) << server.Failure();
        EXPECT_EQ(outcome.m_eOutcome, ESearchOutcome::Done);
        EXPECT_FALSE(outcome.m_bFast);
        // The setting asked for the fast way, so the reason has to name the fallback, not the
        // setting.
        EXPECT_EQ(outcome.m_eWhy, ESearchWayReason::Fallback);
        EXPECT_EQ(sink.m_rows, (Rows{{"alt.a", 6}}));
        EXPECT_NE(DescribeSearchWay(outcome).find("refused LIST COUNTS"), std::string::npos);
    }
}

TEST(SearchWay, ServerAsking480GetsTheLoginAndTheCommandAgain)
{
    struct {
        const char* pszName;
        bool bAllowPlain;
        const char* pszPassReply; // nullptr: no AUTHINFO may be sent
        ELoginResult eLogin;
        ESearchOutcome eOutcome;
    } const cases[] = {
        {"logged in", true, "281 Authentication succeeded\r\n", ELoginResult::Done, ESearchOutcome::Done},
        {"wrong password", true, "481 Authentication failed\r\n", ELoginResult::Refused, ESearchOutcome::Refused},
        {"plain text not allowed", false, nullptr, ELoginResult::NeedsTls, ESearchOutcome::Refused},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        // The login is not asked for until the search sends its first command; connecting goes
        // through without one.
        server.Send("200 hi\r\n").AnswerCapabilities().WaitForLine("MODE READER").Send("200 ok\r\n")
            .WaitForLine("list counts *a*").Send("480 Authentication required for command\r\n");
        if (c.pszPassReply != nullptr) {
            server.WaitForLine("AUTHINFO USER alice").Send("381 Enter password\r\n")
                .WaitForLine("AUTHINFO PASS s3cret pass").Send(c.pszPassReply);
            // After a login the capabilities are read again, since they may differ from those
            // before it, and then the command that got 480 is repeated. After a 481 the script
            // ends, so neither is expected.
            if (c.eLogin == ELoginResult::Done) {
                server.AnswerCapabilities(WITH_COUNTS);
                ExpectFastListing(server);
            }
        }
        server.Start();
        CSession session;
        CConnection& connection = session.Connection();
        connection.SetReadTimeout(3000);
        session.Connect("127.0.0.1", server.Port(), 3000); // no user yet: no login at connect
        int nAsked = 0;
        session.SetLogin("alice", [&](const std::string& strUser) -> std::optional<CSecret> {
            ++nAsked;
            EXPECT_EQ(strUser, "alice");
            return CSecret("s3cret pass");
        }, c.bAllowPlain);
        CGroupSearch search(session, nullptr);
        CRowSink sink;
        const CSearchOutcome outcome = search.Run("a", true, sink);
        EXPECT_TRUE(server.WaitFinished()) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(outcome.m_eLogin, c.eLogin) << c.pszName;
        EXPECT_EQ(outcome.m_eOutcome, c.eOutcome) << c.pszName;
        // When plain text is not allowed the password callback is not even called: the search
        // gives up before asking for it.
        EXPECT_EQ(nAsked, c.pszPassReply != nullptr ? 1 : 0) << c.pszName;
        if (c.pszPassReply == nullptr) {
            // The user name must not go out either, so the check is for the command word and not
            // just the password.
            EXPECT_EQ(server.Received().find("AUTHINFO"), std::string::npos) << c.pszName;
        }
        if (c.eLogin == ELoginResult::Refused) {
            EXPECT_EQ(DescribeLogin(outcome.m_eLogin, session.GetLoginReply()),
                      "login refused by the server: 481 Authentication failed");
        }
    }
}
