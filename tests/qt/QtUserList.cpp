// The Qt user's window sizes, control places, list scrolling, sort arrow and tips.
#include "QtUser.h"

#include <chrono>
#include <thread>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QWidget>

#include "kit/ui/qt/Cp1252.h"
#include "kit/ui/qt/QtDialog.h"

namespace {

// Null when the control is missing or is no QTableView; each caller below tests for that before it
// touches the list.
QTableView* ListOf(const CQtDialog& dialog, int nID)
{
    return qobject_cast<QTableView*>(dialog.GetControl(nID));
}

} // namespace

bool CQtUser::Resize(CSize clientSize)
{
    return Act([clientSize](CQtDialog& dialog) {
        QWidget* pWindow = dialog.GetWindow();
        // Equal limits leave the window one possible size, so the action is refused here.
        if (pWindow->minimumSize() == pWindow->maximumSize())
            return false; // a fixed window
        // QWidget::resize() sets the size without the window frame and keeps it within the minimum
        // and maximum, so the window can end up at another size than asked although the action
        // counts as done.
        pWindow->resize(clientSize.cx, clientSize.cy);
        return true;
    });
}

bool CQtUser::ResizeColumn(int nID, int nColumn, int nWidth)
{
    return Act([nID, nColumn, nWidth](CQtDialog& dialog) {
        QTableView* pList = ListOf(dialog, nID);
        // Columns count from 0: in a list of 3, nColumn 2 is the last one taken and 3 is refused.
        if (pList == nullptr || nColumn >= pList->model()->columnCount())
            return false;
        pList->horizontalHeader()->resizeSection(nColumn, nWidth);
        return true;
    });
}

bool CQtUser::ScrollList(int nID, int nTopRow, int nScrollX)
{
    return Act([nID, nTopRow, nScrollX](CQtDialog& dialog) {
        QTableView* pList = ListOf(dialog, nID);
        if (pList == nullptr || nTopRow >= pList->model()->rowCount())
            return false;
        // The vertical move comes first: scrollTo() also brings column 0 into view, which would
        // undo a sideways position set before it. Both bars stop at their range, so a row near the
        // end may not reach the top.
        pList->scrollTo(pList->model()->index(nTopRow, 0), QAbstractItemView::PositionAtTop);
        pList->horizontalScrollBar()->setValue(nScrollX);
        return true;
    });
}

CRect CQtUser::ControlRect(int nID)
{
    CRect rect;
    OnWidgetThread([&] {
        const CQtDialog* pFront = Front();
        if (const QWidget* pControl = pFront != nullptr ? pFront->GetControl(nID) : nullptr) {
            const QRect place = pControl->geometry();
            // The right and bottom edges lie one past the last pixel: left 10 and width 75 give
            // 85, where QRect::right() would say 84.
            rect = CRect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
        }
    });
    return rect;
}

CUserListView CQtUser::ListView(int nID)
{
    CUserListView view;
    OnWidgetThread([&] {
        const QTableView* pList = Front() != nullptr ? ListOf(*Front(), nID) : nullptr;
        if (pList == nullptr)
            return;
        const QHeaderView* pHeader = pList->horizontalHeader();
        // Without a sort arrow both sort fields keep the values CUserListView starts with.
        if (pHeader->isSortIndicatorShown() && pHeader->sortIndicatorSection() >= 0) {
            view.m_nSortColumn = pHeader->sortIndicatorSection();
            view.m_bSortAscending = pHeader->sortIndicatorOrder() == Qt::AscendingOrder;
        }
        // rowAt(0) is the row at the viewport's upper edge, or -1 in an empty list, which reads as
        // 0 here.
        view.m_nTopRow = std::max(0, pList->rowAt(0));
        view.m_nScrollX = pList->horizontalScrollBar()->value();
    });
    return view;
}

std::string CQtUser::ListTip(int nID, int nRow, int nColumn)
{
    // Any tip still up goes first: a tip lingers a moment after it is hidden.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool bTipUp = true;
    while (bTipUp && std::chrono::steady_clock::now() < giveUp) {
        OnWidgetThread([&] {
            QToolTip::hideText();
            bTipUp = QToolTip::isVisible();
        });
        // The pause is on the test's thread, so the widgets' event loop can run meanwhile and take
        // the tip down.
        if (bTipUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string strTip;
    OnWidgetThread([&] {
        QTableView* pList = Front() != nullptr ? ListOf(*Front(), nID) : nullptr;
        if (pList == nullptr)
            return;
        const QRect cell = pList->visualRect(pList->model()->index(nRow, nColumn));
        QWidget* pViewport = pList->viewport();
        // What the window system sends when the mouse rests there.
        QHelpEvent event(QEvent::ToolTip, cell.center(), pViewport->mapToGlobal(cell.center()));
        // sendEvent() returns after the event is handled, so a tip for this cell is already up at
        // the check below. One left from before would be read as this cell's, hence the wait
        // above.
        QApplication::sendEvent(pViewport, &event);
        if (QToolTip::isVisible())
            strTip = ToCp1252(QToolTip::text());
    });
    return strTip;
}
