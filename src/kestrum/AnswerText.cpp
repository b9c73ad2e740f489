/*
 * Builds the short status lines for connecting, searching and filtering from results passed in by
 * the caller. The functions hold no state and do no input or output. Lines that name a server with
 * its port get that part from ServerAndPort, so an address looks the same in each.
 */
#include "kestrum/AnswerText.h"

#include <algorithm>

#include "nntp/SearchOutcomeText.h"

std::string SearchWayAnswer(const CSearchOutcome& outcome)
{
    std::string strText = std::to_string(outcome.m_nRows) + (outcome.m_nRows == 1 ? " group, " : " groups, ");
    // The order matters: a fallback is reported as such before the source of the names is looked
    // at, so its text does not say which list they came from.
    if (outcome.m_bFast)
        strText += "fast count (LIST COUNTS)";
    else if (outcome.m_eWhy == ESearchWayReason::Fallback)
        strText += "estimated: LIST COUNTS refused";
    else if (outcome.m_bNamesFromNewsgroups)
        strText += "estimated (LIST NEWSGROUPS, GROUP)";
    else
        strText += "estimated (LIST ACTIVE, GROUP)";
    // Rows the server would not count show 0: the answer says so, quoting its first reply.
    if (outcome.m_nNotCounted > 0)
        strText += "; " + DescribeNotCounted(outcome);
    return strText;
}

std::string SearchProgressAnswer(std::size_t nRows, std::size_t nGroups)
{
    // With no total yet there is nothing to count towards, so only the rows received are shown.
    // Later, min holds the number at the total: after 5,000 of 5,000 it stays there instead of
    // showing 5,001.
    if (nGroups == 0)
        return GroupsText(nRows) + " so far";
    // The GROUP under way: the next one after the counts received.
    return "GROUP " + ThousandsText(std::min(nRows + 1, nGroups)) + " of " + ThousandsText(nGroups);
}

std::string ServerAndPort(const std::string& strServer, int nPort)
{
    // A colon in the host is taken as the mark of an IPv6 address: ::1 with port 119 gives
    // [::1]:119.
    const bool bV6 = strServer.find(':') != std::string::npos;
    return (bV6 ? "[" + strServer + "]" : strServer) + ":" + std::to_string(nPort);
}

std::string ConnectingAnswer(const std::string& strServer, int nPort)
{
    return "connecting to " + ServerAndPort(strServer, nPort) + "\x85"; // the ellipsis of Windows-1252
}

std::string ConnectFailureAnswer(const CConnectResult& result, const std::string& strServer, int nPort,
                                 int nTimeout, EReadError eRead)
{
    const std::string strWhere = ServerAndPort(strServer, nPort);
    // A failure with its own kind is answered here; only None goes on to the socket error and then
    // to how the read ended.
    switch (result.m_eFailure) {
    case EConnectFailure::HostNotFound: return "host not found: " + strServer;
    case EConnectFailure::Tls:
        if (result.m_eTlsFailure == ETlsFailure::UnknownIssuer)
            return result.m_strFailure + "; to trust its CA, name the CA's file in Setup (CA file)";
        if (result.m_eTlsFailure == ETlsFailure::CaFile)
            return result.m_strFailure + "; check the CA file in Setup";
        return result.m_strFailure;
    case EConnectFailure::NoStartTls:
    case EConnectFailure::Login: return result.m_strFailure;
    case EConnectFailure::None: break;
    }
    switch (result.m_nGreetingError) {
    case WSAECONNREFUSED: return "connection refused by " + strWhere;
    case WSAETIMEDOUT: return "no connection to " + strWhere + ": timed out";
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH: return "no route to " + strWhere;
    case WSAECONNRESET: return "connection reset by " + strWhere + " before its greeting";
    default: break;
    }
    // Tested before the timeout, so a closed connection is reported as closed even when the socket
    // error is WSAEWOULDBLOCK.
    if (eRead == EReadError::Closed)
        return strWhere + " closed the connection without a greeting";
    // A negative timeout is shown as 0 ms.
    if (eRead == EReadError::Silent || result.m_nGreetingError == WSAEWOULDBLOCK)
        return "no greeting within " + std::to_string(std::max(nTimeout, 0)) + " ms";
    return "no greeting from " + strWhere + " (error " + std::to_string(result.m_nGreetingError) + ")";
}

std::string FilterCountText(std::size_t nShown, std::size_t nAll)
{
    return ThousandsText(nShown) + " of " + ThousandsText(nAll);
}
