// kestrum-find: one group search from the command line, over the desktop program's
// connection and search code and with its settings.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "cli/FindOptions.h"
#include "cli/FindSetup.h"
#include "kestrum/ResultWriter.h"
#include "kestrum/TerminalText.h"
#include "nntp/Connection.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"
#include "nntp/Session.h"
#include "kestrum/Settings.h"
#include "kit/sys/AppNames.h"
#include "kit/sys/AsyncSocket.h"
#include "kit/sys/BulkMemory.h"
#include "kit/sys/Console.h"

namespace {

enum : int { EXIT_SEARCHED = 0, EXIT_SERVER = 1, EXIT_USAGE = 2, EXIT_REFUSED = 3, EXIT_LOGIN = 4 };

// What the rows may take before the search is stopped: with the line and listing limits of
// the connection, this keeps the whole program under 300 MB whatever a server sends (a real
// server's 1,000,000 groups take about 100 MB by this count). Each row is counted as its
// name's bytes and ROW_COST: its record, its place in the sorted order, and the sort's
// scratch space.
constexpr std::size_t MAX_HELD = 160u * 1024 * 1024;
constexpr std::size_t ROW_COST = 64;
// The rows' first block: one large page (kit/sys/BulkMemory.h).
constexpr std::size_t BULK_BLOCK = 2u * 1024 * 1024;

// Collects the rows; on a terminal, shows how many have arrived while a long search runs.
class CCollectingSink : public CResultSink {
public:
    CCollectingSink(CGroupRows& rows, bool bShowProgress)
        : m_rows(rows), m_bShowProgress(bShowProgress), m_lastShown(std::chrono::steady_clock::now()),
          m_lastLook(m_lastShown)
    {
    }

    // Rows the server would not count: json marks them.
    void AddUncounted(std::string_view name) override
    {
        m_notCounted.emplace(name);
        AddResult(name, 0);
    }

    const CNameSet& NotCounted() const { return m_notCounted; }

    void AddResult(std::string_view name, std::int64_t nCount) override
    {
        m_rows.Add(name, nCount);
        // The name's bytes, the record, its place in the sorted order and the sort's scratch.
        m_nHeld += name.size() + ROW_COST;
        if (m_bShowProgress)
            ShowProgress();
    }

    bool IsFull() const override { return m_nHeld > MAX_HELD; }

    void ClearProgress()
    {
        if (m_bShown)
            std::fputs("\r\033[K", stderr);
        m_bShown = false;
    }

private:
    // The estimated way, one GROUP a round trip, may take a second for a row: the clock is
    // asked at every row while rows come slowly. The rows of a fast listing come far faster
    // than the line could change (it changes every 100 ms at most), and asking the clock at
    // each would cost a tenth of the listing's time: while they come within a millisecond of
    // each look, the looks are spaced out, up to one in 64 rows. A search done within 100 ms
    // shows no line at all.
    void ShowProgress()
    {
        if (++m_nSinceLook < m_nLookEvery)
            return;
        m_nSinceLook = 0;
        const auto now = std::chrono::steady_clock::now();
        const bool bQuick = now - m_lastLook < std::chrono::milliseconds(1);
        m_nLookEvery = bQuick ? std::min<std::size_t>(m_nLookEvery * 2, 64) : 1;
        m_lastLook = now;
        if (now - m_lastShown < std::chrono::milliseconds(100))
            return;
        std::fprintf(stderr, "\r%zu groups received...", m_rows.Size());
        m_bShown = true;
        m_lastShown = now;
    }

