#pragma once
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "nntp/GroupResult.h"

// The rows of one search: the records side by side in one vector, their names in one arena
// that never moves them, so a million rows cost a million small records and the names'
// bytes, not a heap string each. Records point into the arena: they stay valid until Clear
// or the end of the object, also while the vector grows.
class CGroupRows {
public:
    CGroupRows() = default;
    CGroupRows(const CGroupRows&) = delete;
    CGroupRows& operator=(const CGroupRows&) = delete;

    // Appends one row, copying the name's bytes into the arena.
    void Add(std::string_view name, std::int64_t nCount);

    std::size_t Size() const { return m_results.size(); }
    bool Empty() const { return m_results.empty(); }
    // The records in the order they arrived; they never move once the rows are complete.
    const std::vector<CGroupResult>& Results() const { return m_results; }
    // The indexes into Results() in sorted order; empty until Sort (arrival order).
    const std::vector<std::uint32_t>& Order() const { return m_order; }

    // Orders the rows as a stable sort with CompareResults and state does, in far less time.
    // The records stay where they are: Order() tells the sorted order.
    void Sort(const SortState& state);

    // Drops every row and the names' memory.
    void Clear();

private:
    std::pmr::monotonic_buffer_resource m_names{64 * 1024};
    std::vector<CGroupResult> m_results;
    std::vector<std::uint32_t> m_order;
};

// The order in which a stable sort with CompareResults under state puts results, as indexes
// into results: counts by a radix sort on the span of counts present, names by their first
// eight bytes and then the rest. Fewer than 2^32 records.
std::vector<std::uint32_t> SortOrder(const std::vector<CGroupResult>& results, const SortState& state);

// Stable-sorts results as CompareResults orders them under state (SortOrder, then the
// records moved into place).
void SortResults(std::vector<CGroupResult>& results, const SortState& state);
