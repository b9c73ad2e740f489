/*
 * Passes desktop requests to the running application's back end. No state is kept here: each call
 * looks the application up afresh and turns a missing one into its own failure value.
 */
#include "kit/ui/Shell.h"

#include "kit/ui/Dialog.h"
#include "kit/ui/WinApp.h"

bool AfxSetClipboardText(const std::string& strUtf8)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->HasBackend() && pApp->GetBackend().SetClipboardText(strUtf8);
}

EOpenUrlResult AfxOpenUrl(const std::string& strUrl)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !pApp->HasBackend())
        return EOpenUrlResult::Failed;
    return pApp->GetBackend().OpenUrl(strUrl);
}

bool AfxChooseFile(bool bSave, const std::string& strTitle, const std::string& strFilter, std::string& strPath)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !pApp->HasBackend())
        return false;
    CDialog* pOwner = pApp->GetActiveDialog();
    // With no modal dialog running, the file dialog gets a null owner.
    return pApp->GetBackend().ChooseFile(pOwner != nullptr ? pOwner->GetBackendWindow() : nullptr, bSave, strTitle,
                                         strFilter, strPath);
}
