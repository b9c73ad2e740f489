// A list cell's whole text in a tip, where its column cuts it short ("comp.lang.c.mo..."):
// a tracking tooltip the dialog moves and fills itself as the mouse goes over the cells of
// its lists. The list view's own label tips cover the first column only, and Wine's list
// view has none.
#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Dialog.h"

#include <algorithm>

#include "kit/ui/win32/Text.h"

namespace {

// What the list view leaves on either side of a cell's text.
constexpr int CELL_PADDING = 12;

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

TTTOOLINFOW TipTool(HWND hDialog)
{
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = hDialog;
    tool.uId = 1;
    return tool;
}

} // namespace

void CWin32Dialog::HideListTip()
{
    if (m_hListTip == nullptr || m_hTipList == nullptr)
        return;
    TTTOOLINFOW tool = TipTool(Hwnd(m_hWnd));
    SendMessageW(Hwnd(m_hListTip), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    m_hTipList = nullptr;
    m_nTipRow = m_nTipColumn = -1;
}

void CWin32Dialog::TrackListTip(void* hWnd, unsigned nMessage, std::intptr_t lParam)
{
    const CControl* pList = nullptr;
    for (const CControl& control : m_controls)
        if (control.m_hWnd == hWnd && control.m_bList)
            pList = &control;
    if (pList == nullptr || nMessage != WM_MOUSEMOVE) {
        HideListTip(); // a click, the wheel, the mouse gone: the tip goes
        return;
    }
    HWND hList = Hwnd(hWnd);
    LVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const bool bOnRow = SendMessageW(hList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 &&
                        hit.iItem >= 0 && static_cast<std::size_t>(hit.iItem) < pList->m_rows.size();
    if (bOnRow && hWnd == m_hTipList && hit.iItem == m_nTipRow && hit.iSubItem == m_nTipColumn)
        return; // the same cell: the tip stays as it is
    HideListTip();
    if (!bOnRow)
        return;

    RECT cell{};
    cell.top = hit.iSubItem;
    cell.left = LVIR_LABEL;
    SendMessageW(hList, LVM_GETSUBITEMRECT, hit.iItem, reinterpret_cast<LPARAM>(&cell));
    LVCOLUMNW column{};
    column.mask = LVCF_SUBITEM;
    SendMessageW(hList, LVM_GETCOLUMNW, hit.iSubItem, reinterpret_cast<LPARAM>(&column));
    const std::wstring strText = ListItemWide(RowText(pList->m_rows[static_cast<std::size_t>(hit.iItem)], column.iSubItem));
    const int nWidth = static_cast<int>(SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(strText.c_str())));
    if (strText.empty() || nWidth + CELL_PADDING <= cell.right - cell.left)
        return; // it shows whole

    if (m_hListTip == nullptr) {
        m_hListTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(m_hWnd), nullptr,
                                     nullptr, nullptr);
        if (m_hListTip == nullptr)
            return;
        TTTOOLINFOW tool = TipTool(Hwnd(m_hWnd));
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(Hwnd(m_hListTip), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(Hwnd(m_hListTip), TTM_SETMAXTIPWIDTH, 0, 32767); // one line, however long
    }
    TTTOOLINFOW tool = TipTool(Hwnd(m_hWnd));
    tool.lpszText = const_cast<wchar_t*>(strText.c_str());
    SendMessageW(Hwnd(m_hListTip), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    POINT at{cell.left, cell.top};
    ClientToScreen(hList, &at);
    SendMessageW(Hwnd(m_hListTip), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(Hwnd(m_hListTip), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    m_hTipList = hWnd;
    m_nTipRow = hit.iItem;
    m_nTipColumn = hit.iSubItem;
    // The tip goes when the mouse leaves the list.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hList;
    TrackMouseEvent(&track);
}
