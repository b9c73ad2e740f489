#include "kit/ui/ListCtrl.h"

int CListCtrl::InsertColumn(int nCol, const std::string& strHeading, int nFormat, int nWidth,
                            int nSubItem)
{
    if (m_pWindow == nullptr)
        return -1;
    return m_pWindow->InsertColumn(m_nID, nCol, strHeading, nFormat, nWidth,
                                   nSubItem < 0 ? nCol : nSubItem);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, const std::string& strItem, UINT nState,
                          UINT nStateMask, int /*nImage*/, LPARAM lParam)
{
    if (m_pWindow == nullptr)
        return -1;
    const bool bState = (nMask & LVIF_STATE) != 0;
    const int nIndex = m_pWindow->InsertItem(m_nID, nItem, (nMask & LVIF_PARAM) ? lParam : 0,
                                             bState ? nState : 0, bState ? nStateMask : 0);
    if (nIndex >= 0 && (nMask & LVIF_TEXT))
        m_pWindow->SetItemText(m_nID, nIndex, 0, strItem);
    return nIndex;
}

int CListCtrl::InsertItems(int nItem, const LPARAM* pData, int nCount, int nStateRow, UINT nState,
                           UINT nStateMask, const CListTextSource& texts)
{
    if (m_pWindow == nullptr || nCount < 0 || (pData == nullptr && nCount > 0) ||
        (nCount > 0 && (nStateRow < 0 || nStateRow >= nCount)))
        return -1;
    return m_pWindow->InsertItems(m_nID, nItem, pData, nCount, nStateRow, nState, nStateMask, texts);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& strText)
{
    return m_pWindow != nullptr && m_pWindow->SetItemText(m_nID, nItem, nSubItem, strText);
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemText(m_nID, nItem, nSubItem) : std::string();
}

BOOL CListCtrl::SetItemData(int nItem, LPARAM nData)
{
    return m_pWindow != nullptr && m_pWindow->SetItemData(m_nID, nItem, nData);
}

LPARAM CListCtrl::GetItemData(int nItem) const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemData(m_nID, nItem) : 0;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return m_pWindow != nullptr ? m_pWindow->GetItemState(m_nID, nItem, nMask) : 0;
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

BOOL CListCtrl::SortItems(PFNKITCOMPARE pfnCompare, LPARAM nData)
{
    return m_pWindow != nullptr && m_pWindow->SortItems(m_nID, pfnCompare, nData);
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