    CGroupRows& m_rows;
    CNameSet m_notCounted;
    bool m_bShowProgress;
    std::size_t m_nHeld = 0;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_lastShown;
    std::chrono::steady_clock::time_point m_lastLook;
    std::size_t m_nLookEvery = 1; // rows from one look at the clock to the next
    std::size_t m_nSinceLook = 0;
};

// One message on standard error. Messages quote the server's lines and names from the
// profile, so control bytes in them are shown escaped, wherever the messages go.
void Complain(const std::string& strMessage)
{
    std::cerr << "kestrum-find: " << EscapeForTerminal(strMessage) << "\n";
}

int UsageError(const std::string& strMessage)
{
    Complain(strMessage);
    std::cerr << "Try 'kestrum-find --help'.\n";
    return EXIT_USAGE;
}

std::string Trimmed(std::string str)
{
    while (!str.empty() && (str.back() == '\r' || str.back() == '\n'))
        str.pop_back();
    return str;
}

std::string DescribeSocketError(int nError)
{
    switch (nError) {
    case WSAEWOULDBLOCK: return "no answer in time";
    case WSAECONNREFUSED: return "connection refused";
    case WSAEINVAL: return "host not found";
    case WSAETIMEDOUT: return "connection timed out";
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH: return "no route to host";
    case WSAECONNRESET: return "connection reset";
    case 0: return "connection closed";
    default: return "socket error";
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetStdoutBinary(); // standard output's bytes are the same on every platform
    const CParseResult parsed = ParseFindOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.m_strError.empty())
        return UsageError(parsed.m_strError);
    const CFindOptions& options = parsed.m_options;
    if (options.m_bHelp) {
        std::cout << FindUsage();
        return EXIT_SEARCHED;
    }
    if (options.m_bVersion) {
        std::cout << "kestrum-find 1.0\n";
        return EXIT_SEARCHED;
    }

    CSettings settings;
    if (options.m_strProfile)
        settings.LoadSettings(*options.m_strProfile);
    else
        settings.LoadSettings(GetProfilePath("kestrum"), GetOldProfilePath("kestrum"));
    if (options.m_strServer)
        settings.m_strServer = *options.m_strServer;
    if (options.m_nPort)
        settings.m_nPort = *options.m_nPort;
    if (options.m_nTimeout)
        settings.m_nTimeout = *options.m_nTimeout;
    if (options.m_bFast)
        settings.m_bFast = *options.m_bFast ? TRUE : FALSE;
    const CServerChoice server = ChooseServer(options.m_strServer, std::getenv("NNTPSERVER"), settings.m_strServer,
                                              "/etc/nntpserver");
    settings.m_strServer = server.m_strHost;
    if (server.m_nPort && !options.m_nPort)
        settings.m_nPort = *server.m_nPort;
    if (settings.m_strServer.empty())
        return UsageError("no news server given: use --server HOST, set NNTPSERVER (or set one in Kestrum's Setup)");
    ApplyConnectionOptions(options, settings);

    // Ctrl+C ends the search at once, wherever it is, with no rows printed; it leaves the
    // terminal on an empty line, without the progress line.
    const bool bErrorTerminal = IsStderrTerminal();
    EndOnInterrupt(bErrorTerminal);

    if (!AfxSocketInit()) {
        Complain("the socket layer could not be started");
        return EXIT_SERVER;
    }

    const std::string strWhere = settings.m_strServer + ":" + std::to_string(settings.m_nPort & 0xFFFF);
    CSession session;
    CConnection& connection = session.Connection();
    if (options.m_nMaxTime)
        connection.SetDeadline(CConnection::Clock::now() + std::chrono::milliseconds(*options.m_nMaxTime));
    const auto strTimeUp = [&] {
        char szSeconds[32];
        std::snprintf(szSeconds, sizeof szSeconds, "%g", static_cast<double>(options.m_nMaxTime.value_or(0)) / 1000);
        return std::string("gave up on ") + strWhere + " after " + szSeconds + " s (--max-time)";
    };
    // --cafile, else the CA file Setup names for the desktop program.
    session.SetSecurity(static_cast<ESecurity>(settings.m_nSecurity),
                        CTlsOptions{options.m_strCaFile.empty() ? settings.m_strCaFile : options.m_strCaFile});
    std::string strNetrcWarning;
    // A user named by --user or Setup logs in at connect; one only ~/.netrc names, when the
    // server asks (480): an entry for the host is no reason to log in where nobody asks.
    const bool bUserNamed = !settings.m_strUser.empty();
    const std::string strUser = bUserNamed ? settings.m_strUser : NetrcUser(settings.m_strServer, strNetrcWarning);
    session.SetLogin(strUser, MakePasswordSupplier(settings.m_strServer, strNetrcWarning),
                     settings.m_bPlainLogin != FALSE, bUserNamed ? ELoginTime::AtConnect : ELoginTime::WhenAsked);
    const auto warnNetrc = [&] {
        if (!strNetrcWarning.empty())
            Complain(strNetrcWarning);
        strNetrcWarning.clear();
    };
    CConnectResult connected;
    const auto connect = [&] {
        connected = session.Connect(settings.m_strServer, settings.m_nPort, settings.m_nTimeout);
    };
    connect();
    warnNetrc();
    if (connected.m_eFailure == EConnectFailure::HostNotFound) {
        Complain(settings.m_strServer + ": host not found (error " + std::to_string(connected.m_nGreetingError) + ")");
        return EXIT_SERVER;
    }
    if (connected.m_eFailure == EConnectFailure::Tls || connected.m_eFailure == EConnectFailure::NoStartTls) {
        Complain(strWhere + ": " + connected.m_strFailure);
        return EXIT_SERVER;
    }
    if (connected.m_eFailure == EConnectFailure::Login) {
        Complain(strWhere + ": " + connected.m_strFailure);
        session.Quit();
        return EXIT_LOGIN;
    }
    if (!connected.m_bGreeting) {
        if (connection.LastReadError() == EReadError::TimeUp)
            Complain(strTimeUp() + ", waiting for the greeting");
        else
            Complain("no greeting from " + strWhere + " (" + DescribeSocketError(connected.m_nGreetingError) +
                     ", error " + std::to_string(connected.m_nGreetingError) + ")");
        return EXIT_SERVER;
    }
    if (connected.m_strGreeting[0] == '4' || connected.m_strGreeting[0] == '5') {
        Complain(strWhere + " turned the connection away: " + Trimmed(connected.m_strGreeting));
        return EXIT_SERVER;
    }

    if (options.m_bVerbose) {
        Complain("connected to " + strWhere + (connection.IsTls() ? " with TLS, certificate checked" : " without TLS") +
                 (session.GetUser().empty() ? "" : ", user " + session.GetUser()) +
                 (session.GetUser().empty() || bUserNamed ? "" : " (from .netrc) when the server asks"));
        const CCapabilities& capabilities = session.GetCapabilities();
        if (capabilities.m_bKnown) {
            std::string strLine = "capabilities: VERSION " + std::to_string(capabilities.m_nVersion) + ", LIST";
            for (const std::string& strKeyword : capabilities.m_listKeywords)
                strLine += ' ' + strKeyword;
            Complain(strLine);
        } else if (!capabilities.m_strRefusal.empty()) {
            Complain("the server does not know CAPABILITIES (" + Trimmed(capabilities.m_strRefusal) + ")");
        } else {
            Complain("the server did not answer CAPABILITIES");
        }
    }

    // In bulk memory: the rows fill it as fast as they arrive. Every block as large as a large
    // page from the start: a large listing then fills large pages only, and a small one
    // touches no more memory than before (untouched pages cost nothing). Freed at the end as
    // a handful of blocks, not record by record.
    CGroupRows rows(GetBulkMemoryResource(), BULK_BLOCK);
    CCollectingSink sink(rows, bErrorTerminal);
    CGroupSearch search(session, connect);
    if (options.m_bFast)
        search.ForceWay();
    // Descriptions: those of the rows, or with --in-descriptions what the search matched too.
    CGroupDescriptions descriptions;
    const CSearchOutcome outcome =
        options.m_bInDescriptions
            ? search.RunInDescriptions(options.m_strText, settings.m_bFast != 0, sink, descriptions)
            : search.Run(options.m_strText, settings.m_bFast != 0, sink);
    sink.ClearProgress();
    warnNetrc();
    if (options.m_bVerbose && outcome.m_eOutcome != ESearchOutcome::BadText &&
        outcome.m_eOutcome != ESearchOutcome::NoConnection)
        Complain(DescribeSearchWay(outcome));
    if (outcome.m_eLogin != ELoginResult::Done) {
        Complain(strWhere + ": " + DescribeLogin(outcome.m_eLogin, session.GetLoginReply()) +
                 (outcome.m_eLogin == ELoginResult::NoUser ? " (use --user NAME)" : ""));
        session.Quit();
        return EXIT_LOGIN;
    }

    switch (outcome.m_eOutcome) {
    case ESearchOutcome::Done:
        if (outcome.m_nNotCounted > 0)
            Complain(DescribeNotCounted(outcome));
        break;
    case ESearchOutcome::Refused:
        Complain("the server refused the search: " + Trimmed(outcome.m_strStatus));
        if (outcome.m_bFast)
            std::cerr << "(a server without LIST COUNTS can be searched with --estimated)\n";
        session.Quit();
        return EXIT_REFUSED;
    case ESearchOutcome::BadText:
        return UsageError(BAD_TEXT_MESSAGE);
    case ESearchOutcome::BadPattern:
        return UsageError(DescribePatternError(outcome.m_ePattern));
    case ESearchOutcome::NoConnection:
        Complain("lost the connection to " + strWhere + " before the search");
        return EXIT_SERVER;
    case ESearchOutcome::TimeUp:
        Complain(strTimeUp());
        return EXIT_SERVER;
    default: // no rows are printed: a partial list must not pass for the answer
        Complain(strWhere + ": " + DescribeOutcome(outcome));
        return EXIT_SERVER;
    }

    // Descriptions are an addition to the rows: without them the rows are shown all the same,
    // and standard error says why.
    const auto noDescriptions = [](const std::string& strWhy) { Complain("descriptions not available: " + strWhy); };
    if (options.m_bInDescriptions && !outcome.m_strNoDescriptions.empty())
        noDescriptions(Trimmed(outcome.m_strNoDescriptions));
    if (options.m_bDescriptions && !options.m_bInDescriptions && !rows.Empty()) {
        const CSearchOutcome described = search.ReadDescriptions(options.m_strText, descriptions);
        if (described.m_eOutcome != ESearchOutcome::Done) {
            descriptions.Clear(); // some descriptions must not pass for all of them
            noDescriptions(described.m_eOutcome == ESearchOutcome::Refused ? Trimmed(described.m_strStatus)
                                                                           : DescribeOutcome(described));
        }
    }

    // The server ends the session while the rows are sorted and written; its reply to QUIT
    // is taken at the end if it has come, never waited for.
    session.SendQuit();

    SortState state;
    state.m_nSortColumn = options.m_bSortByName ? 0 : 1;
    state.m_bSortFlag = options.m_bReverse ? 0 : 1;
    rows.Sort(state);

    const EOutputFormat eFormat =
        options.m_eFormat ? *options.m_eFormat : (IsStdoutTerminal() ? EOutputFormat::Table : EOutputFormat::Tsv);
    std::ios::sync_with_stdio(false);
    WriteResults(std::cout, rows, eFormat, &sink.NotCounted(), options.m_bDescriptions ? &descriptions : nullptr);
    std::cout.flush();
    const int nWriteError = errno;
    session.Quit(0);
    // A reader that has read enough (| head) closes the pipe: that ends us quietly, as it
    // ends grep and ls.
    if (!std::cout && nWriteError == EPIPE)
        return EXIT_SEARCHED;
    if (!std::cout) {
        std::cerr << "kestrum-find: could not write the results\n";
        return EXIT_SERVER;
    }
    return EXIT_SEARCHED;
}
