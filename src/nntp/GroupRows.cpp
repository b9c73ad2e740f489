#include "nntp/GroupRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

CGroupRows::CGroupRows(std::pmr::memory_resource* pMemory)
    : m_pMemory(pMemory), m_arena(64 * 1024, pMemory), m_records(pMemory), m_order(pMemory)
{
}

void CGroupRows::Add(std::string_view name, std::int64_t nCount)
{
    // Names come from lines of at most CConnection::MAX_LINE bytes, far below 2^32.
    void* pStorage = m_arena.allocate(CGroupRecord::SizeFor(name.size()), 1);
    m_records.push_back(CGroupRecord::Make(pStorage, name, nCount));
    ++m_nRows;
}

void CGroupRows::Sort(const SortState& state)
{
    m_order = SortOrder(m_records, state, m_pMemory);
}

void CGroupRows::ReleaseIndex()
{
    // Swapped out, so the vectors' memory goes too, not only their elements.
    std::pmr::vector<const CGroupRecord*>(m_pMemory).swap(m_records);
    std::pmr::vector<std::uint32_t>(m_pMemory).swap(m_order);
}

void CGroupRows::Clear()
{
    ReleaseIndex();
    m_arena.release();
    m_nRows = 0;
}

namespace {

// Stable by construction: least significant byte first, each pass keeping the order of
// equal bytes. Each item holds its key in the high 32 bits and its old index in the low.
void RadixSortHigh32(std::uint64_t* pItems, std::size_t nItems, int nKeyBytes)
{
    const auto pScratch = std::make_unique_for_overwrite<std::uint64_t[]>(nItems);
    std::uint64_t* pFrom = pItems;
    std::uint64_t* pTo = pScratch.get();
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

using COrder = std::pmr::vector<std::uint32_t>;
using CRecords = std::span<const CGroupRecord* const>;

COrder Identity(std::size_t nSize, std::pmr::memory_resource* pMemory)
{
    COrder order(nSize, pMemory);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

COrder CountOrder(CRecords records, bool bHighestFirst, std::pmr::memory_resource* pMemory)
{
    std::int64_t nMin = records[0]->Count();
    std::int64_t nMax = nMin;
    for (const CGroupRecord* pRecord : records) {
        nMin = std::min(nMin, pRecord->Count());
        nMax = std::max(nMax, pRecord->Count());
    }
    // Unsigned differences cannot overflow, whatever the counts.
    const std::uint64_t nSpan = static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nMin);
    if (nSpan == 0)
        return Identity(records.size(), pMemory); // all equal: a stable sort keeps the order
    const auto key = [&](std::int64_t nCount) {
        return bHighestFirst ? static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nCount)
                             : static_cast<std::uint64_t>(nCount) - static_cast<std::uint64_t>(nMin);
    };
    if (nSpan > std::numeric_limits<std::uint32_t>::max()) {
        // Counts this far apart are rare: the general stable sort on the keys.
        COrder order = Identity(records.size(), pMemory);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return key(records[a]->Count()) < key(records[b]->Count());
        });
        return order;
    }
    const std::size_t nItems = records.size();
    if (nSpan < std::max<std::uint64_t>(nItems, 65536)) {
        // Counts close together (the usual case): one counting sort straight into the order,
        // reading the records front to back twice; a table no larger than the rows.
        std::vector<std::uint32_t> starts(static_cast<std::size_t>(nSpan) + 2, 0);
        for (const CGroupRecord* pRecord : records)
            ++starts[static_cast<std::size_t>(key(pRecord->Count())) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        COrder order(nItems, pMemory);
        for (std::uint32_t i = 0; i < nItems; ++i)
            order[starts[static_cast<std::size_t>(key(records[i]->Count()))]++] = i;
        return order;
    }
    int nKeyBytes = 1;
    while (nKeyBytes < 4 && (nSpan >> (8 * nKeyBytes)) != 0)
        ++nKeyBytes;
    auto pItems = std::make_unique_for_overwrite<std::uint64_t[]>(nItems);
    for (std::uint32_t i = 0; i < nItems; ++i)
        pItems[i] = (key(records[i]->Count()) << 32) | i;
    RadixSortHigh32(pItems.get(), nItems, nKeyBytes);
    COrder order(nItems, pMemory);
    for (std::size_t i = 0; i < nItems; ++i)
        order[i] = static_cast<std::uint32_t>(pItems[i]);
    return order;
}

// The first eight bytes of a name as one number that orders as the bytes do; shorter names
// are padded with zero bytes, so a tie needs the whole names.
std::uint64_t NamePrefix(std::string_view name)
{
    std::uint64_t nPrefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        nPrefix = (nPrefix << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return nPrefix;
}

COrder NameOrder(CRecords records, bool bAscending, std::pmr::memory_resource* pMemory)
{
    struct CItem {
        std::uint64_t m_nPrefix;
        std::uint32_t m_nIndex;
    };
    std::vector<CItem> items(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i)
        items[i] = {NamePrefix(records[i]->Name()), i};
    const auto less = [&](const CItem& a, const CItem& b) {
        if (a.m_nPrefix != b.m_nPrefix)
            return a.m_nPrefix < b.m_nPrefix;
        return records[a.m_nIndex]->Name().compare(records[b.m_nIndex]->Name()) < 0;
    };
    if (bAscending)
        std::stable_sort(items.begin(), items.end(), less);
    else
        std::stable_sort(items.begin(), items.end(), [&](const CItem& a, const CItem& b) { return less(b, a); });
    COrder order(records.size(), pMemory);
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].m_nIndex;
    return order;
}

} // namespace

std::pmr::vector<std::uint32_t> SortOrder(std::span<const CGroupRecord* const> records, const SortState& state,
                                          std::pmr::memory_resource* pMemory)
{
    if (records.size() < 2)
        return Identity(records.size(), pMemory);
    switch (state.m_nSortColumn) {
    case 0:
        return NameOrder(records, state.m_bSortFlag != 0, pMemory);
    case 1:
        return CountOrder(records, state.m_bSortFlag != 0, pMemory);
    default:
        return Identity(records.size(), pMemory); // every row compares equal: the order stays
    }
}
