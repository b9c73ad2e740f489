// The list control of a dialog: the platform's list view (SysListView32) in report view, as
// an owner-data list (LVS_OWNERDATA). The back end keeps the rows (CRow) in display order;
// the list view keeps their number, selection and focus, and asks for texts as it draws.
//
// NOTE: the list view's own rows (LVM_INSERTITEM, LVM_SORTITEMS) cost 3 to 4 s to fill with
// 100,000 rows under Wine 8.0, 1 to 4 s per sort and 5 s to empty, and fitting a column to
// its texts 12 s: a visible stall every search. Kept here, the same work takes milliseconds;
// the sort is the program's comparator on the rows' item data, stable, as before.
#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Dialog.h"

#include <algorithm>

#include "kit/ui/win32/PrivateMessages.h"
#include "kit/ui/win32/Text.h"

namespace {

// What the list view adds to its widest text when it fits a column (LVSCW_AUTOSIZE).
constexpr int FIT_PADDING = 12;

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

int ColumnCount(HWND hList)
{
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
    return hHeader != nullptr ? static_cast<int>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Tells the list view how many rows there are, keeping its scroll position.
void SetRowCount(HWND hList, std::size_t nCount)
{
    SendMessageW(hList, LVM_SETITEMCOUNT, static_cast<WPARAM>(nCount), LVSICF_NOSCROLL);
}

void SetRowState(HWND hList, int nRow, unsigned nState, unsigned nMask)
{
    LVITEMW item{};
    item.state = nState;
    item.stateMask = nMask;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
}

} // namespace

CWin32Dialog::CControl* CWin32Dialog::ListControl(int nID)
{
    for (CControl& control : m_controls)
        if (control.m_nID == nID)
            return control.m_bList ? &control : nullptr;
    return nullptr;
}

const CWin32Dialog::CControl* CWin32Dialog::ListControl(int nID) const
{
    return const_cast<CWin32Dialog*>(this)->ListControl(nID);
}

void* CWin32Dialog::List(int nID) const
{
    const CControl* pControl = ListControl(nID);
    return pControl != nullptr ? pControl->m_hWnd : nullptr;
}

const CWin32Dialog::CRow* CWin32Dialog::RowAt(int nID, int nRow) const
{
    const CControl* pList = ListControl(nID);
    if (pList == nullptr || nRow < 0 || static_cast<std::size_t>(nRow) >= pList->m_rows.size())
        return nullptr;
    return &pList->m_rows[static_cast<std::size_t>(nRow)];
}

std::string CWin32Dialog::RowText(const CRow& row, int nSubItem) const
{
    return row.m_pTexts != nullptr ? row.m_pTexts->GetItemText(row.m_nData, nSubItem) : std::string();
}

bool CWin32Dialog::AnswerTextRequest(std::intptr_t lParam, bool bWide)
{
    // NMLVDISPINFOA and W differ only in the text pointer's type.
    auto* pInfo = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (!(pInfo->item.mask & LVIF_TEXT) || pInfo->item.pszText == nullptr || pInfo->item.cchTextMax <= 0)
        return false;
    const CRow* pRow = RowAt(static_cast<int>(pInfo->hdr.idFrom), pInfo->item.iItem);
    const std::string strText = pRow != nullptr ? RowText(*pRow, pInfo->item.iSubItem) : std::string();
    if (bWide)
        lstrcpynW(pInfo->item.pszText, ListItemWide(strText).c_str(), pInfo->item.cchTextMax);
    else
        lstrcpynA(reinterpret_cast<char*>(pInfo->item.pszText), strText.c_str(), pInfo->item.cchTextMax);
    return true;
}

void CWin32Dialog::Reorder(CControl& list, std::span<const int> order)
{
    HWND hList = Hwnd(list.m_hWnd);
    // The few selected rows and the focused one, by their old places.
    std::vector<int> selected;
    for (int nRow = -1; (nRow = static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, nRow, LVNI_SELECTED))) >= 0;)
        selected.push_back(nRow);
    const int nFocused = static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));

    std::vector<CRow> rows;
    rows.reserve(list.m_rows.size());
    std::vector<int> newPlace(list.m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows.push_back(std::move(list.m_rows[static_cast<std::size_t>(order[i])]));
        newPlace[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    list.m_rows = std::move(rows);

    // Row by row: clearing "all rows" (-1) visits every row of the list, with a notification
    // each.
    for (int nRow : selected)
        SetRowState(hList, nRow, 0, LVIS_SELECTED);
    if (nFocused >= 0)
        SetRowState(hList, nFocused, 0, LVIS_FOCUSED);
    for (int nRow : selected)
        SetRowState(hList, newPlace[static_cast<std::size_t>(nRow)], LVIS_SELECTED, LVIS_SELECTED);
    if (nFocused >= 0)
        SetRowState(hList, newPlace[static_cast<std::size_t>(nFocused)], LVIS_FOCUSED, LVIS_FOCUSED);
}

int CWin32Dialog::FitColumn(CControl& list, int nColumn) const
{
    // As the list view fits a column, but measured from a table of the font's advance widths
    // (what GDI's text extents add up, without kerning) rather than one text extent per row.
    HWND hList = Hwnd(list.m_hWnd);
    LVCOLUMNW column{};
    column.mask = LVCF_SUBITEM;
    SendMessageW(hList, LVM_GETCOLUMNW, nColumn, reinterpret_cast<LPARAM>(&column));
    HDC hDC = GetDC(hList);
    HGDIOBJ hOldFont = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hList, WM_GETFONT, 0, 0)));
    std::vector<int> advance(0x10000, -1);
    int nWidest = 0;
    std::wstring strWidest;
    for (const CRow& row : list.m_rows) {
        const std::wstring strText = ListItemWide(RowText(row, column.iSubItem));
        int nWidth = 0;
        for (wchar_t ch : strText) {
            int& nAdvance = advance[static_cast<std::size_t>(ch)];
            if (nAdvance < 0) {
                SIZE size{};
                GetTextExtentPoint32W(hDC, &ch, 1, &size);
                nAdvance = size.cx;
            }
            nWidth += nAdvance;
        }
        if (nWidth > nWidest) {
            nWidest = nWidth;
            strWidest = strText;
        }
    }
    SelectObject(hDC, hOldFont);
    ReleaseDC(hList, hDC);
    // The widest text measured whole by the list view itself, then its own padding.
    const int nMeasured = static_cast<int>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(strWidest.c_str())));
    return std::max(nWidest, nMeasured) + FIT_PADDING;
}

