#include "nntp/GroupRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <numeric>

#include "kit/sys/BulkMemory.h"

CGroupRows::CGroupRows(std::pmr::memory_resource* pMemory, std::size_t nFirstBlock)
    : m_pMemory(pMemory), m_nFirstBlock(std::max<std::size_t>(nFirstBlock, 64)), m_nNextBlock(m_nFirstBlock),
      m_sorted(pMemory)
{
}

void CGroupRows::NewBlock(std::size_t nSize)
{
    // Names come from lines of at most CConnection::MAX_LINE bytes, far below 2^32.
    const std::size_t nBlock = std::max(nSize, m_nNextBlock);
    auto* pStart = static_cast<unsigned char*>(m_pMemory->allocate(nBlock, 1));
    if (!m_blocks.empty())
        m_blocks.back().m_pUsedEnd = m_pFree;
    m_blocks.push_back({pStart, nBlock, pStart});
    m_pFree = pStart;
    m_pBlockEnd = pStart + nBlock;
    m_nNextBlock = nBlock * 2;
}

std::pmr::vector<const CGroupRecord*> CGroupRows::Records() const
{
    std::pmr::vector<const CGroupRecord*> records(m_pMemory);
    records.reserve(m_nRows);
    ForEachRecord([&](const CGroupRecord* pRecord) { records.push_back(pRecord); });
    return records;
}

void CGroupRows::ReleaseSpare()
{
    if (m_pFree != nullptr)
        ReleaseUnusedPages(m_pFree, static_cast<std::size_t>(m_pBlockEnd - m_pFree));
}

void CGroupRows::ForgetSorted()
{
    // Swapped out, so the vector's memory goes too, not only its elements.
    std::pmr::vector<const CGroupRecord*>(m_pMemory).swap(m_sorted);
}

void CGroupRows::Clear()
{
    ForgetSorted();
    for (const CBlock& block : m_blocks)
        m_pMemory->deallocate(block.m_pStart, block.m_nSize, 1);
    m_blocks.clear();
    m_pFree = m_pBlockEnd = nullptr;
    m_nNextBlock = m_nFirstBlock;
    m_nRows = 0;
}

