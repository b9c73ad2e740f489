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

    const std::string strCommand = (bFast ? "list counts *" : "list newsgroups *") + strText + "*";
    if (!m_connection.SendCommand(strCommand) || !m_connection.ReadStatusLine(outcome.m_strStatus)) {
        outcome.m_eOutcome = ESearchOutcome::NoConnection;
        return outcome;
    }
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

    // The estimated way: every name first, then one GROUP after another, or pipelined where
    // the server follows RFC 3977.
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
    if (m_connection.GetCapabilities().CanPipeline()) {
        if (!QueryGroupCountsPipelined(names, sink))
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
    nCount = GroupReplyCount(strLine);
    return true;
}

std::int64_t CGroupSearch::GroupReplyCount(const std::string& strLine)
{
    return HasStatus(strLine, "211") ? ParseCount(NthWord(strLine, 1)) : 0;
}
