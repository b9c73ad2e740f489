/*
 * Holds the back end's painter while a dialog paints; without a dialog or window there is none,
 * and drawing does nothing.
 */
#include "kit/ui/PaintDC.h"

#include "kit/ui/Backend.h"
#include "kit/ui/Dialog.h"

CPaintDC::CPaintDC(CDialog* pWnd)
{
    if (pWnd != nullptr && pWnd->GetBackendWindow() != nullptr)
        m_pPainter = pWnd->GetBackendWindow()->BeginPaint();
}

// Defined here because unique_ptr needs the complete CBackendPainter to delete it.
CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, const CIcon* pIcon)
{
    if (!m_pPainter || pIcon == nullptr)
        return FALSE;
    m_pPainter->DrawIcon(x, y, *pIcon);
    return TRUE;
}

void CPaintDC::EraseIconBackground()
{
    if (m_pPainter)
        m_pPainter->EraseIconBackground();
}
