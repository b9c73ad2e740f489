#include "nntp/GroupRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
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
    SortResults(m_results, state);
}

void CGroupRows::Clear()
{
    // Swapped out, so the vector's memory goes too, not only its elements.
    std::vector<CGroupResult>().swap(m_results);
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
void RadixSortHigh32(std::vector<std::uint64_t>& items, int nKeyBytes)
{
    std::vector<std::uint64_t> scratch(items.size());
    for (int nByte = 0; nByte < nKeyBytes; ++nByte) {
        const int nShift = 32 + 8 * nByte;
        std::array<std::size_t, 257> starts{};
        for (const std::uint64_t item : items)
            ++starts[((item >> nShift) & 0xFF) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const std::uint64_t item : items)
            scratch[starts[(item >> nShift) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

void SortByCount(std::vector<CGroupResult>& results, bool bHighestFirst)
{
    const auto [pMin, pMax] = std::minmax_element(results.begin(), results.end(),
        [](const CGroupResult& a, const CGroupResult& b) { return a.m_nCount < b.m_nCount; });
    const std::int64_t nMin = pMin->m_nCount;
    const std::int64_t nMax = pMax->m_nCount;
    // Unsigned differences cannot overflow, whatever the counts.
    const std::uint64_t nSpan = static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nMin);
    if (nSpan == 0)
        return; // all equal: a stable sort keeps the order
    const auto key = [&](std::int64_t nCount) {
        return bHighestFirst ? static_cast<std::uint64_t>(nMax) - static_cast<std::uint64_t>(nCount)
                             : static_cast<std::uint64_t>(nCount) - static_cast<std::uint64_t>(nMin);
    };
    if (nSpan > std::numeric_limits<std::uint32_t>::max()) {
        // Counts this far apart are rare: the general stable sort on the keys.
        std::stable_sort(results.begin(), results.end(), [&](const CGroupResult& a, const CGroupResult& b) {
            return key(a.m_nCount) < key(b.m_nCount);
        });
        return;
    }
    int nKeyBytes = 1;
    while (nKeyBytes < 4 && (nSpan >> (8 * nKeyBytes)) != 0)
        ++nKeyBytes;
    std::vector<std::uint64_t> items(results.size());
    for (std::uint32_t i = 0; i < results.size(); ++i)
        items[i] = (key(results[i].m_nCount) << 32) | i;
    RadixSortHigh32(items, nKeyBytes);
    std::vector<std::uint32_t> order(results.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = static_cast<std::uint32_t>(items[i]);
    std::vector<std::uint64_t>().swap(items);
    ApplyOrder(results, order);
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

void SortByName(std::vector<CGroupResult>& results, bool bAscending)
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
    std::vector<CItem>().swap(items);
    ApplyOrder(results, order);
}

} // namespace

void SortResults(std::vector<CGroupResult>& results, const SortState& state)
{
    if (results.size() < 2)
        return;
    if (results.size() > std::numeric_limits<std::uint32_t>::max()) {
        std::stable_sort(results.begin(), results.end(), [&](const CGroupResult& a, const CGroupResult& b) {
            return CompareResults(reinterpret_cast<std::intptr_t>(&a), reinterpret_cast<std::intptr_t>(&b),
                                  reinterpret_cast<std::intptr_t>(&state)) < 0;
        });
        return;
    }
    switch (state.m_nSortColumn) {
    case 0:
        SortByName(results, state.m_bSortFlag != 0);
        break;
    case 1:
        SortByCount(results, state.m_bSortFlag != 0);
        break;
    default:
        break; // every row compares equal: the order stays
    }
}
