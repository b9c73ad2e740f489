// Qt's key events as the platform's virtual keys, which the kit's dialog manager reads.
#include <QKeyEvent>

#include "kit/ui/qt/QtDialog.h"

// Letters, digits and function keys are translated by range, the rest one by one. An empty result
// means the key has no counterpart here, as when a modifier is pressed alone, so callers must test
// it before use.
std::optional<CKeyPress> KeyPressOf(const QKeyEvent& event)
{
    // Tab is only a starting value: each path that returns key sets m_eKey first.
    CKeyPress key{EKey::Tab};
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    key.m_bShift = modifiers & Qt::ShiftModifier;
    key.m_bCtrl = modifiers & Qt::ControlModifier;
    key.m_bAlt = modifiers & Qt::AltModifier;
    const int nKey = event.key();
    if ((nKey >= Qt::Key_A && nKey <= Qt::Key_Z) || (nKey >= Qt::Key_0 && nKey <= Qt::Key_9)) {
        key.m_eKey = static_cast<EKey>(nKey); // Qt's codes for these are their ASCII codes
        return key;
    }
    // Function keys are numbered consecutively on both sides, so the distance from F1 carries
    // over: F5 is F1 + 4 in each.
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F24) {
        key.m_eKey = static_cast<EKey>(static_cast<int>(EKey::F1) + (nKey - Qt::Key_F1));
        return key;
    }
    switch (nKey) {
    case Qt::Key_Tab: key.m_eKey = EKey::Tab; return key;
    // Shift is set here explicitly, so a backward Tab does not depend on the modifiers the event
    // reports.
    case Qt::Key_Backtab: // what Shift+Tab arrives as
        key.m_eKey = EKey::Tab;
        key.m_bShift = true;
        return key;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.m_eKey = EKey::Enter; return key;
    case Qt::Key_Escape: key.m_eKey = EKey::Escape; return key;
    case Qt::Key_Space: key.m_eKey = EKey::Space; return key;
    // The numbers cast to EKey here and below are the Windows virtual-key codes of the keys named
    // in the case labels.
    case Qt::Key_Backspace: key.m_eKey = static_cast<EKey>(0x08); return key;
    case Qt::Key_PageUp: key.m_eKey = static_cast<EKey>(0x21); return key;
    case Qt::Key_PageDown: key.m_eKey = static_cast<EKey>(0x22); return key;
    case Qt::Key_End: key.m_eKey = static_cast<EKey>(0x23); return key;
    case Qt::Key_Home: key.m_eKey = static_cast<EKey>(0x24); return key;
    case Qt::Key_Left: key.m_eKey = EKey::Left; return key;
    case Qt::Key_Up: key.m_eKey = EKey::Up; return key;
    case Qt::Key_Right: key.m_eKey = EKey::Right; return key;
    case Qt::Key_Down: key.m_eKey = EKey::Down; return key;
    case Qt::Key_Insert: key.m_eKey = static_cast<EKey>(0x2D); return key;
    case Qt::Key_Delete: key.m_eKey = static_cast<EKey>(0x2E); return key;
    case Qt::Key_Menu: key.m_eKey = EKey::Apps; return key;
    default: return std::nullopt;
    }
}
