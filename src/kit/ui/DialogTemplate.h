#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/WinDefs.h"

// The program's resources as C++ tables: dialog templates, strings and icons. They live once,
// in the program; every back end builds its windows from them (the win32 back end builds its
// in-memory templates from the same rows). All text is 8-bit Windows-1252, as on the program's
// original platform; back ends convert it for display (see Backend.h).

// The window class of a control; the class's style bits (BS_, ES_, SS_, LVS_) tell the kind.
enum class EControlClass {
    Button,   // "BUTTON": push, default push, check box, radio button, group box
    Edit,     // "EDIT"
    Static,   // "STATIC": text or icon
    ListView, // "SysListView32"
};

// One control of a template, in template order, which is also the tab order.
struct CControlTemplate {
    EControlClass m_eClass;
    int m_nID;                 // IDC_STATIC for controls the program never addresses
    std::string_view m_strText;
    int m_x, m_y, m_cx, m_cy;  // dialog units
    std::uint32_t m_dwStyle;   // the complete style, WS_CHILD and WS_VISIBLE included
    int m_nIcon = 0;           // SS_ICON statics: the icon resource shown, else 0
};

// One dialog template. The place is in dialog units; the kit centres every dialog when it
// opens, so the program's templates sit at (0, 0).
struct CDialogTemplate {
    int m_nID;
    std::string_view m_strCaption;
    int m_x, m_y, m_cx, m_cy;
    std::uint32_t m_dwStyle;
    std::uint32_t m_dwExStyle;
    std::string_view m_strFont; // with DS_SETFONT; back ends fall back to their sans serif
    int m_nPointSize;
    int m_nWeight;
    bool m_bItalic;
    int m_nCharSet;
    std::span<const CControlTemplate> m_controls;
};

// An icon the program draws itself: m_cx * m_cy pixels, rows top to bottom, each pixel
// 0xAARRGGBB (alpha 0 is transparent).
struct CIcon {
    int m_nID;
    int m_cx, m_cy;
    std::span<const std::uint32_t> m_pixels;
};

struct CStringResource {
    int m_nID;
    std::string_view m_str;
};

struct CResourceTable {
    std::span<const CDialogTemplate> m_templates;
    std::span<const CStringResource> m_strings;
    std::span<const CIcon> m_icons;

    const CDialogTemplate* FindTemplate(int nID) const;
    const CIcon* FindIcon(int nID) const;
    // The string nID, or the empty text when the table has none (as the platform's LoadString).
    std::string LoadString(int nID) const;
};

// What a control is, from its class and style.
bool IsPushButton(const CControlTemplate& control);    // push or default push button
bool IsDefPushButton(const CControlTemplate& control);
bool IsCheckBox(const CControlTemplate& control);
bool IsRadioButton(const CControlTemplate& control);
// A check box or a radio button: a button with a check state.
bool IsCheckable(const CControlTemplate& control);
// A check box or radio button the platform checks itself when clicked (BS_AUTOCHECKBOX
// toggles, BS_AUTORADIOBUTTON checks itself and unchecks the rest of its group).
bool IsAutoCheck(const CControlTemplate& control);
// The template indices of the radio buttons in nIndex's group, nIndex among them: a group
// starts at a control with WS_GROUP (or the first control) and runs up to the next one.
std::vector<int> RadioGroupOf(std::span<const CControlTemplate> controls, int nIndex);
bool IsGroupBox(const CControlTemplate& control);
bool IsEdit(const CControlTemplate& control);
bool IsStaticText(const CControlTemplate& control);    // a static that shows text
bool IsStaticIcon(const CControlTemplate& control);

// The platform's window class name of a control: "BUTTON", "EDIT", "STATIC", "SysListView32".
const char* ControlClassName(EControlClass eClass);

// The mnemonic of a text: the upper-case letter after the first single '&' ("Cl&ose" -> 'O'),
// 0 when there is none ("&&" is a literal ampersand).
char MnemonicOf(std::string_view strText);

// ---- What screen readers take from a template.

// The static text that names control nIndex, as the platform's accessibility looks for it:
// the nearest static text before the control in template order (which is z-order), the
// search stopping at a control that begins a group and is a tab stop (WS_GROUP | WS_TABSTOP).
// -1 when there is none.
int LabelOf(std::span<const CControlTemplate> controls, int nIndex);

// A control's text as it is read out: without its mnemonic mark ("&Password:" is "Password:",
// "&&" one '&').
std::string TextWithoutMarks(std::string_view strText);