// NOTE: a handler that fills a list changes it many times; a list that redraws and updates
// its scroll bars after each change costs seconds for 100,000 rows. The first change turns
// the list's drawing off, and a message posted to the dialog turns it on again: it arrives
// only once the handler has returned to the message loop.
void CWin32Dialog::HoldListRedraw(void* hList)
{
    for (void* hHeld : m_heldLists)
        if (hHeld == hList)
            return;
    SendMessageW(Hwnd(hList), WM_SETREDRAW, FALSE, 0);
    m_heldLists.push_back(hList);
    PostMessageW(Hwnd(m_hWnd), WM_KIT_RELEASE_REDRAW, 0, 0);
}

int CWin32Dialog::InsertColumn(int nID, int nColumn, const std::string& strHeading, int nFormat,
                               int nWidth, int nSubItem)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return -1;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (nWidth >= 0 ? LVCF_WIDTH : 0);
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<char*>(strHeading.c_str());
    column.iSubItem = nSubItem;
    return static_cast<int>(SendMessageA(hList, LVM_INSERTCOLUMNA, nColumn, reinterpret_cast<LPARAM>(&column)));
}

int CWin32Dialog::InsertItems(int nID, int nIndex, const std::intptr_t* pData, int nCount, int nStateRow,
                              unsigned nState, unsigned nStateMask, const CListTextSource& texts)
{
    CControl* pList = ListControl(nID);
    if (pList == nullptr || nIndex < 0 || nCount < 0 || (nCount > 0 && (pData == nullptr || nStateRow < 0 || nStateRow >= nCount)))
        return -1;
    std::vector<CRow> rows(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        rows[static_cast<std::size_t>(i)].m_nData = pData[i];
        rows[static_cast<std::size_t>(i)].m_pTexts = &texts;
    }
    return InsertRows(*pList, nIndex, std::move(rows), nStateRow, nState, nStateMask);
}

