#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "kit/ui/Backend.h"
#include "kit/sys/BulkMemory.h"

// The rows of a list control in report view: item data and one text per subitem, in display
// order. Kept in a plain vector so that a hundred thousand rows insert and sort quickly; the
// view only reads the rows it shows. Selection and focus live in the view's selection model.
// Rows inserted in a batch hold only their item data: their texts are asked of the program's
// text source when shown, so the list costs a few bytes per row, not a copy of every text.
class CQtListModel final : public QAbstractTableModel {
public:
    CQtListModel() = default;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation eOrientation, int nRole) const override;

    // A column at nColumn (past the end appends) showing subitem nSubItem; returns its index.
    int InsertColumn(int nColumn, const std::string& strHeading, int nFormat, int nSubItem);

    // A row at nIndex (past the end appends) with empty texts; returns its index.
    int InsertRow(int nIndex, std::intptr_t nData);

    // nCount rows at nIndex (past the end appends) whose texts come from texts; one insertion
    // for the view. Returns the first row's index.
    int InsertRows(int nIndex, const std::intptr_t* pData, int nCount, const CListTextSource& texts);

    // False when the row is absent or no column shows the subitem.
    bool SetText(int nRow, int nSubItem, const std::string& strText);
    std::string GetText(int nRow, int nSubItem) const;
    // Hands fnText every row's text of nSubItem, in row order; rows of the text source are
    // asked of it in runs, not one by one.
    void ForEachText(int nSubItem, const std::function<void(std::string_view)>& fnText) const;
    // The subitem column nColumn shows, or -1.
    int GetSubItem(int nColumn) const;
    bool SetItemData(int nRow, std::intptr_t nData);
    std::intptr_t GetItemData(int nRow) const;
    int GetRowCount() const { return static_cast<int>(m_data.size()); }

    // Orders the rows by pfnCompare on their item data; equal rows keep their order, and
    // persistent indexes (selection, focus) move with their rows.
    void Sort(PFNKITCOMPARE pfnCompare, std::intptr_t nSortParam);

    void RemoveAllRows();

private:
    struct CColumn {
        QString m_strHeading;
        int m_nFormat;
        int m_nSubItem;
    };
    // A row's own texts by subitem (missing ones are empty); null for a row whose texts come
    // from the text source.
    using CTexts = std::unique_ptr<std::vector<std::string>>;

    bool HasSubItem(int nSubItem) const;
    // Gives every row a place in m_texts, so one row can get texts of its own.
    void MakeTextsPerRow();

    std::vector<CColumn> m_columns;
    // Each row's item data; a batch of rows costs no more than these. Bulk memory: a batch of
    // 100,000 rows fills it at once.
    std::pmr::vector<std::intptr_t> m_data{GetBulkMemoryResource()};
    // Empty while every row's texts come from the text source; else one entry per row.
    std::vector<CTexts> m_texts;
    const CListTextSource* m_pTextSource = nullptr; // of the rows inserted in batches
};
