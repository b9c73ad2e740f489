#include "kestrum/SetupDlg.h"

#include "kestrum/KestrumApp.h"
#include "kit/ui/Shell.h"

namespace {

// The file dialog of "B&rowse...": CA certificates are PEM files, named .pem or .crt.
constexpr const char* CA_FILE_TITLE = "CA file";
constexpr const char* CA_FILE_FILTER = "CA certificates (*.pem;*.crt)|*.pem;*.crt|All files (*.*)|*.*|";

// The radio buttons in the order of the Security key's values 0, 1, 2.
constexpr int SECURITY_BUTTONS[] = {IDC_SECURITY_NONE, IDC_SECURITY_TLS, IDC_SECURITY_STARTTLS};

} // namespace

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
    ON_BN_CLICKED(IDC_SECURITY_NONE, OnSecurity)
    ON_BN_CLICKED(IDC_SECURITY_TLS, OnSecurity)
    ON_BN_CLICKED(IDC_SECURITY_STARTTLS, OnSecurity)
    ON_BN_CLICKED(IDC_CAFILE_BROWSE, OnBrowseCaFile)
END_MESSAGE_MAP()

BOOL CSetupDlg::OnInitDialog()
{
    const CKestrumApp& app = KestrumApp();
    SetDlgItemText(IDC_SERVER, app.m_strServer);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(app.m_nPort), TRUE);
    SetDlgItemInt(IDC_TIMEOUT, static_cast<UINT>(app.m_nTimeout), TRUE);
    CheckDlgButton(IDC_FAST, app.m_bFast ? 1 : 0);
    const int nSecurity = app.m_nSecurity >= 0 && app.m_nSecurity <= 2 ? app.m_nSecurity : 1;
    CheckRadioButton(IDC_SECURITY_NONE, IDC_SECURITY_STARTTLS, SECURITY_BUTTONS[nSecurity]);
    SetDlgItemText(IDC_USER, app.m_strUser);
    CheckDlgButton(IDC_PLAIN_LOGIN, app.m_bPlainLogin ? 1 : 0);
    SetDlgItemText(IDC_CAFILE, app.m_strCaFile);
    CDialog::OnInitDialog();
    // The server box, not the first tab stop ("OK"): a user who types a server name at once
    // would otherwise type mnemonics, choosing STARTTLS and allowing plain-text logins.
    GotoDlgCtrl(IDC_SERVER);
    return FALSE; // the focus is set
}

void CSetupDlg::OnSecurity()
{
    // Only a port still at the other way's default follows: a port the user chose stays.
    const bool bTls = IsDlgButtonChecked(IDC_SECURITY_TLS) != 0;
    std::string strPort;
    GetDlgItemText(IDC_PORT, strPort);
    const std::string strFrom = std::to_string(bTls ? CSettings::DEFAULT_PORT : CSettings::DEFAULT_TLS_PORT);
    if (strPort == strFrom)
        SetDlgItemInt(IDC_PORT, bTls ? CSettings::DEFAULT_TLS_PORT : CSettings::DEFAULT_PORT, TRUE);
}

void CSetupDlg::OnBrowseCaFile()
{
    // The dialog starts at the file named now; a cancel leaves the box as it is.
    std::string strPath;
    GetDlgItemText(IDC_CAFILE, strPath);
    if (AfxChooseFile(false, CA_FILE_TITLE, CA_FILE_FILTER, strPath))
        SetDlgItemText(IDC_CAFILE, strPath);
    GotoDlgCtrl(IDC_CAFILE);
}

void CSetupDlg::OnOK()
{
    // A port no connection can use is refused before anything is stored. (A profile's own
    // value is read as it stands: this checks only what the user types.)
    BOOL bPortRead = FALSE;
    const int nPort = static_cast<int>(GetDlgItemInt(IDC_PORT, &bPortRead, TRUE));
    if (!bPortRead || nPort < 1 || nPort > 65535) {
        AfxMessageBox("Port: enter a number from 1 to 65535.", MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_PORT);
        return;
    }
    CKestrumApp& app = KestrumApp();
    const CSettings before = app;
    GetDlgItemText(IDC_SERVER, app.m_strServer);
    app.m_nPort = nPort;
    app.m_nTimeout = static_cast<int>(GetDlgItemInt(IDC_TIMEOUT, nullptr, TRUE));
    app.m_bFast = IsDlgButtonChecked(IDC_FAST) ? 1 : 0;
    switch (GetCheckedRadioButton(IDC_SECURITY_NONE, IDC_SECURITY_STARTTLS)) {
    case IDC_SECURITY_NONE: app.m_nSecurity = 0; break;
    case IDC_SECURITY_STARTTLS: app.m_nSecurity = 2; break;
    default: app.m_nSecurity = 1; break; // never less protection than asked for
    }
    GetDlgItemText(IDC_USER, app.m_strUser);
    app.m_bPlainLogin = IsDlgButtonChecked(IDC_PLAIN_LOGIN) ? TRUE : FALSE;
    GetDlgItemText(IDC_CAFILE, app.m_strCaFile);
    m_bConnectionChanged = app.m_strServer != before.m_strServer || app.m_nPort != before.m_nPort ||
                           app.m_nSecurity != before.m_nSecurity || app.m_strCaFile != before.m_strCaFile;
    app.SaveSettings(); // a failed write goes unnoticed; the values stay in force
    CDialog::OnOK();
}
