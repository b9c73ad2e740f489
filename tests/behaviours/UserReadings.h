#pragma once
#include <string>

// What a test's user reads of the window menu and of a list's column headers, on the back
// ends whose users are the tests' own (win32, Qt); the memory back end has its own.
struct CUserMenuEntry {
    unsigned m_nCommand = 0; // 0 for a separator
    std::string m_strText;   // as the program gave it, in Windows-1252
    bool m_bSeparator = false;
};

struct CUserColumn {
    std::string m_strHeading;
    int m_nFormat = 0;
    int m_nWidth = 0;
};
