#include "kestrum/PasswordDlg.h"

#include <utility>

#include "nntp/NntpText.h"

CPasswordDlg::CPasswordDlg(std::string strServer, std::string strUser, CDialog* pParent)
    : CDialog(IDD_PASSWORD, pParent), m_strServer(std::move(strServer)), m_strUser(std::move(strUser))
{
}

CPasswordDlg::~CPasswordDlg()
{
    ForgetSecret(m_strPassword);
}

std::string CPasswordDlg::TakePassword()
{
    std::string strPassword = std::move(m_strPassword);
    m_strPassword.clear();
    return strPassword;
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
    std::string strText;
    GetDlgItemText(IDC_PASSWORD, strText);
    SetDlgItemText(IDC_PASSWORD, std::string(strText.size(), ' '));
    SetDlgItemText(IDC_PASSWORD, {});
    ForgetSecret(strText);
}

void CPasswordDlg::OnOK()
{
    ForgetSecret(m_strPassword);
    GetDlgItemText(IDC_PASSWORD, m_strPassword);
    m_bKeep = IsDlgButtonChecked(IDC_KEEP_PASSWORD) != 0;
    EmptyPasswordBox();
    CDialog::OnOK();
}

void CPasswordDlg::OnCancel()
{
    EmptyPasswordBox();
    CDialog::OnCancel();
}
