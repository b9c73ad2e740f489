#include "kit/ui/ResizeLayout.h"

#include <algorithm>

void CResizeLayout::Add(const CDialog& dialog, int nID, unsigned nHow)
{
    const CBackendDialog* pWindow = dialog.GetBackendWindow();
    if (pWindow == nullptr)
        return;
    m_entries.push_back({nID, nHow, pWindow->GetControlRect(nID), pWindow->GetClientSize()});
}

void CResizeLayout::Apply(const CDialog& dialog, CSize clientSize) const
{
    CBackendDialog* pWindow = dialog.GetBackendWindow();
    if (pWindow == nullptr)
        return;
    for (const CEntry& entry : m_entries) {
        // Never smaller than at the first size: a window the platform shrinks below its
        // minimum (a minimised one reports 0 x 0) leaves the controls where they were.
        const int dx = std::max(0, clientSize.cx - entry.m_client.cx);
        const int dy = std::max(0, clientSize.cy - entry.m_client.cy);
        CRect rect = entry.m_rect;
        if (entry.m_nHow & MOVE_RIGHT) {
            rect.left += dx;
            rect.right += dx;
        }
        if (entry.m_nHow & MOVE_DOWN) {
            rect.top += dy;
            rect.bottom += dy;
        }
        if (entry.m_nHow & GROW_RIGHT)
            rect.right += dx;
        if (entry.m_nHow & GROW_DOWN)
            rect.bottom += dy;
        pWindow->MoveControl(entry.m_nID, rect);
    }
}
