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

// Shows the normal cursor for its lifetime in the middle of a wait, while the program asks
// the user something (a dialog); the wait cursor comes back after it.
class CWaitCursorPause {
public:
    CWaitCursorPause();
    ~CWaitCursorPause();
    CWaitCursorPause(const CWaitCursorPause&) = delete;
    CWaitCursorPause& operator=(const CWaitCursorPause&) = delete;

private:
    bool m_bPaused = false;
};
