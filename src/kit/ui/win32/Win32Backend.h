#pragma once
#include <map>
#include <utility>
#include <vector>

#include "kit/ui/Backend.h"

class CWin32Dialog;

// The back end over the Win32 API, for the program on Windows. Dialogs are the platform's
// own, made from the program's templates and run by its dialog manager (see Win32Dialog.h).
// Every call comes from the one thread that made the back end.
//
// A file that includes this header may include <windows.h> before it, but no kit header that
// names the kit's own message types (kit/ui/WinTypes.h): those would collide with the platform's.
class CWin32Backend : public CBackend {
public:
    // pInstance: the module whose resources hold the program's icons (HINSTANCE), or null
    // for the executable.
    explicit CWin32Backend(void* pInstance = nullptr);
    ~CWin32Backend() override;

    std::unique_ptr<CBackendDialog> CreateDialogWindow(const CDialogTemplate& dialogTemplate,
                                                       const CResourceTable& resources,
                                                       CBackendDialog* pOwner,
                                                       CDialogEvents& events) override;
    int MessageBox(CBackendDialog* pOwner, const std::string& strText,
                   const std::string& strCaption, unsigned nType) override;
    bool ShowHelp(const std::string& strHelpPath, unsigned nContext) override;
    bool OpenInBrowser(const std::string& strPath, const std::string& strSection) override;
    void SetWaitCursor(bool bWait) override;
    CSize GetIconSize() const override;
    std::string GetModulePath() const override;
    int Run() override;
    void PostQuitMessage(int nExitCode) override;
    void PumpEvents() override;
    bool SetClipboardText(const std::string& strUtf8) override;
    EOpenUrlResult OpenUrl(const std::string& strUrl) override;
    bool ChooseFile(CBackendDialog* pOwner, bool bSave, const std::string& strTitle, const std::string& strFilter,
                    std::string& strPath) override;

    // ---- For the back end's windows.

    // The icon as a platform icon (HICON) of nSize pixels square: the icon resource of the
    // same number when the module has one, else made from the program's pixels. Kept until
    // the back end goes.
    void* IconHandle(const CIcon& icon, int nSize);
    void* Instance() const { return m_pInstance; }

    // The dialogs whose windows exist, the innermost last (CWin32Dialog keeps this).
    std::vector<CWin32Dialog*>& Dialogs() { return m_dialogs; }

private:
    void* m_pInstance;
    std::map<std::pair<int, int>, void*> m_icons; // (icon number, size) -> HICON
    std::vector<CWin32Dialog*> m_dialogs;
    void* m_pCursorBeforeWait = nullptr;          // HCURSOR
};

// The kit's start-up (kit/ui/WinApp.h), declared here for the platform's WinMain, which cannot
// include that header next to <windows.h>.
int AfxWinMain(CBackend& backend);
