#pragma once
#include <QTableView>

// A list control in report view: rows of columns under a clickable header, as the platform's
// list view shows them without full-row select. A table, not a tree: a table lays out its rows
// from one row height and keeps 8 bytes per row (its hidden row header), where a tree builds
// an item for every row before it can show any, which a search of 100,000 groups waits on.
//
// The selection and the focus show on a row's first column, its label, only. Left and Right
// scroll the columns, Home and End go to the first and the last row, and Tab leaves the list.
class CReportView final : public QTableView {
public:
    explicit CReportView(QWidget* pParent);

protected:
    QModelIndex moveCursor(CursorAction eAction, Qt::KeyboardModifiers modifiers) override;
    void initViewItemOption(QStyleOptionViewItem* pOption) const override;
    void changeEvent(QEvent* pEvent) override;

private:
    // Every row as high as one line of text in an item of the view's font and style.
    void FitRowHeight();
};
