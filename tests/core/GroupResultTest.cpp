/*
 * Checks how search results are ordered, what a click on a column does to the sort state, and how
 * a count is read from text. The order is tested through the comparator's callback shape: two
 * records and the state go in as integers holding their addresses, and a negative result puts the
 * first record ahead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"

namespace {

// Adds the results in the order given and sorts pointers to their records stably, so rows that
// compare equal stay as they arrived. The names are copied into strings because the records belong
// to rows, which ends with this call.
std::vector<std::string> SortedNames(const std::vector<CGroupResult>& results, SortState state)
{
    CGroupRows rows;
    for (const CGroupResult& result : results)
        rows.Add(result.m_strName, result.m_nCount);
    const auto arrived = rows.Records();
    std::vector<const CGroupRecord*> records(arrived.begin(), arrived.end());
    std::stable_sort(records.begin(), records.end(), [&](const CGroupRecord* a, const CGroupRecord* b) {
        return CompareResults(reinterpret_cast<std::intptr_t>(a), reinterpret_cast<std::intptr_t>(b),
                              reinterpret_cast<std::intptr_t>(&state)) < 0;
    });
    std::vector<std::string> names;
    for (const CGroupRecord* pRecord : records)
        names.emplace_back(pRecord->Name());
    return names;
}

// Subtracting this from -BIG does not fit in 64 bits, so a comparator that subtracted counts would
// misplace B.x and a.\xe4.
const std::int64_t BIG = std::numeric_limits<std::int64_t>::max();

} // namespace

TEST(CompareResults, OrdersByColumnAndFlag)
{
    const std::vector<CGroupResult> results = {
        {"b.x", 5}, {"B.x", -BIG}, {"a.\xe4", BIG}, {"a.z", 3000000000LL}, {"junk", 0},
    };
    struct {
        SortState state;
        std::vector<std::string> names;
    } const cases[] = {
        {{1, 1}, {"a.\xe4", "a.z", "b.x", "junk", "B.x"}}, // counts highest first, no overflow
        {{1, 0}, {"B.x", "junk", "b.x", "a.z", "a.\xe4"}},
        {{0, 1}, {"B.x", "a.z", "a.\xe4", "b.x", "junk"}}, // byte-wise: upper case first, high bytes last
        {{0, 0}, {"junk", "b.x", "a.\xe4", "a.z", "B.x"}},
        {{7, 1}, {"b.x", "B.x", "a.\xe4", "a.z", "junk"}}, // unknown column: all equal
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortedNames(results, c.state), c.names)
            << "column " << c.state.m_nSortColumn << " flag " << c.state.m_bSortFlag;
}

TEST(ApplyColumnClick, SameColumnFlipsOtherColumnKeepsTheFlag)
{
    // The flag goes 1, 0, 0, 1: the first click hits the current column and flips it, the second
    // only moves to column 0, the third flips it back.
    SortState state; // as after start-up: count, highest first
    ApplyColumnClick(state, 1);
    EXPECT_EQ(state.m_nSortColumn, 1);
    EXPECT_EQ(state.m_bSortFlag, 0);
    ApplyColumnClick(state, 0);
    EXPECT_EQ(state.m_nSortColumn, 0);
    EXPECT_EQ(state.m_bSortFlag, 0);
    ApplyColumnClick(state, 0);
    EXPECT_EQ(state.m_bSortFlag, 1);

    state.m_bSortFlag = 5; // a flag other than 0 and 1 stays
    ApplyColumnClick(state, 0);
    EXPECT_EQ(state.m_bSortFlag, 5);
}

TEST(ParseCount, ReadsLikeAtoiWithoutOverflow)
{
    // Reading stops at the first character that is no digit, so "  -7x" gives -7, and text without
    // digits gives 0. Values past either end of 64 bits stop at that end instead of wrapping.
    struct {
        const char* pszText;
        std::int64_t nExpected;
    } const cases[] = {
        {"11", 11},
        {"  -7x", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"3000000000", 3000000000LL},
        {"999999999999999999", 999999999999999999LL},
        {"-999999999999999999 ", -999999999999999999LL},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", BIG},
        {"99999999999999999999999", BIG},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCount(c.pszText), c.nExpected) << c.pszText;
}
