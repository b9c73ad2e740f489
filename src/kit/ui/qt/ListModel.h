#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "kit/ui/Backend.h"

// The rows of a list control in report view: item data and one text per subitem, in display
// order. Kept in a plain vector so that a hundred thousand rows insert and sort quickly; the
// view only reads the rows it shows. Selection and focus live in the view's selection model.
// Rows hold only their item data: their texts are asked of the program's text source when
// shown, so the list costs a few bytes per row, not a copy of every text.
class CQtListModel final : public QAbstractTableModel {
public:
    CQtListModel() = default;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation eOrientation, int nRole) const override;

    // A column at nColumn (past the end appends) showing subitem nSubItem; returns its index.
    int InsertColumn(int nColumn, const std::string& strHeading, int nFormat, int nSubItem);

    // nCount rows at nIndex (past the end appends) whose texts come from texts; one insertion
    // for the view. Returns the first row's index.
    int InsertRows(int nIndex, const std::intptr_t* pData, int nCount, const CListTextSource& texts);

    std::string GetText(int nRow, int nSubItem) const;
    // Hands fnText every row's text of nSubItem, in row order, asked of the text source in
    // one run, not row by row.
    void ForEachText(int nSubItem, const std::function<void(std::string_view)>& fnText) const;
    // The subitem column nColumn shows, or -1.
    int GetSubItem(int nColumn) const;
    std::intptr_t GetItemData(int nRow) const;
    int GetRowCount() const { return static_cast<int>(m_data.size()); }

    // Row i becomes the row that was at newOrder[i] (every row's index once); persistent
    // indexes (selection, focus) move with their rows.
    void Reorder(std::span<const int> newOrder);

    void RemoveAllRows();

private:
    struct CColumn {
        QString m_strHeading;
        int m_nFormat;
        int m_nSubItem;
    };
    std::vector<CColumn> m_columns;
    std::vector<std::intptr_t> m_data; // each row's item data: a row costs no more
    const CListTextSource* m_pTextSource = nullptr; // of every row
};
