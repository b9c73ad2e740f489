#pragma once
#include <cstdint>
#include <memory>

#include "kit/ui/WinTypes.h"

class CBackendPainter;
class CDialog;
struct CIcon;

// Painting a dialog inside its OnPaint handler, from construction to destruction.
class CPaintDC {
public:
    explicit CPaintDC(CDialog* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // The handle to hand on in messages about this painting (WM_ICONERASEBKGND's wParam).
    WPARAM GetSafeHdc() const { return reinterpret_cast<WPARAM>(this); }

    // Draws pIcon at the system's icon size with its top-left corner at (x, y).
    BOOL DrawIcon(int x, int y, const CIcon* pIcon);

    // Erases the background behind the window's icon.
    void EraseIconBackground();

private:
    std::unique_ptr<CBackendPainter> m_pPainter;
};
