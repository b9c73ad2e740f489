#include "kestrum/AnswerText.h"

std::string SearchWayAnswer(const CSearchOutcome& outcome)
{
    std::string strText = std::to_string(outcome.m_nRows) + (outcome.m_nRows == 1 ? " Gruppe, " : " Gruppen, ");
    if (outcome.m_bFast)
        return strText + "schnell gez\xE4hlt (LIST COUNTS)";
    if (outcome.m_eWhy == ESearchWayReason::Fallback)
        return strText + "gesch\xE4tzt: LIST COUNTS abgelehnt";
    return strText + "gesch\xE4tzt (LIST NEWSGROUPS, GROUP)";
}
