// kestrum-find, run as its own process, against every real news server of the tests: INN
// (CTest fixture "inn", tests/inn/groups.tsv), on Linux also leafnode (fixture "leafnode",
// tests/servers/groups.tsv). The reference for every search is the server's own word, read
// here over a plain socket: every name of its LIST ACTIVE that the search text matches
// (matched here, as the wildmat kestrum-find sends), each with the count of the server's own
// GROUP reply. Each server's tests are instantiated under its name (Inn/..., Leafnode/...),
// which is how CMake gives each its fixture.

#include <gtest/gtest.h>

#include "FakeServer.h"
#include "NetrcHome.h"
#include "NntpTestClient.h"
#include "Process.h"
#include "TempDir.h"
#include "TestSocket.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// A real server of the tests, as far as a search needs to know it.
struct CServer {
    const char* m_pszName;
    int m_nPort;
    // The groups the server was started with (NAME<TAB>DESCRIPTION<TAB>ARTICLES[<TAB>GAP]).
    std::string m_strGroupsFile;
    // A login (AUTHINFO USER/PASS) before anything else when not empty; the password is the
    // first line of m_strPasswordFile.
    std::string m_strUser;
    std::string m_strPasswordFile;
    // Whether the server matches a wildmat of several patterns ("*a*,*b*").
    bool m_bCommaLists = true;
};

void PrintTo(const CServer& server, std::ostream* pOut) { *pOut << server.m_pszName; }

const CServer kInn {"Inn", KESTRUM_INN_PORT, KESTRUM_INN_GROUPS, "", ""};
// INN's reader with logins: alice reads every group, over plain text only with --plain-login.
const CServer kInnLogin {"InnLogin", KESTRUM_INN_STARTTLS_PORT, KESTRUM_INN_GROUPS, "alice",
                         KESTRUM_INN_DIR "/tls/alice.password"};
#ifdef KESTRUM_LEAFNODE_PORT
// leafnode 1.12 answers a wildmat with a comma in it with an empty listing.
const CServer kLeafnode {"Leafnode", KESTRUM_LEAFNODE_PORT, KESTRUM_SERVER_GROUPS, "", "", false};
#endif
#ifdef KESTRUM_CYRUS_PORT
// Cyrus answers GROUP (and LIST past a group with articles) only to a reader who has logged in.
const CServer kCyrus {"Cyrus", KESTRUM_CYRUS_PORT, KESTRUM_SERVER_GROUPS, "reader", KESTRUM_CYRUS_DIR "/credentials"};
#endif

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

std::vector<std::string> Split(const std::string& strLine, const char* pszSeparators)
{
    std::vector<std::string> vecWords;
    std::size_t nPos = 0;
    while ((nPos = strLine.find_first_not_of(pszSeparators, nPos)) != std::string::npos) {
        std::size_t nEnd = strLine.find_first_of(pszSeparators, nPos);
        if (nEnd == std::string::npos)
            nEnd = strLine.size();
        vecWords.push_back(strLine.substr(nPos, nEnd - nPos));
        nPos = nEnd;
    }
    return vecWords;
}

std::vector<std::string> SplitWords(const std::string& strLine) { return Split(strLine, " \t"); }

