#pragma once
#include <string>

// What a test's user reads of the window menu and of a list's column headers, on the back
// ends whose users are the tests' own (win32, Qt); the memory back end has its own.
struct CUserMenuEntry {
    unsigned m_nCommand = 0; // 0 for a separator
    std::string m_strText;   // as the program gave it, in Windows-1252
    bool m_bSeparator = false;
};

// Where a control of the dialog in front lies on the screen, in pixels of its client area;
// m_nID is IDC_STATIC for labels and frames.
struct CUserControlPlace {
    int m_nID = 0;
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0; // right and bottom exclusive
};

struct CUserColumn {
    std::string m_strHeading;
    int m_nFormat = 0;
    int m_nWidth = 0;
};
