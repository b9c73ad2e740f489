// Group descriptions (LIST NEWSGROUPS): read for the rows of a search, or searched themselves.
#include "nntp/GroupSearch.h"

#include <unordered_set>

#include "nntp/CountsLine.h"
#include "nntp/NntpText.h"
#include "nntp/Wildmat.h"

namespace {

// What keeping a name in a hash set costs besides its bytes, about.
constexpr std::uint64_t SET_ENTRY_COST = 64;

struct CNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// True when the status line's first word is 215, as the search reads its replies.
bool IsPositiveReply(std::string_view status)
{
    std::size_t i = 0;
    while (i < status.size() && IsSpace(status[i]))
        ++i;
    return status.substr(i, WordEnd(status, i) - i) == "215";
}

} // namespace

bool CGroupSearch::ReadNewsgroups(const std::string& strCommand, const CNewsgroupsLine& fnLine, CSearchOutcome& outcome)
{
    if (!SendSearchCommand(strCommand, outcome))
        return false;
    if (!IsPositiveReply(outcome.m_strStatus)) {
        outcome.m_eOutcome = ESearchOutcome::Refused;
        return false;
    }
    m_connection.StartListing();
    std::string_view line;
    bool bEnd = false;
    while (m_connection.ReadListLine(line, m_strScratch, bEnd)) {
        if (bEnd)
            return true;
        std::string_view name;
        std::string_view description;
        // A line without a description gives the group none, as a group left out does.
        if (SplitNewsgroupsLine(line, name, description) && !description.empty() && !fnLine(name, description)) {
            m_connection.GiveUp(EReadError::ListingTooLarge);
            break;
        }
    }
    Fail(outcome, ESearchStage::Descriptions);
    return false;
}

CSearchOutcome CGroupSearch::ReadDescriptions(const std::string& strText, CGroupDescriptions& descriptions)
{
    CSearchOutcome outcome;
    CSearchPattern pattern;
    bool bFast = false; // no listing of counts is asked
    if (!Begin(strText, pattern, bFast, outcome))
        return outcome;
    const std::vector<std::string> asks = PatternAsks(pattern);
    // Asked one pattern at a time, the listings hold names the whole list leaves out.
    const bool bPick = !(asks.size() == 1 && asks[0] == pattern.m_strWildmat);
    const CWildmat wildmat(pattern.m_strWildmat);
    const std::uint64_t nLimit = m_connection.MaxListing();
    const auto take = [&](std::string_view name, std::string_view description) {
        if (!bPick || wildmat.Matches(name))
            descriptions.Add(name, description);
        return descriptions.Held() <= nLimit;
    };
    for (const std::string& strAsk : asks) {
        if (!ReadNewsgroups(ListCommand("newsgroups", strAsk), take, outcome))
            return outcome;
    }
    return outcome;
}

CSearchOutcome CGroupSearch::RunInDescriptions(const std::string& strText, bool bFast, CResultSink& sink,
                                               CGroupDescriptions& descriptions)
{
    CSearchOutcome outcome;
    CSearchPattern pattern;
    if (!Begin(strText, pattern, bFast, outcome))
        return outcome;
    const CWildmat wildmat(pattern.m_strWildmat, true);
    // Whether a group matches is known once its description is: the described groups that
    // match keep their descriptions, and of the others only those whose names would match on
    // their own are kept (a '!' pattern hit the description), so that the counts' listing
    // leaves them out. Groups without a description are matched by name as they come.
    std::unordered_set<std::string, CNameHash, std::equal_to<>> excluded;
    std::uint64_t nExcludedHeld = 0;
    const std::uint64_t nLimit = m_connection.MaxListing();
    const auto take = [&](std::string_view name, std::string_view description) {
        if (wildmat.Matches(name, description))
            descriptions.Add(name, description);
        else if (wildmat.HasNegations() && wildmat.Matches(name) && excluded.emplace(name).second)
            nExcludedHeld += name.size() + SET_ENTRY_COST;
        return descriptions.Held() + nExcludedHeld <= nLimit;
    };
    if (!ReadNewsgroups(ListCommand("newsgroups", {}), take, outcome)) {
        if (outcome.m_eOutcome != ESearchOutcome::Refused || outcome.m_eLogin != ELoginResult::Done)
            return outcome;
        // No descriptions to be had: the names alone are matched, ignoring case as before.
        outcome.m_strNoDescriptions = outcome.m_strStatus;
        outcome.m_strStatus.clear();
        outcome.m_eOutcome = ESearchOutcome::Done;
        outcome.m_eStage = ESearchStage::Command;
        descriptions.Clear();
        excluded.clear();
    }
    const auto wanted = [&](std::string_view name) {
        if (descriptions.Find(name))
            return true;
        return wildmat.Matches(name) && (excluded.empty() || !excluded.contains(name));
    };
    return RunListings({std::string()}, wanted, bFast, sink, outcome);
}
