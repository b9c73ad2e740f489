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

// The rows of one search: each a CGroupRecord (count and name side by side), written one
// after another into blocks of an arena that never moves them. A million rows cost their
// names and five bytes each (CGroupRecord), and nothing per row besides until they are
// sorted: arrival order is the order in the arena. Records stay valid until Clear or the end
// of the object, also while more are added.
class CGroupRows {
public:
    // pMemory gives the arena's blocks and the sort's memory (kit/sys/BulkMemory.h suits a
    // program that fills them at once); the arena's first block takes nFirstBlock bytes,
    // each later one twice the last.
    explicit CGroupRows(std::pmr::memory_resource* pMemory = std::pmr::get_default_resource(),
                        std::size_t nFirstBlock = 64 * 1024);
    ~CGroupRows() { Clear(); }
    CGroupRows(const CGroupRows&) = delete;
    CGroupRows& operator=(const CGroupRows&) = delete;

    // Appends one row, copying the name's bytes into the arena. Inline: a listing adds a
    // million rows.
    void Add(std::string_view name, std::int64_t nCount)
    {
        const std::size_t nSize = CGroupRecord::SizeFor(name.size(), nCount);
        if (nSize > static_cast<std::size_t>(m_pBlockEnd - m_pFree))
            NewBlock(nSize);
        CGroupRecord::Make(m_pFree, name, nCount);
        m_pFree += nSize;
        if (m_nRows == 0)
            m_countRange = {nCount, nCount};
        else
            m_countRange.Include(nCount);
        ++m_nRows;
    }

    // The rows added since the last Clear.
    std::size_t Size() const { return m_nRows; }
    bool Empty() const { return m_nRows == 0; }

    // Calls fnVisit(const CGroupRecord*) for every record in the order they arrived.
    template <class TVisit>
    void ForEachRecord(TVisit&& fnVisit) const
    {
        for (std::size_t nBlock = 0; nBlock < m_blocks.size(); ++nBlock) {
            const unsigned char* pEnd = nBlock + 1 < m_blocks.size() ? m_blocks[nBlock].m_pUsedEnd : m_pFree;
            for (const unsigned char* p = m_blocks[nBlock].m_pStart; p != pEnd;) {
                const auto* pRecord = reinterpret_cast<const CGroupRecord*>(p);
                // The next record's place is known before fnVisit stores anything: a store
                // that may alias the record would otherwise make the walk wait for it.
                const std::size_t nSize = pRecord->Size();
                fnVisit(pRecord);
                p += nSize;
            }
        }
    }

    // The records' addresses in the order they arrived.
    std::pmr::vector<const CGroupRecord*> Records() const;

    // The record that arrived first, or nullptr when there is none.
    const CGroupRecord* FirstRecord() const
    {
        return m_nRows == 0 ? nullptr : reinterpret_cast<const CGroupRecord*>(m_blocks.front().m_pStart);
    }

    // The records' addresses in sorted order; empty until Sort. Kept as addresses, so a walk
    // in sorted order reaches each record with one memory access.
    std::span<const CGroupRecord* const> Sorted() const { return m_sorted; }

    // Orders the rows as a stable sort with CompareResults and state does, in far less time.
    // The records stay where they are: Sorted() tells the sorted order.
    void Sort(const SortState& state);

    // Drops the sorted order and its memory (Sorted() becomes empty); the records stay.
    void ForgetSorted();

    // Gives back the pages of the arena's last block that no record uses yet (see
    // ReleaseUnusedPages): for rows that stay a while once they are all in.
    void ReleaseSpare();

    // Drops every row, the sorted order and the names' memory.
    void Clear();

private:
    // Takes a block for at least nSize bytes (each block twice the last, from nFirstBlock).
    void NewBlock(std::size_t nSize);

    struct CBlock {
        unsigned char* m_pStart;
        std::size_t m_nSize;
        unsigned char* m_pUsedEnd; // where its records end, once a later block is taken
    };
    std::pmr::memory_resource* m_pMemory;
    std::size_t m_nFirstBlock;
    std::size_t m_nNextBlock;
    std::vector<CBlock> m_blocks; // the arena: records are written from m_pFree on
    unsigned char* m_pFree = nullptr;
    unsigned char* m_pBlockEnd = nullptr;
    std::pmr::vector<const CGroupRecord*> m_sorted;
    CCountRange m_countRange; // of every record
    std::size_t m_nRows = 0;
};
