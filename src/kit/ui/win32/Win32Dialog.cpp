#include <windows.h>
#include <commctrl.h>

#include "kit/ui/win32/Win32Dialog.h"

#include <algorithm>
#include <string>

#include "kit/ui/win32/DialogTemplateBuilder.h"
#include "kit/ui/win32/PrivateMessages.h"
#include "kit/ui/win32/Text.h"
#include "kit/ui/win32/Win32Backend.h"

namespace {

HWND Hwnd(void* pHandle)
{
    return static_cast<HWND>(pHandle);
}

// Reads a window's text through the code page into the caller's buffer: fnResize(n) makes it
// n bytes long and gives its first byte, first with room for the text and the zero byte after
// it, then with the length copied. A missing window or an empty text leaves the buffer as it is.
template <class FResize>
void ReadWindowTextA(HWND hWnd, FResize fnResize)
{
    const int nLength = hWnd != nullptr ? GetWindowTextLengthA(hWnd) : 0;
    if (nLength <= 0)
        return;
    char* pBuffer = fnResize(static_cast<std::size_t>(nLength) + 1);
    const int nCopied = GetWindowTextA(hWnd, pBuffer, nLength + 1);
    fnResize(static_cast<std::size_t>(std::max(nCopied, 0)));
}

INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG) {
        // The kit runs the program's initialisation itself once the window exists, and puts
        // the focus then; the platform's own initialisation only records the object.
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* pDialog = reinterpret_cast<CWin32Dialog*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (pDialog == nullptr)
        return FALSE;
    std::intptr_t lResult = 0; // LRESULT is long on 32-bit Windows, not intptr_t
    if (!pDialog->HandleMessage(nMessage, wParam, lParam, lResult))
        return FALSE;
    if (nMessage == WM_QUERYDRAGICON) // one of the messages whose result is the return value
        return static_cast<INT_PTR>(lResult);
    SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lResult);
    return TRUE;
}

// Painting of a dialog inside its WM_PAINT, between BeginPaint and EndPaint.
class CWin32Painter final : public CBackendPainter {
public:
    CWin32Painter(HWND hWnd, HICON hIcon) : m_hWnd(hWnd), m_hIcon(hIcon)
    {
        m_hDC = ::BeginPaint(hWnd, &m_paint);
    }
    ~CWin32Painter() override { ::EndPaint(m_hWnd, &m_paint); }

    void EraseIconBackground() override
    {
        if (m_hDC != nullptr)
            DefWindowProcW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0);
    }

    void DrawIcon(int x, int y, const CIcon& /*icon*/) override
    {
        // The window's own big icon: the program set it from the same icon.
        if (m_hDC != nullptr && m_hIcon != nullptr)
            ::DrawIcon(m_hDC, x, y, m_hIcon);
    }

private:
    HWND m_hWnd;
    HICON m_hIcon;
    PAINTSTRUCT m_paint{};
    HDC m_hDC = nullptr;
};

