#include "kestrum/SetupDlg.h"

#include "kestrum/KestrumApp.h"

BOOL CSetupDlg::OnInitDialog()
{
    const CKestrumApp& app = KestrumApp();
    SetDlgItemText(IDC_SERVER, app.m_strServer);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(app.m_nPort), TRUE);
    SetDlgItemInt(IDC_TIMEOUT, static_cast<UINT>(app.m_nTimeout), TRUE);
    CheckDlgButton(IDC_FAST, app.m_bFast ? 1 : 0);
    return CDialog::OnInitDialog(); // the focus goes to the first tab stop, "OK"
}

void CSetupDlg::OnOK()
{
    CKestrumApp& app = KestrumApp();
    GetDlgItemText(IDC_SERVER, app.m_strServer);
    // An empty or unreadable number reads as 0, and 0 is stored: nothing is tested here.
    app.m_nPort = static_cast<int>(GetDlgItemInt(IDC_PORT, nullptr, TRUE));
    app.m_nTimeout = static_cast<int>(GetDlgItemInt(IDC_TIMEOUT, nullptr, TRUE));
    app.m_bFast = IsDlgButtonChecked(IDC_FAST) ? 1 : 0;
    app.SaveSettings(); // a failed write goes unnoticed; the values stay in force
    CDialog::OnOK();
}
