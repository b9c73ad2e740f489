// The desktop's services on Windows: the clipboard, the shell's program for a URL's scheme,
// the common file dialog.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include "kit/ui/win32/Win32Backend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/ui/win32/Text.h"
#include "kit/ui/win32/Win32Dialog.h"

namespace {

// The window in front, to own what the shell shows.
HWND FrontWindow(std::vector<CWin32Dialog*>& dialogs)
{
    return dialogs.empty() ? nullptr : static_cast<HWND>(dialogs.back()->Handle());
}

// The file dialog's size of path it takes back (long paths included).
constexpr std::size_t PATH_ROOM = 32768;

} // namespace

bool CWin32Backend::SetClipboardText(const std::string& strUtf8)
{
    // The platform's text ends its lines with CR LF.
    std::string strLines;
    strLines.reserve(strUtf8.size() + strUtf8.size() / 16);
    for (const char ch : strUtf8) {
        if (ch == '\n')
            strLines += '\r';
        strLines += ch;
    }
    const std::wstring strWide = ListItemWide(strLines); // UTF-8 stays UTF-8, as the list shows it
    if (!OpenClipboard(FrontWindow(m_dialogs)))
        return false;
    bool bDone = false;
    if (EmptyClipboard()) {
        const std::size_t nBytes = (strWide.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL hMemory = GlobalAlloc(GMEM_MOVEABLE, nBytes)) {
            if (void* pMemory = GlobalLock(hMemory)) {
                std::memcpy(pMemory, strWide.c_str(), nBytes);
                GlobalUnlock(hMemory);
                bDone = SetClipboardData(CF_UNICODETEXT, hMemory) != nullptr;
            }
            if (!bDone)
                GlobalFree(hMemory); // the clipboard owns it only once it is set
        }
    }
    CloseClipboard();
    return bDone;
}

EOpenUrlResult CWin32Backend::OpenUrl(const std::string& strUrl)
{
    const auto nResult = reinterpret_cast<INT_PTR>(
        ShellExecuteA(FrontWindow(m_dialogs), "open", strUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (nResult > 32)
        return EOpenUrlResult::Opened;
    // No association for the scheme; a scheme the shell does not know it takes for a file's
    // name that it then cannot find.
    switch (nResult) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return EOpenUrlResult::NoHandler;
    default:
        return EOpenUrlResult::Failed;
    }
}

bool CWin32Backend::ChooseFile(CBackendDialog* pOwner, bool bSave, const std::string& strTitle,
                               const std::string& strFilter, std::string& strPath)
{
    // The filter's parts end in NUL rather than '|', the whole in two NULs.
    std::wstring strFilterWide = WideFromCp1252(strFilter);
    for (wchar_t& ch : strFilterWide)
        if (ch == L'|')
            ch = L'\0';
    strFilterWide.push_back(L'\0');
    // The first pattern's extension goes on a name typed without one.
    std::wstring strExtension;
    if (const auto nStar = strFilterWide.find(L"*."); nStar != std::wstring::npos) {
        const std::size_t nEnd = strFilterWide.find_first_of(std::wstring(L";\0", 2), nStar);
        strExtension = strFilterWide.substr(nStar + 2, nEnd - nStar - 2);
        if (strExtension == L"*")
            strExtension.clear();
    }
    const std::wstring strTitleWide = WideFromCp1252(strTitle);
    std::vector<wchar_t> path(PATH_ROOM, L'\0');
    const std::wstring strStart = ListItemWide(strPath);
    strStart.copy(path.data(), std::min(strStart.size(), PATH_ROOM - 1));

    auto* pOwnerDialog = dynamic_cast<CWin32Dialog*>(pOwner);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = pOwnerDialog != nullptr ? static_cast<HWND>(pOwnerDialog->Handle()) : nullptr;
    dialog.lpstrFilter = strFilterWide.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = strTitleWide.c_str();
    dialog.lpstrDefExt = strExtension.empty() ? nullptr : strExtension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   (bSave ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL bChosen = bSave ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!bChosen)
        return false;
    strPath = Utf8FromWide(path.data());
    return true;
}
