/*
 * Drives the back end's wait cursor from a count of live waits in the application object: going
 * from 0 to 1 shows it, from 1 to 0 removes it. A pause changes only the cursor, not the count.
 */
#include "kit/ui/WaitCursor.h"

#include "kit/ui/Backend.h"
#include "kit/ui/WinApp.h"

CWaitCursor::CWaitCursor()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pBackend != nullptr && pApp->m_nWaitCursor++ == 0)
        pApp->m_pBackend->SetWaitCursor(true);
}

CWaitCursor::~CWaitCursor()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pBackend != nullptr && --pApp->m_nWaitCursor == 0)
        pApp->m_pBackend->SetWaitCursor(false);
}

CWaitCursorPause::CWaitCursorPause()
{
    CWinApp* pApp = AfxGetApp();
    m_bPaused = pApp != nullptr && pApp->m_pBackend != nullptr && pApp->m_nWaitCursor > 0;
    if (m_bPaused)
        pApp->m_pBackend->SetWaitCursor(false);
}

CWaitCursorPause::~CWaitCursorPause()
{
    CWinApp* pApp = AfxGetApp();
    // If the wait ended during the pause, the count is 0 and the normal cursor stays.
    if (m_bPaused && pApp != nullptr && pApp->m_pBackend != nullptr && pApp->m_nWaitCursor > 0)
        pApp->m_pBackend->SetWaitCursor(true);
}