// NOTE: the templates were laid out with "MS Sans Serif"; where the system draws that name
// with a wider face (Wine maps it to a TrueType sans serif), a left-aligned label would wrap
// and lose the end of its text ("Enter Group(s):" showed as "Enter"). Such a label grows to
// the right to fit its text; with the real font nothing changes.
void WidenLabelToItsText(HWND hLabel)
{
    const int nLength = GetWindowTextLengthW(hLabel);
    if (nLength <= 0)
        return;
    std::wstring strText(static_cast<std::size_t>(nLength) + 1, L'\0');
    GetWindowTextW(hLabel, strText.data(), nLength + 1);
    strText.resize(static_cast<std::size_t>(nLength));
    HDC hDC = GetDC(hLabel);
    HGDIOBJ hOldFont = SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hLabel, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    const UINT nFormat = DT_CALCRECT | DT_SINGLELINE |
                         ((GetWindowLongW(hLabel, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextW(hDC, strText.c_str(), nLength, &needed, nFormat);
    SelectObject(hDC, hOldFont);
    ReleaseDC(hLabel, hDC);
    RECT client{};
    GetClientRect(hLabel, &client);
    if (needed.right > client.right)
        SetWindowPos(hLabel, nullptr, 0, 0, needed.right, client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A painter outside WM_PAINT draws nothing, as a paint context begun there would not.
class CNullPainter final : public CBackendPainter {
public:
    void EraseIconBackground() override {}
    void DrawIcon(int, int, const CIcon&) override {}
};

} // namespace

// ---- The window.

CWin32Dialog::CWin32Dialog(CWin32Backend& backend, const CDialogTemplate& dialogTemplate,
                           const CResourceTable& resources, CWin32Dialog* pOwner,
                           CDialogEvents& events)
    : m_backend(backend), m_template(dialogTemplate), m_events(events)
{
    const std::vector<unsigned long> storage = BuildDialogTemplate(dialogTemplate);
    HWND hOwner = pOwner != nullptr ? Hwnd(pOwner->Handle()) : nullptr;
    m_hWnd = CreateDialogIndirectParamW(static_cast<HINSTANCE>(backend.Instance()),
                                        reinterpret_cast<LPCDLGTEMPLATEW>(storage.data()), hOwner,
                                        DialogProc, reinterpret_cast<LPARAM>(this));
    if (m_hWnd == nullptr)
        return;
    const int nIconSize = GetSystemMetrics(SM_CXICON);
    HWND hChild = GetWindow(Hwnd(m_hWnd), GW_CHILD);
    for (const CControlTemplate& control : dialogTemplate.m_controls) {
        if (hChild == nullptr)
            break;
        // Icon statics show the program's icon whether or not the module holds the resource.
        if (IsStaticIcon(control)) {
            if (const CIcon* pIcon = resources.FindIcon(control.m_nIcon))
                SendMessageW(hChild, STM_SETICON,
                             reinterpret_cast<WPARAM>(backend.IconHandle(*pIcon, nIconSize)), 0);
        } else if (IsStaticText(control) && (control.m_dwStyle & SS_TYPEMASK) == SS_LEFT) {
            WidenLabelToItsText(hChild);
        }
        if (control.m_nID != IDC_STATIC) {
            const bool bList = control.m_eClass == EControlClass::ListView;
            m_controls.push_back({control.m_nID, hChild, bList, {}});

        }
        hChild = GetWindow(hChild, GW_HWNDNEXT);
    }
    RECT frame{};
    GetWindowRect(Hwnd(m_hWnd), &frame);
    m_minimumSize = CSize{frame.right - frame.left, frame.bottom - frame.top};
    m_backend.Dialogs().push_back(this);
    m_bReporting = true;
}

CWin32Dialog::~CWin32Dialog()
{
    m_bReporting = false; // controls report their last notifications while they go
    auto& dialogs = m_backend.Dialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    if (m_hWnd != nullptr) {
        SetWindowLongPtrW(Hwnd(m_hWnd), DWLP_USER, 0);
        DestroyWindow(Hwnd(m_hWnd));
    }
}

void CWin32Dialog::Show(CBackendDialog* pOwner)
{
    if (m_hWnd == nullptr)
        return;
    HWND hWnd = Hwnd(m_hWnd);
    auto* pOwnerDialog = dynamic_cast<CWin32Dialog*>(pOwner);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT over = work;
    if (pOwnerDialog != nullptr && pOwnerDialog->m_hWnd != nullptr)
        GetWindowRect(Hwnd(pOwnerDialog->m_hWnd), &over);
    RECT window{};
    GetWindowRect(hWnd, &window);
    const int cx = window.right - window.left;
    const int cy = window.bottom - window.top;
    // Centred over the owner (or the work area), then pulled back onto the work area.
    int x = over.left + ((over.right - over.left) - cx) / 2;
    int y = over.top + ((over.bottom - over.top) - cy) / 2;
    x = std::max<int>(work.left, std::min<int>(x, work.right - cx));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - cy));
    SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(hWnd);
    UpdateWindow(hWnd);
}

void CWin32Dialog::RunModalLoop()
{
    HWND hWnd = Hwnd(m_hWnd);
    MSG msg;
    while (!m_bEndModal && hWnd != nullptr) {
        const BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == -1)
            break;
        if (bGot == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop outside this one
            break;
        }
        if (!TranslateInput(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    m_bEndModal = false;
}

bool CWin32Dialog::TranslateInput(void* pMsg)
{
    MSG& msg = *static_cast<MSG*>(pMsg);
    HWND hWnd = Hwnd(m_hWnd);
    if (hWnd == nullptr || (msg.hwnd != hWnd && !IsChild(hWnd, msg.hwnd)))
        return false;
    if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_MOUSELEAVE)
        TrackListTip(msg.hwnd, msg.message, msg.lParam);
    // F1 is the kit's, as it is the class library's message filter's: ID_HELP through the
    // main window, for the dialog in front. Escape goes to the kit too, which tells it from
    // the close box and the Cancel button (both IDCANCEL from the dialog manager).
    if (msg.message == WM_KEYDOWN && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        if (msg.wParam == VK_F1) {
            m_events.OnKeyDown(CKeyPress{EKey::F1});
            return true;
        }
        if (msg.wParam == VK_ESCAPE) {
            m_events.OnKeyDown(CKeyPress{EKey::Escape});
            return true;
        }
    }
    return IsDialogMessageW(hWnd, &msg) != FALSE;
}

void CWin32Dialog::EndModalLoop()
{
    m_bEndModal = true;
    if (m_hWnd != nullptr)
        PostMessageW(Hwnd(m_hWnd), WM_NULL, 0, 0); // wakes the loop if it is waiting
}

void CWin32Dialog::EnableWindow(bool bEnable)
{
    if (m_hWnd != nullptr)
        ::EnableWindow(Hwnd(m_hWnd), bEnable ? TRUE : FALSE);
}

bool CWin32Dialog::IsWindowEnabled() const
{
    return m_hWnd != nullptr && ::IsWindowEnabled(Hwnd(m_hWnd));
}

bool CWin32Dialog::IsIconic() const
{
    return m_hWnd != nullptr && ::IsIconic(Hwnd(m_hWnd));
}

CSize CWin32Dialog::GetClientSize() const
{
    RECT client{};
    if (m_hWnd != nullptr)
        GetClientRect(Hwnd(m_hWnd), &client);
    return CSize{client.right - client.left, client.bottom - client.top};
}

void CWin32Dialog::SetIcon(const CIcon* pIcon, bool bBig)
{
    if (m_hWnd == nullptr)
        return;
    const int nSize = GetSystemMetrics(bBig ? SM_CXICON : SM_CXSMICON);
    void* hIcon = pIcon != nullptr ? m_backend.IconHandle(*pIcon, nSize) : nullptr;
    SendMessageW(Hwnd(m_hWnd), WM_SETICON, bBig ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
}

std::unique_ptr<CBackendPainter> CWin32Dialog::BeginPaint()
{
    if (!m_bInPaint || m_hWnd == nullptr)
        return std::make_unique<CNullPainter>();
    HICON hIcon = reinterpret_cast<HICON>(SendMessageW(Hwnd(m_hWnd), WM_GETICON, ICON_BIG, 0));
    return std::make_unique<CWin32Painter>(Hwnd(m_hWnd), hIcon);
}

// ---- The window menu.

bool CWin32Dialog::HasSystemMenu() const
{
    return m_hWnd != nullptr && GetSystemMenu(Hwnd(m_hWnd), FALSE) != nullptr;
}

void CWin32Dialog::AppendSystemMenuSeparator()
{
    if (HMENU hMenu = m_hWnd != nullptr ? GetSystemMenu(Hwnd(m_hWnd), FALSE) : nullptr)
        AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
}

void CWin32Dialog::AppendSystemMenuItem(unsigned nCommand, const std::string& strText)
{
    if (HMENU hMenu = m_hWnd != nullptr ? GetSystemMenu(Hwnd(m_hWnd), FALSE) : nullptr)
        AppendMenuA(hMenu, MF_STRING, nCommand, strText.c_str());
}

void CWin32Dialog::DefaultSysCommand(unsigned nCommand, std::intptr_t lParam)
{
    if (m_hWnd != nullptr)
        DefWindowProcW(Hwnd(m_hWnd), WM_SYSCOMMAND, nCommand, lParam);
}

// ---- What the dialog manager reports.

bool CWin32Dialog::HandleMessage(unsigned nMessage, std::uintptr_t wParam, std::intptr_t lParam,
                                 std::intptr_t& lResult)
{
    if (nMessage == WM_KIT_RELEASE_REDRAW) {
        for (void* hList : m_heldLists) {
            SendMessageW(Hwnd(hList), WM_SETREDRAW, TRUE, 0);
            InvalidateRect(Hwnd(hList), nullptr, TRUE);
        }
        m_heldLists.clear();
        return true;
    }
    if (!m_bReporting)
        return false;
    if ((nMessage == WM_SIZE || nMessage == WM_GETMINMAXINFO) && (m_template.m_dwStyle & WS_THICKFRAME))
        return HandleSizing(nMessage, wParam, lParam);
    switch (nMessage) {
    case WM_COMMAND:
        m_events.OnCommand(LOWORD(wParam), HIWORD(wParam));
        return true;
    case WM_SYSCOMMAND:
        // The kit decides: the About entry, SC_CLOSE as the cancel command, and the rest
        // handed back through DefaultSysCommand.
        m_events.OnSysCommand(static_cast<unsigned>(wParam), lParam);
        return true;
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader != nullptr && (pHeader->code == LVN_GETDISPINFOW || pHeader->code == LVN_GETDISPINFOA))
            return AnswerTextRequest(lParam, pHeader->code == LVN_GETDISPINFOW);
        if (pHeader != nullptr && pHeader->code == LVN_COLUMNCLICK) {
            const auto* pList = reinterpret_cast<const NMLISTVIEW*>(lParam);
            m_events.OnColumnClick(static_cast<int>(pHeader->idFrom), pList->iSubItem);
            lResult = 0;
            return true;
        }
        if (pHeader != nullptr && pHeader->code == NM_DBLCLK && ListControl(static_cast<int>(pHeader->idFrom))) {
            const auto* pActivate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
            if (pActivate->hdr.hwndFrom == List(static_cast<int>(pHeader->idFrom)))
                m_events.OnItemDoubleClick(static_cast<int>(pHeader->idFrom), pActivate->iItem);
            lResult = 0;
            return true;
        }
        if (pHeader != nullptr && pHeader->code == LVN_KEYDOWN) {
            const auto* pKey = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
            CKeyPress key{static_cast<EKey>(pKey->wVKey)};
            key.m_bShift = GetKeyState(VK_SHIFT) < 0;
            key.m_bCtrl = GetKeyState(VK_CONTROL) < 0;
            key.m_bAlt = GetKeyState(VK_MENU) < 0;
            // What the list does with the key it does whatever the answer.
            m_events.OnListKeyDown(static_cast<int>(pHeader->idFrom), key);
            lResult = 0;
            return true;
        }
        return false;
    }
    case WM_CONTEXTMENU: {
        // From a control of this dialog: a right click (lParam the screen point), or
        // Shift+F10 and the Menu key (lParam -1).
        HWND hFrom = reinterpret_cast<HWND>(wParam);
        if (hFrom == nullptr || hFrom == static_cast<HWND>(m_hWnd) || GetParent(hFrom) != static_cast<HWND>(m_hWnd))
            return false;
        const bool bKeyboard = lParam == -1;
        const CPoint pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        m_events.OnContextMenu(GetDlgCtrlID(hFrom), pt, bKeyboard);
        lResult = 0;
        return true;
    }
    case WM_PAINT: {
        m_bInPaint = true;
        const bool bPainted = m_events.OnPaint();
        m_bInPaint = false;
        return bPainted; // otherwise the platform paints the dialog
    }
    case WM_QUERYDRAGICON: {
        const CIcon* pIcon = m_events.OnQueryDragIcon();
        if (pIcon == nullptr)
            return false;
        lResult = reinterpret_cast<LRESULT>(m_backend.IconHandle(*pIcon, GetSystemMetrics(SM_CXICON)));
        return true;
    }
    default:
        return false;
    }
}

// ---- Controls.

void* CWin32Dialog::Control(int nID) const
{
    if (nID == IDC_STATIC)
        return nullptr;
    for (const CControl& control : m_controls)
        if (control.m_nID == nID)
            return control.m_hWnd;
    return nullptr;
}

void CWin32Dialog::SetControlText(int nID, const std::string& strText)
{
    if (HWND hControl = Hwnd(Control(nID)))
        SetWindowTextA(hControl, strText.c_str());
}

std::string CWin32Dialog::GetControlText(int nID) const
{
    std::string strText;
    ReadWindowTextA(Hwnd(Control(nID)), [&](std::size_t nSize) {
        strText.resize(nSize, '\0');
        return strText.data();
    });
    return strText;
}

void CWin32Dialog::GetControlSecret(int nID, CSecret& secret) const
{
    secret.Clear();
    // The box's text lands in the secret's own block.
    ReadWindowTextA(Hwnd(Control(nID)), [&](std::size_t nSize) {
        secret.Resize(nSize);
        return secret.Data();
    });
}

std::string CWin32Dialog::GetControlTextUtf8(int nID) const
{
    // Read as wide text: the ANSI functions would pass it through the code page.
    HWND hControl = Hwnd(Control(nID));
    if (hControl == nullptr)
        return {};
    const int nLength = GetWindowTextLengthW(hControl);
    if (nLength <= 0)
        return {};
    std::wstring strWide(static_cast<std::size_t>(nLength) + 1, L'\0');
    const int nCopied = GetWindowTextW(hControl, strWide.data(), nLength + 1);
    strWide.resize(static_cast<std::size_t>(std::max(nCopied, 0)));
    return Utf8FromWide(strWide);
}

void CWin32Dialog::SetCheck(int nID, int nCheck)
{
    if (HWND hControl = Hwnd(Control(nID)))
        SendMessageW(hControl, BM_SETCHECK, nCheck != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CWin32Dialog::GetCheck(int nID) const
{
    HWND hControl = Hwnd(Control(nID));
    return hControl != nullptr && SendMessageW(hControl, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CWin32Dialog::EnableControl(int nID, bool bEnable)
{
    if (HWND hControl = Hwnd(Control(nID)))
        ::EnableWindow(hControl, bEnable ? TRUE : FALSE);
}

bool CWin32Dialog::IsControlEnabled(int nID) const
{
    HWND hControl = Hwnd(Control(nID));
    return hControl != nullptr && ::IsWindowEnabled(hControl);
}

void CWin32Dialog::SetFocus(int nID)
{
    // As the dialog manager moves the focus itself: it remembers the control for when the
    // dialog is activated again, moves the default button and selects an edit box's text.
    if (HWND hControl = Hwnd(Control(nID)))
        SendMessageW(Hwnd(m_hWnd), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hControl), TRUE);
}

int CWin32Dialog::GetFocus() const
{
    HWND hFocus = ::GetFocus();
    if (m_hWnd == nullptr || hFocus == nullptr || !IsChild(Hwnd(m_hWnd), hFocus))
        return 0;
    // A control made of windows (the list's header) counts as its control.
    while (GetParent(hFocus) != Hwnd(m_hWnd))
        hFocus = GetParent(hFocus);
    const int nID = GetDlgCtrlID(hFocus);
    return nID == IDC_STATIC ? 0 : nID;
}
