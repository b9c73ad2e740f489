#pragma once

// Shows the wait cursor over the program's windows for the object's lifetime. Nested waits
// keep it until the outermost ends.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
