// A list's selection set by the program, and the popup menu it shows over the list.
#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Dialog.h"

bool CWin32Dialog::SetItemState(int nID, int nRow, unsigned nState, unsigned nStateMask)
{
    HWND hList = static_cast<HWND>(List(nID));
    if (hList == nullptr || nRow < -1 || nRow >= GetItemCount(nID))
        return false;
    // Row -1 is every row at once, as the list view takes it.
    LVITEMW item{};
    item.stateMask = nStateMask;
    item.state = nState;
    return SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item)) != 0;
}

unsigned CWin32Dialog::TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint pt, bool bAtControl)
{
    HWND hControl = static_cast<HWND>(Control(nID));
    if (hControl == nullptr)
        return 0;
    POINT at{pt.x, pt.y};
    if (bAtControl) {
        // Where the keyboard user works: below the focused row's label, else the list's corner.
        at = POINT{0, 0};
        const int nFocused = List(nID) != nullptr ? GetNextItem(nID, -1, LVNI_FOCUSED) : -1;
        RECT row{};
        row.left = LVIR_LABEL;
        RECT client{};
        GetClientRect(hControl, &client);
        if (nFocused >= 0 &&
            SendMessageW(hControl, LVM_GETITEMRECT, static_cast<WPARAM>(nFocused), reinterpret_cast<LPARAM>(&row)) &&
            row.bottom > client.top && row.bottom < client.bottom)
            at = POINT{row.left, row.bottom};
        ClientToScreen(hControl, &at);
    }
    HMENU hMenu = CreatePopupMenu();
    if (hMenu == nullptr)
        return 0;
    for (const CPopupMenuEntry& entry : entries) {
        if (entry.m_nCommand == 0)
            AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(hMenu, MF_STRING | (entry.m_bEnabled ? MF_ENABLED : MF_GRAYED), entry.m_nCommand,
                        entry.m_strText.c_str());
    }
    const UINT nChosen = static_cast<UINT>(::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                            at.x, at.y, 0, static_cast<HWND>(m_hWnd), nullptr));
    DestroyMenu(hMenu);
    return nChosen;
}
