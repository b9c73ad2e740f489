// A list's selection set by the program, and the popup menu it shows over the list.
#include "kit/ui/qt/QtDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/ListModel.h"
#include "kit/ui/qt/ReportView.h"

bool CQtDialog::SetItemState(int nID, int nRow, unsigned nState, unsigned nStateMask)
{
    const CControl* pControl = FindList(nID);
    if (pControl == nullptr)
        return false;
    const int nCount = pControl->m_pModel->GetRowCount();
    // Row -1 stands for all rows. It is accepted for an empty list too, where the call succeeds
    // without selecting anything.
    if (nRow < -1 || nRow >= nCount)
        return false;
    QItemSelectionModel* pSelection = pControl->m_pList->selectionModel();
    if (nStateMask & LVIS_SELECTED) {
        if (nCount > 0) {
            // One range for every row: a selection of 100,000 rows costs one range, not 100,000.
            const int nFirst = nRow == -1 ? 0 : nRow;
            // With three rows, -1 gives the range 0 to 2, while row 1 gives 1 to 1.
            const int nLast = nRow == -1 ? nCount - 1 : nRow;
            const QItemSelection range(pControl->m_pModel->index(nFirst, 0),
                                       pControl->m_pModel->index(nLast, pControl->m_pModel->columnCount() - 1));
            pSelection->select(range, (nState & LVIS_SELECTED ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect) |
                                          QItemSelectionModel::Rows);
        }
    }
    // Only one row can have the focus, so -1 leaves it alone. Clearing it acts only when nRow is
    // the row that holds it; another row's focus stays.
    if ((nStateMask & LVIS_FOCUSED) && nRow >= 0) {
        if (nState & LVIS_FOCUSED)
            pSelection->setCurrentIndex(pControl->m_pModel->index(nRow, 0), QItemSelectionModel::NoUpdate);
        else if (pSelection->currentIndex().row() == nRow)
            pSelection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return true;
}

unsigned CQtDialog::TrackPopupMenu(int nID, std::span<const CPopupMenuEntry> entries, CPoint pt, bool bAtControl)
{
    const CControl* pControl = FindControl(nID);
    // exec below runs its own event loop, so the program can get here again while a menu is open.
    // That second call returns 0, as if nothing had been chosen.
    if (pControl == nullptr || m_pPopupMenu != nullptr)
        return 0;
    QPoint at(pt.x, pt.y);
    if (bAtControl) {
        // Where the keyboard user works: below the focused row's label, else the list's corner.
        QWidget* pWidget = pControl->m_pWidget;
        at = pWidget->mapToGlobal(QPoint(0, 0));
        if (pControl->m_pList != nullptr) {
            const QModelIndex current = pControl->m_pList->currentIndex();
            const QRect row = current.isValid() ? pControl->m_pList->visualRect(current) : QRect();
            // A focused row scrolled out of the viewport would put the menu away from the list, so
            // the corner is kept then.
            if (row.isValid() && pControl->m_pList->viewport()->rect().intersects(row))
                at = pControl->m_pList->viewport()->mapToGlobal(row.bottomLeft());
        }
    }
    QMenu menu(GetWindow());
    for (const CPopupMenuEntry& entry : entries) {
        // Command 0 marks a separator, which leaves 0 free as the result for a menu closed without
        // a choice.
        if (entry.m_nCommand == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* pAction = menu.addAction(FromCp1252(entry.m_strText));
        pAction->setData(entry.m_nCommand);
        pAction->setEnabled(entry.m_bEnabled);
    }
    // The menu lives on this stack frame, so the pointer must be null again before returning: left
    // set, it would dangle and make every later call return 0.
    m_pPopupMenu = &menu;
    QAction* pChosen = menu.exec(at);
    m_pPopupMenu = nullptr;
    return pChosen != nullptr ? pChosen->data().toUInt() : 0;
}
