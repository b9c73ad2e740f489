// A resizable dialog's client size, its controls' places, a list's sort mark and scrolling.
#include "kit/ui/qt/QtDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include "kit/ui/qt/ListModel.h"
#include "kit/ui/qt/ReportView.h"

void CQtDialog::OnResized()
{
    const QWidget* pWindow = GetWindow();
    if (pWindow == nullptr)
        return;
    const QSize size = pWindow->size();
    if (size == m_reportedSize)
        return; // shown at the size it was made: nothing the program does not know
    m_reportedSize = size;
    m_events.OnSize(CSize{size.width(), size.height()});
}

CRect CQtDialog::GetControlRect(int nID) const
{
    const CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return {};
    const QRect place = pControl->m_place;
    return CRect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
}

bool CQtDialog::MoveControl(int nID, const CRect& rect)
{
    CControl* pControl = FindControl(nID);
    if (pControl == nullptr)
        return false;
    pControl->m_place = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    if (dynamic_cast<QLabel*>(pControl->m_pWidget) != nullptr && !IsStaticIcon(*pControl->m_pTemplate))
        ShowText(*pControl); // a label may need more room than its place, as when its text is set
    else
        pControl->m_pWidget->setGeometry(pControl->m_place);
    return true;
}

void CQtDialog::SetSortMark(int nID, int nColumn, bool bAscending)
{
    CControl* pControl = FindControl(nID);
    if (pControl == nullptr || pControl->m_pList == nullptr)
        return;
    pControl->m_nSortColumn = nColumn;
    pControl->m_bSortAscending = bAscending;
    ShowSortMark(*pControl);
}

void CQtDialog::ShowSortMark(const CControl& control)
{
    QHeaderView* pHeader = control.m_pList->horizontalHeader();
    const bool bShown = control.m_nSortColumn >= 0 && control.m_nSortColumn < control.m_pModel->columnCount();
    pHeader->setSortIndicatorShown(bShown);
    // Without a mark the header keeps an indicator of its own on no column (-1).
    pHeader->setSortIndicator(bShown ? control.m_nSortColumn : -1,
                              control.m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CQtDialog::ScrollToTop(int nID)
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr)
        return;
    pControl->m_pList->scrollToTop();
    pControl->m_pList->horizontalScrollBar()->setValue(0);
}
