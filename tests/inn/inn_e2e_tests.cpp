// kestrum-find, run as its own process, against the real INN server of the CTest fixture
// "inn" (groups.tsv). The reference for every search is the server's own listing for the
// same text, read here over a plain socket: LIST COUNTS for the fast way, LIST NEWSGROUPS
// plus one GROUP per name for the estimated way.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kInnPort = KESTRUM_INN_PORT;
// Never present, so the desktop program's settings of whoever runs the tests stay out.
constexpr const char* kNoProfile = "/nonexistent/kestrum-e2e.ini";

struct SGroupRow {
    std::string m_strName;
    std::int64_t m_nCount = 0;

    auto operator<=>(const SGroupRow&) const = default;
};

void PrintTo(const SGroupRow& row, std::ostream* pOut)
{
    *pOut << row.m_strName << '=' << row.m_nCount;
}

std::vector<SGroupRow> Sorted(std::vector<SGroupRow> vecRows)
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
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        if (m_nSocket < 0)
            throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
        // A server that stops answering fails the test instead of hanging it.
        timeval tv {10, 0};
        setsockopt(m_nSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(nPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot reach the INN server on port " + std::to_string(nPort)
                                     + ": " + std::strerror(errno));
        ExpectStatus(ReadLine(), "200");
        ExpectStatus(Command("MODE READER"), "200");
    }
    CNntpClient(const CNntpClient&) = delete;
    CNntpClient& operator=(const CNntpClient&) = delete;
    ~CNntpClient() { close(m_nSocket); }

    // Sends one command line, returns the status line.
    std::string Command(const std::string& strCommand)
    {
        std::string strLine = strCommand + "\r\n";
        if (send(m_nSocket, strLine.data(), strLine.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(strLine.size()))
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
            ssize_t nRead = recv(m_nSocket, buf, sizeof buf, 0);
            if (nRead <= 0)
                throw std::runtime_error("the server closed the connection or went silent");
            m_strBuffer.append(buf, static_cast<std::size_t>(nRead));
        }
        std::string strLine = m_strBuffer.substr(0, nEnd);
        m_strBuffer.erase(0, nEnd + 2);
        return strLine;
    }

    int m_nSocket = -1;
    std::string m_strBuffer;
};

