/*
 * Runs the application's life around one global pointer, which the application's constructor sets
 * and the free functions look up. AfxWinMain lends it the back end, fills in the derived names and
 * then starts the program. Help, message boxes and event pumping go through that back end, and the
 * free functions return a neutral value when it is absent.
 */
#include "kit/ui/WinApp.h"

#include "kit/sys/AppNames.h"
#include "kit/ui/Backend.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/HelpManual.h"

static CWinApp* s_pApp = nullptr;

CWinApp* AfxGetApp()
{
    return s_pApp;
}

CWinApp::CWinApp(const CResourceTable& resources) : m_resources(resources)
{
    s_pApp = this;
}

CWinApp::~CWinApp()
{
    // Only the registered object clears the pointer; destroying another one leaves it alone.
    if (s_pApp == this)
        s_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    m_pBackend->Run();
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::OnHelp()
{
    CDialog* pDialog = GetActiveDialog();
    if (pDialog == nullptr)
        return;
    // Template 129 (0x81) gives 0x20081, whose manual section is "context-20081".
    const unsigned nContext = HID_BASE_RESOURCE + static_cast<unsigned>(pDialog->GetTemplateID());
    if (m_pBackend->ShowHelp(m_strHelpFilePath, nContext))
        return;
    // Where the platform's help cannot show the help file (always on Linux, on Windows
    // without WinHelp), the manual opens in the browser at the dialog's section.
    const std::string strManual = FindHelpManual(m_pBackend->GetModulePath(), m_strExeName);
    if (strManual.empty()) {
        AfxMessageBox(AFX_TEXT_HELP_FAILED);
        return;
    }
    if (m_pBackend->OpenInBrowser(strManual, HelpManualSection(nContext)))
        return;
    // No browser: the manual is there all the same, for the user to open another way.
    AfxMessageBox(std::string(AFX_TEXT_HELP_FAILED) + "\n\n" + AFX_TEXT_HELP_MANUAL_AT + "\n" + strManual);
}

const CIcon* CWinApp::LoadIcon(int nID) const
{
    return m_resources.FindIcon(nID);
}

CDialog* CWinApp::GetActiveDialog() const
{
    // The last entry is the innermost dialog, so message boxes and file dialogs are owned by the
    // one in front.
    return m_runningDialogs.empty() ? nullptr : m_runningDialogs.back();
}

int AfxWinMain(CBackend& backend)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return -1;
    // Must come before InitInstance, which may already show dialogs or message boxes that need the
    // back end.
    pApp->m_pBackend = &backend;
    const CAppNames names = DeriveAppNames(backend.GetModulePath(),
                                           pApp->m_resources.LoadString(AFX_IDS_APP_TITLE));
    pApp->m_strAppName = names.m_strAppName;
    pApp->m_strExeName = names.m_strExeName;
    pApp->m_strHelpFilePath = names.m_strHelpPath;
    pApp->m_strProfileName = names.m_strProfileName;

    // CWinApp::Run ends in ExitInstance itself, so it is called directly only when start-up
    // returned FALSE.
    const int nExitCode = pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
    pApp->m_pBackend = nullptr;
    return nExitCode;
}

namespace {
// One flag per thread, so pumping on one thread does not make another look busy.
thread_local bool t_bPumping = false;
}

void AfxPumpEvents()
{
    CWinApp* pApp = AfxGetApp();
    // A handler run by the pump may ask to pump again; that inner call returns at once instead of
    // nesting.
    if (pApp == nullptr || !pApp->HasBackend() || t_bPumping)
        return;
    t_bPumping = true;
    pApp->GetBackend().PumpEvents();
    t_bPumping = false;
}

bool AfxIsPumpingEvents()
{
    return t_bPumping;
}

int AfxMessageBox(const std::string& strText, UINT nType)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !pApp->HasBackend())
        return 0;
    // An icon chosen by the caller stays. Otherwise MB_YESNO (0x04) becomes 0x24 with the question
    // mark, and MB_OK (0x00) becomes 0x30 with the exclamation mark.
    if ((nType & MB_ICONMASK) == 0)
        nType |= (nType & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    CDialog* pOwner = pApp->GetActiveDialog();
    return pApp->GetBackend().MessageBox(pOwner != nullptr ? pOwner->GetBackendWindow() : nullptr,
                                         strText, pApp->m_strAppName, nType);
}

int AfxMessageBox(int nIDPrompt, UINT nType)
{
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType);
}

std::string AfxLoadString(int nID)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetResources().LoadString(nID) : std::string();
}

int AfxGetSystemMetrics(int nIndex)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || !pApp->HasBackend())
        return 0;
    const CSize size = pApp->GetBackend().GetIconSize();
    switch (nIndex) {
    case SM_CXICON: return size.cx;
    case SM_CYICON: return size.cy;
    default: return 0;
    }
}
