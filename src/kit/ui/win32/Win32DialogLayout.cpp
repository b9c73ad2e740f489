// A resizable dialog's client size and minimum, its controls' places, a list's sort arrow and
// scrolling.
#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Dialog.h"

#ifndef HDF_SORTUP
#define HDF_SORTUP 0x0400
#endif
#ifndef HDF_SORTDOWN
#define HDF_SORTDOWN 0x0200
#endif

namespace {

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

} // namespace

bool CWin32Dialog::HandleSizing(unsigned nMessage, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (nMessage == WM_GETMINMAXINFO) {
        // The frame never gets smaller than at the template's size.
        auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
        pInfo->ptMinTrackSize.x = m_minimumSize.cx;
        pInfo->ptMinTrackSize.y = m_minimumSize.cy;
        return true;
    }
    if (wParam == SIZE_MINIMIZED) // an icon has no controls to place
        return false;
    m_events.OnSize(CSize{LOWORD(lParam), HIWORD(lParam)});
    // The dialog paints its face over where its controls were and are now (it does not clip
    // its children), so every control paints itself again after it.
    RedrawWindow(Hwnd(m_hWnd), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return false;
}

CRect CWin32Dialog::GetControlRect(int nID) const
{
    HWND hControl = Hwnd(Control(nID));
    if (hControl == nullptr)
        return {};
    RECT rect{};
    GetWindowRect(hControl, &rect);
    MapWindowPoints(nullptr, Hwnd(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return CRect{rect.left, rect.top, rect.right, rect.bottom};
}

bool CWin32Dialog::MoveControl(int nID, const CRect& rect)
{
    HWND hControl = Hwnd(Control(nID));
    return hControl != nullptr && MoveWindow(hControl, rect.left, rect.top, rect.Width(), rect.Height(), TRUE) != FALSE;
}

void CWin32Dialog::SetSortMark(int nID, int nColumn, bool bAscending)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return;
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
    if (hHeader == nullptr)
        return;
    const int nColumns = static_cast<int>(SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < nColumns; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(hHeader, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        const int nFormat = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        item.fmt = i != nColumn ? nFormat : nFormat | (bAscending ? HDF_SORTUP : HDF_SORTDOWN);
        SendMessageW(hHeader, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void CWin32Dialog::ScrollToTop(int nID)
{
    HWND hList = Hwnd(List(nID));
    if (hList == nullptr)
        return;
    // Report view scrolls sideways by pixels; up and down by whole rows.
    const int nLeft = GetScrollPos(hList, SB_HORZ);
    if (nLeft > 0)
        SendMessageW(hList, LVM_SCROLL, static_cast<WPARAM>(-nLeft), 0);
    if (SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) > 0)
        SendMessageW(hList, LVM_ENSUREVISIBLE, 0, FALSE);
}