// The fast way, as the server sees it: each LIST COUNTS line is "name high low count flag".
std::vector<SGroupRow> ServerCounts(const std::string& strText)
{
    CNntpClient client(kInnPort);
    CNntpClient::ExpectStatus(client.Command("LIST COUNTS *" + strText + "*"), "215");
    std::vector<SGroupRow> vecRows;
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
std::vector<SGroupRow> ServerEstimates(const std::string& strText)
{
    CNntpClient client(kInnPort);
    CNntpClient::ExpectStatus(client.Command("LIST NEWSGROUPS *" + strText + "*"), "215");
    std::vector<SGroupRow> vecRows;
    for (const std::string& strLine : client.ReadListing())
        vecRows.push_back({SplitWords(strLine).at(0), 0});
    for (SGroupRow& row : vecRows) {
        std::string strReply = client.Command("GROUP " + row.m_strName);
        CNntpClient::ExpectStatus(strReply, "211");
        row.m_nCount = ParseCount(SplitWords(strReply).at(1), strReply);
    }
    return vecRows;
}

// A port on which nothing listens: bound once by the system's choice, then released.
int FreePort()
{
    int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof addr;
    if (nSocket < 0 || bind(nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || getsockname(nSocket, reinterpret_cast<sockaddr*>(&addr), &nLength) != 0)
        throw std::runtime_error("cannot find a free port");
    close(nSocket);
    return ntohs(addr.sin_port);
}

struct SRunResult {
    int m_nExit = -1; // the exit status, or 128 + signal number
    std::string m_strOut;
    std::string m_strErr;
};

// Runs kestrum-find against 127.0.0.1:nPort with the given further arguments.
SRunResult RunFind(const std::vector<std::string>& vecMore, int nPort = kInnPort)
{
    std::vector<std::string> vecArgs {KESTRUM_FIND_PATH, "--server", "127.0.0.1", "--port",
                                      std::to_string(nPort), "--timeout", "10000",
                                      "--profile", kNoProfile};
    vecArgs.insert(vecArgs.end(), vecMore.begin(), vecMore.end());
    std::vector<char*> vecArgv;
    for (std::string& strArg : vecArgs)
        vecArgv.push_back(strArg.data());
    vecArgv.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int nNull = open("/dev/null", O_RDONLY);
        dup2(nNull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(vecArgv[0], vecArgv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);

    // Both pipes at once: a full stderr pipe must not stall the program while we wait on
    // stdout.
    SRunResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* pTarget[2] = {&result.m_strOut, &result.m_strErr};
    int nOpen = 2;
    while (nOpen > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[65536];
            ssize_t nRead = read(fds[i].fd, buf, sizeof buf);
            if (nRead > 0) {
                pTarget[i]->append(buf, static_cast<std::size_t>(nRead));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --nOpen;
            }
        }
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    result.m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    return result;
}

// --format tsv: exactly "NAME<TAB>COUNT" per line, nothing else.
std::vector<SGroupRow> ParseTsv(const std::string& strOut)
{
    std::vector<SGroupRow> vecRows;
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
std::vector<SGroupRow> ParseJsonLoosely(const std::string& strOut)
{
    static const std::regex reObject(R"re(\{[^{}]*\})re");
    static const std::regex reGroup(R"re("group"\s*:\s*"([^"\\]*)")re");
    static const std::regex reCount(R"re("count"\s*:\s*([0-9]+))re");
    std::vector<SGroupRow> vecRows;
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

struct SSearchCase {
    const char* m_pszName;
    const char* m_pszText;
    bool m_bFast;
    // How many rows groups.tsv gives: an empty or stale reference would make the
    // comparison prove nothing.
    std::size_t m_nRows;
};

// Cases print as their names, in test listings too.
void PrintTo(const SSearchCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class CSearchTest : public ::testing::TestWithParam<SSearchCase> {};

TEST_P(CSearchTest, RowsEqualTheServersListingHighestCountFirst)
{
    const SSearchCase& test = GetParam();
    std::vector<SGroupRow> vecExpected = test.m_bFast ? ServerCounts(test.m_pszText)
                                                      : ServerEstimates(test.m_pszText);
    ASSERT_EQ(vecExpected.size(), test.m_nRows) << "the server does not hold the groups of groups.tsv";

    SRunResult run = RunFind({test.m_bFast ? "--counts" : "--estimated", "--format", "tsv", test.m_pszText});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::vector<SGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(vecExpected));
    EXPECT_TRUE(std::is_sorted(vecRows.begin(), vecRows.end(),
                               [](const SGroupRow& a, const SGroupRow& b) { return a.m_nCount > b.m_nCount; }))
        << ::testing::PrintToString(vecRows);
}

// "" is every group, control and junk included; comp.lang.undescribed has no description,
// so the estimated way never sees it; Case and case are different groups to INN.
const SSearchCase kSearchCases[] = {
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

bool CountDown(const SGroupRow& a, const SGroupRow& b) { return a.m_nCount >= b.m_nCount; }
bool CountUp(const SGroupRow& a, const SGroupRow& b) { return a.m_nCount <= b.m_nCount; }
// std::string compares bytes as unsigned char: "Alt.Case" < "alt.binaries.test".
bool NameUp(const SGroupRow& a, const SGroupRow& b) { return a.m_strName < b.m_strName; }
bool NameDown(const SGroupRow& a, const SGroupRow& b) { return a.m_strName > b.m_strName; }

struct SOrderCase {
    const char* m_pszName;
    std::vector<std::string> m_vecArgs;
    bool (*m_pfnInOrder)(const SGroupRow&, const SGroupRow&); // holds for every neighbour pair
};

void PrintTo(const SOrderCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class COrderTest : public ::testing::TestWithParam<SOrderCase> {};

TEST_P(COrderTest, EveryGroupInOrder)
{
    const SOrderCase& test = GetParam();
    std::vector<std::string> vecArgs {"--counts", "--format", "tsv"};
    vecArgs.insert(vecArgs.end(), test.m_vecArgs.begin(), test.m_vecArgs.end());
    vecArgs.push_back("");
    SRunResult run = RunFind(vecArgs);
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::vector<SGroupRow> vecRows = ParseTsv(run.m_strOut);
    EXPECT_EQ(Sorted(vecRows), Sorted(ServerCounts("")));
    for (std::size_t i = 1; i < vecRows.size(); ++i)
        EXPECT_TRUE(test.m_pfnInOrder(vecRows[i - 1], vecRows[i]))
            << "row " << i - 1 << " " << ::testing::PrintToString(vecRows[i - 1]) << " before "
            << ::testing::PrintToString(vecRows[i]);
}

const SOrderCase kOrderCases[] = {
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
    SRunResult run = RunFind({"--counts", "--format", "json", ""});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(Sorted(ParseJsonLoosely(run.m_strOut)), Sorted(ServerCounts(""))) << run.m_strOut;
}

struct SFailureCase {
    const char* m_pszName;
    std::vector<std::string> m_vecArgs;
    bool m_bNoServer; // point the program at a port where nothing listens
    int m_nExit;
};

void PrintTo(const SFailureCase& test, std::ostream* pOut) { *pOut << test.m_pszName; }

class CFailureTest : public ::testing::TestWithParam<SFailureCase> {};

TEST_P(CFailureTest, ExitStatusAndNoRows)
{
    const SFailureCase& test = GetParam();
    SRunResult run = RunFind(test.m_vecArgs, test.m_bNoServer ? FreePort() : kInnPort);
    EXPECT_EQ(run.m_nExit, test.m_nExit) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_NE(run.m_strErr, "") << "a failure must say why";
}

const SFailureCase kFailureCases[] = {
    {"NothingListeningFast", {"--counts", "--format", "tsv", "comp"}, true, 1},
    {"NothingListeningEstimated", {"--estimated", "--format", "tsv", "comp"}, true, 1},
    {"UnknownSortKey", {"--counts", "--format", "tsv", "--sort", "size", "comp"}, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Inn, CFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

} // namespace
