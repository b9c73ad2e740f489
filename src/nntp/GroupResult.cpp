/*
 * Orders result rows for a list and reads counts from a server's text. ApplyColumnClick changes
 * the SortState that CompareResults reads through its third parameter, so the state must be
 * updated before the sort runs. ParseCount is independent of both.
 */
#include "nntp/GroupResult.h"

#include <limits>

#include "nntp/NntpText.h"

namespace {

int CompareNames(std::string_view a, std::string_view b)
{
    // Byte-wise as unsigned chars, like strcmp, but zero bytes inside a name count too.
    const int n = a.compare(b); // char_traits<char> compares bytes as unsigned char
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int CompareCounts(std::int64_t a, std::int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int CompareResults(std::intptr_t lParam1, std::intptr_t lParam2, std::intptr_t lParamSort)
{
    const auto* p1 = reinterpret_cast<const CGroupRecord*>(lParam1);
    const auto* p2 = reinterpret_cast<const CGroupRecord*>(lParam2);
    const auto* pState = reinterpret_cast<const SortState*>(lParamSort);
    // A null address compares as equal.
    if (p1 == nullptr || p2 == nullptr || pState == nullptr)
        return 0;
    switch (pState->m_nSortColumn) {
    case 0:
        return pState->m_bSortFlag ? CompareNames(p1->Name(), p2->Name()) : CompareNames(p2->Name(), p1->Name());
    case 1:
        // The arguments are swapped to reverse the order. With flag 1, counts 5 and 9 are compared
        // as (9, 5), which gives 1 and puts 9 first.
        return pState->m_bSortFlag ? CompareCounts(p2->Count(), p1->Count()) : CompareCounts(p1->Count(), p2->Count());
    default:
        return 0;
    }
}

void ApplyColumnClick(SortState& state, int nColumn)
{
    if (nColumn == state.m_nSortColumn) {
        if (state.m_bSortFlag == 0)
            state.m_bSortFlag = 1;
        else if (state.m_bSortFlag == 1)
            state.m_bSortFlag = 0;
    }
    // The flag carries over to a new column: names A to Z become counts highest first.
    state.m_nSortColumn = nColumn;
}

std::int64_t ParseCount(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    // Up to 18 digits cannot overflow: summed without the checks below (the usual case).
    std::size_t nDigitsEnd = i;
    while (nDigitsEnd < text.size() && text[nDigitsEnd] >= '0' && text[nDigitsEnd] <= '9')
        ++nDigitsEnd;
    // Leading zeros count as digits here, so a long run of them merely takes the slower path
    // below.
    if (nDigitsEnd - i <= 18) {
        std::int64_t nValue = 0;
        for (; i < nDigitsEnd; ++i)
            nValue = nValue * 10 + (text[i] - '0');
        return bNegative ? -nValue : nValue;
    }
    constexpr std::int64_t nMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t nMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t nValue = 0; // accumulated toward the sign, so the minimum fits too
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int nDigit = text[i] - '0';
        if (!bNegative) {
            // Tested before multiplying, as signed overflow is undefined. After 922337203685477580
            // a digit 7 still fits exactly, while 8 lowers the limit to 922337203685477579 and
            // returns the maximum.
            if (nValue > (nMax - nDigit) / 10)
                return nMax;
            nValue = nValue * 10 + nDigit;
        } else {
            // The mirror case: division truncates toward zero, so a last digit 8 reaches the
            // minimum exactly and 9 saturates.
            if (nValue < (nMin + nDigit) / 10)
                return nMin;
            nValue = nValue * 10 - nDigit;
        }
    }
    return nValue;
}
