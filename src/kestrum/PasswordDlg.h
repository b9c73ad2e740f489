#pragma once
#include <string>

#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"
#include "kit/sys/Secret.h"

// The password dialog: names the server and the user, takes the password in a box that shows
// dots, and asks whether to keep it in the system's secret store. The password is read on OK
// and the box emptied whichever way the dialog ends; the password is held as a CSecret.
class CPasswordDlg : public CDialog {
public:
    CPasswordDlg(std::string strServer, std::string strUser, CDialog* pParent = nullptr);

    // After IDOK: the password typed (moved out: the dialog keeps no copy) and the box's state.
    CSecret TakePassword();
    bool IsKeepChecked() const { return m_bKeep; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void EmptyPasswordBox();

    std::string m_strServer;
    std::string m_strUser;
    CSecret m_password;
    bool m_bKeep = false;
};
