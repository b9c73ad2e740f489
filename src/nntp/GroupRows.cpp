#include "nntp/GroupRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

CGroupRows::CGroupRows(std::pmr::memory_resource* pMemory, std::size_t nFirstBlock)
    : m_pMemory(pMemory), m_arena(nFirstBlock, pMemory), m_records(pMemory), m_sorted(pMemory)
{
}

void CGroupRows::Add(std::string_view name, std::int64_t nCount)
{
    // Names come from lines of at most CConnection::MAX_LINE bytes, far below 2^32.
    void* pStorage = m_arena.allocate(CGroupRecord::SizeFor(name.size(), nCount), 1);
    m_records.push_back(CGroupRecord::Make(pStorage, name, nCount));
    if (m_records.size() == 1)
        m_countRange = {nCount, nCount};
    else
        m_countRange.Include(nCount);
    ++m_nRows;
}

void CGroupRows::ReleaseIndex()
{
    // Swapped out, so the vectors' memory goes too, not only their elements.
    std::pmr::vector<const CGroupRecord*>(m_pMemory).swap(m_records);
    std::pmr::vector<const CGroupRecord*>(m_pMemory).swap(m_sorted);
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

using COrder = std::pmr::vector<const CGroupRecord*>;
using CRecords = std::span<const CGroupRecord* const>;

COrder Identity(CRecords records, std::pmr::memory_resource* pMemory)
{
    return COrder(records.begin(), records.end(), pMemory);
}

// The smallest and largest count among records (not empty).
CCountRange CountRange(CRecords records)
{
    CCountRange range{records[0]->Count(), records[0]->Count()};
    for (const CGroupRecord* pRecord : records)
        range.Include(pRecord->Count());
    return range;
}

COrder CountOrder(CRecords records, bool bHighestFirst, CCountRange range, std::pmr::memory_resource* pMemory)
{
    const std::int64_t nMin = range.m_nMin;
    const std::int64_t nMax = range.m_nMax;
    // Unsigned differences cannot overflow, whatever the counts.
    const std::uint64_t nSpan = static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nMin);
    if (nSpan == 0)
        return Identity(records, pMemory); // all equal: a stable sort keeps the order
    const auto key = [&](std::int64_t nCount) {
        return bHighestFirst ? static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nCount)
                             : static_cast<std::uint64_t>(nCount) - static_cast<std::uint64_t>(nMin);
    };
    if (nSpan > std::numeric_limits<std::uint32_t>::max()) {
        // Counts this far apart are rare: the general stable sort on the keys.
        COrder order = Identity(records, pMemory);
        std::stable_sort(order.begin(), order.end(), [&](const CGroupRecord* pA, const CGroupRecord* pB) {
            return key(pA->Count()) < key(pB->Count());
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
        for (const CGroupRecord* pRecord : records)
            order[starts[static_cast<std::size_t>(key(pRecord->Count()))]++] = pRecord;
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
        order[i] = records[static_cast<std::uint32_t>(pItems[i])];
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
        order[i] = records[items[i].m_nIndex];
    return order;
}

} // namespace

namespace {

COrder SortOrderIn(CRecords records, const SortState& state, const CCountRange& range,
                   std::pmr::memory_resource* pMemory)
{
    if (records.size() < 2)
        return Identity(records, pMemory);
    switch (state.m_nSortColumn) {
    case 0:
        return NameOrder(records, state.m_bSortFlag != 0, pMemory);
    case 1:
        return CountOrder(records, state.m_bSortFlag != 0, range, pMemory);
    default:
        return Identity(records, pMemory); // every row compares equal: the order stays
    }
}

} // namespace

std::pmr::vector<const CGroupRecord*> SortOrder(std::span<const CGroupRecord* const> records, const SortState& state,
                                                std::pmr::memory_resource* pMemory)
{
    return SortOrderIn(records, state, records.empty() ? CCountRange{} : CountRange(records), pMemory);
}

void CGroupRows::Sort(const SortState& state)
{
    // The counts' range was kept as the rows came: no pass over the records to find it.
    m_sorted = SortOrderIn(m_records, state, m_countRange, m_pMemory);
}
