#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nntp/GroupDescriptions.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"
#include "nntp/GroupSearch.h"
#include "kit/ui/ListCtrl.h"

// The results of the searches as the rows of the main dialog's list: the search's sink, the
// list's text source and the owner of every row's record. A search's records sit side by side
// in one CGroupRows and go to the list in one batch, already in the list's sort order; a click
// on a column header orders the rows with that same sort (CGroupRows::Sort). A row's item data
// is its record's address. The rows' descriptions (LIST NEWSGROUPS) are kept beside them and
// found by name.
class CResultList final : public CResultSink, public CListTextSource {
public:
    // The list's columns: the name, the count, the description.
    static constexpr int NAME_COLUMN = 0;
    static constexpr int COUNT_COLUMN = 1;
    static constexpr int DESCRIPTION_COLUMN = 2;

    // A search's records are written at once: blocks of large pages where the platform has
    // them, their unused rest given back once the search is over.
    CResultList();
    ~CResultList() override;
    CResultList(const CResultList&) = delete;
    CResultList& operator=(const CResultList&) = delete;

    // Records owned by the rows of any result list right now (each made by AddResult and
    // released exactly once, by Clear or the end of the list).
    static int GetLiveRecordCount();

    // Keeps one record of the running search; Show puts them in the list.
    void AddResult(std::string_view name, std::int64_t nCount) override;
    void StartGroups(std::size_t nGroups) override { m_nGroups = nGroups; }

    // The running search so far: its rows, and how many groups the estimated way asks (0
    // while the listing comes, or in the fast way).
    std::size_t SearchRows() const { return m_records.Size(); }
    std::size_t SearchGroups() const { return m_nGroups; }

    // The descriptions of the running search's rows, filled by the search before Show; a row
    // whose name has none shows an empty Description column. Emptied by Clear.
    CGroupDescriptions& Descriptions() { return m_descriptions; }

    // Every record of the search as rows of list at m_nRows (past the end appends), sorted,
    // in one batch, each row owning its record. The first record that arrived starts out
    // selected and focused when the counter is at 0, wherever the sort puts it. Once per
    // search, after Clear.
    void Show(CListCtrl list);

    // A click on column nColumn (ApplyColumnClick), then the rows of list in the new order
    // (the filter's rows only, when one narrows them) and the sort mark on that column.
    void SortByColumn(CListCtrl list, int nColumn);

    // The sort mark for the list's current order: its column, and whether it runs upwards
    // (names and descriptions A to Z, counts lowest first).
    void ShowSortMark(CListCtrl list) const;

    // Narrows the rows of list to those whose name or description holds strFilter, ASCII
    // letters of either case alike, in the list's order; empty shows every row again. Only
    // the rows shown change: the records stay. Cheap when strFilter is the same as before.
    void SetFilter(CListCtrl list, std::string_view strFilter);

    // The rows shown now and the rows of the search.
    std::size_t ShownRows() const { return m_shown.size(); }
    std::size_t AllRows() const { return m_all.size(); }

    // Removes every row of list and releases their records. bRestartRows: the next rows go
    // in at 0 again (the fast search); else the counter goes on from the last search.
    void Clear(CListCtrl list, bool bRestartRows);

    // True when any shown row has a description: the rows' texts (copy, save) then carry the
    // Description column.
    bool AnyDescribed() const;

    // The shown rows in display order, for a writer (ResultWriter.h).
    std::vector<CGroupResult> ShownResults() const;
    const CGroupDescriptions& ShownDescriptions() const { return m_descriptions; }

    // A row's texts for the list: column 0 the name, column 1 the count, column 2 the
    // description (the server's bytes, as the name).
    std::string GetItemText(std::intptr_t nData, int nSubItem) const override;
    void GetItemTexts(std::span<const std::intptr_t> data, int nSubItem,
                      const std::function<void(std::string_view)>& fnText) const override;

private:
    // A row of the search: its item data, and its description once looked up.
    struct CRowRef {
        std::intptr_t m_nData;
        std::string_view m_description;
    };

    // m_all in its order (after a sort), each row with its description.
    void KeepAll(const std::vector<std::intptr_t>& data);
    // Those of rows that pass the filter (lower-case), in their order.
    std::vector<CRowRef> Filtered(const std::vector<CRowRef>& rows, std::string_view needle) const;
    bool Matches(const CRowRef& row, std::string_view needle) const;

    // Sorts the records by m_sortState (the one sort of the rows) and returns their addresses,
    // the rows' item data, in that order. Column 2 orders by description, byte-wise as names
    // are (a row without one as an empty description), rows of equal descriptions by name;
    // the flag turns both over.
    std::vector<std::intptr_t> SortedData();
    std::string_view DescriptionOf(const CGroupRecord& record) const;
    void Release();

    static constexpr std::size_t RESULTS_FIRST_BLOCK = 2u * 1024 * 1024; // one large page
    CGroupRows m_records;               // the records the rows own
    CGroupDescriptions m_descriptions;  // of the rows, by name
    std::vector<CRowRef> m_all;         // every row of the search, in the list's order
    std::vector<std::intptr_t> m_shown; // the rows' item data in display order: those the filter passes
    std::vector<CRowRef> m_shownRows;   // the same rows with their descriptions
    std::string m_strFilter;            // the filter in force, lower-case; empty: none
    int m_nRows = 0;                    // where the next row goes; only the fast search resets it
    std::size_t m_nGroups = 0;          // the groups the running search asks one by one
    SortState m_sortState;              // column and direction: counts, highest first, to begin with
};
