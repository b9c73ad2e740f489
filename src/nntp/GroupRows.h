#pragma once
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

#include "nntp/GroupResult.h"

// The smallest and largest of some counts.
struct CCountRange {
    std::int64_t m_nMin = 0;
    std::int64_t m_nMax = 0;
    void Include(std::int64_t nCount)
    {
        m_nMin = nCount < m_nMin ? nCount : m_nMin;
        m_nMax = nCount > m_nMax ? nCount : m_nMax;
    }
};

// The rows of one search: each a CGroupRecord (count and name side by side) in one arena that
// never moves them, and their addresses in arrival order. A million rows cost their names,
// five bytes each (CGroupRecord) and a pointer each, not a heap string each. Records stay valid until Clear
// or the end of the object, also while more are added.
class CGroupRows {
public:
    // pMemory gives the arena's blocks and the vectors' memory (kit/BulkMemory.h suits a
    // program that fills them at once); the arena's first block takes nFirstBlock bytes, the
    // later ones more.
    explicit CGroupRows(std::pmr::memory_resource* pMemory = std::pmr::get_default_resource(),
                        std::size_t nFirstBlock = 64 * 1024);
    CGroupRows(const CGroupRows&) = delete;
    CGroupRows& operator=(const CGroupRows&) = delete;

    // Makes room for the addresses of nRows rows before they come.
    void Reserve(std::size_t nRows) { m_records.reserve(nRows); }

    // Appends one row, copying the name's bytes into the arena.
    void Add(std::string_view name, std::int64_t nCount);

    // The rows added since the last Clear (ReleaseIndex keeps them).
    std::size_t Size() const { return m_nRows; }
    bool Empty() const { return m_nRows == 0; }
    // The records in the order they arrived.
    std::span<const CGroupRecord* const> Records() const { return m_records; }
    CGroupResult operator[](std::size_t nIndex) const { return m_records[nIndex]->Result(); }
    // The records' addresses in sorted order; empty until Sort (Records() is then the order).
    // Kept as addresses, not indexes into Records(), so a walk in sorted order reaches each
    // record with one memory access, not two.
    std::span<const CGroupRecord* const> Sorted() const { return m_sorted; }

    // Orders the rows as a stable sort with CompareResults and state does, in far less time.
    // The records stay where they are, and so does Records(): Sorted() tells the sorted order.
    void Sort(const SortState& state);

    // Forgets the records' addresses and order (Records() and Sorted() become empty) while the
    // records, and Size(), stay until Clear: for a holder that keeps the addresses itself.
    void ReleaseIndex();

    // Drops every row and the names' memory.
    void Clear();

private:
    std::pmr::memory_resource* m_pMemory;
    std::pmr::monotonic_buffer_resource m_arena;
    std::pmr::vector<const CGroupRecord*> m_records;
    std::pmr::vector<const CGroupRecord*> m_sorted;
    CCountRange m_countRange; // of the records in m_records
    std::size_t m_nRows = 0;
};

// The records in the order a stable sort with CompareResults under state puts them: counts by a counting or radix sort on the span of counts present, names by
// their first eight bytes and then the rest. Fewer than 2^32 records.
std::pmr::vector<const CGroupRecord*> SortOrder(std::span<const CGroupRecord* const> records, const SortState& state,
                                          std::pmr::memory_resource* pMemory = std::pmr::get_default_resource());
