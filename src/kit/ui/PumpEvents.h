#pragma once
// Apart from WinApp.h so that code holding the platform's own window headers can ask too.

// Handles what has arrived for the program's windows and returns (CBackend::PumpEvents), for
// a program at work between two steps of its own (a network wait).
void AfxPumpEvents();

// True while AfxPumpEvents runs on this thread: the program is at work, not waiting for input
// (what a test's user looks at to know the program is idle).
bool AfxIsPumpingEvents();
