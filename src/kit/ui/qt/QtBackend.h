#pragma once
#include <vector>

#include "kit/ui/Backend.h"

class QEventLoop;
class CQtDialog;

// The back end over Qt 6 Widgets, for the desktop program on Linux. A QApplication must exist
// for as long as this object does.
class CQtBackend final : public CBackend {
public:
    CQtBackend() = default;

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

    // The dialogs whose windows exist, in the order they were made (the innermost last).
    const std::vector<CQtDialog*>& GetDialogs() const { return m_dialogs; }

    // True while SetWaitCursor lets the window system catch up, inside a handler.
    bool IsInHandlerFlush() const { return m_bInHandlerFlush; }

private:
    friend class CQtDialog; // enters and leaves m_dialogs

    std::vector<CQtDialog*> m_dialogs;
    QEventLoop* m_pRunLoop = nullptr;
    bool m_bQuitPosted = false;
    bool m_bInHandlerFlush = false;
    int m_nExitCode = 0;
};
