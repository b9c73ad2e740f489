#pragma once
#include "kestrum/Resource.h"
#include "kit/ui/Dialog.h"

// The About box: the icon, name and version; OK and cancel simply end it.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CDialog* pParent = nullptr) : CDialog(IDD_ABOUTBOX, pParent) {}
};
