#include "kestrum/AnswerText.h"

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