namespace {

// Uninitialised room for n trivial values from a memory resource: the sort's scratch, as
// large as the rows, is written before it is read.
template <class T>
class CScratch {
public:
    CScratch(std::size_t n, std::pmr::memory_resource* pMemory)
        : m_p(static_cast<T*>(pMemory->allocate(std::max<std::size_t>(n, 1) * sizeof(T), alignof(T)))), m_n(n),
          m_pMemory(pMemory)
    {
    }
    ~CScratch() { m_pMemory->deallocate(m_p, std::max<std::size_t>(m_n, 1) * sizeof(T), alignof(T)); }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    T* Get() const { return m_p; }
    T& operator[](std::size_t i) const { return m_p[i]; }

private:
    T* m_p;
    std::size_t m_n;
    std::pmr::memory_resource* m_pMemory;
};

// Stable by construction: least significant byte first, each pass keeping the order of
// equal bytes. Each item holds its key in the high 32 bits and its old index in the low.
void RadixSortHigh32(std::uint64_t* pItems, std::uint64_t* pScratch, std::size_t nItems, int nKeyBytes)
{
    std::uint64_t* pFrom = pItems;
    std::uint64_t* pTo = pScratch;
    for (int nByte = 0; nByte < nKeyBytes; ++nByte) {
        const int nShift = 32 + 8 * nByte;
        std::array<std::size_t, 257> starts{};
        for (std::size_t i = 0; i < nItems; ++i)
            ++starts[((pFrom[i] >> nShift) & 0xFF) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (std::size_t i = 0; i < nItems; ++i)
            pTo[starts[(pFrom[i] >> nShift) & 0xFF]++] = pFrom[i];
        std::swap(pFrom, pTo);
    }
    if (pFrom != pItems)
        std::memcpy(pItems, pFrom, nItems * sizeof *pItems);
}

using COrder = std::pmr::vector<const CGroupRecord*>;

// The sorts read the records by walking the arena in arrival order (front to back through
// memory, the cheapest order there is), as often as they need.
COrder CountOrder(const CGroupRows& rows, bool bHighestFirst, CCountRange range, std::pmr::memory_resource* pMemory)
{
    const std::int64_t nMin = range.m_nMin;
    const std::int64_t nMax = range.m_nMax;
    // Unsigned differences cannot overflow, whatever the counts.
    const std::uint64_t nSpan = static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nMin);
    if (nSpan == 0)
        return rows.Records(); // all equal: a stable sort keeps the order
    const auto key = [&](std::int64_t nCount) {
        return bHighestFirst ? static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nCount)
                             : static_cast<std::uint64_t>(nCount) - static_cast<std::uint64_t>(nMin);
    };
    if (nSpan > std::numeric_limits<std::uint32_t>::max()) {
        // Counts this far apart are rare: the general stable sort on the keys.
        COrder order = rows.Records();
        std::stable_sort(order.begin(), order.end(), [&](const CGroupRecord* pA, const CGroupRecord* pB) {
            return key(pA->Count()) < key(pB->Count());
        });
        return order;
    }
    const std::size_t nItems = rows.Size();
    if (nSpan < std::max<std::uint64_t>(nItems, 65536)) {
        // Counts close together (the usual case): one counting sort straight into the order,
        // walking the records twice; a table no larger than the rows.
        std::pmr::vector<std::uint32_t> starts(static_cast<std::size_t>(nSpan) + 2, 0, pMemory);
        rows.ForEachRecord([&](const CGroupRecord* pRecord) { ++starts[static_cast<std::size_t>(key(pRecord->Count())) + 1]; });
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        COrder order(nItems, pMemory);
        rows.ForEachRecord([&](const CGroupRecord* pRecord) {
            order[starts[static_cast<std::size_t>(key(pRecord->Count()))]++] = pRecord;
        });
        return order;
    }
    int nKeyBytes = 1;
    while (nKeyBytes < 4 && (nSpan >> (8 * nKeyBytes)) != 0)
        ++nKeyBytes;
    const CScratch<std::uint64_t> items(nItems, pMemory);
    const CScratch<std::uint64_t> scratch(nItems, pMemory);
    std::uint32_t nIndex = 0;
    rows.ForEachRecord([&](const CGroupRecord* pRecord) {
        items[nIndex] = (key(pRecord->Count()) << 32) | nIndex;
        ++nIndex;
    });
    RadixSortHigh32(items.Get(), scratch.Get(), nItems, nKeyBytes);
    // The scratch, done with, holds the records' addresses by arrival index.
    nIndex = 0;
    rows.ForEachRecord([&](const CGroupRecord* pRecord) { scratch[nIndex++] = reinterpret_cast<std::uintptr_t>(pRecord); });
    COrder order(nItems, pMemory);
    for (std::size_t i = 0; i < nItems; ++i)
        order[i] = reinterpret_cast<const CGroupRecord*>(static_cast<std::uintptr_t>(scratch[static_cast<std::uint32_t>(items[i])]));
    return order;
}

// Names byte-wise as unsigned chars (char_traits<char> compares so), as CompareResults does;
// rows of equal names keep their arrival order either way.
COrder NameOrder(const CGroupRows& rows, bool bAscending)
{
    COrder order = rows.Records();
    if (bAscending)
        std::stable_sort(order.begin(), order.end(),
                         [](const CGroupRecord* pA, const CGroupRecord* pB) { return pA->Name() < pB->Name(); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [](const CGroupRecord* pA, const CGroupRecord* pB) { return pB->Name() < pA->Name(); });
    return order;
}

} // namespace

void CGroupRows::Sort(const SortState& state)
{
    ForgetSorted(); // its memory goes before the new order's is taken
    if (m_nRows < 2) {
        m_sorted = Records();
        return;
    }
    switch (state.m_nSortColumn) {
    case 0:
        m_sorted = NameOrder(*this, state.m_bSortFlag != 0);
        break;
    case 1:
        // The counts' range was kept as the rows came: no walk to find it.
        m_sorted = CountOrder(*this, state.m_bSortFlag != 0, m_countRange, m_pMemory);
        break;
    default:
        m_sorted = Records(); // every row compares equal: the order stays
        break;
    }
}