int CWin32Dialog::InsertRows(CControl& list, int nIndex, std::vector<CRow> rows, int nStateRow, unsigned nState,
                             unsigned nStateMask)
{
    const int nAt = std::min(nIndex, static_cast<int>(list.m_rows.size()));
    if (rows.empty())
        return nAt;
    HWND hList = Hwnd(list.m_hWnd);
    HoldListRedraw(hList);
    const int nCount = static_cast<int>(rows.size());
    const bool bAppend = nAt == static_cast<int>(list.m_rows.size());
    if (bAppend) {
        list.m_rows.insert(list.m_rows.end(), std::make_move_iterator(rows.begin()),
                           std::make_move_iterator(rows.end()));
        SetRowCount(hList, list.m_rows.size());
    } else {
        // Rows after the new ones move down, their selection and focus with them.
        std::vector<int> order(list.m_rows.size() + rows.size());
        list.m_rows.insert(list.m_rows.end(), std::make_move_iterator(rows.begin()),
                           std::make_move_iterator(rows.end()));
        SetRowCount(hList, list.m_rows.size());
        const int nOld = static_cast<int>(list.m_rows.size()) - nCount;
        for (int i = 0; i < static_cast<int>(order.size()); ++i)
            order[static_cast<std::size_t>(i)] = i < nAt ? i : i < nAt + nCount ? nOld + (i - nAt) : i - nCount;
        Reorder(list, order);
    }
    const unsigned nSet = nState & nStateMask;
    if (nStateMask != 0)
        SetRowState(hList, nAt + nStateRow, nSet, nStateMask);
    return nAt;
}

std::string CWin32Dialog::GetItemText(int nID, int nRow, int nSubItem) const
{
    const CRow* pRow = RowAt(nID, nRow);
    return pRow != nullptr ? RowText(*pRow, nSubItem) : std::string();
}

std::intptr_t CWin32Dialog::GetItemData(int nID, int nRow) const
{
    const CRow* pRow = RowAt(nID, nRow);
    return pRow != nullptr ? pRow->m_nData : 0;
}

int CWin32Dialog::GetItemCount(int nID) const
{
    const CControl* pList = ListControl(nID);
    return pList != nullptr ? static_cast<int>(pList->m_rows.size()) : 0;
}

int CWin32Dialog::GetNextItem(int nID, int nStart, unsigned nFlags) const
{
    const CControl* pList = ListControl(nID);
    if (pList == nullptr)
        return -1;
    if ((nFlags & (LVNI_SELECTED | LVNI_FOCUSED)) == 0) { // LVNI_ALL: simply the next row
        const int nNext = nStart < 0 ? 0 : nStart + 1;
        return nNext < static_cast<int>(pList->m_rows.size()) ? nNext : -1;
    }
    return static_cast<int>(SendMessageW(Hwnd(pList->m_hWnd), LVM_GETNEXTITEM, static_cast<WPARAM>(nStart),
                                         MAKELPARAM(nFlags, 0)));
}

bool CWin32Dialog::ReorderItems(int nID, std::span<const int> order)
{
    CControl* pList = ListControl(nID);
    if (pList == nullptr || order.size() != pList->m_rows.size())
        return false;
    HoldListRedraw(pList->m_hWnd);
    Reorder(*pList, order);
    return true;
}

bool CWin32Dialog::DeleteAllItems(int nID)
{
    CControl* pList = ListControl(nID);
    if (pList == nullptr)
        return false;
    HoldListRedraw(pList->m_hWnd);
    SendMessageW(Hwnd(pList->m_hWnd), LVM_DELETEALLITEMS, 0, 0);
    pList->m_rows.clear();
    SetRowCount(Hwnd(pList->m_hWnd), 0);
    return true;
}

int CWin32Dialog::GetColumnWidth(int nID, int nColumn) const
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr || nColumn < 0 || nColumn >= ColumnCount(hList))
        return -1;
    return static_cast<int>(SendMessageW(hList, LVM_GETCOLUMNWIDTH, nColumn, 0));
}

bool CWin32Dialog::SetColumnWidth(int nID, int nColumn, int nWidth)
{
    CControl* pList = ListControl(nID);
    if (pList == nullptr || nColumn < 0 || nColumn >= ColumnCount(Hwnd(pList->m_hWnd)))
        return false;
    if (nWidth == LVSCW_AUTOSIZE)
        nWidth = FitColumn(*pList, nColumn);
    return SendMessageW(Hwnd(pList->m_hWnd), LVM_SETCOLUMNWIDTH, nColumn, MAKELPARAM(nWidth, 0)) != FALSE;
}
