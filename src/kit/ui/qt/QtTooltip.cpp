#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/QtDialog.h"

#include <QWidget>

void CQtDialog::SetControlTooltip(int nID, const std::string& strText)
{
    // Qt shows a widget's tool tip itself while the pointer rests on it.
    if (QWidget* pWidget = GetControl(nID))
        pWidget->setToolTip(FromCp1252(strText));
}
