// Tooltips of a dialog's controls: the platform's tooltip control (tooltips_class32), one per
// dialog, with each control a tool of its own identified by its window.
#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Backend.h"
#include "kit/ui/win32/Win32Dialog.h"

namespace {

// The size every version of the common controls accepts: the program runs with version 6
// (its manifest), but a larger TOOLINFOA is refused by older ones, silently.
TOOLINFOA ToolOf(HWND hDialog, HWND hControl)
{
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS; // the tooltip watches the control's mouse itself
    info.hwnd = hDialog;
    info.uId = reinterpret_cast<UINT_PTR>(hControl);
    return info;
}

} // namespace

void CWin32Dialog::SetControlTooltip(int nID, const std::string& strText)
{
    HWND hControl = static_cast<HWND>(Control(nID));
    HWND hDialog = static_cast<HWND>(m_hWnd);
    if (hControl == nullptr)
        return;
    if (m_hTooltip == nullptr) {
        if (strText.empty())
            return;
        // Owned by the dialog, so it goes with it.
        m_hTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hDialog, nullptr,
                                     static_cast<HINSTANCE>(m_backend.Instance()), nullptr);
        if (m_hTooltip == nullptr)
            return;
        // A long text wraps into lines of this width instead of running off the screen.
        SendMessageA(static_cast<HWND>(m_hTooltip), TTM_SETMAXTIPWIDTH, 0, 480);
    }
    HWND hTooltip = static_cast<HWND>(m_hTooltip);
    TOOLINFOA info = ToolOf(hDialog, hControl);
    const bool bKnown = SendMessageA(hTooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    info = ToolOf(hDialog, hControl);
    if (strText.empty()) {
        if (bKnown)
            SendMessageA(hTooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    info.lpszText = const_cast<char*>(strText.c_str()); // copied by the tooltip control
    SendMessageA(hTooltip, bKnown ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

std::string CWin32Dialog::GetControlTooltip(int nID) const
{
    HWND hControl = static_cast<HWND>(Control(nID));
    if (hControl == nullptr || m_hTooltip == nullptr)
        return {};
    // TTM_GETTEXTA copies into the caller's buffer, of the size wParam gives (version 6).
    char szText[4096] = {};
    TOOLINFOA info = ToolOf(static_cast<HWND>(m_hWnd), hControl);
    info.lpszText = szText;
    SendMessageA(static_cast<HWND>(m_hTooltip), TTM_GETTEXTA, sizeof szText, reinterpret_cast<LPARAM>(&info));
    return szText;
}
