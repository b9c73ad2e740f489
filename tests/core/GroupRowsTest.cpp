#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "nntp/GroupRows.h"

namespace {

// What the list's own sort gives: a stable sort of the records with the comparator.
std::vector<const CGroupRecord*> ReferenceSorted(const CGroupRows& rows, SortState state)
{
    const auto arrived = rows.Records();
    std::vector<const CGroupRecord*> records(arrived.begin(), arrived.end());
    std::stable_sort(records.begin(), records.end(), [&](const CGroupRecord* a, const CGroupRecord* b) {
        return CompareResults(reinterpret_cast<std::intptr_t>(a), reinterpret_cast<std::intptr_t>(b),
                              reinterpret_cast<std::intptr_t>(&state)) < 0;
    });
    return records;
}

// The records in the rows' sorted order, compared by identity: equal rows must also keep
// their order.
std::vector<const CGroupRecord*> SortedRecords(const CGroupRows& rows)
{
    std::vector<const CGroupRecord*> records;
    for (const CGroupRecord* pRecord : rows.Sorted())
        records.push_back(pRecord);
    return records;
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
            rows.Sort(state);
            EXPECT_TRUE(SortedRecords(rows) == ReferenceSorted(rows, state))
                << span.pszName << ", column " << state.m_nSortColumn << " flag " << state.m_bSortFlag;
        }
    }
}

TEST(GroupRows, RecordsStayPutWhileRowsGrowAndGoWithClear)
{
    CGroupRows rows;
    rows.Add(std::string("zero\0byte", 9), 1);
    const CGroupRecord* pFirst = rows.Records()[0];
    for (int i = 0; i < 100000; ++i) {
        rows.Add("group." + std::to_string(i), i);
        if (i % 40000 == 0)
            rows.ReleaseSpare(); // the free rest of a block given back: later rows still fit
    }
    const auto records = rows.Records();
    ASSERT_EQ(records.size(), 100001u);
    EXPECT_EQ(records[0], pFirst);
    EXPECT_EQ(records[0]->Name(), std::string_view("zero\0byte", 9));
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(records[i + 1]->Name(), "group." + std::to_string(i));
        ASSERT_EQ(records[i + 1]->Count(), i);
    }
    rows.Sort({1, 1});
    ASSERT_EQ(rows.Sorted().size(), rows.Size());
    EXPECT_EQ(rows.Sorted()[0]->Name(), "group.99999");
    EXPECT_TRUE(rows.Records() == records); // sorting moves no record
    EXPECT_EQ(rows.Size(), 100001u);
    rows.Clear();
    EXPECT_TRUE(rows.Empty());
    EXPECT_TRUE(rows.Records().empty());
    EXPECT_TRUE(rows.Sorted().empty());
    rows.Add("again", 3);
    EXPECT_EQ(rows.Records()[0]->Name(), "again");
}

TEST(GroupRows, RecordsKeepEveryNameLengthAndCount)
{
    // Lengths around the one-byte length's limit, empty names, extreme counts and counts
    // around the four bytes a usual count is kept in.
    const std::int64_t BIG = std::numeric_limits<std::int64_t>::max();
    struct {
        std::size_t nLength;
        std::int64_t nCount;
    } const cases[] = {{0, 0},           {1, -1},          {254, BIG},          {255, -BIG - 1},
                       {256, 7},         {70000, 3000000000LL}, {3, 4294967294LL}, {0, 4294967295LL},
                       {255, 4294967296LL}, {30, -4294967295LL}, {2, 4294967295LL}};
    CGroupRows rows;
    for (const auto& c : cases)
        rows.Add(std::string(c.nLength, static_cast<char>('a' + c.nLength % 26)), c.nCount);
    const auto records = rows.Records();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(records[i]->Name(), std::string(cases[i].nLength, static_cast<char>('a' + cases[i].nLength % 26)))
            << "length " << cases[i].nLength;
        EXPECT_EQ(records[i]->Count(), cases[i].nCount) << "length " << cases[i].nLength;
    }
}
