#include "nntp/GroupRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

void CGroupRows::Add(std::string_view name, std::int64_t nCount)
{
    char* pName = static_cast<char*>(m_names.allocate(name.size() == 0 ? 1 : name.size(), 1));
    if (!name.empty())
        std::memcpy(pName, name.data(), name.size());
    m_results.push_back(CGroupResult{std::string_view(pName, name.size()), nCount});
}

void CGroupRows::Sort(const SortState& state)
{
    m_order = SortOrder(m_results, state);
}

void CGroupRows::Clear()
{
    // Swapped out, so the vectors' memory goes too, not only their elements.
    std::vector<CGroupResult>().swap(m_results);
    std::vector<std::uint32_t>().swap(m_order);
    m_names.release();
}

namespace {

// Puts results into the order given by their old indexes, following each cycle of the
// permutation so that no second array of records is needed. order is used up.
void ApplyOrder(std::vector<CGroupResult>& results, std::vector<std::uint32_t>& order)
{
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == i)
            continue;
        const CGroupResult first = results[i];
        std::uint32_t j = i;
        while (order[j] != i) {
            const std::uint32_t nNext = order[j];
            results[j] = results[nNext];
            order[j] = j;
            j = nNext;
        }
        results[j] = first;
        order[j] = j;
    }
}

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

std::vector<std::uint32_t> Identity(std::size_t nSize)
{
    std::vector<std::uint32_t> order(nSize);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

std::vector<std::uint32_t> CountOrder(const std::vector<CGroupResult>& results, bool bHighestFirst)
{
    const auto [pMin, pMax] = std::minmax_element(results.begin(), results.end(),
        [](const CGroupResult& a, const CGroupResult& b) { return a.m_nCount < b.m_nCount; });
    const std::int64_t nMin = pMin->m_nCount;
    const std::int64_t nMax = pMax->m_nCount;
    // Unsigned differences cannot overflow, whatever the counts.
    const std::uint64_t nSpan = static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nMin);
    if (nSpan == 0)
        return Identity(results.size()); // all equal: a stable sort keeps the order
    const auto key = [&](std::int64_t nCount) {
        return bHighestFirst ? static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nCount)
                             : static_cast<std::uint64_t>(nCount) - static_cast<std::uint64_t>(nMin);
    };
    if (nSpan > std::numeric_limits<std::uint32_t>::max()) {
        // Counts this far apart are rare: the general stable sort on the keys.
        std::vector<std::uint32_t> order = Identity(results.size());
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return key(results[a].m_nCount) < key(results[b].m_nCount);
        });
        return order;
    }
    const std::size_t nItems = results.size();
    if (nSpan < std::max<std::uint64_t>(nItems, 65536)) {
        // Counts close together (the usual case): one counting sort straight into the order,
        // reading the records front to back twice; a table no larger than the rows.
        std::vector<std::uint32_t> starts(static_cast<std::size_t>(nSpan) + 2, 0);
        for (const CGroupResult& result : results)
            ++starts[static_cast<std::size_t>(key(result.m_nCount)) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        std::vector<std::uint32_t> order(nItems);
        for (std::uint32_t i = 0; i < nItems; ++i)
            order[starts[static_cast<std::size_t>(key(results[i].m_nCount))]++] = i;
        return order;
    }
    int nKeyBytes = 1;
    while (nKeyBytes < 4 && (nSpan >> (8 * nKeyBytes)) != 0)
        ++nKeyBytes;
    auto pItems = std::make_unique_for_overwrite<std::uint64_t[]>(nItems);
    for (std::uint32_t i = 0; i < nItems; ++i)
        pItems[i] = (key(results[i].m_nCount) << 32) | i;
    RadixSortHigh32(pItems.get(), nItems, nKeyBytes);
    std::vector<std::uint32_t> order(nItems);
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

std::vector<std::uint32_t> NameOrder(const std::vector<CGroupResult>& results, bool bAscending)
{
    struct CItem {
        std::uint64_t m_nPrefix;
        std::uint32_t m_nIndex;
    };
    std::vector<CItem> items(results.size());
    for (std::uint32_t i = 0; i < results.size(); ++i)
        items[i] = {NamePrefix(results[i].m_strName), i};
    const auto less = [&](const CItem& a, const CItem& b) {
        if (a.m_nPrefix != b.m_nPrefix)
            return a.m_nPrefix < b.m_nPrefix;
        return results[a.m_nIndex].m_strName.compare(results[b.m_nIndex].m_strName) < 0;
    };
    if (bAscending)
        std::stable_sort(items.begin(), items.end(), less);
    else
        std::stable_sort(items.begin(), items.end(), [&](const CItem& a, const CItem& b) { return less(b, a); });
    std::vector<std::uint32_t> order(results.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].m_nIndex;
    return order;
}

} // namespace

std::vector<std::uint32_t> SortOrder(const std::vector<CGroupResult>& results, const SortState& state)
{
    if (results.size() < 2)
        return Identity(results.size());
    switch (state.m_nSortColumn) {
    case 0:
        return NameOrder(results, state.m_bSortFlag != 0);
    case 1:
        return CountOrder(results, state.m_bSortFlag != 0);
    default:
        return Identity(results.size()); // every row compares equal: the order stays
    }
}

void SortResults(std::vector<CGroupResult>& results, const SortState& state)
{
    std::vector<std::uint32_t> order = SortOrder(results, state);
    ApplyOrder(results, order);
}
