// The dialog manager's keyboard rules, kept in the kit so that every back end behaves alike.
#include <cctype>

#include "kit/ui/AutoCheck.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/WinApp.h"

int CDialog::FindControl(int nID) const
{
    if (m_pTemplate == nullptr || nID == IDC_STATIC || nID == 0)
        return -1;
    const auto& controls = m_pTemplate->m_controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].m_nID == nID)
            return static_cast<int>(i);
    return -1;
}

bool CDialog::IsUsable(int nIndex) const
{
    const CControlTemplate& control = m_pTemplate->m_controls[nIndex];
    if (!(control.m_dwStyle & WS_VISIBLE))
        return false;
    if (control.m_nID == IDC_STATIC)
        return !(control.m_dwStyle & WS_DISABLED);
    return m_pWindow->IsControlEnabled(control.m_nID);
}

int CDialog::FocusIndex() const
{
    return m_pWindow ? FindControl(m_pWindow->GetFocus()) : -1;
}

int CDialog::NextTabStop(int nFrom, bool bBackward) const
{
    const int nCount = static_cast<int>(m_pTemplate->m_controls.size());
    if (nCount == 0)
        return -1;
    int nIndex = nFrom;
    for (int nStep = 0; nStep < nCount; ++nStep) {
        if (bBackward)
            nIndex = nIndex <= 0 ? nCount - 1 : nIndex - 1;
        else
            nIndex = nIndex < 0 || nIndex >= nCount - 1 ? 0 : nIndex + 1;
        const CControlTemplate& control = m_pTemplate->m_controls[nIndex];
        if ((control.m_dwStyle & WS_TABSTOP) && control.m_nID != IDC_STATIC && IsUsable(nIndex))
            return IsRadioButton(control) ? CheckedRadioOf(nIndex) : nIndex;
    }
    return -1;
}

int CDialog::CheckedRadioOf(int nIndex) const
{
    // A radio group is one tab stop, entered at its checked button, as the platform does it.
    for (int nOther : RadioGroupOf(m_pTemplate->m_controls, nIndex))
        if (m_pWindow->GetCheck(m_pTemplate->m_controls[nOther].m_nID) && IsUsable(nOther))
            return nOther;
    return nIndex;
}

bool CDialog::HandleArrow(bool bBackward)
{
    // Inside a radio group the arrow keys move to the next usable button and click it (an
    // automatic one checks itself); elsewhere the key goes to the control.
    const int nFocus = FocusIndex();
    if (nFocus < 0 || !IsRadioButton(m_pTemplate->m_controls[nFocus]))
        return false;
    const std::vector<int> group = RadioGroupOf(m_pTemplate->m_controls, nFocus);
    const int nCount = static_cast<int>(group.size());
    int nAt = 0;
    while (nAt < nCount && group[nAt] != nFocus)
        ++nAt;
    for (int nStep = 1; nStep < nCount; ++nStep) {
        const int nNext = group[(nAt + (bBackward ? nCount - nStep : nStep)) % nCount];
        if (!IsUsable(nNext))
            continue;
        m_pWindow->SetFocus(m_pTemplate->m_controls[nNext].m_nID);
        ClickButton(nNext);
        break;
    }
    return true;
}

void CDialog::FocusFirstTabStop()
{
    const int nIndex = NextTabStop(-1, false);
    if (nIndex >= 0)
        m_pWindow->SetFocus(m_pTemplate->m_controls[nIndex].m_nID);
}

bool CDialog::HandleTab(bool bBackward)
{
    int nFrom = FocusIndex();
    if (nFrom < 0 && bBackward)
        nFrom = 0; // from nowhere, Shift+Tab goes to the last tab stop
    const int nIndex = NextTabStop(nFrom, bBackward);
    if (nIndex >= 0)
        m_pWindow->SetFocus(m_pTemplate->m_controls[nIndex].m_nID);
    return true;
}

void CDialog::ClickButton(int nIndex)
{
    ApplyAutoCheck(*m_pWindow, *m_pTemplate, nIndex);
    SendCommand(m_pTemplate->m_controls[nIndex].m_nID);
}

