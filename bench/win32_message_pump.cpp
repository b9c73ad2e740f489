/*
 * Handles the thread's queued window messages, returning once none is left.
 */
#include "Win32MessagePump.h"

#include <windows.h>

void DispatchPendingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
