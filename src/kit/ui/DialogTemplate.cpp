/*
 * Looks up resources by number in the program's tables and works out, from a control's class,
 * style bits and text, how the keyboard and screen readers treat it. Nothing here needs a window
 * or keeps state, so the answers hold before a dialog is created. The dialog manager builds its
 * tab, arrow, Enter and mnemonic handling on these tests, with RadioGroupOf giving the buttons the
 * arrows move among.
 */
#include "kit/ui/DialogTemplate.h"

#include <cctype>

const CDialogTemplate* CResourceTable::FindTemplate(int nID) const
{
    // The first row with the number wins; the pointer goes into the table's own rows and is valid
    // as long as they are.
    for (const CDialogTemplate& dialogTemplate : m_templates)
        if (dialogTemplate.m_nID == nID)
            return &dialogTemplate;
    return nullptr;
}

const CIcon* CResourceTable::FindIcon(int nID) const
{
    for (const CIcon& icon : m_icons)
        if (icon.m_nID == nID)
            return &icon;
    return nullptr;
}

std::string CResourceTable::LoadString(int nID) const
{
    for (const CStringResource& string : m_strings)
        if (string.m_nID == nID)
            return std::string(string.m_str);
    return {};
}

static std::uint32_t ButtonType(const CControlTemplate& control)
{
    // The button types are whole values under the mask, not single flags, so callers compare with
    // ==; a bit test would mistake one type for another.
    return control.m_dwStyle & BS_TYPEMASK;
}

bool IsPushButton(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button &&
           (ButtonType(control) == BS_PUSHBUTTON || ButtonType(control) == BS_DEFPUSHBUTTON);
}

bool IsDefPushButton(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button && ButtonType(control) == BS_DEFPUSHBUTTON;
}

bool IsCheckBox(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button &&
           (ButtonType(control) == BS_CHECKBOX || ButtonType(control) == BS_AUTOCHECKBOX);
}

bool IsRadioButton(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button &&
           (ButtonType(control) == BS_RADIOBUTTON || ButtonType(control) == BS_AUTORADIOBUTTON);
}

bool IsCheckable(const CControlTemplate& control)
{
    return IsCheckBox(control) || IsRadioButton(control);
}

bool IsAutoCheck(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button &&
           (ButtonType(control) == BS_AUTOCHECKBOX || ButtonType(control) == BS_AUTORADIOBUTTON);
}

std::vector<int> RadioGroupOf(std::span<const CControlTemplate> controls, int nIndex)
{
    const int nCount = static_cast<int>(controls.size());
    if (nIndex < 0 || nIndex >= nCount)
        return {};
    int nFirst = nIndex;
    // Index 0 starts a group even without WS_GROUP.
    while (nFirst > 0 && !(controls[nFirst].m_dwStyle & WS_GROUP))
        --nFirst;
    std::vector<int> group;
    // The starting control is exempt from the stop test, since its own WS_GROUP would end the loop
    // at once. With radio buttons at 2, 3 and 4 and WS_GROUP on 2 and 5, index 4 walks back to 2
    // and gives {2, 3, 4}.
    for (int i = nFirst; i < nCount && (i == nFirst || !(controls[i].m_dwStyle & WS_GROUP)); ++i)
        if (IsRadioButton(controls[i]))
            group.push_back(i);
    return group;
}

bool IsGroupBox(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Button && ButtonType(control) == BS_GROUPBOX;
}

bool IsEdit(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Edit;
}

bool IsStaticText(const CControlTemplate& control)
{
    // Leaving icons out keeps LabelOf from choosing one as a control's name.
    return control.m_eClass == EControlClass::Static && !IsStaticIcon(control);
}

bool IsStaticIcon(const CControlTemplate& control)
{
    return control.m_eClass == EControlClass::Static &&
           (control.m_dwStyle & SS_TYPEMASK) == SS_ICON;
}

const char* ControlClassName(EControlClass eClass)
{
    switch (eClass) {
    case EControlClass::Button: return "BUTTON";
    case EControlClass::Edit: return "EDIT";
    case EControlClass::Static: return "STATIC";
    case EControlClass::ListView: return "SysListView32";
    }
    return "";
}

char MnemonicOf(std::string_view strText)
{
    // Comparing i + 1 avoids the wrap of size() - 1 on an empty text; a lone '&' at the end marks
    // nothing.
    for (std::size_t i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] != '&')
            continue;
        if (strText[i + 1] == '&') { // "&&" shows one ampersand
            ++i;
            continue;
        }
        // The cast matters for Windows-1252 letters above 127: where char is signed they are
        // negative, which toupper does not allow.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(strText[i + 1])));
    }
    return 0;
}

// ---- What screen readers take from a template.

int LabelOf(std::span<const CControlTemplate> controls, int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(controls.size()))
        return -1;
    for (int i = nIndex - 1; i >= 0; --i) {
        if (IsStaticText(controls[i]))
            return i;
        // Both bits are needed to stop, so a control with WS_TABSTOP alone is passed over.
        if ((controls[i].m_dwStyle & (WS_GROUP | WS_TABSTOP)) == (WS_GROUP | WS_TABSTOP))
            return -1;
    }
    return -1;
}

std::string TextWithoutMarks(std::string_view strText)
{
    std::string strPlain;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // A final '&' has nothing after it and stays: "A&&B" gives "A&B", "Save&" is unchanged.
        if (strText[i] == '&' && i + 1 < strText.size())
            ++i; // the marked letter, or the second '&' of "&&"
        strPlain += strText[i];
    }
    return strPlain;
}
