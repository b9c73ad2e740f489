#include "kit/ui/qt/ReportView.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QHeaderView>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace {

// Paints the selection over the whole of a row's label, and the columns after the first as
// never selected and never focused.
class CLabelSelectionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(pOption, index);
        if (index.column() == 0)
            pOption->showDecorationSelected = true;
        else
            pOption->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

    // The whole text as a tooltip only over a cell that cuts it short, as the platform's label
    // tips do: a text that shows whole needs none.
    bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (pEvent->type() == QEvent::ToolTip && index.isValid()) {
            QStyleOptionViewItem full = option;
            initStyleOption(&full, index);
            if (sizeHint(full, index).width() <= option.rect.width()) {
                QToolTip::hideText();
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(pEvent, pView, option, index);
    }
};

} // namespace

CReportView::CReportView(QWidget* pParent) : QTableView(pParent)
{
    setItemDelegate(new CLabelSelectionDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);

    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed); // no size kept per row
    FitRowHeight();

    QHeaderView* pColumns = horizontalHeader();
    pColumns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pColumns->setHighlightSections(false);
}

QModelIndex CReportView::moveCursor(CursorAction eAction, Qt::KeyboardModifiers modifiers)
{
    const QAbstractItemModel* pModel = model();
    const int nRows = pModel != nullptr ? pModel->rowCount() : 0;
    switch (eAction) {
    case MoveLeft:
    case MoveRight: {
        QScrollBar* pBar = horizontalScrollBar();
        pBar->triggerAction(eAction == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
    }
    case MoveHome:
        return nRows > 0 ? pModel->index(0, 0) : QModelIndex();
    case MoveEnd:
        return nRows > 0 ? pModel->index(nRows - 1, 0) : QModelIndex();
    default: {
        // Up and down the rows, the focus on the label whichever column was clicked.
        const QModelIndex next = QTableView::moveCursor(eAction, modifiers);
        return next.isValid() ? next.siblingAtColumn(0) : next;
    }
    }
}

void CReportView::initViewItemOption(QStyleOptionViewItem* pOption) const
{
    QTableView::initViewItemOption(pOption);
    // A table fills every selected cell before the delegate paints it; only the label's
    // selection shows, and the delegate paints that.
    pOption->showDecorationSelected = false;
}

void CReportView::changeEvent(QEvent* pEvent)
{
    QTableView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
        FitRowHeight();
}

void CReportView::FitRowHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int nHeight = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    QHeaderView* pRows = verticalHeader();
    pRows->setMinimumSectionSize(nHeight);
    pRows->setDefaultSectionSize(nHeight);
}
