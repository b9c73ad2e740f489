#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "nntp/GroupRows.h"

namespace {

// What the list's own sort gives: a stable sort with the comparator.
std::vector<CGroupResult> ReferenceSorted(std::vector<CGroupResult> results, SortState state)
{
    std::stable_sort(results.begin(), results.end(), [&](const CGroupResult& a, const CGroupResult& b) {
        return CompareResults(reinterpret_cast<std::intptr_t>(&a), reinterpret_cast<std::intptr_t>(&b),
                              reinterpret_cast<std::intptr_t>(&state)) < 0;
    });
    return results;
}

// Records compared by identity: the same name bytes in the arena, so equal rows must also
// keep their order.
bool SameRecords(const std::vector<CGroupResult>& a, const std::vector<CGroupResult>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CGroupResult& x, const CGroupResult& y) {
        return x.m_strName.data() == y.m_strName.data() && x.m_nCount == y.m_nCount;
    });
}

} // namespace

TEST(GroupRows, SortMatchesTheStableComparatorSortForEveryColumnAndFlag)
{
    const std::int64_t BIG = std::numeric_limits<std::int64_t>::max();
    std::mt19937 random(7);
    struct {
        const char* pszName;
        std::vector<std::int64_t> counts; // drawn from, so many rows tie
    } const spans[] = {
        {"small counts", {0, 1, 2, 3, 250, 255, 256}},
        {"span wider than the rows", {0, 70000, 65535, 3, 99999}},
        {"four-byte span", {0, 70000, 16777216, 4294967295LL, 12}},
        {"negative and huge", {-BIG - 1, -5, 0, 3000000000LL, BIG}},
        {"all equal", {42}},
    };
    // Names that tie in their first eight bytes, differ only in case or by a zero byte.
    const std::vector<std::string> names = {"comp.lang.c", "comp.lang.c++", "comp.lan", "Comp.lang.c",
                                            std::string("comp.lan\0x", 10), std::string("comp.lan\0", 9),
                                            "de.\xe4rger", "a", "", "comp.lang.c"};
    for (const auto& span : spans) {
        CGroupRows rows;
        for (int i = 0; i < 3000; ++i)
            rows.Add(names[random() % names.size()], span.counts[random() % span.counts.size()]);
        for (const SortState state : {SortState{1, 1}, SortState{1, 0}, SortState{0, 1}, SortState{0, 0},
                                      SortState{1, 5}, SortState{7, 1}}) {
            std::vector<CGroupResult> sorted = rows.Results();
            SortResults(sorted, state);
            EXPECT_TRUE(SameRecords(sorted, ReferenceSorted(rows.Results(), state)))
                << span.pszName << ", column " << state.m_nSortColumn << " flag " << state.m_bSortFlag;
        }
    }
}

TEST(GroupRows, NamesStayPutWhileRowsGrowAndGoWithClear)
{
    CGroupRows rows;
    rows.Add(std::string("zero\0byte", 9), 1);
    const char* pFirst = rows.Results()[0].m_strName.data();
    for (int i = 0; i < 100000; ++i)
        rows.Add("group." + std::to_string(i), i);
    EXPECT_EQ(rows.Results()[0].m_strName.data(), pFirst);
    EXPECT_EQ(rows.Results()[0].m_strName, std::string_view("zero\0byte", 9));
    EXPECT_EQ(rows.Results()[100000].m_strName, "group.99999");
    rows.Sort({1, 1});
    ASSERT_EQ(rows.Order().size(), rows.Size());
    EXPECT_EQ(rows.Results()[rows.Order()[0]].m_strName, "group.99999");
    EXPECT_EQ(rows.Results()[0].m_strName.data(), pFirst); // sorting moves no record
    rows.Clear();
    EXPECT_TRUE(rows.Empty());
    rows.Add("again", 3);
    EXPECT_EQ(rows.Results()[0].m_strName, "again");
}
