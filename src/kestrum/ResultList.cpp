#include "kestrum/ResultList.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <unordered_map>

#include "kit/sys/BulkMemory.h"

namespace {

// Counted so that tests can prove each record is released exactly once.
std::atomic<int> s_nLiveRecords{0};

constexpr UINT ROW_STATE_MASK = LVIS_SELECTED | LVIS_FOCUSED;

} // namespace

CResultList::CResultList() : m_records(GetBulkMemoryResource(), RESULTS_FIRST_BLOCK) {}

CResultList::~CResultList()
{
    Release();
}

int CResultList::GetLiveRecordCount()
{
    return s_nLiveRecords.load();
}

void CResultList::AddResult(std::string_view name, std::int64_t nCount)
{
    m_records.Add(name, nCount);
}

std::vector<std::intptr_t> CResultList::SortedData()
{
    // Sorting the records takes a fraction of what sorting the list's rows through a
    // comparator on the records does.
    const bool bByDescription = m_sortState.m_nSortColumn == DESCRIPTION_COLUMN;
    // By description: by name first, so that a stable sort by description leaves equal ones
    // (above all the rows without any) in the order of their names.
    m_records.Sort(bByDescription ? SortState{0, m_sortState.m_bSortFlag} : m_sortState);
    const auto sorted = m_records.Sorted();
    std::vector<std::intptr_t> data(sorted.size());
    if (bByDescription) {
        // Each description is looked up once, not at every comparison.
        std::vector<std::pair<std::string_view, const CGroupRecord*>> keyed(sorted.size());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            keyed[i] = {DescriptionOf(*sorted[i]), sorted[i]};
        const bool bAscending = m_sortState.m_bSortFlag != 0;
        std::stable_sort(keyed.begin(), keyed.end(), [bAscending](const auto& a, const auto& b) {
            return bAscending ? a.first < b.first : b.first < a.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            data[i] = reinterpret_cast<std::intptr_t>(keyed[i].second);
    } else {
        for (std::size_t i = 0; i < sorted.size(); ++i)
            data[i] = reinterpret_cast<std::intptr_t>(sorted[i]);
    }
    m_records.ForgetSorted();
    return data;
}

std::string_view CResultList::DescriptionOf(const CGroupRecord& record) const
{
    return m_descriptions.Find(record.Name()).value_or(std::string_view());
}

void CResultList::Show(CListCtrl list)
{
    if (m_records.Empty())
        return;
    m_records.ReleaseSpare();
    std::vector<std::intptr_t> data = SortedData();
    const auto nFirst = reinterpret_cast<std::intptr_t>(m_records.FirstRecord());
    const int nFirstPlace = static_cast<int>(std::find(data.begin(), data.end(), nFirst) - data.begin());
    const int nCount = static_cast<int>(data.size());
    const UINT nFirstState = m_nRows == 0 ? ROW_STATE_MASK : 0;
    if (list.InsertItems(m_nRows, data.data(), nCount, nFirstPlace, nFirstState, ROW_STATE_MASK, *this) < 0) {
        m_records.Clear(); // the list refused the rows: the results are not shown
        return;
    }
    KeepAll(data);
    m_shown = std::move(data);
    m_shownRows = m_all;
    m_strFilter.clear();
    s_nLiveRecords += nCount;
    m_nRows += nCount;
}

void CResultList::KeepAll(const std::vector<std::intptr_t>& data)
{
    m_all.resize(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        m_all[i] = {data[i], DescriptionOf(*reinterpret_cast<const CGroupRecord*>(data[i]))};
}

namespace {

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// True when text holds needle (lower-case already), ASCII letters of either case alike.
bool HoldsFolded(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return false;
    const char chFirst = needle.front();
    const char chFirstUpper = chFirst >= 'a' && chFirst <= 'z' ? static_cast<char>(chFirst - 'a' + 'A') : chFirst;
    const std::size_t nLast = text.size() - needle.size();
    for (std::size_t i = 0; i <= nLast; ++i) {
        if (text[i] != chFirst && text[i] != chFirstUpper)
            continue;
        std::size_t j = 1;
        while (j < needle.size() && LowerAscii(text[i + j]) == needle[j])
            ++j;
        if (j == needle.size())
            return true;
    }
    return false;
}

} // namespace

bool CResultList::Matches(const CRowRef& row, std::string_view needle) const
{
    return HoldsFolded(reinterpret_cast<const CGroupRecord*>(row.m_nData)->Name(), needle) ||
           HoldsFolded(row.m_description, needle);
}

std::vector<CResultList::CRowRef> CResultList::Filtered(const std::vector<CRowRef>& rows, std::string_view needle) const
{
    if (needle.empty())
        return rows;
    std::vector<CRowRef> passed;
    for (const CRowRef& row : rows)
        if (Matches(row, needle))
            passed.push_back(row);
    return passed;
}

void CResultList::SetFilter(CListCtrl list, std::string_view strFilter)
{
    std::string strNeedle(strFilter);
    for (char& ch : strNeedle)
        ch = LowerAscii(ch);
    if (strNeedle == m_strFilter)
        return;
    // Typed on: every row that passes now passed before, so only the rows shown are tried.
    const bool bNarrower = !m_strFilter.empty() && strNeedle.find(m_strFilter) != std::string::npos;
    std::vector<CRowRef> passed = Filtered(bNarrower ? m_shownRows : m_all, strNeedle);
    std::vector<std::intptr_t> data(passed.size());
    for (std::size_t i = 0; i < passed.size(); ++i)
        data[i] = passed[i].m_nData;
    m_strFilter = std::move(strNeedle);
    // The rows go in anew, in one batch each way: no row is moved one at a time.
    list.DeleteAllItems();
    if (!data.empty())
        list.InsertItems(0, data.data(), static_cast<int>(data.size()), 0, 0, 0, *this);
    m_shown = std::move(data);
    m_shownRows = std::move(passed);
}

void CResultList::ShowSortMark(CListCtrl list) const
{
    // Flag 1 is names A to Z but counts highest first (CompareResults).
    const bool bFlag = m_sortState.m_bSortFlag != 0;
    const int nColumn = m_sortState.m_nSortColumn;
    const bool bKnown = nColumn >= NAME_COLUMN && nColumn <= DESCRIPTION_COLUMN;
    list.SetSortMark(bKnown ? nColumn : -1, nColumn == COUNT_COLUMN ? !bFlag : bFlag);
}

void CResultList::SortByColumn(CListCtrl list, int nColumn)
{
    ApplyColumnClick(m_sortState, nColumn);
    ShowSortMark(list);
    if (m_all.size() < 2)
        return;
    KeepAll(SortedData());
    if (m_shown.size() < 2)
        return;
    // The rows shown, in the new order of all of them.
    std::vector<CRowRef> sortedRows = Filtered(m_all, m_strFilter);
    std::vector<std::intptr_t> data(sortedRows.size());
    for (std::size_t i = 0; i < sortedRows.size(); ++i)
        data[i] = sortedRows[i].m_nData;
    // Where each row is now, found by its record's address: the list moves its rows (with
    // their selection and focus) rather than being handed new ones.
    std::unordered_map<std::intptr_t, int> places;
    places.reserve(m_shown.size());
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        places.emplace(m_shown[i], static_cast<int>(i));
    std::vector<int> order(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        order[i] = places.find(data[i])->second;
    if (list.ReorderItems(order)) {
        m_shown = std::move(data);
        m_shownRows = std::move(sortedRows);
    }
}

void CResultList::Clear(CListCtrl list, bool bRestartRows)
{
    list.DeleteAllItems();
    Release();
    if (bRestartRows)
        m_nRows = 0;
}

void CResultList::Release()
{
    m_nGroups = 0;
    s_nLiveRecords -= static_cast<int>(m_all.size());
    // No row refers to a record any more: their memory goes at once.
    std::vector<std::intptr_t>().swap(m_shown);
    std::vector<CRowRef>().swap(m_all);
    std::vector<CRowRef>().swap(m_shownRows);
    m_strFilter.clear();
    m_records.Clear();
    m_descriptions.Clear();
}

std::string CResultList::GetItemText(std::intptr_t nData, int nSubItem) const
{
    std::string strText;
    GetItemTexts(std::span(&nData, 1), nSubItem, [&](std::string_view text) { strText = text; });
    return strText;
}

void CResultList::GetItemTexts(std::span<const std::intptr_t> data, int nSubItem,
                               const std::function<void(std::string_view)>& fnText) const
{
    char szBuffer[24];
    for (const std::intptr_t nData : data) {
        const auto* pRecord = reinterpret_cast<const CGroupRecord*>(nData);
        if (nSubItem == 0)
            fnText(pRecord->Name());
        else if (nSubItem == 1) // asked for every row when the column is fitted: no formatted printing
            fnText({szBuffer, std::to_chars(szBuffer, szBuffer + sizeof szBuffer, pRecord->Count()).ptr});
        else if (nSubItem == DESCRIPTION_COLUMN)
            fnText(DescriptionOf(*pRecord));
        else
            fnText({});
    }
}

bool CResultList::AnyDescribed() const
{
    if (m_descriptions.Empty())
        return false;
    for (const std::intptr_t nData : m_shown)
        if (!DescriptionOf(*reinterpret_cast<const CGroupRecord*>(nData)).empty())
            return true;
    return false;
}

std::vector<CGroupResult> CResultList::ShownResults() const
{
    std::vector<CGroupResult> results;
    results.reserve(m_shown.size());
    for (const std::intptr_t nData : m_shown)
        results.push_back(reinterpret_cast<const CGroupRecord*>(nData)->Result());
    return results;
}