bool CDialog::HandleEnter()
{
    const int nFocus = FocusIndex();
    if (nFocus >= 0 && IsPushButton(m_pTemplate->m_controls[nFocus])) {
        ClickButton(nFocus);
        return true;
    }
    int nTarget = IDOK;
    for (const CControlTemplate& control : m_pTemplate->m_controls) {
        if (IsDefPushButton(control)) {
            nTarget = control.m_nID;
            break;
        }
    }
    // A disabled target takes no Enter; without any control of that number the command is
    // sent all the same (a dialog with no OK button still hears IDOK).
    const int nIndex = FindControl(nTarget);
    if (nIndex >= 0 && !IsUsable(nIndex))
        return true;
    SendCommand(nTarget);
    return true;
}

bool CDialog::HandleEscape()
{
    OnEscapeKey();
    return true;
}

void CDialog::OnEscapeKey()
{
    SendCommand(IDCANCEL);
}

bool CDialog::HandleMnemonic(char chLetter)
{
    const auto& controls = m_pTemplate->m_controls;
    const int nCount = static_cast<int>(controls.size());
    int nIndex = FocusIndex();
    for (int nStep = 0; nStep < nCount; ++nStep) {
        nIndex = nIndex < 0 || nIndex >= nCount - 1 ? 0 : nIndex + 1;
        const CControlTemplate& control = controls[nIndex];
        const bool bButton = IsPushButton(control) || IsCheckable(control);
        const bool bLabel = IsGroupBox(control) ||
                            (IsStaticText(control) && !(control.m_dwStyle & SS_NOPREFIX));
        if (!bButton && !bLabel)
            continue;
        const std::string strText = control.m_nID != IDC_STATIC
                                        ? m_pWindow->GetControlText(control.m_nID)
                                        : std::string(control.m_strText);
        if (MnemonicOf(strText) != chLetter || !IsUsable(nIndex))
            continue;
        if (bLabel) {
            const int nNext = NextTabStop(nIndex, false);
            if (nNext >= 0)
                m_pWindow->SetFocus(controls[nNext].m_nID);
        } else {
            // As the platform's dialog manager does it (BM_CLICK): the button takes the focus,
            // as under the mouse, then is clicked.
            m_pWindow->SetFocus(control.m_nID);
            ClickButton(nIndex);
        }
        return true;
    }
    return false;
}

bool CDialog::HandleKey(const CKeyPress& key)
{
    if (!m_pWindow || m_pTemplate == nullptr)
        return false;
    const int nKey = static_cast<int>(key.m_eKey);
    if (key.m_eKey == EKey::F1 && !key.m_bShift && !key.m_bCtrl && !key.m_bAlt) {
        // Help goes through the main window to the application's ID_HELP handler.
        CWinApp* pApp = AfxGetApp();
        CDialog* pMain = pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd : this;
        pMain->SendCommand(ID_HELP);
        return true;
    }
    if (key.m_eKey == EKey::F4 && key.m_bAlt && !key.m_bCtrl) {
        HandleSysCommand(SC_CLOSE, 0);
        return true;
    }
    if (key.m_bCtrl)
        return false;
    if (key.m_eKey == EKey::Tab && !key.m_bAlt)
        return HandleTab(key.m_bShift);
    if (key.m_eKey == EKey::Enter && !key.m_bAlt)
        return HandleEnter();
    if (key.m_eKey == EKey::Escape && !key.m_bAlt)
        return HandleEscape();
    const bool bBack = key.m_eKey == EKey::Left || key.m_eKey == EKey::Up;
    if ((bBack || key.m_eKey == EKey::Right || key.m_eKey == EKey::Down) && !key.m_bAlt)
        return HandleArrow(bBack);
    const bool bLetter = (nKey >= 'A' && nKey <= 'Z') || (nKey >= '0' && nKey <= '9');
    if (!bLetter)
        return false;
    if (key.m_bAlt) {
        HandleMnemonic(static_cast<char>(nKey));
        return true; // Alt+letter never types
    }
    // A bare letter is a mnemonic only where it would not be typed.
    const int nFocus = FocusIndex();
    if (nFocus >= 0 && (IsEdit(m_pTemplate->m_controls[nFocus]) ||
                        m_pTemplate->m_controls[nFocus].m_eClass == EControlClass::ListView))
        return false;
    return HandleMnemonic(static_cast<char>(nKey));
}
