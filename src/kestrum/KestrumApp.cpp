#include "kestrum/KestrumApp.h"

#include "kestrum/KestrumDlg.h"
#include "kestrum/Resource.h"
#include "kestrum/Resources.h"
#include "kit/sys/AppNames.h"
#include "kit/sys/AsyncSocket.h"

BEGIN_MESSAGE_MAP(CKestrumApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CKestrumApp::CKestrumApp() : CWinApp(KestrumResources()) {}

CKestrumApp& KestrumApp()
{
    return static_cast<CKestrumApp&>(*AfxGetApp());
}

BOOL CKestrumApp::InitInstance()
{
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED);
        return FALSE;
    }
    // NOTE: no 3-D control switch: every back end draws today's controls already.
    LoadSettings();

    CKestrumDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal(); // OK or cancel: the program ends either way
    return FALSE;
}

std::string CKestrumApp::ProfilePath() const
{
    return GetProfilePath(m_strExeName);
}

void CKestrumApp::LoadSettings()
{
    CSettings::LoadSettings(ProfilePath(), GetOldProfilePath(m_strExeName));
}

bool CKestrumApp::SaveSettings()
{
    return CSettings::SaveSettings(ProfilePath());
}
