#pragma once
#include <windows.h>

// The win32 back end's own window messages, in the range the platform leaves to applications.

// Posted to a dialog by its list controls: the handler that filled them has returned, so
// they may draw again (see HoldListRedraw).
constexpr UINT WM_KIT_RELEASE_REDRAW = WM_APP + 0x4B1;
