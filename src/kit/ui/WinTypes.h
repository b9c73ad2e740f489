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
