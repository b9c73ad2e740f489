/*
 * Turns the result of a group search into one line of text for the user. DescribeOutcome picks the
 * sentence by how the search ended and, where the connection closed or fell silent, by the stage
 * it had reached; the small helpers supply the row counts that go into it. Nothing here keeps
 * state: each text is built from the arguments and the limits in CConnection.
 */
#include "nntp/SearchOutcomeText.h"

#include "nntp/Connection.h"

namespace {

// Starts with its own comma, so it is appended straight to a clause; zero rows read ", after 0
// groups".
std::string AfterRows(std::size_t nRows)
{
    return ", after " + std::to_string(nRows) + (nRows == 1 ? " group" : " groups");
}

} // namespace

std::string ThousandsText(std::uint64_t nNumber)
{
    std::string strDigits = std::to_string(nNumber);
    // Working from the right keeps n valid, since an insertion moves just the digits behind it:
    // 1234567 becomes 1234,567 (n = 7), then 1,234,567 (n = 4), and n = 1 ends the loop. Three
    // digits or fewer get no comma.
    for (std::size_t n = strDigits.size(); n > 3; n -= 3)
        strDigits.insert(n - 3, 1, ',');
    return strDigits;
}

std::string GroupsText(std::uint64_t nGroups)
{
    return ThousandsText(nGroups) + (nGroups == 1 ? " group" : " groups");
}

// An empty result means the listing was read to its end, even if it gave no rows.
std::string DescribeOutcome(const CSearchOutcome& outcome)
{
    // Integer division: a part of a second in the time-out is dropped.
    const std::string strSilence = std::to_string(CConnection::READ_TIMEOUT / 1000) + " s";
    switch (outcome.m_eOutcome) {
    case ESearchOutcome::Done:
        return {};
    case ESearchOutcome::Refused:
        return outcome.m_strStatus;
    case ESearchOutcome::BadText:
        return "the search text holds a line break or a zero byte";
    case ESearchOutcome::BadPattern:
        return DescribePatternError(outcome.m_ePattern);
    case ESearchOutcome::NoConnection:
        return "no connection to the server before the search";
    case ESearchOutcome::Closed:
        // A server that says why before it closes (400) is quoted: that is the reason.
        if (!outcome.m_strClosing.empty())
            return outcome.m_strClosing + " (the server closed the connection" + AfterRows(outcome.m_nRows) + ")";
        // Before the command is answered there are no rows to count, so that text leaves them out.
        switch (outcome.m_eStage) {
        case ESearchStage::Command: return "the server closed the connection during the search, before answering it";
        case ESearchStage::Listing: return "the server closed the connection during the listing" + AfterRows(outcome.m_nRows);
        case ESearchStage::Groups: return "the server closed the connection during the search" + AfterRows(outcome.m_nRows);
        case ESearchStage::Descriptions: return "the server closed the connection during the descriptions (LIST NEWSGROUPS)";
        }
        break;
    case ESearchOutcome::Silent:
        switch (outcome.m_eStage) {
        case ESearchStage::Command: return "the server did not answer the search within " + strSilence;
        case ESearchStage::Listing: return "the server stopped sending the listing for " + strSilence + AfterRows(outcome.m_nRows);
        case ESearchStage::Groups: return "the server stopped answering GROUP" + AfterRows(outcome.m_nRows);
        case ESearchStage::Descriptions:
            return "the server stopped sending the descriptions (LIST NEWSGROUPS) for " + strSilence;
        }
        break;
    case ESearchOutcome::LineTooLong:
        return "the server sent a line longer than " + std::to_string(CConnection::MAX_LINE / 1024) +
               " KiB; the search was stopped";
    case ESearchOutcome::ListingTooLarge:
        return "the listing grew past " + std::to_string(CConnection::MAX_LISTING / (1024 * 1024)) +
               " MiB; the search was stopped";
    case ESearchOutcome::TooManyGroups:
        return "more groups than can be held" + AfterRows(outcome.m_nRows) + "; the search was stopped";
    case ESearchOutcome::TimeUp:
        return "the search ran out of its time";
    case ESearchOutcome::Stopped:
        return "stopped: " + GroupsText(outcome.m_nRows) + " so far";
    }
    // Reached just when the outcome or the stage holds a value outside its enumerators.
    return "the search failed";
}
