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

// How a list shows its rows: the sort arrow, and how far it is scrolled.
struct CUserListView {
    int m_nSortColumn = -1; // the column with the arrow; -1: none has one
    bool m_bSortAscending = false; // the arrow points up
    int m_nTopRow = 0;      // the first row in view
    int m_nScrollX = 0;     // pixels scrolled sideways
};
