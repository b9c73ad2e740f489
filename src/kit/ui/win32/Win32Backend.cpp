#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// The kit's CBackend::MessageBox, not the platform's macro for MessageBoxA/W.
#undef MessageBox

#include "kit/ui/win32/Win32Backend.h"

#include <vector>

#include "kit/sys/AppNames.h"
#include "kit/ui/HelpManual.h"
#include "kit/ui/win32/Win32Dialog.h"

namespace {

// An icon made from the program's pixels, for a module without the icon resource.
HICON IconFromPixels(const CIcon& icon, int nSize)
{
    if (icon.m_cx <= 0 || icon.m_cy <= 0 ||
        icon.m_pixels.size() < static_cast<std::size_t>(icon.m_cx) * static_cast<std::size_t>(icon.m_cy))
        return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = nSize;
    header.bV5Height = -nSize; // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* pBits = nullptr;
    HDC hScreen = GetDC(nullptr);
    HBITMAP hColour = CreateDIBSection(hScreen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                       &pBits, nullptr, 0);
    ReleaseDC(nullptr, hScreen);
    if (hColour == nullptr)
        return nullptr;
    // Nearest pixel: the system's sizes are whole multiples or fractions of the program's.
    auto* pOut = static_cast<std::uint32_t*>(pBits);
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
            pOut[y * nSize + x] = icon.m_pixels[static_cast<std::size_t>(y * icon.m_cy / nSize) * icon.m_cx +
                                                x * icon.m_cx / nSize];
    HBITMAP hMask = CreateBitmap(nSize, nSize, 1, 1, nullptr); // alpha decides; the mask is unused
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = hColour;
    info.hbmMask = hMask;
    HICON hIcon = CreateIconIndirect(&info);
    DeleteObject(hColour);
    DeleteObject(hMask);
    return hIcon;
}

} // namespace

CWin32Backend::CWin32Backend(void* pInstance)
    : m_pInstance(pInstance != nullptr ? pInstance : GetModuleHandleW(nullptr))
{
    // The list view and the tooltips live in the common controls, whose classes must be registered first.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}

CWin32Backend::~CWin32Backend()
{
    for (const auto& [key, hIcon] : m_icons)
        DestroyIcon(static_cast<HICON>(hIcon));
}

std::unique_ptr<CBackendDialog> CWin32Backend::CreateDialogWindow(const CDialogTemplate& dialogTemplate,
                                                                  const CResourceTable& resources,
                                                                  CBackendDialog* pOwner,
                                                                  CDialogEvents& events)
{
    auto pDialog = std::make_unique<CWin32Dialog>(*this, dialogTemplate, resources,
                                                  dynamic_cast<CWin32Dialog*>(pOwner), events);
    if (!pDialog->IsCreated())
        return nullptr;
    return pDialog;
}

int CWin32Backend::MessageBox(CBackendDialog* pOwner, const std::string& strText,
                              const std::string& strCaption, unsigned nType)
{
    auto* pOwnerDialog = dynamic_cast<CWin32Dialog*>(pOwner);
    HWND hOwner = pOwnerDialog != nullptr ? static_cast<HWND>(pOwnerDialog->Handle()) : nullptr;
    return ::MessageBoxA(hOwner, strText.c_str(), strCaption.c_str(), nType);
}

bool CWin32Backend::ShowHelp(const std::string& strHelpPath, unsigned nContext)
{
    // NOTE: today's Windows has no help viewer for these files, and WinHelpA still reports
    // success after telling the user so; without the file there is nothing to show either.
    // Then the kit opens the HTML manual instead.
    if (GetFileAttributesA(strHelpPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    HWND hWnd = m_dialogs.empty() ? nullptr : static_cast<HWND>(m_dialogs.back()->Handle());
    return WinHelpA(hWnd, strHelpPath.c_str(), HELP_CONTEXT, nContext) != FALSE;
}

bool CWin32Backend::OpenInBrowser(const std::string& strPath, const std::string& strSection)
{
    // The shell opens a local file by its type and drops a file: URL's section on the way,
    // so the manual opens through a page in the user's temporary folder that leads on to it.
    char szTemp[MAX_PATH + 1] = {};
    const DWORD nLength = GetTempPathA(sizeof szTemp, szTemp);
    if (nLength == 0 || nLength > MAX_PATH)
        return false;
    std::string strPage;
    if (!WriteHelpRedirectPage(szTemp, strPath, strSection, strPage))
        return false;
    HWND hWnd = m_dialogs.empty() ? nullptr : static_cast<HWND>(m_dialogs.back()->Handle());
    const auto nResult = reinterpret_cast<INT_PTR>(
        ShellExecuteA(hWnd, "open", strPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return nResult > 32; // ShellExecute's way of saying it succeeded; no browser: SE_ERR_NOASSOC
}

void CWin32Backend::SetWaitCursor(bool bWait)
{
    // The handler that follows holds up the message loop, so nothing sets the cursor back
    // meanwhile (WM_SETCURSOR is not handled while it runs).
    if (bWait)
        m_pCursorBeforeWait = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    else
        SetCursor(m_pCursorBeforeWait != nullptr ? static_cast<HCURSOR>(m_pCursorBeforeWait)
                                                 : LoadCursorA(nullptr, IDC_ARROW));
}

CSize CWin32Backend::GetIconSize() const
{
    return CSize{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
}

std::string CWin32Backend::GetModulePath() const
{
    return ::GetModulePath();
}

int CWin32Backend::Run()
{
    MSG msg;
    BOOL bGot;
    while ((bGot = GetMessageW(&msg, nullptr, 0, 0)) != 0 && bGot != -1) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return bGot == 0 ? static_cast<int>(msg.wParam) : -1;
}

void CWin32Backend::PumpEvents()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop it was meant for
            return;
        }
        // A dialog's input goes through its dialog manager, as in its modal loop.
        bool bTaken = false;
        const HWND hRoot = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        for (CWin32Dialog* pDialog : m_dialogs) {
            if (pDialog->Handle() == hRoot) {
                bTaken = pDialog->TranslateInput(&msg);
                break;
            }
        }
        if (!bTaken) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void CWin32Backend::PostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}

void* CWin32Backend::IconHandle(const CIcon& icon, int nSize)
{
    void*& hIcon = m_icons[{icon.m_nID, nSize}];
    if (hIcon == nullptr)
        hIcon = LoadImageW(static_cast<HINSTANCE>(m_pInstance), MAKEINTRESOURCEW(icon.m_nID), IMAGE_ICON,
                           nSize, nSize, LR_DEFAULTCOLOR);
    if (hIcon == nullptr)
        hIcon = IconFromPixels(icon, nSize);
    return hIcon;
}
