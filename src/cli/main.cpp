// kestrum-find: one group search from the command line, over the desktop program's
// connection and search code and with its settings.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "cli/FindOptions.h"
#include "cli/FindSetup.h"
#include "cli/ResultWriter.h"
#include "nntp/Connection.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"
#include "nntp/GroupSearch.h"
#include "kestrum/Settings.h"
#include "kit/AppNames.h"
#include "kit/AsyncSocket.h"
#include "kit/Console.h"

namespace {

enum : int { EXIT_SEARCHED = 0, EXIT_SERVER = 1, EXIT_USAGE = 2, EXIT_REFUSED = 3, EXIT_LOGIN = 4 };

// Collects the rows; on a terminal, shows how many have arrived while a long listing runs.
class CCollectingSink : public CResultSink {
public:
    CCollectingSink(CGroupRows& rows, bool bShowProgress) : m_rows(rows), m_bShowProgress(bShowProgress) {}

    void AddResult(const std::string& strName, std::int64_t nCount) override
    {
        m_rows.Add(strName, nCount);
        if (m_bShowProgress && m_rows.Size() % 1000 == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - m_lastShown >= std::chrono::milliseconds(100)) {
                std::fprintf(stderr, "\r%zu groups received...", m_rows.Size());
                m_bShown = true;
                m_lastShown = now;
            }
        }
    }

    void ClearProgress()
    {
        if (m_bShown)
            std::fputs("\r\033[K", stderr);
        m_bShown = false;
    }

private:
    CGroupRows& m_rows;
    bool m_bShowProgress;
    bool m_bShown = false;
    std::chrono::steady_clock::time_point m_lastShown{};
};

