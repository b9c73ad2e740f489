#pragma once
#include <span>
#include <string>

#include "kit/ui/Backend.h"
#include "kit/ui/WinTypes.h"

// A list control of a dialog in report view, addressed through its dialog's window. A small
// handle: copies address the same control. Every call does nothing (and returns -1, 0 or
// FALSE) while the dialog has no window.
class CListCtrl {
public:
    CListCtrl(CBackendDialog* pWindow, int nID) : m_pWindow(pWindow), m_nID(nID) {}

    // Adds column nCol with its heading, format (LVCFMT_LEFT/RIGHT), width in pixels and
    // subitem; returns the column's index or -1.
    int InsertColumn(int nCol, const std::string& strHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);

    // Inserts nCount rows at nItem (past the end appends) in one step, row i with item data
    // pData[i], row nStateRow of them with nState under nStateMask; their texts are asked of
    // texts when needed (see CBackendDialog::InsertItems). Returns the first row's index or -1.
    int InsertItems(int nItem, const LPARAM* pData, int nCount, int nStateRow, UINT nState, UINT nStateMask,
                    const CListTextSource& texts);

    std::string GetItemText(int nItem, int nSubItem) const;
    LPARAM GetItemData(int nItem) const;
    int GetItemCount() const;
    // The next row after nItem (-1: from the top) with nFlags (LVNI_ALL...), or -1.
    int GetNextItem(int nItem, int nFlags) const;
    // Puts the rows in a new order: row i becomes the row that was at order[i]. FALSE, and
    // nothing moves, unless order holds every row's index exactly once.
    BOOL ReorderItems(std::span<const int> order);
    BOOL DeleteAllItems();
    // Sets the state bits nState under nMask (LVIS_SELECTED, LVIS_FOCUSED) of row nItem, or of
    // every row when nItem is -1.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // Column nCol's width in pixels, or -1.
    int GetColumnWidth(int nCol) const;
    // Sets column nCol's width in pixels; LVSCW_AUTOSIZE fits its widest row text.
    BOOL SetColumnWidth(int nCol, int cx);
    // The platform's sort arrow on column nCol (up: ascending), none elsewhere; -1: none at all.
    void SetSortMark(int nCol, bool bAscending);
    // Back to the first row and the first column.
    void ScrollToTop();

private:
    CBackendDialog* m_pWindow;
    int m_nID;
};
