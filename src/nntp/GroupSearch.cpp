#include "nntp/GroupSearch.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "nntp/CountsLine.h"
#include "nntp/GroupResult.h"
#include "nntp/NntpText.h"
#include "nntp/Wildmat.h"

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
    case EReadError::Stopped: return ESearchOutcome::Stopped;
    case EReadError::None:
    case EReadError::Silent: break;
    }
    return ESearchOutcome::Silent;
}

} // namespace

CGroupSearch::CGroupSearch(CSession& session, std::function<void()> fnReconnect)
    : m_session(session), m_connection(session.Connection()), m_fnReconnect(std::move(fnReconnect))
{
}

bool CGroupSearch::Prepare()
{
    m_connection.Drain();
    if (m_connection.IsClosed() && m_fnReconnect) {
        m_fnReconnect();
        // A server that took the connection but sent no greeting in time is not searched:
        // every read would only wait out its time-out.
        if (!m_session.HasGreeted())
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

void CGroupSearch::ResetCounts()
{
    m_nNotCounted = 0;
    m_strNotCounted.clear();
    m_strClosing.clear();
    m_bGroupLoginTried = false;
    m_eGroupLogin = ELoginResult::Done;
}

bool CGroupSearch::Begin(const std::string& strText, CSearchPattern& pattern, bool& bFast, CSearchOutcome& outcome)
{
    ResetCounts();
    if (!IsSendableText(strText)) {
        outcome.m_eOutcome = ESearchOutcome::BadText;
        return false;
    }
    pattern = MakeSearchPattern(strText);
    if (pattern.m_eError != EPatternError::None) {
        outcome.m_eOutcome = ESearchOutcome::BadPattern;
        outcome.m_ePattern = pattern.m_eError;
        return false;
    }
    if (!Prepare()) {
        const EReadError eError = m_connection.LastReadError();
        outcome.m_eOutcome = eError == EReadError::TimeUp    ? ESearchOutcome::TimeUp
                             : eError == EReadError::Stopped ? ESearchOutcome::Stopped
                                                             : ESearchOutcome::NoConnection;
        return false;
    }
    const CCapabilities& capabilities = m_session.GetCapabilities();
    if (m_bForced) {
        outcome.m_eWhy = ESearchWayReason::Forced;
    } else if (capabilities.m_bKnown) {
        bFast = capabilities.HasList("COUNTS");
        outcome.m_eWhy = ESearchWayReason::Capabilities;
    }
    return true;
}

std::vector<std::string> CGroupSearch::PatternAsks(const CSearchPattern& pattern) const
{
    // RFC 3977 servers take a comma list in one command. Older ones may match nothing for it
    // (leafnode 1 does): each pattern that includes groups is asked on its own, and the
    // whole list decides here which rows stay, each name once.
    if (!pattern.m_positives.empty() && !m_session.GetCapabilities().m_bKnown)
        return pattern.m_positives;
    return {pattern.m_strWildmat};
}

std::string ListCommand(std::string_view keyword, std::string_view argument)
{
    std::string strCommand = "list ";
    strCommand += keyword;
    if (!argument.empty()) { // no blank before the line end: a server may refuse one
        strCommand += ' ';
        strCommand += argument;
    }
    return strCommand;
}

CSearchOutcome CGroupSearch::Run(const std::string& strText, bool bFast, CResultSink& sink)
{
    CSearchOutcome outcome;
    CSearchPattern pattern;
    if (!Begin(strText, pattern, bFast, outcome))
        return outcome;
    const std::vector<std::string> asks = PatternAsks(pattern);
    if (asks.size() == 1 && asks[0] == pattern.m_strWildmat)
        return RunListings(asks, {}, bFast, sink, outcome); // the server picks every row
    const CWildmat wildmat(pattern.m_strWildmat);
    std::unordered_set<std::string> seen;
    return RunListings(
        asks, [&](std::string_view name) { return wildmat.Matches(name) && seen.emplace(name).second; }, bFast, sink,
        outcome);
}

CSearchOutcome CGroupSearch::RunListings(const std::vector<std::string>& asks, const CWanted& fnWanted, bool bFast,
                                         CResultSink& sink, CSearchOutcome& outcome)
{
    outcome.m_bFast = bFast;
    const auto wanted = [&](std::string_view name) { return !fnWanted || fnWanted(name); };
    std::string_view verb; // the LIST keyword that got 215 for the first pattern
    if (bFast) {
        verb = "counts";
        if (!SendSearchCommand(ListCommand(verb, asks[0]), outcome))
            return outcome;
        if (HasStatus(outcome.m_strStatus, "501") || HasStatus(outcome.m_strStatus, "503")) {
            // The server knows no LIST COUNTS after all: an empty list would be a wrong answer.
            bFast = false;
            outcome.m_eWhy = ESearchWayReason::Fallback;
        }
    }
    if (!bFast && outcome.m_eLogin == ELoginResult::Done) {
        // LIST ACTIVE names every group; LIST NEWSGROUPS may leave out those without a
        // description (RFC 3977 7.6.6), so it serves only a server that refuses the first.
        verb = "active";
        if (!SendSearchCommand(ListCommand(verb, asks[0]), outcome))
            return outcome;
        if (!HasStatus(outcome.m_strStatus, "215") && outcome.m_eLogin == ELoginResult::Done) {
            outcome.m_bNamesFromNewsgroups = true;
            verb = "newsgroups";
            if (!SendSearchCommand(ListCommand(verb, asks[0]), outcome))
                return outcome;
        }
    }
    outcome.m_bFast = bFast;

    const auto addRow = [&](std::string_view name, std::int64_t nCount, bool bCounted) {
        if (bCounted)
            sink.AddResult(name, nCount);
        else
            sink.AddUncounted(name);
        ++outcome.m_nRows;
        if (!sink.IsFull())
            return true;
        outcome.m_eOutcome = ESearchOutcome::TooManyGroups;
        m_connection.GiveUp(EReadError::ListingTooLarge); // the rest of the listing means nothing now
        return false;
    };

    // The estimated way takes every name first, then asks one GROUP after another, or
    // pipelined where the server follows RFC 3977. The names are held within the listing's
    // limit, counting what each costs to keep.
    std::vector<std::string> names;
    std::uint64_t nHeld = 0;
    std::string strLine;
    for (std::size_t nAsk = 0; nAsk < asks.size(); ++nAsk) {
        if (nAsk > 0 && !SendSearchCommand(ListCommand(verb, asks[nAsk]), outcome))
            return outcome;
        if (!HasStatus(outcome.m_strStatus, "215")) {
            outcome.m_eOutcome = ESearchOutcome::Refused;
            return outcome;
        }
        m_connection.StartListing();
        m_bListEnded = false;
        if (bFast) {
            std::string_view name;
            std::int64_t nCount = 0;
            while (ReadCountsEntry(name, nCount)) {
                if (wanted(name) && !addRow(name, nCount, true)) {
                    outcome.m_eStage = ESearchStage::Listing;
                    return outcome;
                }
            }
            if (!m_bListEnded) {
                Fail(outcome, ESearchStage::Listing);
                return outcome;
            }
            continue;
        }
        bool bEnd = false;
        while (m_connection.ReadListLine(strLine, bEnd) && !bEnd) {
            const std::string_view name = NthWord(strLine, 0);
            if (name.empty() || !wanted(name))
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
    }
    if (bFast)
        return outcome;

    const auto finish = [&](bool bFailed) {
        outcome.m_nNotCounted = m_nNotCounted;
        outcome.m_strNotCounted = m_strNotCounted;
        outcome.m_strClosing = m_strClosing;
        outcome.m_eLogin = m_eGroupLogin;
        if (bFailed && m_eGroupLogin == ELoginResult::Done)
            Fail(outcome, ESearchStage::Groups);
        else if (bFailed)
            outcome.m_eStage = ESearchStage::Groups;
        return outcome;
    };
    sink.StartGroups(names.size());
    if (m_session.GetCapabilities().CanPipeline()) {
        switch (QueryGroupCountsPipelined(names, addRow)) {
        case EGroupsEnd::Done:
            return finish(false);
        case EGroupsEnd::ReplyFailed:
            return finish(true);
        case EGroupsEnd::RowsStopped:
            outcome.m_eStage = ESearchStage::Groups;
            return finish(false);
        }
    }
    for (const std::string& strName : names) {
        std::int64_t nCount = 0;
        bool bCounted = false;
        if (!QueryGroupCount(strName, nCount, bCounted))
            return finish(true);
        if (!addRow(strName, nCount, bCounted)) {
            outcome.m_eStage = ESearchStage::Groups;
            return finish(false);
        }
    }
    return finish(false);
}

bool CGroupSearch::SendSearchCommand(const std::string& strCommand, CSearchOutcome& outcome)
{
    for (int nTry = 0;; ++nTry) {
        outcome.m_strStatus.clear();
        if (!m_connection.SendCommand(strCommand)) {
            const bool bStopped = m_connection.LastReadError() == EReadError::Stopped;
            outcome.m_eOutcome = bStopped ? ESearchOutcome::Stopped : ESearchOutcome::Closed;
            return false;
        }
        if (!ReadReplyStatus(outcome.m_strStatus, "215")) {
            Fail(outcome, ESearchStage::Command);
            return false;
        }
        if (nTry > 0 || !HasStatus(outcome.m_strStatus, "480"))
            return true;
        // The server wants to know who asks (RFC 4643): log in, then ask again.
        outcome.m_eLogin = m_session.Login();
        if (outcome.m_eLogin != ELoginResult::Done)
            return true; // the 480 stands as the answer: refused
    }
}

std::string DescribeSearchWay(const CSearchOutcome& outcome)
{
    const std::string strWay = outcome.m_bFast ? "fast way (LIST COUNTS)"
                               : outcome.m_bNamesFromNewsgroups
                                   ? "estimated way (LIST NEWSGROUPS, GROUP; LIST ACTIVE refused)"
                                   : "estimated way (LIST ACTIVE, GROUP)";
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

std::string DescribeNotCounted(const CSearchOutcome& outcome)
{
    if (outcome.m_nNotCounted == 0)
        return {};
    return std::to_string(outcome.m_nNotCounted) + (outcome.m_nNotCounted == 1 ? " group" : " groups") +
           " not counted: " + outcome.m_strNotCounted;
}

std::string GroupCommand(std::string_view name)
{
    std::string strCommand;
    strCommand.reserve(name.size() + 6);
    strCommand += "group ";
    strCommand += name;
    return strCommand;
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

bool CGroupSearch::QueryGroupCount(const std::string& strName, std::int64_t& nCount, bool& bCounted)
{
    nCount = 0;
    bCounted = false;
    // A name the server sent may hold a zero byte; such a name is never put on the wire.
    if (!IsSendableText(strName)) {
        NoteNotCounted(NOT_SENDABLE);
        return true;
    }
    for (;;) {
        if (!m_connection.SendCommand(GroupCommand(strName)))
            return false;
        switch (ReadGroupReply(nCount)) {
        case EGroupReply::Failed:
            return false;
        case EGroupReply::Counted:
            bCounted = true;
            return true;
        case EGroupReply::NeedsLogin:
            if (!m_bGroupLoginTried) {
                if (!LogInForGroups())
                    return false;
                continue; // asked again, now logged in
            }
            [[fallthrough]];
        case EGroupReply::NotCounted:
            NoteNotCounted(m_strReply);
            return true;
        }
    }
}

bool CGroupSearch::LogInForGroups()
{
    m_bGroupLoginTried = true;
    m_eGroupLogin = m_session.Login();
    return m_eGroupLogin == ELoginResult::Done;
}

void CGroupSearch::NoteNotCounted(const std::string& strReply)
{
    if (m_nNotCounted++ == 0)
        m_strNotCounted = strReply;
}

CGroupSearch::EGroupReply CGroupSearch::ReadGroupReply(std::int64_t& nCount)
{
    nCount = 0;
    std::string& strLine = m_strReply;
    for (int n = 0;; ++n) {
        switch (m_connection.ReadSingleLineReply(strLine)) {
        case EReplyRead::Failed:
            return EGroupReply::Failed;
        case EReplyRead::Late:
            // 0 for this group; its reply is thrown away when it comes.
            strLine = "no reply in time";
            return EGroupReply::NotCounted;
        case EReplyRead::Read:
            break;
        }
        if (n == MAX_UNASKED || !IsUnasked(strLine, "211"))
            break;
        m_connection.NoteUnasked();
    }
    if (HasStatus(strLine, "211")) {
        nCount = ParseCount(NthWord(strLine, 1));
        return EGroupReply::Counted;
    }
    if (HasStatus(strLine, "480"))
        return EGroupReply::NeedsLogin;
    if (HasStatus(strLine, "400"))
        m_strClosing = strLine; // the server's last words before it closes, most likely
    return EGroupReply::NotCounted;
}