int UsageError(const std::string& strMessage)
{
    std::cerr << "kestrum-find: " << strMessage << "\nTry 'kestrum-find --help'.\n";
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
    settings.m_strServer = ChooseServer(options.m_strServer, std::getenv("NNTPSERVER"), settings.m_strServer,
                                        "/etc/nntpserver");
    if (settings.m_strServer.empty())
        return UsageError("no news server given: use --server HOST, set NNTPSERVER (or set one in Kestrum's Setup)");
    ApplyConnectionOptions(options, settings);

    if (!AfxSocketInit()) {
        std::cerr << "kestrum-find: the socket layer could not be started\n";
        return EXIT_SERVER;
    }

    const std::string strWhere = settings.m_strServer + ":" + std::to_string(settings.m_nPort & 0xFFFF);
    CConnection connection;
    connection.SetSecurity(static_cast<ESecurity>(settings.m_nSecurity), CTlsOptions{options.m_strCaFile});
    std::string strNetrcWarning;
    const std::string strUser = settings.m_strUser.empty() ? NetrcUser(settings.m_strServer) : settings.m_strUser;
    connection.SetLogin(strUser, MakePasswordSupplier(settings.m_strServer, strNetrcWarning),
                        settings.m_bPlainLogin != FALSE);
    const auto warnNetrc = [&] {
        if (!strNetrcWarning.empty())
            std::cerr << "kestrum-find: " << strNetrcWarning << "\n";
        strNetrcWarning.clear();
    };
    CConnectResult connected;
    const auto connect = [&] {
        connected = connection.Connect(settings.m_strServer, settings.m_nPort, settings.m_nTimeout);
    };
    connect();
    warnNetrc();
    if (connected.m_eFailure == EConnectFailure::HostNotFound) {
        std::cerr << "kestrum-find: " << settings.m_strServer << ": host not found (error "
                  << connected.m_nGreetingError << ")\n";
        return EXIT_SERVER;
    }
    if (connected.m_eFailure == EConnectFailure::Tls || connected.m_eFailure == EConnectFailure::NoStartTls) {
        std::cerr << "kestrum-find: " << strWhere << ": " << connected.m_strFailure << "\n";
        return EXIT_SERVER;
    }
    if (connected.m_eFailure == EConnectFailure::Login) {
        std::cerr << "kestrum-find: " << strWhere << ": " << connected.m_strFailure << "\n";
        connection.Quit();
        return EXIT_LOGIN;
    }
    if (!connected.m_bGreeting) {
        std::cerr << "kestrum-find: no greeting from " << strWhere << " ("
                  << DescribeSocketError(connected.m_nGreetingError) << ", error "
                  << connected.m_nGreetingError << ")\n";
        return EXIT_SERVER;
    }
    if (connected.m_strGreeting[0] == '4' || connected.m_strGreeting[0] == '5') {
        std::cerr << "kestrum-find: " << strWhere << " turned the connection away: "
                  << Trimmed(connected.m_strGreeting) << "\n";
        return EXIT_SERVER;
    }

    if (options.m_bVerbose) {
        std::cerr << "kestrum-find: connected to " << strWhere
                  << (connection.IsTls() ? " with TLS, certificate checked" : " without TLS")
                  << (connection.GetUser().empty() ? "" : ", user " + connection.GetUser()) << "\n";
        const CCapabilities& capabilities = connection.GetCapabilities();
        if (capabilities.m_bKnown) {
            std::cerr << "kestrum-find: capabilities: VERSION " << capabilities.m_nVersion << ", LIST";
            for (const std::string& strKeyword : capabilities.m_listKeywords)
                std::cerr << ' ' << strKeyword;
            std::cerr << "\n";
        } else {
            std::cerr << "kestrum-find: the server did not answer CAPABILITIES\n";
        }
    }

    // NOTE: never freed: the end of the process gives the memory back faster than a million
    // records released one by one.
    CGroupRows& rows = *new CGroupRows;
    CCollectingSink sink(rows, IsStderrTerminal());
    CGroupSearch search(connection, connect);
    if (options.m_bFast)
        search.ForceWay();
    const CSearchOutcome outcome = search.Run(options.m_strText, settings.m_bFast != 0, sink);
    sink.ClearProgress();
    warnNetrc();
    if (options.m_bVerbose && outcome.m_eOutcome != ESearchOutcome::BadText &&
        outcome.m_eOutcome != ESearchOutcome::NoConnection)
        std::cerr << "kestrum-find: " << DescribeSearchWay(outcome) << "\n";
    if (outcome.m_eLogin != ELoginResult::Done) {
        std::cerr << "kestrum-find: " << strWhere << ": " << DescribeLogin(outcome.m_eLogin, connection.GetLoginReply())
                  << (outcome.m_eLogin == ELoginResult::NoUser ? " (use --user NAME)" : "") << "\n";
        connection.Quit();
        return EXIT_LOGIN;
    }

    switch (outcome.m_eOutcome) {
    case ESearchOutcome::Done:
        break;
    case ESearchOutcome::Refused:
        std::cerr << "kestrum-find: the server refused the search: " << Trimmed(outcome.m_strStatus) << "\n";
        if (outcome.m_bFast)
            std::cerr << "(a server without LIST COUNTS can be searched with --estimated)\n";
        connection.Quit();
        return EXIT_REFUSED;
    case ESearchOutcome::BadText:
        return UsageError(BAD_TEXT_MESSAGE);
    case ESearchOutcome::NoConnection:
        std::cerr << "kestrum-find: lost the connection to " << strWhere << " before the search\n";
        return EXIT_SERVER;
    case ESearchOutcome::Cut:
        std::cerr << "kestrum-find: " << strWhere << " broke off the listing after "
                  << rows.Size() << " groups (closed or silent for "
                  << CConnection::READ_TIMEOUT / 1000 << " s)\n";
        return EXIT_SERVER;
    }

    connection.Quit(); // the server ends the session cleanly

    SortState state;
    state.m_nSortColumn = options.m_bSortByName ? 0 : 1;
    state.m_bSortFlag = options.m_bReverse ? 0 : 1;
    rows.Sort(state);

    const EOutputFormat eFormat =
        options.m_eFormat ? *options.m_eFormat : (IsStdoutTerminal() ? EOutputFormat::Table : EOutputFormat::Tsv);
    std::ios::sync_with_stdio(false);
    WriteResults(std::cout, rows, eFormat);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "kestrum-find: could not write the results\n";
        return EXIT_SERVER;
    }
    return EXIT_SEARCHED;
}
