// kestrum-find, run as its own process, against the real INN server of the CTest fixture
// "inn" (groups.tsv). The reference for every search is the server's own listing for the
// same text, read here over a plain socket: LIST COUNTS for the fast way, LIST NEWSGROUPS
// plus one GROUP per name for the estimated way.

#include <gtest/gtest.h>

#include "FakeServer.h"
#include "Process.h"
#include "TestSocket.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kInnPort = KESTRUM_INN_PORT;
// Never present, so the desktop program's settings of whoever runs the tests stay out.
constexpr const char* kNoProfile = "/nonexistent/kestrum-e2e.ini";

struct CGroupRow {
    std::string m_strName;
    std::int64_t m_nCount = 0;

    auto operator<=>(const CGroupRow&) const = default;
};

void PrintTo(const CGroupRow& row, std::ostream* pOut)
{
    *pOut << row.m_strName << '=' << row.m_nCount;
}

std::vector<CGroupRow> Sorted(std::vector<CGroupRow> vecRows)
{
    std::sort(vecRows.begin(), vecRows.end());
    return vecRows;
}

std::vector<std::string> SplitWords(const std::string& strLine)
{
    std::vector<std::string> vecWords;
    std::size_t nPos = 0;
    while ((nPos = strLine.find_first_not_of(" \t", nPos)) != std::string::npos) {
        std::size_t nEnd = strLine.find_first_of(" \t", nPos);
        if (nEnd == std::string::npos)
            nEnd = strLine.size();
        vecWords.push_back(strLine.substr(nPos, nEnd - nPos));
        nPos = nEnd;
    }
    return vecWords;
}

