#include "kestrum/AnswerText.h"

std::string SearchWayAnswer(const CSearchOutcome& outcome)
{
    std::string strText = std::to_string(outcome.m_nRows) + (outcome.m_nRows == 1 ? " group, " : " groups, ");
    if (outcome.m_bFast)
        return strText + "fast count (LIST COUNTS)";
    if (outcome.m_eWhy == ESearchWayReason::Fallback)
        return strText + "estimated: LIST COUNTS refused";
    return strText + "estimated (LIST NEWSGROUPS, GROUP)";
}
