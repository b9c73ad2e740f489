#pragma once

// Dispatches every message waiting for the thread's windows (painting among them) and returns.
// Apart from the bench, as <windows.h> and the kit's own message types cannot meet in one file.
void DispatchPendingMessages();
