#pragma once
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

    // Inserts a row at nItem (past the end appends). nMask tells which fields count:
    // LVIF_TEXT the text, LVIF_STATE nState under nStateMask, LVIF_PARAM the item data
    // lParam (else 0). Returns the row's index or -1.
    int InsertItem(UINT nMask, int nItem, const std::string& strItem, UINT nState,
                   UINT nStateMask, int nImage, LPARAM lParam);

    // Inserts nCount rows at nItem (past the end appends) in one step, row i with item data
    // pData[i], row nStateRow of them with nState under nStateMask; their texts are asked of
    // texts when needed (see CBackendDialog::InsertItems). Returns the first row's index or -1.
    int InsertItems(int nItem, const LPARAM* pData, int nCount, int nStateRow, UINT nState, UINT nStateMask,
                    const CListTextSource& texts);

    BOOL SetItemText(int nItem, int nSubItem, const std::string& strText);
    std::string GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, LPARAM nData);
    LPARAM GetItemData(int nItem) const;
    UINT GetItemState(int nItem, UINT nMask) const;
    int GetItemCount() const;
    // The next row after nItem (-1: from the top) with nFlags (LVNI_ALL...), or -1.
    int GetNextItem(int nItem, int nFlags) const;
    // Sorts the rows with pfnCompare on their item data and nData.
    BOOL SortItems(PFNKITCOMPARE pfnCompare, LPARAM nData);
    BOOL DeleteAllItems();
    // Column nCol's width in pixels, or -1.
    int GetColumnWidth(int nCol) const;
    // Sets column nCol's width in pixels; LVSCW_AUTOSIZE fits its widest row text.
    BOOL SetColumnWidth(int nCol, int cx);

private:
    CBackendDialog* m_pWindow;
    int m_nID;
};
