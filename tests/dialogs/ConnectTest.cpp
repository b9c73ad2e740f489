// What the main dialog's three boxes say of a connect that fails, and that a later connect
// replaces all of it; the first start without a server; the Answer box's tooltip.
#include "ProgramTest.h"

#include <functional>

namespace {

using CConnectTest = CProgramTest;

// How the second connect (the "&Connect" button) fails, after a first one that greeted.
struct CFailureCase {
    const char* m_pszName;
    std::function<void(CFakeServer&)> m_fnSecond; // the server's script for it
    std::function<std::string(int nPort)> m_fnAnswer;
    const char* m_pszError;
};

class CConnectFailureTest : public CConnectTest, public ::testing::WithParamInterface<CFailureCase> {};

TEST_P(CConnectFailureTest, AFailedConnectSaysWhyInPlaceOfTheOldGreeting)
{
    const CFailureCase& test = GetParam();
    CFakeServer server;
    Greet(server);
    test.m_fnSecond(server);
    server.Start();
    WriteProfile("127.0.0.1", server.Port(), 300);
    StartProgram();
    ASSERT_EQ(User().Text(IDC_ANSWER), GREETING);

    ASSERT_TRUE(User().Click(IDC_CONNECT));
    EXPECT_EQ(User().Text(IDC_ANSWER), test.m_fnAnswer(server.Port()));
    EXPECT_EQ(User().Tooltip(IDC_ANSWER), test.m_fnAnswer(server.Port()));
    EXPECT_EQ(User().Text(IDC_STATUS), "0");
    EXPECT_EQ(User().Text(IDC_ERROR), test.m_pszError);
    EXPECT_TRUE(User().MessageBoxes().empty()); // connection failures show only in the boxes
}

const CFailureCase s_failureCases[] = {
    {"Refused", [](CFakeServer& server) { server.StopListening(); },
     [](int nPort) { return "connection refused by 127.0.0.1:" + std::to_string(nPort); }, "10061"},
    {"NoGreeting", [](CFakeServer& server) { server.AcceptNext().Pause(1500); },
     [](int) { return std::string("no greeting within 300 ms"); }, ""},
    {"ClosedWithoutGreeting", [](CFakeServer& server) { server.AcceptNext().CloseConnection(); },
     [](int nPort) { return "127.0.0.1:" + std::to_string(nPort) + " closed the connection without a greeting"; },
     ""},
};
INSTANTIATE_TEST_SUITE_P(Failures, CConnectFailureTest, ::testing::ValuesIn(s_failureCases),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

// A name that does not resolve: said in words, with the platform's number in the Error box.
// A later good connect (here Setup's, after the server was mended) clears both.
TEST_F(CConnectTest, HostNotFoundThenAGoodConnectClearsTheErrorBox)
{
    CFakeServer server;
    Greet(server);
    server.Start();
    WriteProfile("news.kestrum-test.invalid", server.Port());
    StartProgram();
    EXPECT_EQ(User().Text(IDC_ANSWER), "host not found: news.kestrum-test.invalid");
    EXPECT_EQ(User().Text(IDC_STATUS), "0");
    const std::string strError = User().Text(IDC_ERROR);
    EXPECT_GE(std::atoi(strError.c_str()), WSAHOST_NOT_FOUND) << strError;
    EXPECT_LE(std::atoi(strError.c_str()), WSANO_DATA) << strError;

    ASSERT_TRUE(User().Click(IDC_SETUP));
    ASSERT_TRUE(User().Clear(IDC_SERVER));
    ASSERT_TRUE(User().Type(IDC_SERVER, "127.0.0.1"));
    ASSERT_TRUE(User().Press(EKey::Enter));
    EXPECT_EQ(User().Text(IDC_ANSWER), GREETING);
    const std::string strStatus = User().Text(IDC_STATUS);
    EXPECT_EQ(User().Text(IDC_ERROR), strStatus == "0" ? "" : "0");
    EXPECT_TRUE(server.WaitFinished());
    EXPECT_EQ(server.Connections(), 1);
}

// The first start, with no profile: no connect at all, and where to go.
TEST_F(CConnectTest, FirstStartWithoutAServerPointsToSetup)
{
    StartProgram();
    EXPECT_EQ(User().Text(IDC_ANSWER), "No news server set: press Setup");
    EXPECT_EQ(User().Text(IDC_STATUS), "");
    EXPECT_EQ(User().Text(IDC_ERROR), "");
    EXPECT_EQ(User().ScreenLog(), (std::vector<std::string>{"show 102", "wait cursor", "normal cursor"}));
    // Find has nowhere to search either.
    ASSERT_TRUE(User().Type(IDC_GROUPS, "comp"));
    ASSERT_TRUE(User().Click(IDC_FIND));
    EXPECT_EQ(User().Text(IDC_ANSWER), "No news server set: press Setup");
    EXPECT_TRUE(User().Rows(IDC_LIST).empty());
}

// The CA file named in Setup reaches the TLS session: one that cannot be read is said so,
// with where to mend it.
TEST_F(CConnectTest, TheCaFileOfSetupIsTheTlsSessions)
{
    CFakeServer server;
    server.Start();
    WriteWholeFile(ProfilePath(), "[Setup]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                      "\nSecurity=1\nCAFile=/nonexistent/kestrum-ca.pem\n");
    StartProgram();
    const std::string strAnswer = User().Text(IDC_ANSWER);
    EXPECT_EQ(strAnswer.rfind("TLS: the CA file could not be read", 0), 0u) << strAnswer;
    EXPECT_NE(strAnswer.find("; check the CA file in Setup"), std::string::npos) << strAnswer;
    // Longer than the box: the tooltip holds all of it.
    EXPECT_EQ(User().Tooltip(IDC_ANSWER), strAnswer);
}

// The greeting in the box keeps its line end; the tooltip shows its text whole, without it.
TEST_F(CConnectTest, TheAnswerBoxsTooltipHoldsTheWholeText)
{
    const std::string strLong = "200 news.example.org InterNetNews NNRP server INN 2.7.1 ready (posting ok), "
                                "and a good deal more than any Answer box shows";
    CFakeServer server;
    Greet(server, strLong + "\r\n");
    server.Start();
    WriteProfile("127.0.0.1", server.Port());
    StartProgram();
    EXPECT_EQ(User().Text(IDC_ANSWER), strLong + "\r\n");
    EXPECT_EQ(User().Tooltip(IDC_ANSWER), strLong);
    EXPECT_EQ(User().Tooltip(IDC_STATUS), "");
}

} // namespace
