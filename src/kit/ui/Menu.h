#pragma once
#include <string>

#include "kit/ui/WinTypes.h"

class CBackendDialog;

// A dialog's window menu.
class CMenu {
public:
    // Appends a separator (MF_SEPARATOR) or a text entry (MF_STRING) with command nIDNewItem.
    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const std::string& strNewItem = {});

private:
    friend class CDialog;
    CBackendDialog* m_pWindow = nullptr;
};