std::int64_t ParseCount(const std::string& strText, const std::string& strContext)
{
    if (strText.empty() || strText.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("not a count in: " + strContext);
    return std::stoll(strText);
}

std::string FirstLine(const std::string& strText)
{
    return strText.substr(0, strText.find_first_of("\r\n"));
}

// The server's test password: the first line of its file, or the word after "password " where
// the file names user and password on lines of their own (scripts/cyrus-server.sh).
std::string ServerPassword(const CServer& server)
{
    const std::string strText = ReadWholeFile(server.m_strPasswordFile);
    const std::size_t nAt = strText.rfind("password ", 0) == 0 ? 0 : strText.find("\npassword ");
    if (nAt == std::string::npos)
        return FirstLine(strText);
    return FirstLine(strText.substr(nAt + (nAt == 0 ? 9 : 10)));
}

// --- the server's own word ----------------------------------------------------------------

// A reader connection, logged in where the server wants it.
class CNntpClient : public CNntpTestClient {
public:
    explicit CNntpClient(const CServer& server) : CNntpTestClient(server.m_nPort, server.m_pszName)
    {
        ExpectStatus(ReadLine(), "20");
        ExpectStatus(Command("MODE READER"), "20");
        if (!server.m_strUser.empty()) {
            ExpectStatus(Command("AUTHINFO USER " + server.m_strUser), "381");
            ExpectStatus(Command("AUTHINFO PASS " + ServerPassword(server)), "281");
        }
    }
};

// Whether strName matches the wildmat pattern strPattern: '*' any run, '?' one UTF-8
// character, every other byte itself. Sets and escapes are refused: no search here uses them.
bool MatchesPattern(std::string_view strPattern, std::string_view strName)
{
    if (strPattern.empty())
        return strName.empty();
    const char c = strPattern.front();
    if (c == '[' || c == '\\')
        throw std::logic_error("the reference matches no sets or escapes");
    if (c == '*') {
        for (std::size_t i = 0; i <= strName.size(); ++i)
            if (MatchesPattern(strPattern.substr(1), strName.substr(i)))
                return true;
        return false;
    }
    if (strName.empty())
        return false;
    if (c == '?') {
        std::size_t nLength = 1; // the lead byte and its continuation bytes
        while (nLength < strName.size() && (static_cast<unsigned char>(strName[nLength]) & 0xC0) == 0x80)
            ++nLength;
        return MatchesPattern(strPattern.substr(1), strName.substr(nLength));
    }
    return c == strName.front() && MatchesPattern(strPattern.substr(1), strName.substr(1));
}

// Whether a group name matches a search text as kestrum-find sends it: each comma-separated
// pattern anywhere in the name (wrapped in '*'), a leading '!' negating it, and as in every
// wildmat the last pattern that matches decides.
bool MatchesText(const std::string& strText, const std::string& strName)
{
    bool bMatch = false;
    std::size_t nPos = 0;
    for (;;) {
        const std::size_t nComma = std::min(strText.find(',', nPos), strText.size());
        std::string_view strPattern = std::string_view(strText).substr(nPos, nComma - nPos);
        const bool bNegated = strPattern.starts_with('!');
        if (bNegated)
            strPattern.remove_prefix(1);
        std::string strWrapped(1, '*');
        strWrapped.append(strPattern).push_back('*');
        if (MatchesPattern(strWrapped, strName))
            bMatch = !bNegated;
        if (nComma == strText.size())
            return bMatch;
        nPos = nComma + 1;
    }
}

// The reference: the names of LIST ACTIVE ("name high low flag" lines) that match strText,
// each with the second word of the server's 211 reply to GROUP.
std::vector<CGroupRow> ServerReference(const CServer& server, const std::string& strText)
{
    CNntpClient client(server);
    CNntpClient::ExpectStatus(client.Command("LIST ACTIVE"), "215");
    std::vector<CGroupRow> vecRows;
    for (const std::string& strLine : client.ReadListing()) {
        const std::vector<std::string> vecWords = SplitWords(strLine);
        if (vecWords.size() != 4)
            throw std::runtime_error("not a LIST ACTIVE line: " + strLine);
        if (MatchesText(strText, vecWords[0]))
            vecRows.push_back({vecWords[0], 0});
    }
    for (CGroupRow& row : vecRows) {
        const std::string strReply = client.Command("GROUP " + row.m_strName);
        CNntpClient::ExpectStatus(strReply, "211 ");
        row.m_nCount = ParseCount(SplitWords(strReply).at(1), strReply);
    }
    return vecRows;
}

// --- kestrum-find -------------------------------------------------------------------------

// Runs kestrum-find against the server with the given further arguments; with the server's
// login, from a home whose private .netrc holds the password.
CProcessResult RunFind(const CServer& server, const std::vector<std::string>& vecMore)
{
    std::vector<std::string> vecArgs {"--server", "127.0.0.1", "--port", std::to_string(server.m_nPort),
                                      "--timeout", "10000", "--profile", kNoProfile};
    CProcessOptions options;
    std::unique_ptr<CNetrcHome> pHome;
    if (!server.m_strUser.empty()) {
        pHome = std::make_unique<CNetrcHome>("machine 127.0.0.1 login " + server.m_strUser + " password "
                                             + ServerPassword(server) + "\n");
        vecArgs.insert(vecArgs.end(), {"--user", server.m_strUser, "--plain-login"});
        options.m_environment = {{"HOME", pHome->Path()}};
        options.m_bNoTerminal = true;
    }
    vecArgs.insert(vecArgs.end(), vecMore.begin(), vecMore.end());
    return RunProcess(KESTRUM_FIND_PATH, vecArgs, options);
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

// --- the server holds its groups ----------------------------------------------------------

struct CGroupLine {
    std::string m_strName;
    std::int64_t m_nArticles = 0;
    std::int64_t m_nGap = 0;
};

std::vector<CGroupLine> ReadGroupsFile(const std::string& strPath)
{
    std::vector<CGroupLine> vecGroups;
    for (const std::string& strLine : Split(LfLineEnds(ReadWholeFile(strPath)), "\n")) {
        if (strLine.starts_with('#') || strLine.find_first_not_of(" \t") == std::string::npos)
            continue;
        // Split keeps no empty fields: an empty description must not shift the columns.
        std::vector<std::string> vecFields;
        for (std::size_t nPos = 0;;) {
            const std::size_t nTab = std::min(strLine.find('\t', nPos), strLine.size());
            vecFields.push_back(strLine.substr(nPos, nTab - nPos));
            if (nTab == strLine.size())
                break;
            nPos = nTab + 1;
        }
        vecFields.resize(4);
        vecGroups.push_back({vecFields[0], vecFields[2].empty() ? 0 : ParseCount(vecFields[2], strLine),
                             vecFields[3].empty() ? 0 : ParseCount(vecFields[3], strLine)});
    }
    if (vecGroups.empty())
        throw std::runtime_error("no groups in " + strPath);
    return vecGroups;
}

class CServerTest : public ::testing::TestWithParam<CServer> {};

// Without this a search whose reference came back short would prove little: every group of
// the file is listed, and each that holds articles holds exactly its number (LISTGROUP), with
// a hole in the numbers where the file asks for a gap.
TEST_P(CServerTest, HoldsEveryGroupOfItsFile)
{
    const CServer& server = GetParam();
    CNntpClient client(server);
    CNntpClient::ExpectStatus(client.Command("LIST ACTIVE"), "215");
    std::vector<std::string> vecListed;
    for (const std::string& strLine : client.ReadListing())
        vecListed.push_back(SplitWords(strLine).at(0));
    std::sort(vecListed.begin(), vecListed.end());
    for (const CGroupLine& group : ReadGroupsFile(server.m_strGroupsFile)) {
        EXPECT_TRUE(std::binary_search(vecListed.begin(), vecListed.end(), group.m_strName)) << group.m_strName;
        if (group.m_nArticles == 0)
            continue; // an empty group may show a placeholder (leafnode)
        CNntpClient::ExpectStatus(client.Command("LISTGROUP " + group.m_strName), "211 ");
        const std::vector<std::string> vecNumbers = client.ReadListing();
        EXPECT_EQ(static_cast<std::int64_t>(vecNumbers.size()), group.m_nArticles) << group.m_strName;
        if (vecNumbers.empty())
            continue;
        const std::int64_t nSpan = ParseCount(vecNumbers.back(), group.m_strName)
                                   - ParseCount(vecNumbers.front(), group.m_strName) + 1;
        EXPECT_EQ(nSpan, group.m_nArticles + group.m_nGap) << group.m_strName << ": numbers from "
                                                            << vecNumbers.front() << " to " << vecNumbers.back();
    }
}

// --- searches: every way, rows equal to the server's own word -----------------------------

struct CTextCase {
    const char* m_pszName;
    const char* m_pszText;
    bool m_bCommaList;
};

void PrintTo(const CTextCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

enum class EWay { Default, Counts, Estimated };

const char* const kWayNames[] = {"Default", "Counts", "Estimated"};

void PrintTo(EWay way, std::ostream* pOut) { *pOut << kWayNames[static_cast<int>(way)]; }

using CSearchParam = std::tuple<CServer, CTextCase, EWay>;

const CTextCase kTextCases[] = {
    {"Linux", "linux", false},
    {"Comp", "comp", false},
    {"Lang", "lang", false},
    {"Everything", "", false},
    // Sent as "*linux*,*comp*": a group holding either.
    {"LinuxOrComp", "linux,comp", true},
    // comp groups without lang in their names.
    {"CompButNotLang", "comp,!*lang*", true},
};

std::string SearchName(const ::testing::TestParamInfo<CSearchParam>& info)
{
    return std::string(std::get<1>(info.param).m_pszName) + "_" + kWayNames[static_cast<int>(std::get<2>(info.param))];
}

class CSearchTest : public ::testing::TestWithParam<CSearchParam> {};

// Without --counts or --estimated the server's CAPABILITIES choose; with --counts a server
// without LIST COUNTS is searched the estimated way. Either way the rows and counts are the
// server's: on INN LIST COUNTS and GROUP give the same counts.
TEST_P(CSearchTest, RowsAndCountsAreTheServersOwn)
{
    const auto& [server, text, way] = GetParam();
    if (text.m_bCommaList && !server.m_bCommaLists) {
        // The server itself lists nothing for such a wildmat, so the rows below show that
        // kestrum-find asked it one pattern at a time. The mark holds only while that is so.
        CNntpClient client(server);
        CNntpClient::ExpectStatus(client.Command("LIST ACTIVE *linux*,*comp*"), "215");
        ASSERT_EQ(client.ReadListing(), std::vector<std::string>()) << server.m_pszName << " now matches comma lists";
    }
    const std::vector<CGroupRow> vecExpected = ServerReference(server, text.m_pszText);
    ASSERT_FALSE(vecExpected.empty()) << "no group of " << server.m_pszName << " matches \"" << text.m_pszText << "\"";

    std::vector<std::string> vecArgs {"--format", "tsv", text.m_pszText};
    if (way == EWay::Counts)
        vecArgs.insert(vecArgs.begin(), "--counts");
    else if (way == EWay::Estimated)
        vecArgs.insert(vecArgs.begin(), "--estimated");
    const CProcessResult run = RunFind(server, vecArgs);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const std::vector<CGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(vecExpected));
    EXPECT_TRUE(std::is_sorted(vecRows.begin(), vecRows.end(),
                               [](const CGroupRow& a, const CGroupRow& b) { return a.m_nCount > b.m_nCount; }))
        << ::testing::PrintToString(vecRows);
}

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

const COrderCase kOrderCases[] = {
    {"SortCount", {"--sort", "count"}, CountDown},
    {"Reverse", {"--reverse"}, CountUp},
    {"SortName", {"--sort", "name"}, NameUp},
    {"SortNameReverse", {"--sort", "name", "--reverse"}, NameDown},
};

void PrintTo(const COrderCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

using COrderParam = std::tuple<CServer, COrderCase>;

class COrderTest : public ::testing::TestWithParam<COrderParam> {};

TEST_P(COrderTest, EveryGroupInOrder)
{
    const auto& [server, order] = GetParam();
    std::vector<std::string> vecArgs {"--format", "tsv"};
    vecArgs.insert(vecArgs.end(), order.m_vecArgs.begin(), order.m_vecArgs.end());
    vecArgs.push_back("");
    const CProcessResult run = RunFind(server, vecArgs);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const std::vector<CGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(ServerReference(server, "")));
    for (std::size_t i = 1; i < vecRows.size(); ++i)
        EXPECT_TRUE(order.m_pfnInOrder(vecRows[i - 1], vecRows[i]))
            << "row " << i - 1 << " " << ::testing::PrintToString(vecRows[i - 1]) << " before "
            << ::testing::PrintToString(vecRows[i]);
}

// --- output formats and failures ----------------------------------------------------------

TEST_P(CServerTest, JsonHoldsEveryGroupWithItsCount)
{
    const CProcessResult run = RunFind(GetParam(), {"--format", "json", ""});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(Sorted(ParseJsonLoosely(run.m_strOut)), Sorted(ServerReference(GetParam(), ""))) << run.m_strOut;
}

// --- descriptions -------------------------------------------------------------------------

// The server's own LIST NEWSGROUPS: each name with the text after the blanks that follow it.
std::map<std::string, std::string> ServerDescriptions(const CServer& server)
{
    CNntpClient client(server);
    CNntpClient::ExpectStatus(client.Command("LIST NEWSGROUPS"), "215");
    std::map<std::string, std::string> descriptions;
    for (const std::string& strLine : client.ReadListing()) {
        const std::size_t nEnd = strLine.find_first_of(" \t");
        const std::size_t nStart = nEnd == std::string::npos ? nEnd : strLine.find_first_not_of(" \t", nEnd);
        const std::string strName = strLine.substr(0, nEnd);
        if (nStart != std::string::npos && !descriptions.contains(strName))
            descriptions[strName] = strLine.substr(nStart);
    }
    return descriptions;
}

std::string AsciiLower(std::string strText)
{
    for (char& c : strText)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return strText;
}

// --format tsv --descriptions: "NAME<TAB>COUNT<TAB>DESCRIPTION" per line.
std::map<std::string, std::string> ParseDescribedTsv(const std::string& strOut)
{
    std::map<std::string, std::string> rows;
    for (const std::string& strLine : Split(strOut, "\n")) {
        const std::size_t nFirst = strLine.find('\t');
        const std::size_t nSecond = nFirst == std::string::npos ? nFirst : strLine.find('\t', nFirst + 1);
        if (nSecond == std::string::npos || strLine.find('\t', nSecond + 1) != std::string::npos)
            throw std::runtime_error("not a NAME<TAB>COUNT<TAB>DESCRIPTION line: \"" + strLine + "\"");
        rows[strLine.substr(0, nFirst)] = strLine.substr(nSecond + 1);
    }
    return rows;
}

// Every row carries the server's own description of its group, or none where it has none.
TEST_P(CServerTest, DescriptionsAreTheServersOwn)
{
    const CServer& server = GetParam();
    const std::map<std::string, std::string> described = ServerDescriptions(server);
    ASSERT_FALSE(described.empty());
    const CProcessResult run = RunFind(server, {"--descriptions", "--format", "tsv", ""});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const std::map<std::string, std::string> rows = ParseDescribedTsv(run.m_strOut);
    EXPECT_EQ(rows.size(), ServerReference(server, "").size());
    std::size_t nDescribed = 0;
    for (const auto& [strName, strDescription] : rows) {
        const auto it = described.find(strName);
        EXPECT_EQ(strDescription, it == described.end() ? "" : it->second) << strName;
        nDescribed += !strDescription.empty();
    }
    EXPECT_GT(nDescribed, 0u);
}

// --in-descriptions: the text anywhere in a name or a description, ignoring case. A text
// that only descriptions hold finds its groups by them alone.
TEST_P(CServerTest, InDescriptionsFindsGroupsByTheirDescriptions)
{
    const CServer& server = GetParam();
    const std::map<std::string, std::string> described = ServerDescriptions(server);
    std::size_t nByDescriptionAlone = 0;
    for (const char* pszText : {"FRAGEN", "PROGRAMMING", "Linux"}) {
        const std::string strLower = AsciiLower(pszText);
        std::vector<std::string> vecExpected;
        for (const CGroupRow& row : ServerReference(server, "")) {
            const auto it = described.find(row.m_strName);
            const bool bByName = AsciiLower(row.m_strName).find(strLower) != std::string::npos;
            const bool bByDescription = it != described.end() && AsciiLower(it->second).find(strLower) != std::string::npos;
            if (bByName || bByDescription)
                vecExpected.push_back(row.m_strName);
            nByDescriptionAlone += bByDescription && !bByName;
        }
        const CProcessResult run = RunFind(server, {"--in-descriptions", "--format", "tsv", pszText});
        ASSERT_EQ(run.m_nExitCode, 0) << pszText << ": " << run.m_strErr;
        std::vector<std::string> vecNames;
        for (const auto& [strName, strDescription] : ParseDescribedTsv(run.m_strOut))
            vecNames.push_back(strName);
        std::sort(vecExpected.begin(), vecExpected.end());
        EXPECT_EQ(vecNames, vecExpected) << pszText;
    }
    EXPECT_GT(nByDescriptionAlone, 0u) << "no text here is found by a description alone";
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
    CServer server = kInn;
    if (test.m_bNoServer)
        server.m_nPort = UnusedPort();
    const CProcessResult run = RunFind(server, test.m_vecArgs);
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

// --- the servers --------------------------------------------------------------------------

// Every test above for one server, named after it.
#define KESTRUM_SERVER_TESTS(server)                                                                      \
    INSTANTIATE_TEST_SUITE_P(server, CServerTest, ::testing::Values(k##server),                          \
                             [](const auto&) { return std::string("All"); });                            \
    INSTANTIATE_TEST_SUITE_P(server, CSearchTest,                                                          \
                             ::testing::Combine(::testing::Values(k##server), ::testing::ValuesIn(kTextCases), \
                                                ::testing::Values(EWay::Default, EWay::Counts, EWay::Estimated)), \
                             SearchName);                                                                 \
    INSTANTIATE_TEST_SUITE_P(server, COrderTest,                                                           \
                             ::testing::Combine(::testing::Values(k##server), ::testing::ValuesIn(kOrderCases)), \
                             [](const auto& info) { return std::string(std::get<1>(info.param).m_pszName); })

KESTRUM_SERVER_TESTS(Inn);
KESTRUM_SERVER_TESTS(InnLogin);
#ifdef KESTRUM_LEAFNODE_PORT
KESTRUM_SERVER_TESTS(Leafnode);
#endif
#ifdef KESTRUM_CYRUS_PORT
KESTRUM_SERVER_TESTS(Cyrus);
#endif

} // namespace
