#pragma once
// The window the list benchmarks fill: a dialog holding only the result list, made by the back
// end under test from a template as the program's are, with no program behind its events.
#include <memory>

#include "kit/ui/Backend.h"
#include "kit/ui/NoDialogEvents.h"

namespace bench {

constexpr int IDC_LIST = 1006;

inline const CControlTemplate LIST_CONTROLS[] = {
    {EControlClass::ListView, IDC_LIST, "", 21, 95, 304, 130, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT},
};
inline const CDialogTemplate LIST_DIALOG = {
    102, "List", 0, 0, 339, 262, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0,
    "MS Sans Serif", 8, 0, false, 1, LIST_CONTROLS,
};

inline const CResourceTable LIST_RESOURCES{{&LIST_DIALOG, 1}, {}, {}};

// The window with the program's Group and Count columns (and Description with
// bDescriptions), hidden; events must outlive it.
inline std::unique_ptr<CBackendDialog> MakeListWindow(CBackend& backend, CDialogEvents& events, bool bDescriptions)
{
    std::unique_ptr<CBackendDialog> pWindow = backend.CreateDialogWindow(LIST_DIALOG, LIST_RESOURCES, nullptr, events);
    pWindow->InsertColumn(IDC_LIST, 0, "Group", LVCFMT_LEFT, 360, 0);
    pWindow->InsertColumn(IDC_LIST, 1, "Count", LVCFMT_RIGHT, 60, 1);
    if (bDescriptions)
        pWindow->InsertColumn(IDC_LIST, 2, "Description", LVCFMT_LEFT, 300, 2);
    return pWindow;
}

} // namespace bench
