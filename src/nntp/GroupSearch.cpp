#include "nntp/GroupSearch.h"

#include <vector>

#include "nntp/GroupResult.h"
#include "nntp/NntpText.h"

namespace {

// The nIndex-th whitespace-separated word of a line, or an empty view when there is none.
std::string_view NthWord(std::string_view line, int nIndex)
{
    std::size_t i = 0;
    for (int n = 0;; ++n) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        if (i >= line.size())
            return {};
        std::size_t nEnd = i;
        while (nEnd < line.size() && !IsSpace(line[nEnd]))
            ++nEnd;
        if (n == nIndex)
            return line.substr(i, nEnd - i);
        i = nEnd;
    }
}

bool HasStatus(const std::string& strLine, std::string_view code)
{
    return NthWord(strLine, 0) == code;
}

} // namespace

CGroupSearch::CGroupSearch(CConnection& connection, std::function<void()> fnReconnect)
    : m_connection(connection), m_fnReconnect(std::move(fnReconnect))
{
}

bool CGroupSearch::Prepare()
{
    m_connection.Drain();
    if (m_connection.IsClosed() && m_fnReconnect) {
        m_fnReconnect();
        // A server that took the connection but sent no greeting in time is not searched:
        // every read would only wait out its time-out.
        if (!m_connection.HasGreeted())
            return false;
        m_connection.Drain(); // the new greeting and the MODE READER reply
    }
    return !m_connection.IsClosed();
}

CSearchOutcome CGroupSearch::Run(const std::string& strText, bool bFast, CResultSink& sink)
{
    CSearchOutcome outcome;
    if (!IsSendableText(strText)) {
        outcome.m_eOutcome = ESearchOutcome::BadText;
        return outcome;
    }
    if (!Prepare()) {
        outcome.m_eOutcome = ESearchOutcome::NoConnection;
        return outcome;
    }

    const CCapabilities& capabilities = m_connection.GetCapabilities();
    if (m_bForced) {
        outcome.m_eWhy = ESearchWayReason::Forced;
    } else if (capabilities.m_bKnown) {
        bFast = capabilities.HasList("COUNTS");
        outcome.m_eWhy = ESearchWayReason::Capabilities;
    }
    if (!SendSearchCommand((bFast ? "list counts *" : "list newsgroups *") + strText + "*", outcome))
        return outcome;
    if (bFast && (HasStatus(outcome.m_strStatus, "501") || HasStatus(outcome.m_strStatus, "503"))) {
        // The server knows no LIST COUNTS after all: an empty list would be a wrong answer.
        bFast = false;
        outcome.m_eWhy = ESearchWayReason::Fallback;
        if (!SendSearchCommand("list newsgroups *" + strText + "*", outcome))
            return outcome;
    }
    outcome.m_bFast = bFast;
    if (!HasStatus(outcome.m_strStatus, "215")) {
        outcome.m_eOutcome = ESearchOutcome::Refused;
        return outcome;
    }
    m_connection.StartListing();
    m_bListEnded = false;

    if (bFast) {
        std::string strName;
        std::int64_t nCount = 0;
        while (ReadCountsEntry(strName, nCount))
            sink.AddResult(strName, nCount);
        if (!m_bListEnded)
            outcome.m_eOutcome = ESearchOutcome::Cut;
        return outcome;
    }

    // The estimated way: every name first, then one GROUP after another.
    std::vector<std::string> names;
    std::string strLine;
    bool bEnd = false;
    while (m_connection.ReadListLine(strLine, bEnd) && !bEnd) {
        const std::string_view name = NthWord(strLine, 0);
        if (!name.empty())
            names.emplace_back(name);
    }
    if (!bEnd) {
        outcome.m_eOutcome = ESearchOutcome::Cut;
        return outcome;
    }
    for (const std::string& strName : names) {
        std::int64_t nCount = 0;
        if (!QueryGroupCount(strName, nCount)) {
            outcome.m_eOutcome = ESearchOutcome::Cut;
            return outcome;
        }
        sink.AddResult(strName, nCount);
    }
    return outcome;
}

bool CGroupSearch::SendSearchCommand(const std::string& strCommand, CSearchOutcome& outcome)
{
    outcome.m_strStatus.clear();
    if (!m_connection.SendCommand(strCommand) || !m_connection.ReadStatusLine(outcome.m_strStatus)) {
        outcome.m_eOutcome = ESearchOutcome::NoConnection;
        return false;
    }
    if (HasStatus(outcome.m_strStatus, "480")) {
        // The server wants to know who asks (RFC 4643): log in, then ask again.
        outcome.m_eLogin = m_connection.Login();
        if (outcome.m_eLogin != ELoginResult::Done)
            return true; // the 480 stands as the answer: refused
        outcome.m_strStatus.clear();
        if (!m_connection.SendCommand(strCommand) || !m_connection.ReadStatusLine(outcome.m_strStatus)) {
            outcome.m_eOutcome = ESearchOutcome::NoConnection;
            return false;
        }
    }
    return true;
}

std::string DescribeSearchWay(const CSearchOutcome& outcome)
{
    const std::string strWay = outcome.m_bFast ? "fast way (LIST COUNTS)" : "estimated way (LIST NEWSGROUPS, GROUP)";
    switch (outcome.m_eWhy) {
    case ESearchWayReason::Setting: return "Searched the " + strWay + ": the server did not answer CAPABILITIES";
    case ESearchWayReason::Forced: return "Searched the " + strWay + " as asked";
    case ESearchWayReason::Capabilities:
        return "Searched the " + strWay + (outcome.m_bFast ? ": the server lists COUNTS" : ": the server lists no COUNTS");
    case ESearchWayReason::Fallback:
        return "Searched the " + strWay + ": the server refused LIST COUNTS";
    }
    return "Searched the " + strWay;
}

bool CGroupSearch::ReadCountsEntry(std::string& strName, std::int64_t& nCount)
{
    std::string strLine;
    bool bEnd = false;
    while (m_connection.ReadListLine(strLine, bEnd)) {
        if (bEnd) {
            m_bListEnded = true;
            return false;
        }
        const std::string_view name = NthWord(strLine, 0);
        if (name.empty())
            continue;
        strName.assign(name);
        nCount = ParseCount(NthWord(strLine, 3)); // name high low count flags
        return true;
    }
    return false;
}

bool CGroupSearch::QueryGroupCount(const std::string& strName, std::int64_t& nCount)
{
    nCount = 0;
    // A name the server sent may hold a zero byte; such a name is never put on the wire.
    if (!IsSendableText(strName))
        return true;
    // NOTE: the space before the line end is what the server has always been sent.
    if (!m_connection.SendCommand("group " + strName + " "))
        return false;
    std::string strLine;
    if (!m_connection.ReadStatusLine(strLine))
        return false;
    if (HasStatus(strLine, "211"))
        nCount = ParseCount(NthWord(strLine, 1));
    return true;
}
