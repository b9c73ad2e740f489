#include "kestrum/AnswerText.h"

#include <algorithm>

#include "nntp/SearchOutcomeText.h"

std::string SearchWayAnswer(const CSearchOutcome& outcome)
{
    std::string strText = std::to_string(outcome.m_nRows) + (outcome.m_nRows == 1 ? " group, " : " groups, ");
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
    if (nGroups == 0)
        return GroupsText(nRows) + " so far";
    // The GROUP under way: the next one after the counts received.
    return "GROUP " + ThousandsText(std::min(nRows + 1, nGroups)) + " of " + ThousandsText(nGroups);
}

std::string ConnectingAnswer(const std::string& strServer, int nPort)
{
    // An IPv6 address in brackets, so its colons are not taken for the port's.
    const bool bV6 = strServer.find(':') != std::string::npos;
    return "connecting to " + (bV6 ? "[" + strServer + "]" : strServer) + ":" + std::to_string(nPort) +
           "\x85"; // the ellipsis of Windows-1252
}

std::string FilterCountText(std::size_t nShown, std::size_t nAll)
{
    return ThousandsText(nShown) + " of " + ThousandsText(nAll);
}
