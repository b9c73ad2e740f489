// What screen readers and keyboard users get from a dialog: names from labels, radio groups,
// announced output, focus marks and read-only boxes that stay apart from the window.
#include <map>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/QtDialog.h"

void CQtDialog::ConnectLabels()
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const CControl& control = m_controls[i];
        // Edit boxes and lists: buttons carry their own text.
        if (!IsEdit(*control.m_pTemplate) && control.m_pList == nullptr)
            continue;
        const int nLabel = LabelOf(m_template.m_controls, static_cast<int>(i));
        if (nLabel < 0)
            continue;
        if (auto* pLabel = qobject_cast<QLabel*>(m_controls[nLabel].m_pWidget)) {
            pLabel->setBuddy(control.m_pWidget);
            RenameBuddy(m_controls[nLabel]);
        }
    }
}

void CQtDialog::RenameBuddy(const CControl& label)
{
    const auto* pLabel = qobject_cast<const QLabel*>(label.m_pWidget);
    if (pLabel != nullptr && pLabel->buddy() != nullptr)
        pLabel->buddy()->setAccessibleName(FromCp1252(TextWithoutMarks(label.m_strText)));
}

void CQtDialog::GroupRadioButtons()
{
    std::map<int, QButtonGroup*> groups; // by the template index of the group's first button
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        auto* pRadio = qobject_cast<QRadioButton*>(m_controls[i].m_pWidget);
        if (pRadio == nullptr)
            continue;
        const std::vector<int> members = RadioGroupOf(m_template.m_controls, static_cast<int>(i));
        QButtonGroup*& pGroup = groups[members.empty() ? static_cast<int>(i) : members.front()];
        if (pGroup == nullptr) {
            pGroup = new QButtonGroup(GetWindow());
            pGroup->setExclusive(false); // ApplyAutoCheck does it, as the platform would
        }
        pGroup->addButton(pRadio);
    }
}

void CQtDialog::ShowFocusMarks()
{
    QWidget* pWindow = GetWindow();
    if (pWindow == nullptr || pWindow->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // The styles draw a focus mark only in a window whose focus the keyboard has moved.
    pWindow->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* pFocus = pWindow->focusWidget())
        pFocus->update();
}

void CQtDialog::MatchReadOnlyBackground(QWidget* pEdit)
{
    // The window's colour as the desktop gives it now (the box's own Base is the one role it
    // sets, so a new desktop palette would otherwise leave the old colour behind). The box
    // keeps its frame, which sets it apart from the window.
    const QPalette window = GetWindow() != nullptr ? GetWindow()->palette() : pEdit->palette();
    QPalette palette = pEdit->palette();
    bool bSame = true;
    for (const QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bSame = bSame && palette.brush(eGroup, QPalette::Base) == window.brush(eGroup, QPalette::Window);
        palette.setBrush(eGroup, QPalette::Base, window.brush(eGroup, QPalette::Window));
    }
    if (!bSame) // setting it sends another palette change
        pEdit->setPalette(palette);
}
