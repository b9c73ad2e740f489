#pragma once
#include <cstdint>

#include "kit/sys/Types.h"
#include "kit/ui/WinDefs.h"

// The kit's message types, named as the program's code knows them. A file that includes the
// platform's own headers (<windows.h>) must not include this one: the names would collide.

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The head of every WM_NOTIFY message: which control sent it and what happened.
struct NMHDR {
    int idFrom;
    int code;
};

// A list control's notification; for LVN_COLUMNCLICK iSubItem is the clicked column.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
};

// A double click on a list row (NM_DBLCLK): iItem is the row, -1 below the last one.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
};

// A key pressed in a list (LVN_KEYDOWN): wVKey the virtual key; the modifiers held with it
// come along (the platform's handler would ask GetKeyState). A handler that acts on the key
// sets the result to TRUE, and the list then leaves it alone.
struct NMLVKEYDOWN {
    NMHDR hdr;
    unsigned short wVKey;
    bool bShift;
    bool bCtrl;
    bool bAlt;
};
