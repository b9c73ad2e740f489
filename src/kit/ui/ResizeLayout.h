#pragma once
#include <vector>

#include "kit/ui/Dialog.h"
#include "kit/ui/Geometry.h"

// Where the controls of a resizable dialog go when its window grows: each control named here
// keeps its distance to the right and/or bottom edge (it moves with it), or keeps both its
// edges' distances (it grows with it). Controls not named stay where they are. Places are
// taken from the window once, at its template size, which is also the smallest it gets.
class CResizeLayout {
public:
    static constexpr unsigned MOVE_RIGHT = 1;  // the left edge follows the window's right edge
    static constexpr unsigned MOVE_DOWN = 2;   // the top edge follows the window's bottom edge
    static constexpr unsigned GROW_RIGHT = 4;  // the right edge follows it, the left stays
    static constexpr unsigned GROW_DOWN = 8;   // the bottom edge follows it, the top stays

    // Control nID of dialog follows the edges as nHow says; its place now is its place at the
    // window's size now. Call once the window exists (OnInitDialog).
    void Add(const CDialog& dialog, int nID, unsigned nHow);

    // Puts every named control in its place for a client area of clientSize.
    void Apply(const CDialog& dialog, CSize clientSize) const;

private:
    struct CEntry {
        int m_nID;
        unsigned m_nHow;
        CRect m_rect;   // at the first size
        CSize m_client; // the client size then
    };
    std::vector<CEntry> m_entries;
};
