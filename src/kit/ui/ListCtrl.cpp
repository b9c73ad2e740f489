/*
 * Forwards list operations to the dialog's back-end window, naming the control by its ID on each
 * call. The object caches no rows, columns or selection, so a query reads what the window holds at
 * that moment. Inserting and reordering rows check their arguments here first, and a rejected call
 * leaves the control as it was.
 */
#include "kit/ui/ListCtrl.h"

#include <vector>

int CListCtrl::InsertColumn(int nCol, const std::string& strHeading, int nFormat, int nWidth,
                            int nSubItem)
{
    if (m_pWindow == nullptr)
        return -1;
    // A negative nSubItem, the default, ties the column to the subitem of its own number: column 2
    // shows subitem 2.
    return m_pWindow->InsertColumn(m_nID, nCol, strHeading, nFormat, nWidth,
                                   nSubItem < 0 ? nCol : nSubItem);
}

int CListCtrl::InsertItems(int nItem, const LPARAM* pData, int nCount, int nStateRow, UINT nState,
                           UINT nStateMask, const CListTextSource& texts)
{
    // A null pData passes only with nCount 0, and nStateRow is then ignored. With nCount 3,
    // nStateRow must be 0, 1 or 2.
    if (m_pWindow == nullptr || nCount < 0 || (pData == nullptr && nCount > 0) ||
        (nCount > 0 && (nStateRow < 0 || nStateRow >= nCount)))
        return -1;
    return m_pWindow->InsertItems(m_nID, nItem, pData, nCount, nStateRow, nState, nStateMask, texts);
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemText(m_nID, nItem, nSubItem) : std::string();
}

LPARAM CListCtrl::GetItemData(int nItem) const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemData(m_nID, nItem) : 0;
}

int CListCtrl::GetItemCount() const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemCount(m_nID) : 0;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    return m_pWindow != nullptr ? m_pWindow->GetNextItem(m_nID, nItem, static_cast<unsigned>(nFlags))
                                : -1;
}

BOOL CListCtrl::ReorderItems(std::span<const int> order)
{
    // Equal length matters to the checks below: n distinct values within 0..n-1 must name every
    // row, so none can be lost.
    if (m_pWindow == nullptr || order.size() != static_cast<std::size_t>(m_pWindow->GetItemCount(m_nID)))
        return FALSE;
    std::vector<bool> seen(order.size());
    for (const int nRow : order) {
        // The range test has to come before the seen lookup, which it keeps inside the vector.
        // With three rows {2, 0, 1} passes, while {0, 0, 1} fails at the second 0 and {0, 1, 3} at
        // the 3.
        if (nRow < 0 || static_cast<std::size_t>(nRow) >= order.size() || seen[static_cast<std::size_t>(nRow)])
            return FALSE;
        seen[static_cast<std::size_t>(nRow)] = true;
    }
    return m_pWindow->ReorderItems(m_nID, order);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    return m_pWindow != nullptr && m_pWindow->SetItemState(m_nID, nItem, nState, nMask);
}

BOOL CListCtrl::DeleteAllItems()
{
    return m_pWindow != nullptr && m_pWindow->DeleteAllItems(m_nID);
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return m_pWindow != nullptr ? m_pWindow->GetColumnWidth(m_nID, nCol) : -1;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    return m_pWindow != nullptr && m_pWindow->SetColumnWidth(m_nID, nCol, cx);
}

void CListCtrl::SetSortMark(int nCol, bool bAscending)
{
    if (m_pWindow != nullptr)
        m_pWindow->SetSortMark(m_nID, nCol, bAscending);
}

void CListCtrl::ScrollToTop()
{
    if (m_pWindow != nullptr)
        m_pWindow->ScrollToTop(m_nID);
}