std::int64_t ParseCount(const std::string& strText, const std::string& strContext)
{
    if (strText.empty() || strText.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("not a count in: " + strContext);
    return std::stoll(strText);
}

// A reader connection of the test's own, kept as simple as the protocol allows.
class CNntpClient {
public:
    explicit CNntpClient(int nPort)
    {
        // A server that stops answering fails the test instead of hanging it.
        m_socket = ConnectToLoopback(nPort, 10);
        if (m_socket == NO_SOCKET)
            throw std::runtime_error("cannot reach the INN server on port " + std::to_string(nPort)
                                     + ": " + LastSocketError());
        ExpectStatus(ReadLine(), "200");
        ExpectStatus(Command("MODE READER"), "200");
    }
    CNntpClient(const CNntpClient&) = delete;
    CNntpClient& operator=(const CNntpClient&) = delete;
    ~CNntpClient() { CloseSocket(m_socket); }

    // Sends one command line, returns the status line.
    std::string Command(const std::string& strCommand)
    {
        std::string strLine = strCommand + "\r\n";
        if (!SendAll(m_socket, strLine))
            throw std::runtime_error("send failed: " + strCommand);
        return ReadLine();
    }

    // The lines of a listing up to its "." line, dot-stuffing undone.
    std::vector<std::string> ReadListing()
    {
        std::vector<std::string> vecLines;
        for (;;) {
            std::string strLine = ReadLine();
            if (strLine == ".")
                return vecLines;
            if (strLine.starts_with('.'))
                strLine.erase(0, 1);
            vecLines.push_back(strLine);
        }
    }

    static void ExpectStatus(const std::string& strLine, const char* pszCode)
    {
        if (!strLine.starts_with(std::string(pszCode) + " "))
            throw std::runtime_error(std::string("expected ") + pszCode + ", got: " + strLine);
    }

private:
    std::string ReadLine()
    {
        std::size_t nEnd;
        while ((nEnd = m_strBuffer.find("\r\n")) == std::string::npos) {
            char buf[65536];
            const int nRead = ReceiveSome(m_socket, buf, sizeof buf);
            if (nRead <= 0)
                throw std::runtime_error("the server closed the connection or went silent");
            m_strBuffer.append(buf, static_cast<std::size_t>(nRead));
        }
        std::string strLine = m_strBuffer.substr(0, nEnd);
        m_strBuffer.erase(0, nEnd + 2);
        return strLine;
    }

    TestSocket m_socket = NO_SOCKET;
    std::string m_strBuffer;
};

// The fast way, as the server sees it: each LIST COUNTS line is "name high low count flag".
std::vector<CGroupRow> ServerCounts(const std::string& strText)
{
    CNntpClient client(kInnPort);
    CNntpClient::ExpectStatus(client.Command("LIST COUNTS *" + strText + "*"), "215");
    std::vector<CGroupRow> vecRows;
    for (const std::string& strLine : client.ReadListing()) {
        std::vector<std::string> vecWords = SplitWords(strLine);
        if (vecWords.size() < 4)
            throw std::runtime_error("short LIST COUNTS line: " + strLine);
        vecRows.push_back({vecWords[0], ParseCount(vecWords[3], strLine)});
    }
    return vecRows;
}

// The estimated way: names from LIST NEWSGROUPS (a group without a description has no line
// there), counts from the second word of each 211 GROUP reply.
std::vector<CGroupRow> ServerEstimates(const std::string& strText)
{
    CNntpClient client(kInnPort);
    CNntpClient::ExpectStatus(client.Command("LIST NEWSGROUPS *" + strText + "*"), "215");
    std::vector<CGroupRow> vecRows;
    for (const std::string& strLine : client.ReadListing())
        vecRows.push_back({SplitWords(strLine).at(0), 0});
    for (CGroupRow& row : vecRows) {
        std::string strReply = client.Command("GROUP " + row.m_strName);
        CNntpClient::ExpectStatus(strReply, "211");
        row.m_nCount = ParseCount(SplitWords(strReply).at(1), strReply);
    }
    return vecRows;
}

// Runs kestrum-find against 127.0.0.1:nPort with the given further arguments.
CProcessResult RunFind(const std::vector<std::string>& vecMore, int nPort = kInnPort)
{
    std::vector<std::string> vecArgs {"--server", "127.0.0.1", "--port", std::to_string(nPort),
                                      "--timeout", "10000", "--profile", kNoProfile};
    vecArgs.insert(vecArgs.end(), vecMore.begin(), vecMore.end());
    return RunProcess(KESTRUM_FIND_PATH, vecArgs);
}

// --format tsv: exactly "NAME<TAB>COUNT" per line, nothing else.
std::vector<CGroupRow> ParseTsv(const std::string& strOut)
{
    std::vector<CGroupRow> vecRows;
    if (strOut.empty())
        return vecRows;
    if (!strOut.ends_with('\n'))
        throw std::runtime_error("tsv output does not end with a line end");
    std::size_t nPos = 0;
    while (nPos < strOut.size()) {
        std::size_t nEnd = strOut.find('\n', nPos);
        std::string strLine = strOut.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        std::size_t nTab = strLine.find('\t');
        if (nTab == 0 || nTab == std::string::npos || strLine.find('\t', nTab + 1) != std::string::npos)
            throw std::runtime_error("not a NAME<TAB>COUNT line: \"" + strLine + "\"");
        vecRows.push_back({strLine.substr(0, nTab), ParseCount(strLine.substr(nTab + 1), strLine)});
    }
    return vecRows;
}

// --format json, read loosely: every object that names a group and a count is a row.
std::vector<CGroupRow> ParseJsonLoosely(const std::string& strOut)
{
    static const std::regex reObject(R"re(\{[^{}]*\})re");
    static const std::regex reGroup(R"re("group"\s*:\s*"([^"\\]*)")re");
    static const std::regex reCount(R"re("count"\s*:\s*([0-9]+))re");
    std::vector<CGroupRow> vecRows;
    for (auto it = std::sregex_iterator(strOut.begin(), strOut.end(), reObject);
         it != std::sregex_iterator(); ++it) {
        std::string strObject = it->str();
        std::smatch mGroup, mCount;
        if (!std::regex_search(strObject, mGroup, reGroup) || !std::regex_search(strObject, mCount, reCount))
            throw std::runtime_error("json object without group or count: " + strObject);
        vecRows.push_back({mGroup[1].str(), std::stoll(mCount[1].str())});
    }
    return vecRows;
}

// --- searches: both ways, rows equal to the server's listing --------------------------------

struct CSearchCase {
    const char* m_pszName;
    const char* m_pszText;
    bool m_bFast;
    // How many rows groups.tsv gives: an empty or stale reference would make the
    // comparison prove nothing.
    std::size_t m_nRows;
};

// Cases print as their names, in test listings too.
void PrintTo(const CSearchCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class CSearchTest : public ::testing::TestWithParam<CSearchCase> {};

TEST_P(CSearchTest, RowsEqualTheServersListingHighestCountFirst)
{
    const CSearchCase& test = GetParam();
    std::vector<CGroupRow> vecExpected = test.m_bFast ? ServerCounts(test.m_pszText)
                                                      : ServerEstimates(test.m_pszText);
    ASSERT_EQ(vecExpected.size(), test.m_nRows) << "the server does not hold the groups of groups.tsv";

    CProcessResult run = RunFind({test.m_bFast ? "--counts" : "--estimated", "--format", "tsv", test.m_pszText});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    std::vector<CGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(vecExpected));
    EXPECT_TRUE(std::is_sorted(vecRows.begin(), vecRows.end(),
                               [](const CGroupRow& a, const CGroupRow& b) { return a.m_nCount > b.m_nCount; }))
        << ::testing::PrintToString(vecRows);
}

// "" is every group, control and junk included; comp.lang.undescribed has no description,
// so the estimated way never sees it; Case and case are different groups to INN.
const CSearchCase kSearchCases[] = {
    {"CompLangFast", "comp.lang", true, 7},
    {"CompLangEstimated", "comp.lang", false, 6},
    {"EverythingFast", "", true, 26},
    {"EverythingEstimated", "", false, 25},
    {"SharedPrefixFast", "alt.test", true, 4},
    {"SharedPrefixEstimated", "alt.test", false, 4},
    {"UpperCaseFast", "Case", true, 1},
    {"UpperCaseEstimated", "Case", false, 1},
    {"LowerCaseFast", "case", true, 1},
    {"LowerCaseEstimated", "case", false, 1},
    {"NoMatchFast", "no.such.group", true, 0},
    {"NoMatchEstimated", "no.such.group", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Inn, CSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

// --- sort options -------------------------------------------------------------------------

bool CountDown(const CGroupRow& a, const CGroupRow& b) { return a.m_nCount >= b.m_nCount; }
bool CountUp(const CGroupRow& a, const CGroupRow& b) { return a.m_nCount <= b.m_nCount; }
// std::string compares bytes as unsigned char: "Alt.Case" < "alt.binaries.test".
bool NameUp(const CGroupRow& a, const CGroupRow& b) { return a.m_strName < b.m_strName; }
bool NameDown(const CGroupRow& a, const CGroupRow& b) { return a.m_strName > b.m_strName; }

struct COrderCase {
    const char* m_pszName;
    std::vector<std::string> m_vecArgs;
    bool (*m_pfnInOrder)(const CGroupRow&, const CGroupRow&); // holds for every neighbour pair
};

void PrintTo(const COrderCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class COrderTest : public ::testing::TestWithParam<COrderCase> {};

TEST_P(COrderTest, EveryGroupInOrder)
{
    const COrderCase& test = GetParam();
    std::vector<std::string> vecArgs {"--counts", "--format", "tsv"};
    vecArgs.insert(vecArgs.end(), test.m_vecArgs.begin(), test.m_vecArgs.end());
    vecArgs.push_back("");
    CProcessResult run = RunFind(vecArgs);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    std::vector<CGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(ServerCounts("")));
    for (std::size_t i = 1; i < vecRows.size(); ++i)
        EXPECT_TRUE(test.m_pfnInOrder(vecRows[i - 1], vecRows[i]))
            << "row " << i - 1 << " " << ::testing::PrintToString(vecRows[i - 1]) << " before "
            << ::testing::PrintToString(vecRows[i]);
}

const COrderCase kOrderCases[] = {
    {"SortCount", {"--sort", "count"}, CountDown},
    {"Reverse", {"--reverse"}, CountUp},
    {"SortName", {"--sort", "name"}, NameUp},
    {"SortNameReverse", {"--sort", "name", "--reverse"}, NameDown},
};

INSTANTIATE_TEST_SUITE_P(Inn, COrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

// --- output formats and failures ----------------------------------------------------------

TEST(CFormatTest, JsonHoldsEveryGroupWithItsCount)
{
    CProcessResult run = RunFind({"--counts", "--format", "json", ""});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(Sorted(ParseJsonLoosely(run.m_strOut)), Sorted(ServerCounts(""))) << run.m_strOut;
}

struct CFailureCase {
    const char* m_pszName;
    std::vector<std::string> m_vecArgs;
    bool m_bNoServer; // point the program at a port where nothing listens
    int m_nExitCode;
};

void PrintTo(const CFailureCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class CFailureTest : public ::testing::TestWithParam<CFailureCase> {};

TEST_P(CFailureTest, ExitStatusAndNoRows)
{
    const CFailureCase& test = GetParam();
    CProcessResult run = RunFind(test.m_vecArgs, test.m_bNoServer ? UnusedPort() : kInnPort);
    EXPECT_EQ(run.m_nExitCode, test.m_nExitCode) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_NE(run.m_strErr, "") << "a failure must say why";
}

const CFailureCase kFailureCases[] = {
    {"NothingListeningFast", {"--counts", "--format", "tsv", "comp"}, true, 1},
    {"NothingListeningEstimated", {"--estimated", "--format", "tsv", "comp"}, true, 1},
    {"UnknownSortKey", {"--counts", "--format", "tsv", "--sort", "size", "comp"}, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Inn, CFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

} // namespace
