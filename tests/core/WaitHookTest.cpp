// A thread's wait hook (kit/sys/WaitHook.h): it runs while the connection waits for the
// server, and when it stops the waits the search ends at once with the rows it had, the
// connection given up.
#include <gtest/gtest.h>

#include <vector>

#include "FakeServer.h"
#include "kit/sys/WaitHook.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"
#include "nntp/Session.h"

namespace {

// Stops the waits once the sink holds nStopAt rows and the hook has run since.
class CStoppingHook final : public CWaitHook, public CResultSink {
public:
    explicit CStoppingHook(std::size_t nStopAt) : m_nStopAt(nStopAt) { m_pOuter = SetWaitHook(this); }
    ~CStoppingHook() override { SetWaitHook(m_pOuter); }

    void WhileWaiting() override
    {
        ++m_nRuns;
        if (m_rows.size() >= m_nStopAt)
            m_bStopped = true;
    }
    bool IsStopped() const override { return m_bStopped; }
    void AddResult(std::string_view name, std::int64_t) override { m_rows.emplace_back(name); }
    void StartGroups(std::size_t nGroups) override { m_nGroups = nGroups; }

    std::size_t m_nStopAt;
    CWaitHook* m_pOuter = nullptr;
    int m_nRuns = 0;
    bool m_bStopped = false;
    std::vector<std::string> m_rows;
    std::size_t m_nGroups = 0;
};

const char GREETING[] = "200 news.example ready\r\n";

TEST(WaitHook, StopsAListingMidwayWithItsRowsAndTheConnectionClosed)
{
    struct {
        const char* pszName;
        bool bFast;
        const char* pszCommand;
        const char* pszReplies; // the server's replies, after which it waits for the close
        std::size_t nStopAt;
        ESearchStage eStage;
        std::vector<std::string> rows;
        std::size_t nGroups; // what StartGroups was told
    } const cases[] = {
        {"listing", true, "list counts *comp*", "215 list\r\ncomp.a 1 1 1 y\r\ncomp.b 2 1 2 y\r\n", 2,
         ESearchStage::Listing, {"comp.a", "comp.b"}, 0},
        {"GROUP", false, "list active *comp*", "215 list\r\ncomp.a 1 1 y\r\ncomp.b 2 1 y\r\ncomp.c 3 1 y\r\n.\r\n", 1,
         ESearchStage::Groups, {"comp.a"}, 3},
    };
    for (const auto& c : cases) {
        CFakeServer server;
        server.Send(GREETING).AnswerCapabilities().WaitForLine("MODE READER").Send("200 reader\r\n");
        server.WaitForLine(c.pszCommand).Send(c.pszReplies);
        if (!c.bFast)
            server.WaitForLine("group comp.a").Send("211 1 1 1 comp.a\r\n");
        server.WaitForClientClose(5000);
        server.Start();
        CSession session;
        ASSERT_TRUE(session.Connect("127.0.0.1", server.Port(), 3000).m_bGreeting) << c.pszName;
        CStoppingHook hook(c.nStopAt);
        CGroupSearch search(session, nullptr);
        search.ForceWay();
        const CSearchOutcome outcome = search.Run("comp", c.bFast, hook);

        EXPECT_EQ(outcome.m_eOutcome, ESearchOutcome::Stopped) << c.pszName;
        EXPECT_EQ(outcome.m_eStage, c.eStage) << c.pszName;
        EXPECT_EQ(hook.m_rows, c.rows) << c.pszName;
        EXPECT_EQ(hook.m_nGroups, c.nGroups) << c.pszName;
        EXPECT_EQ(DescribeOutcome(outcome), "stopped: " + GroupsText(c.rows.size()) + " so far") << c.pszName;
        EXPECT_GT(hook.m_nRuns, 0) << c.pszName;
        EXPECT_TRUE(session.Connection().IsClosed()) << c.pszName;
        EXPECT_TRUE(server.WaitFinished(5000)) << c.pszName << ": " << server.Failure();
        EXPECT_EQ(server.Failure(), "") << c.pszName;
    }
}

// A connect whose server never greets: the hook keeps running through the greeting wait,
// and stopping it ends the connect at once.
TEST(WaitHook, StopsAConnectThatWaitsForTheGreeting)
{
    CFakeServer server;
    server.WaitForClientClose(5000);
    server.Start();
    CSession session;
    struct CCountToStop final : CWaitHook {
        void WhileWaiting() override { ++m_nRuns; }
        bool IsStopped() const override { return m_nRuns >= 4; }
        int m_nRuns = 0;
    } counter;
    CWaitHook* pOuter = SetWaitHook(&counter);
    const CConnectResult result = session.Connect("127.0.0.1", server.Port(), 10000);
    SetWaitHook(pOuter);
    EXPECT_FALSE(result.m_bGreeting);
    EXPECT_EQ(counter.m_nRuns, 4);
    EXPECT_EQ(session.Connection().LastReadError(), EReadError::Stopped);
    EXPECT_TRUE(session.Connection().IsClosed());
    EXPECT_TRUE(server.WaitFinished(5000)) << server.Failure();
}

TEST(WaitHook, NumbersInThousands)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"},
    };
    for (const auto& [nNumber, pszText] : cases)
        EXPECT_EQ(ThousandsText(nNumber), pszText);
    EXPECT_EQ(GroupsText(1), "1 group");
    EXPECT_EQ(GroupsText(2500), "2,500 groups");
}

} // namespace
