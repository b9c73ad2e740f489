#pragma once
#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"

// The Setup dialog: shows the settings and, on OK, stores and saves them; a port outside 1
// to 65535 is refused with a message and the dialog stays open. It starts nothing itself: its
// owner reconnects when the connection's settings changed.
class CSetupDlg : public CDialog {
public:
    explicit CSetupDlg(CDialog* pParent = nullptr) : CDialog(IDD_SETUP, pParent) {}

    // After OK: the server, port, security or CA file differ from what they were.
    bool IsConnectionChanged() const { return m_bConnectionChanged; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    // A click on one of the security buttons: the port follows TLS between the two defaults.
    void OnSecurity();
    // "B&rowse...": the platform's file dialog picks the CA file.
    void OnBrowseCaFile();

    DECLARE_MESSAGE_MAP()

private:
    bool m_bConnectionChanged = false;
};
