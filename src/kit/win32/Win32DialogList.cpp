// The list control of a dialog: the platform's list view (SysListView32) in report view.
#include <windows.h>
#include <commctrl.h>

#include "kit/win32/Win32Dialog.h"

#include "kit/win32/Text.h"

namespace {

constexpr UINT WM_KIT_RELEASE_REDRAW = WM_APP + 0x4B1; // as in Win32Dialog.cpp

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

// The program's comparator behind the platform's: LVM_SORTITEMS calls back with the
// platform's calling convention (stdcall on 32-bit Windows), the kit's is the C one.
struct CSortCall {
    PFNKITCOMPARE m_pfnCompare;
    std::intptr_t m_nSortParam;
};

int CALLBACK CompareThroughKit(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const auto* pCall = reinterpret_cast<const CSortCall*>(lParamSort);
    return pCall->m_pfnCompare(lParam1, lParam2, pCall->m_nSortParam);
}

} // namespace

void* CWin32Dialog::List(int nID) const
{
    for (const CControl& control : m_controls)
        if (control.m_nID == nID)
            return control.m_bList ? control.m_hWnd : nullptr;
    return nullptr;
}

// NOTE: a handler that fills a list inserts its rows one by one; a list that redraws and
// updates its scroll bars after each costs seconds for 100,000 rows. The first change turns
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

int CWin32Dialog::InsertItem(int nID, int nIndex, std::intptr_t nData, unsigned nState,
                             unsigned nStateMask)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return -1;
    HoldListRedraw(hList);
    LVITEMW item{};
    item.mask = LVIF_PARAM | LVIF_STATE;
    item.iItem = nIndex;
    item.lParam = nData;
    item.state = nState;
    item.stateMask = nStateMask;
    return static_cast<int>(SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CWin32Dialog::SetItemText(int nID, int nRow, int nSubItem, const std::string& strText)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return false;
    HoldListRedraw(hList);
    std::wstring strWide = ListItemWide(strText);
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.pszText = strWide.data();
    return SendMessageW(hList, LVM_SETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

std::string CWin32Dialog::GetItemText(int nID, int nRow, int nSubItem) const
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr || nRow < 0 || nRow >= GetItemCount(nID))
        return {};
    // The list gives no length: grow the buffer until the text fits.
    std::wstring strBuffer(256, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = nSubItem;
        item.pszText = strBuffer.data();
        item.cchTextMax = static_cast<int>(strBuffer.size());
        const auto nLength = static_cast<std::size_t>(
            SendMessageW(hList, LVM_GETITEMTEXTW, nRow, reinterpret_cast<LPARAM>(&item)));
        if (nLength + 1 < strBuffer.size()) {
            strBuffer.resize(nLength);
            return Cp1252FromWide(strBuffer);
        }
        strBuffer.assign(strBuffer.size() * 2, L'\0');
    }
}

bool CWin32Dialog::SetItemData(int nID, int nRow, std::intptr_t nData)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return false;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nRow;
    item.lParam = nData;
    return SendMessageW(hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != FALSE;
}

std::intptr_t CWin32Dialog::GetItemData(int nID, int nRow) const
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return 0;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = nRow;
    if (!SendMessageW(hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.lParam;
}

unsigned CWin32Dialog::GetItemState(int nID, int nRow, unsigned nMask) const
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr || nRow < 0 || nRow >= GetItemCount(nID))
        return 0;
    return static_cast<unsigned>(SendMessageW(hList, LVM_GETITEMSTATE, nRow, nMask)) & nMask;
}

int CWin32Dialog::GetItemCount(int nID) const
{
    HWND hList = Hwnd(List(nID));
    return hList != nullptr ? static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

int CWin32Dialog::GetNextItem(int nID, int nStart, unsigned nFlags) const
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return -1;
    return static_cast<int>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nStart), MAKELPARAM(nFlags, 0)));
}

bool CWin32Dialog::SortItems(int nID, PFNKITCOMPARE pfnCompare, std::intptr_t nSortParam)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr || pfnCompare == nullptr)
        return false;
    HoldListRedraw(hList);
    // NOTE: LVM_SORTITEMS, not LVM_SORTITEMSEX: the latter sorted wrongly under Wine 8.0.
    CSortCall call{pfnCompare, nSortParam};
    return SendMessageW(hList, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&call),
                        reinterpret_cast<LPARAM>(&CompareThroughKit)) != FALSE;
}

bool CWin32Dialog::DeleteAllItems(int nID)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return false;
    HoldListRedraw(hList);
    return SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0) != FALSE;
}
