#include "nntp/GroupSearch.h"

#include <cstdint>
#include <vector>

#include "nntp/CountsLine.h"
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
        const std::size_t nEnd = WordEnd(line, i);
        if (n == nIndex)
            return line.substr(i, nEnd - i);
        i = nEnd;
    }
}

bool HasStatus(const std::string& strLine, std::string_view code)
{
    return NthWord(strLine, 0) == code;
}

// A status line that answers nothing asked here: a positive or informational code other than
// the one awaited (a server's second banner line, a reply that came too late for its reader).
// Failure codes (4xx, 5xx) and lines that are no status at all are answers.
bool IsUnasked(const std::string& strLine, std::string_view expected)
{
    const std::string_view code = NthWord(strLine, 0);
    return code.size() == 3 && code[0] >= '1' && code[0] <= '3' && code[1] >= '0' && code[1] <= '9' &&
           code[2] >= '0' && code[2] <= '9' && code != expected;
}

// How many unasked lines are passed over before one is taken as the answer all the same.
constexpr int MAX_UNASKED = 8;

ESearchOutcome FromReadError(EReadError eError)
{
    switch (eError) {
    case EReadError::Closed: return ESearchOutcome::Closed;
    case EReadError::LineTooLong: return ESearchOutcome::LineTooLong;
    case EReadError::ListingTooLarge: return ESearchOutcome::ListingTooLarge;
    case EReadError::TimeUp: return ESearchOutcome::TimeUp;
    case EReadError::None:
    case EReadError::Silent: break;
    }
    return ESearchOutcome::Silent;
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

void CGroupSearch::Fail(CSearchOutcome& outcome, ESearchStage eStage) const
{
    outcome.m_eOutcome = FromReadError(m_connection.LastReadError());
    outcome.m_eStage = eStage;
}

bool CGroupSearch::ReadReplyStatus(std::string& strLine, std::string_view expected)
{
    for (int n = 0;; ++n) {
        if (!m_connection.ReadStatusLine(strLine))
            return false;
        if (n == MAX_UNASKED || !IsUnasked(strLine, expected))
            return true;
        m_connection.NoteUnasked();
    }
}

CSearchOutcome CGroupSearch::Run(const std::string& strText, bool bFast, CResultSink& sink)
{
    CSearchOutcome outcome;
    if (!IsSendableText(strText)) {
        outcome.m_eOutcome = ESearchOutcome::BadText;
        return outcome;
    }
    if (!Prepare()) {
        const bool bTimeUp = m_connection.LastReadError() == EReadError::TimeUp;
        outcome.m_eOutcome = bTimeUp ? ESearchOutcome::TimeUp : ESearchOutcome::NoConnection;
        return outcome;
    }

    const CCapabilities& capabilities = m_connection.GetCapabilities();
    if (m_bForced) {
        outcome.m_eWhy = ESearchWayReason::Forced;
    } else if (capabilities.m_bKnown) {
        bFast = capabilities.HasList("COUNTS");
        outcome.m_eWhy = ESearchWayReason::Capabilities;
    }
    outcome.m_bFast = bFast;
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

    const auto addRow = [&](std::string_view name, std::int64_t nCount) {
        sink.AddResult(name, nCount);
        ++outcome.m_nRows;
        if (!sink.IsFull())
            return true;
        outcome.m_eOutcome = ESearchOutcome::TooManyGroups;
        m_connection.GiveUp(EReadError::ListingTooLarge); // the rest of the listing means nothing now
        return false;
    };

    if (bFast) {
        std::string_view name;
        std::int64_t nCount = 0;
        while (ReadCountsEntry(name, nCount)) {
            if (!addRow(name, nCount)) {
                outcome.m_eStage = ESearchStage::Listing;
                return outcome;
            }
        }
        if (!m_bListEnded)
            Fail(outcome, ESearchStage::Listing);
        return outcome;
    }

    // The estimated way: every name first, then one GROUP after another, or pipelined where
    // the server follows RFC 3977. The names are held within the listing's limit, counting
    // what each costs to keep.
    std::vector<std::string> names;
    std::uint64_t nHeld = 0;
    std::string strLine;
    bool bEnd = false;
    while (m_connection.ReadListLine(strLine, bEnd) && !bEnd) {
        const std::string_view name = NthWord(strLine, 0);
        if (name.empty())
            continue;
        nHeld += name.size() + sizeof(std::string);
        if (nHeld > m_connection.MaxListing()) {
            m_connection.GiveUp(EReadError::ListingTooLarge);
            break;
        }
        names.emplace_back(name);
    }
    if (!bEnd) {
        Fail(outcome, ESearchStage::Listing);
        return outcome;
    }
    if (m_connection.GetCapabilities().CanPipeline()) {
        switch (QueryGroupCountsPipelined(names, addRow)) {
        case EGroupsEnd::Done:
            break;
        case EGroupsEnd::ReplyFailed:
            Fail(outcome, ESearchStage::Groups);
            break;
        case EGroupsEnd::RowsStopped:
            outcome.m_eStage = ESearchStage::Groups;
            break;
        }
        return outcome;
    }
    for (const std::string& strName : names) {
        std::int64_t nCount = 0;
        if (!QueryGroupCount(strName, nCount)) {
            Fail(outcome, ESearchStage::Groups);
            return outcome;
        }
        if (!addRow(strName, nCount)) {
            outcome.m_eStage = ESearchStage::Groups;
            return outcome;
        }
    }
    return outcome;
}

bool CGroupSearch::SendSearchCommand(const std::string& strCommand, CSearchOutcome& outcome)
{
    for (int nTry = 0;; ++nTry) {
        outcome.m_strStatus.clear();
        if (!m_connection.SendCommand(strCommand)) {
            outcome.m_eOutcome = ESearchOutcome::Closed;
            return false;
        }
        if (!ReadReplyStatus(outcome.m_strStatus, "215")) {
            Fail(outcome, ESearchStage::Command);
            return false;
        }
        if (nTry > 0 || !HasStatus(outcome.m_strStatus, "480"))
            return true;
        // The server wants to know who asks (RFC 4643): log in, then ask again.
        outcome.m_eLogin = m_connection.Login();
        if (outcome.m_eLogin != ELoginResult::Done)
            return true; // the 480 stands as the answer: refused
    }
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

bool CGroupSearch::ReadCountsEntry(std::string_view& name, std::int64_t& nCount)
{
    std::string_view line;
    bool bEnd = false;
    while (m_connection.ReadListLine(line, m_strScratch, bEnd)) {
        if (bEnd) {
            m_bListEnded = true;
            return false;
        }
        if (SplitCountsLine(line, name, nCount))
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
    return ReadGroupReply(nCount);
}

bool CGroupSearch::ReadGroupReply(std::int64_t& nCount)
{
    nCount = 0;
    std::string strLine;
    for (int n = 0;; ++n) {
        switch (m_connection.ReadSingleLineReply(strLine)) {
        case EReplyRead::Failed:
            return false;
        case EReplyRead::Late:
            return true; // 0 for this group; its reply is thrown away when it comes
        case EReplyRead::Read:
            break;
        }
        if (n == MAX_UNASKED || !IsUnasked(strLine, "211"))
            break;
        m_connection.NoteUnasked();
    }
    if (HasStatus(strLine, "211"))
        nCount = ParseCount(NthWord(strLine, 1));
    return true;
}
