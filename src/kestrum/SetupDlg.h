#pragma once
#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"

// The Setup dialog: shows the settings and, on OK, stores and saves them. It starts nothing
// else: a new server takes effect at the next connect, a new mode at the next search.
class CSetupDlg : public CDialog {
public:
    explicit CSetupDlg(CDialog* pParent = nullptr) : CDialog(IDD_SETUP, pParent) {}

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    // A click on one of the security buttons: the port follows TLS between the two defaults.
    void OnSecurity();

    DECLARE_MESSAGE_MAP()
};
