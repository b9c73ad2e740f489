#include "kestrum/PasswordDlg.h"

#include <utility>

CPasswordDlg::CPasswordDlg(std::string strServer, std::string strUser, CDialog* pParent)
    : CDialog(IDD_PASSWORD, pParent), m_strServer(std::move(strServer)), m_strUser(std::move(strUser))
{
}

CSecret CPasswordDlg::TakePassword()
{
    return std::move(m_password);
}

BOOL CPasswordDlg::OnInitDialog()
{
    SetDlgItemText(IDC_PASSWORD_SERVER, m_strServer);
    SetDlgItemText(IDC_PASSWORD_USER, m_strUser);
    return CDialog::OnInitDialog(); // the focus goes to the first tab stop, the password box
}

void CPasswordDlg::EmptyPasswordBox()
{
    // The toolkit's copy goes with the text (overwritten first where the box allows it).
    CSecret text;
    GetDlgItemText(IDC_PASSWORD, text);
    SetDlgItemText(IDC_PASSWORD, std::string(text.Size(), ' '));
    SetDlgItemText(IDC_PASSWORD, {});
}

void CPasswordDlg::OnOK()
{
    GetDlgItemText(IDC_PASSWORD, m_password);
    m_bKeep = IsDlgButtonChecked(IDC_KEEP_PASSWORD) != 0;
    EmptyPasswordBox();
    CDialog::OnOK();
}

void CPasswordDlg::OnCancel()
{
    EmptyPasswordBox();
    CDialog::OnCancel();
}
