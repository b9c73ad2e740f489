/*
 * Turns a click on a template control into new check states, read and written through the window
 * by control number.
 */
#include "kit/ui/AutoCheck.h"

void ApplyAutoCheck(CBackendDialog& window, const CDialogTemplate& dialogTemplate, int nIndex)
{
    const auto& controls = dialogTemplate.m_controls;
    // The range tests come first because they guard controls[nIndex].
    if (nIndex < 0 || nIndex >= static_cast<int>(controls.size()) || !IsAutoCheck(controls[nIndex]))
        return;
    const CControlTemplate& control = controls[nIndex];
    if (IsCheckBox(control)) {
        window.SetCheck(control.m_nID, window.GetCheck(control.m_nID) ? 0 : 1);
        return;
    }
    // The clicked button gets its 1 only if RadioGroupOf returns nIndex too.
    for (int nOther : RadioGroupOf(controls, nIndex))
        window.SetCheck(controls[nOther].m_nID, nOther == nIndex ? 1 : 0);
}
